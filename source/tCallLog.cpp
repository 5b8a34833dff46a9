// The diagnostic log of failed exported calls. Service interface.
#include "source/tCallLog.h"

#include "qorapal/tDiagnosticLog.h"
#include "qorapal/tFileSystem.h"
#include "qorapal/tTime.h"

namespace nQORPXITRM_4_0_1 {

namespace {

using nQORAPAL000::appendJsonString;
using nQORAPAL000::isoTime;

// A fixed-size text field of the record, up to its NUL or its end.
std::string fieldText(const char* a_pField, size_t a_Size)
{
    // The size is tested before the byte is read, because a full field may have no NUL. A field of
    // four bytes holding "abcd" gives length 4; "ab" followed by a NUL gives 2.
    size_t l_Length = 0;
    while (l_Length < a_Size && a_pField[l_Length] != '\0') {
        ++l_Length;
    }
    return std::string(a_pField, l_Length);
}

} // namespace

void tCallArguments::name(const char* a_Name)
{
    // An empty text means this is the first member. Two numbers give "bus":1,"line":2 without the
    // enclosing braces, which line() adds.
    if (!m_Json.empty()) {
        m_Json += ',';
    }
    appendJsonString(m_Json, a_Name, kMaxText);
    m_Json += ':';
}

tCallArguments& tCallArguments::number(const char* a_Name, int64_t a_Value)
{
    name(a_Name);
    m_Json += std::to_string(a_Value);
    return *this;
}

tCallArguments& tCallArguments::text(const char* a_Name, const char* a_pValue)
{
    name(a_Name);
    if (a_pValue == nullptr) {
        // Written without quotes, so a null pointer differs from a label whose text is the word
        // null.
        m_Json += "null";
    } else {
        appendJsonString(m_Json, a_pValue, kMaxText);
    }
    return *this;
}

tCallArguments& tCallArguments::pointer(const char* a_Name, const void* a_pValue)
{
    name(a_Name);
    m_Json += a_pValue == nullptr ? "null" : "\"given\"";
    return *this;
}

tCallArguments& tCallArguments::cause(const char* a_pCause)
{
    // Null becomes the empty text, since a std::string must not be assigned a null pointer; line()
    // then leaves the member out.
    m_Cause = a_pCause != nullptr ? a_pCause : "";
    return *this;
}

const char* tCallLog::path() noexcept
{
    return nQORAPAL000::diagnosticLogPath();
}

std::string tCallLog::line(const char* a_Call, const tCallArguments& a_Arguments, int32_t a_Code,
                           const tStatus& a_Status, int64_t a_MillisecondsSinceEpoch)
{
    std::string l_Line = "{\"time\":\"" + isoTime(a_MillisecondsSinceEpoch) + "\",\"call\":";
    appendJsonString(l_Line, a_Call, tCallArguments::kMaxText);
    // Starts with the code the call returned; the record's own code follows inside "status", as
    // the two can differ.
    l_Line += ",\"arguments\":{" + a_Arguments.json() + "},\"code\":" + std::to_string(a_Code);
    l_Line += ",\"status\":{\"code\":" + std::to_string(a_Status.code);
    // A short record has no location fields.
    if (a_Status.isComplete()) {
        l_Line += ",\"component\":";
        const std::string l_Component = fieldText(a_Status.component, sizeof(a_Status.component));
        // The copy supplies the closing NUL the fixed field may lack. With the field's size as the
        // limit, no part of the text is cut off.
        appendJsonString(l_Line, l_Component.c_str(), sizeof(a_Status.component));
        l_Line += ",\"file\":";
        appendJsonString(l_Line, fieldText(a_Status.file, sizeof(a_Status.file)).c_str(), sizeof(a_Status.file));
        l_Line += ",\"line\":" + std::to_string(a_Status.line);
    }
    // Closes "status" on both paths, so a cause stands beside it and not inside.
    l_Line += '}';
    if (!a_Arguments.causeText().empty()) {
        l_Line += ",\"cause\":";
        appendJsonString(l_Line, a_Arguments.causeText().c_str(), tCallArguments::kMaxText);
    }
    l_Line += "}\n";
    return l_Line;
}

void tCallLog::append(const char* a_Path, const char* a_Call, const tCallArguments& a_Arguments, int32_t a_Code,
                      const tStatus& a_Status) noexcept
{
    try {
        // The time is that of writing the line, after the call has ended, not of its start.
        const int64_t l_Now = static_cast<int64_t>(nQORAPAL000::wallClockMilliseconds());
        (void)nQORAPAL000::appendLineBounded(a_Path, line(a_Call, a_Arguments, a_Code, a_Status, l_Now), kMaxLogSize);
    } catch (...) {
        // Memory ran out: the line is dropped, the call goes on.
    }
}

} // namespace nQORPXITRM_4_0_1
