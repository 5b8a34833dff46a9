// The diagnostic log of failed exported calls. Service interface.
#include "source/tCallLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qorapal/tFileSystem.h"
#include "qorapal/tTime.h"

namespace nQORPXITRM_4_0_1 {

namespace {

const char kLogVariable[] = "QORPXITRM_LOG";

// A JSON string of at most a_Limit bytes of a_pText (cut texts end in
// "..."), escaped as the status detail texts are.
void appendString(std::string& a_rOut, const char* a_pText, size_t a_Limit)
{
    a_rOut += '"';
    size_t l_Length = std::strlen(a_pText);
    // The limit counts bytes of the source, not of the output. 512 control characters are not cut,
    // yet grow to 3072 bytes, six for each.
    const bool l_Cut = l_Length > a_Limit;
    if (l_Cut) {
        l_Length = a_Limit;
    }
    for (size_t l_Index = 0; l_Index < l_Length; ++l_Index) {
        // As a plain char, a byte above 0x7F could be negative and would pass the test for control
        // characters below; unsigned, it is copied unchanged.
        const unsigned char l_Char = static_cast<unsigned char>(a_pText[l_Index]);
        switch (l_Char) {
        case '"': a_rOut += "\\\""; break;
        case '\\': a_rOut += "\\\\"; break;
        case '\b': a_rOut += "\\b"; break;
        case '\f': a_rOut += "\\f"; break;
        case '\n': a_rOut += "\\n"; break;
        case '\r': a_rOut += "\\r"; break;
        case '\t': a_rOut += "\\t"; break;
        default:
            if (l_Char < 0x20 || l_Char == 0x7F) {
                char l_Escape[8];
                std::snprintf(l_Escape, sizeof(l_Escape), "\\u%04x", l_Char);
                a_rOut += l_Escape;
            } else {
                a_rOut += static_cast<char>(l_Char);
            }
        }
    }
    // The dots stand inside the quotes, so a cut text is still a valid JSON string.
    if (l_Cut) {
        a_rOut += "...";
    }
    a_rOut += '"';
}

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of milliseconds since 1970 (UTC), by the
// civil-from-days calculation, so that no time zone or locale is involved.
std::string isoTime(int64_t a_Milliseconds)
{
    int64_t l_Seconds = a_Milliseconds / 1000;
    int64_t l_Millis = a_Milliseconds % 1000;
    // Division truncates towards zero, so times before 1970 leave negative remainders, which are
    // borrowed from the next larger unit here and for the days below. -1 ms becomes second -1 with
    // 999 ms, then day -1 with 86399 s: 1969-12-31T23:59:59.999Z.
    if (l_Millis < 0) {
        l_Millis += 1000;
        --l_Seconds;
    }
    int64_t l_Days = l_Seconds / 86400;
    int64_t l_OfDay = l_Seconds % 86400;
    if (l_OfDay < 0) {
        l_OfDay += 86400;
        --l_Days;
    }
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last, so
    // it shifts no month. 1970-01-01 is day 719468 on this count.
    const int64_t l_Shifted = l_Days + 719468;
    // An era is 400 years or 146097 days. Subtracting 146096 first makes the division round down
    // for negative days. Day 719468 gives era 4 and day of era 135080.
    const int64_t l_Era = (l_Shifted >= 0 ? l_Shifted : l_Shifted - 146096) / 146097;
    const int64_t l_DayOfEra = l_Shifted - l_Era * 146097;
    // Takes out the leap days so that 365 divides evenly: (135080 - 92 + 3 - 0) / 365 gives year
    // 369 of the era, and the next line day 306 of that year.
    const int64_t l_YearOfEra = (l_DayOfEra - l_DayOfEra / 1460 + l_DayOfEra / 36524 - l_DayOfEra / 146096) / 365;
    const int64_t l_DayOfYear = l_DayOfEra - (365 * l_YearOfEra + l_YearOfEra / 4 - l_YearOfEra / 100);
    // Five months from March on have 153 days, which this line and the next use in place of a
    // month table. Day 306 gives month index 10 and day 306 - 306 + 1 = 1.
    const int64_t l_MonthIndex = (5 * l_DayOfYear + 2) / 153;
    const int64_t l_Day = l_DayOfYear - (153 * l_MonthIndex + 2) / 5 + 1;
    const int64_t l_Month = l_MonthIndex < 10 ? l_MonthIndex + 3 : l_MonthIndex - 9;
    // January and February close the March-based year but belong to the next calendar year: 369 +
    // 4 * 400 + 1 = 1970.
    const int64_t l_Year = l_YearOfEra + l_Era * 400 + (l_Month <= 2 ? 1 : 0);
    char l_Text[160];
    std::snprintf(l_Text, sizeof(l_Text), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(l_Year), static_cast<long long>(l_Month), static_cast<long long>(l_Day),
                  static_cast<long long>(l_OfDay / 3600), static_cast<long long>(l_OfDay / 60 % 60),
                  static_cast<long long>(l_OfDay % 60), static_cast<long long>(l_Millis));
    return l_Text;
}

// A fixed-size text field of the record, up to its NUL or its end.
std::string fieldText(const char* a_pField, size_t a_Size)
{
    size_t l_Length = 0;
    // The field may fill its array without a NUL, so the bound is tested before the byte is read.
    while (l_Length < a_Size && a_pField[l_Length] != '\0') {
        ++l_Length;
    }
    return std::string(a_pField, l_Length);
}

} // namespace

void tCallArguments::name(const char* a_Name)
{
    // An empty object means this is the first member and needs no comma. Each caller must append
    // exactly one value after the colon.
    if (!m_Json.empty()) {
        m_Json += ',';
    }
    appendString(m_Json, a_Name, kMaxText);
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
        m_Json += "null";
    } else {
        appendString(m_Json, a_pValue, kMaxText);
    }
    return *this;
}

