// Fuzz target: any text as the JSON detail of a status record. The text
// (up to the first NUL of the input) is read back into a tStatus as
// fromJsonStatus does, looked up and unescaped by the detail reader, and
// appended to in place; the bytes after the NUL name the member looked up
// and give the appended value. Test support of the fuzz targets.
#include <cstring>
#include <string>

#include "fuzz/tFuzzTargets.h"
#include "qorapal/qorerr.h"
#include "qorapal/tJsonDetailReader.h"
#include "qorapal/tJsonStatus.h"
#include "qorapal/tStatus.h"

namespace nQorFuzz {

namespace {

using nQORAPAL000::tJsonDetailReader;
using nQORAPAL000::tJsonSpan;

// A status holding a_Text with a_Spare free bytes before the sentinel, in a
// buffer laid out as the default reallocate lays it out.
void fill(tJsonStatus& a_Status, const std::string& a_Text, uint32_t a_Spare)
{
    a_Status.freeDetail();
    const uint32_t l_Capacity = static_cast<uint32_t>(a_Text.size()) + 2u + a_Spare;
    char* l_pBuffer = new char[l_Capacity];
    std::memset(l_pBuffer, 0, l_Capacity);
    std::memcpy(l_pBuffer, a_Text.data(), a_Text.size());
    l_pBuffer[l_Capacity - 1] = 'J';
    a_Status.json = l_pBuffer;
    a_Status.capacity = l_Capacity;
    a_Status.code = kQorPxiTrm_ErrorInvalidParameter;
}

// The buffer still has its layout: a NUL, only zero bytes after it, the sentinel last.
bool laidOut(const tJsonStatus& a_Status)
{
    if (a_Status.json == nullptr) {
        return a_Status.capacity == 0;
    }
    if (a_Status.capacity < 2 || a_Status.json[a_Status.capacity - 1] != 'J') {
        return false;
    }
    const size_t l_Length = strnlen(a_Status.json, a_Status.capacity - 1);
    if (l_Length + 2 > a_Status.capacity) {
        return false;
    }
    for (size_t l_Index = l_Length; l_Index + 1 < a_Status.capacity; ++l_Index) {
        if (a_Status.json[l_Index] != '\0') {
            return false;
        }
    }
    return true;
}

// White space, one value, white space, the end.
bool isWholeValue(const char* a_pText)
{
    const char* l_pEnd = tJsonDetailReader::skipValue(a_pText);
    if (l_pEnd == nullptr) {
        return false;
    }
    while (*l_pEnd == ' ' || *l_pEnd == '\t' || *l_pEnd == '\r' || *l_pEnd == '\n') {
        ++l_pEnd;
    }
    return *l_pEnd == '\0';
}

bool fieldEnded(const char* a_pField, size_t a_Size)
{
    return std::memchr(a_pField, '\0', a_Size) != nullptr;
}

// No byte that the writer escapes: such texts survive a round trip exactly.
bool plainText(const char* a_pText)
{
    for (const unsigned char* l_p = reinterpret_cast<const unsigned char*>(a_pText); *l_p != '\0'; ++l_p) {
        if (*l_p < 0x20 || *l_p == 0x7F || *l_p == '"' || *l_p == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string fuzzJsonDetail(const uint8_t* a_pData, size_t a_Size)
{
    const char* l_pBytes = reinterpret_cast<const char*>(a_pData);
    const size_t l_TextLength = strnlen(l_pBytes, a_Size);
    const std::string l_Text(l_pBytes, l_TextLength);
    const std::string l_Rest =
        l_TextLength < a_Size ? std::string(l_pBytes + l_TextLength + 1, a_Size - l_TextLength - 1) : std::string();
    const std::string l_Name(l_Rest.c_str()); // up to its own NUL
    const uint32_t l_Spare = a_Size > 0 ? (a_pData[0] & 0x3Fu) : 0u;

    // The reader on its own.
    tJsonSpan l_Span = {nQORAPAL000::kJsonNone, nullptr, nullptr};
    const char* l_pEnd = tJsonDetailReader::skipValue(l_Text.c_str(), &l_Span);
    if (l_pEnd != nullptr && (l_pEnd < l_Text.c_str() || l_pEnd > l_Text.c_str() + l_Text.size())) {
        return "skipValue ended outside the text";
    }
    const char* const l_Names[] = {"component", "file", "line", "error_constant", l_Name.c_str()};
    for (const char* l_pName : l_Names) {
        tJsonSpan l_Member = {nQORAPAL000::kJsonNone, nullptr, nullptr};
        if (tJsonDetailReader::findMember(l_Text.c_str(), l_pName, l_Member)) {
            if (l_Member.begin < l_Text.c_str() || l_Member.end > l_Text.c_str() + l_Text.size() ||
                l_Member.begin > l_Member.end) {
                return std::string("member ") + l_pName + " lies outside the text";
            }
            char l_Small[4];
            char l_Large[300];
            tJsonDetailReader::unescape(l_Member.begin, l_Member.end, l_Small, sizeof(l_Small));
            const size_t l_Written = tJsonDetailReader::unescape(l_Member.begin, l_Member.end, l_Large, sizeof(l_Large));
            if (l_Written >= sizeof(l_Large) || std::strlen(l_Large) > l_Written || !fieldEnded(l_Small, sizeof(l_Small))) {
                return std::string("unescape of ") + l_pName + " overran its buffer";
            }
        }
    }

    // fromJsonStatus into a complete record.
    tJsonStatus l_Status;
    fill(l_Status, l_Text, l_Spare);
    tStatus l_Record;
    fromJsonStatus(l_Status, l_Record);
    if (l_Record.code != kQorPxiTrm_ErrorInvalidParameter) {
        return "fromJsonStatus recorded " + std::to_string(l_Record.code);
    }
    if (!fieldEnded(l_Record.component, sizeof(l_Record.component)) ||
        !fieldEnded(l_Record.file, sizeof(l_Record.file))) {
        return "fromJsonStatus left a field without its NUL";
    }
    if (std::strlen(l_Record.component) > 9 || std::strlen(l_Record.file) > 100) {
        return "fromJsonStatus kept too long a text";
    }

    // Back to a detail and read again: texts without escapes survive exactly
    // (the line travels with the file only).
    tJsonStatus l_Again;
    toJsonStatus(l_Record, l_Again);
    tStatus l_Back;
    fromJsonStatus(l_Again, l_Back);
    if (plainText(l_Record.component) && plainText(l_Record.file) &&
        (std::strcmp(l_Back.component, l_Record.component) != 0 || std::strcmp(l_Back.file, l_Record.file) != 0 ||
         (l_Record.file[0] != '\0' && l_Back.line != l_Record.line))) {
        return std::string("round trip changed the record: ") + l_Record.file + ":" + std::to_string(l_Record.line) +
               " [" + l_Record.component + "] became " + l_Back.file + ":" + std::to_string(l_Back.line) + " [" +
               l_Back.component + "]";
    }

    // In-place appends on the same text.
    const bool l_WasObject = !l_Text.empty() && l_Text[0] == '{' && isWholeValue(l_Text.c_str());
    const bool l_Appended = l_Status.appendString(l_Name.c_str(), l_Rest.c_str() + l_Name.size() / 2);
    if (!laidOut(l_Status)) {
        return "appendString broke the buffer layout";
    }
    if (l_WasObject && !l_Appended) {
        return "appendString refused a valid object";
    }
    if (l_Appended && l_WasObject && !isWholeValue(l_Status.json)) {
        return std::string("appendString made invalid JSON: ") + l_Status.json;
    }
    l_Status.appendInteger("line", -2147483647 - 1);
    l_Status.appendUnsigned(l_Name.c_str(), 4294967295u);
    tJsonCursor l_Cursor = qorJsonCursor(l_Status);
    tJsonCursor l_Inner = qorJsonAppendObject(l_Cursor, "qordynlib_debug");
    qorJsonAppendString(l_Inner, l_Name.c_str(), l_Rest.c_str());
    qorJsonAppendUnsigned(l_Inner, "code", 126);
    qorJsonCloseObject(l_Cursor, l_Inner);
    qorJsonAppendString(l_Cursor, "after", "x");
    if (!laidOut(l_Status)) {
        return "the appends broke the buffer layout";
    }
    if (l_WasObject && l_Status.json != nullptr && !isWholeValue(l_Status.json)) {
        return std::string("the appends made invalid JSON: ") + l_Status.json;
    }
    tStatus l_Final;
    fromJsonStatus(l_Status, l_Final);
    return std::string();
}

} // namespace nQorFuzz
