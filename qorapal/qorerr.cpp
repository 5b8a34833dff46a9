// The exception that carries a tJsonStatus, the conversions between the two
// status types and the guards that throw at the end of their scope.
// Platform layer.
#include "qorapal/qorerr.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qorapal/tJsonDetailReader.h"

namespace qorerr {

// Releases the detail buffer with the exception object, so a pointer from getDetail() or what()
// must not be used after the handler lets the exception go.
ExceptionBase::~ExceptionBase()
{
    m_Status.freeDetail();
}

const char* ExceptionBase::getDetail() const noexcept
{
    return m_Status.json != nullptr ? m_Status.json : "";
}

Exception::Exception(tJsonStatus& a_Source) noexcept
{
    m_Status.setCode(a_Source.code);
    // An equal reallocate means the same function manages both buffers, so the pointer can simply
    // change hands. Our own text is freed first, and the source's pointer and capacity are cleared
    // so that the buffer keeps a single owner.
    if (m_Status.reallocate == a_Source.reallocate) {
        m_Status.freeDetail();
        m_Status.json = a_Source.json;
        m_Status.capacity = a_Source.capacity;
        a_Source.json = nullptr;
        a_Source.capacity = 0;
    } else if (a_Source.json != nullptr) {
        // The assignment overwrites the code too, so the one that setCode settled on is put back
        // afterwards.
        const int32_t l_Code = m_Status.code;
        m_Status = a_Source;
        m_Status.code = l_Code;
    }
}

const char* Exception::what() const noexcept
{
    return getDetail();
}

void throwWithSite(int32_t a_Code, const tErrorSite& a_Site)
{
    Exception l_Exception;
    l_Exception.status().setWithSite(a_Code, a_Site);
    throw l_Exception;
}

void throwIfError(const tStatus& a_Status)
{
    if (a_Status.code < 0) {
        Exception l_Exception;
        // The result is ignored on purpose: if memory for the location runs out, the exception
        // still carries the code.
        toJsonStatus(a_Status, l_Exception.status());
        throw l_Exception;
    }
}

void throwIfError(tJsonStatus& a_Status)
{
    if (a_Status.code < 0) {
        Exception l_Exception(a_Status);
        // Matters when the constructor copied the text instead of adopting it: the source's buffer
        // is still there and is freed before the throw.
        a_Status.freeDetail();
        throw l_Exception;
    }
}

} // namespace qorerr

namespace {

using nQORAPAL000::tJsonDetailReader;
using nQORAPAL000::tJsonSpan;

// Room made before each location pair is appended.
const uint32_t kLocationRoom = 258;
const size_t kNumberCopy = 63;

// a_Capacity is the total size wanted, not an addition to the text in place. A status without a
// buffer always goes through reallocate, and one without a reallocate function fails.
bool ensureRoom(tJsonStatus& a_Status, uint32_t a_Capacity) noexcept
{
    if (a_Status.capacity >= a_Capacity && a_Status.json != nullptr) {
        return true;
    }
    return a_Status.reallocate != nullptr && a_Status.reallocate(&a_Status, a_Capacity) && a_Status.json != nullptr;
}

// Whether the runtime writes numbers with a decimal comma.
bool usesDecimalComma() noexcept
{
    char l_Text[16];
    std::snprintf(l_Text, sizeof(l_Text), "%.1f", 0.5);
    return std::strchr(l_Text, ',') != nullptr;
}

uint32_t readLine(const tJsonSpan& a_Value) noexcept
{
    // The span points into the JSON text and has no terminator, while the C parsers need one.
    // Digits beyond 63 characters are dropped.
    char l_Number[kNumberCopy + 1];
    const size_t l_Length = static_cast<size_t>(a_Value.end - a_Value.begin);
    const size_t l_Copied = l_Length < kNumberCopy ? l_Length : kNumberCopy;
    std::memcpy(l_Number, a_Value.begin, l_Copied);
    l_Number[l_Copied] = '\0';

    const bool l_Real = std::strpbrk(l_Number, ".eE") != nullptr;
    if (!l_Real) {
        // "%i" read into 64 bits, then cut to 32: runtimes differ on what
        // sscanf's "%i" gives beyond the int range (glibc wraps, msvcrt
        // saturates), so a line above 2^31 would not survive on Windows.
        char* l_pEnd = nullptr;
        long long l_Line = std::strtoll(l_Number, &l_pEnd, 0);
        if (l_pEnd == l_Number) {
            return 0;
        }
        // Keeps the low 32 bits: 4294967295 stays as it is, and -1 also becomes 4294967295.
        return static_cast<uint32_t>(l_Line);
    }
    // sscanf follows the runtime's locale, but JSON always writes a point. Under a decimal comma,
    // "1.5e3" would stop at the point and give 1 instead of 1500.
    if (usesDecimalComma()) {
        char* l_pPoint = std::strchr(l_Number, '.');
        if (l_pPoint != nullptr) {
            *l_pPoint = ',';
        }
    }
    double l_Value = 0;
    if (std::sscanf(l_Number, "%lg", &l_Value) != 1 || !std::isfinite(l_Value)) {
        return 0;
    }
    l_Value = std::trunc(l_Value);
    // Negative lines wrap as "%i" would give them; values beyond 32 bits give 0.
    if (l_Value < -2147483648.0 || l_Value > 4294967295.0) {
        return 0;
    }
    // Goes through int64_t because converting a negative double straight to an unsigned type is
    // undefined; -1.0 becomes 4294967295.
    return static_cast<uint32_t>(static_cast<int64_t>(l_Value));
}

} // namespace