tCallArguments& tCallArguments::pointer(const char* a_Name, const void* a_pValue)
{
    name(a_Name);
    m_Json += a_pValue == nullptr ? "null" : "\"given\"";
    return *this;
}

const char* tCallLog::path() noexcept
{
    // Read anew for every failed call. The pointer belongs to the environment and is not copied,
    // so it is meant for immediate use.
    const char* const l_pPath = std::getenv(kLogVariable);
    return (l_pPath != nullptr && l_pPath[0] != '\0') ? l_pPath : nullptr;
}

std::string tCallLog::line(const char* a_Call, const tCallArguments& a_Arguments, int32_t a_Code,
                           const tStatus& a_Status, int64_t a_MillisecondsSinceEpoch)
{
    std::string l_Line = "{\"time\":\"" + isoTime(a_MillisecondsSinceEpoch) + "\",\"call\":";
    appendString(l_Line, a_Call, tCallArguments::kMaxText);
    // The returned code and the record's code are written separately because they can differ. A
    // call without arguments gives an empty object.
    l_Line += ",\"arguments\":{" + a_Arguments.json() + "},\"code\":" + std::to_string(a_Code);
    l_Line += ",\"status\":{\"code\":" + std::to_string(a_Status.code);
    // A short record has no location fields.
    if (a_Status.isComplete()) {
        l_Line += ",\"component\":";
        const std::string l_Component = fieldText(a_Status.component, sizeof(a_Status.component));
        appendString(l_Line, l_Component.c_str(), sizeof(a_Status.component));
        l_Line += ",\"file\":";
        appendString(l_Line, fieldText(a_Status.file, sizeof(a_Status.file)).c_str(), sizeof(a_Status.file));
        l_Line += ",\"line\":" + std::to_string(a_Status.line);
    }
    l_Line += "}}\n";
    return l_Line;
}

void tCallLog::append(const char* a_Path, const char* a_Call, const tCallArguments& a_Arguments, int32_t a_Code,
                      const tStatus& a_Status) noexcept
{
    // The function is noexcept, so an exception leaving it would end the process.
    try {
        // The time is taken when the line is written, after the call has failed, not when the call
        // began.
        const int64_t l_Now = static_cast<int64_t>(nQORAPAL000::wallClockMilliseconds());
        (void)nQORAPAL000::appendLineBounded(a_Path, line(a_Call, a_Arguments, a_Code, a_Status, l_Now), kMaxLogSize);
    } catch (...) {
        // Memory ran out: the line is dropped, the call goes on.
    }
}

} // namespace nQORPXITRM_4_0_1