bool toJsonStatus(const tStatus& a_Record, tJsonStatus& a_Status) noexcept
{
    // A code that setCode turns down is no failure: nothing is appended, so the location of
    // a_Record never joins another code's detail.
    if (a_Record.code == 0 || !a_Status.setCode(a_Record.code)) {
        return true;
    }
    if (!a_Record.isComplete()) {
        return true;
    }
    if (a_Record.file[0] != '\0') {
        if (!ensureRoom(a_Status, kLocationRoom) || !a_Status.appendString("file", a_Record.file) ||
            !a_Status.appendUnsigned("line", a_Record.line)) {
            return false;
        }
    }
    if (a_Record.component[0] != '\0') {
        if (!ensureRoom(a_Status, kLocationRoom) || !a_Status.appendString("component", a_Record.component)) {
            return false;
        }
    }
    return true;
}

void fromJsonStatus(const tJsonStatus& a_Status, tStatus& a_Record) noexcept
{
    // An error already in the record wins; only a success or a warning can be replaced from here
    // on.
    if (a_Status.code == 0 || a_Record.isError()) {
        return;
    }
    char l_Component[sizeof(a_Record.component)] = "";
    char l_File[sizeof(a_Record.file)] = "";
    uint32_t l_Line = 0;

    if (a_Status.json != nullptr) {
        tJsonSpan l_Value;
        if (tJsonDetailReader::findMember(a_Status.json, "component", l_Value) &&
            l_Value.kind == nQORAPAL000::kJsonString) {
            const char* l_pBegin = l_Value.begin;
            // Keeps the tail, counted in raw bytes before unescaping: of 12 bytes, the last 9 are
            // read.
            if (l_Value.end - l_pBegin > 9) {
                l_pBegin = l_Value.end - 9;
            }
            tJsonDetailReader::unescape(l_pBegin, l_Value.end, l_Component, sizeof(l_Component));
        }
        if (tJsonDetailReader::findMember(a_Status.json, "file", l_Value) &&
            l_Value.kind == nQORAPAL000::kJsonString) {
            const char* l_pBegin = l_Value.begin;
            if (l_Value.end - l_pBegin > 100) {
                l_pBegin = l_Value.end - 100;
            }
            // The cut may fall inside an escaped backslash pair. A lone backslash left in front of
            // "name" would be unescaped as a line feed followed by "ame", so leading backslashes
            // are skipped.
            while (l_pBegin < l_Value.end && *l_pBegin == '\\') {
                ++l_pBegin;
            }
            tJsonDetailReader::unescape(l_pBegin, l_Value.end, l_File, sizeof(l_File));
        }
        if (tJsonDetailReader::findMember(a_Status.json, "line", l_Value) &&
            l_Value.kind == nQORAPAL000::kJsonNumber) {
            l_Line = readLine(l_Value);
        }
    }
    a_Record.set(a_Status.code, l_Component, l_File, l_Line);
}

// Keeps a reference, so the record must outlive the translator.
tStatusTranslator::tStatusTranslator(tStatus& a_Record) noexcept : m_Record(a_Record)
{
    toJsonStatus(m_Record, m_Status);
}

tStatusTranslator::~tStatusTranslator()
{
    // Must run before freeDetail, since component, file and line are read out of the detail text.
    fromJsonStatus(m_Status, m_Record);
    m_Status.freeDetail();
}
