// The number and text scanners of the INI file's typed values. Driver tools.
#include "pxidrivertools/inifile/IniScan.h"

#include <cstdio>

#include "qorapal/qorascii.h"

namespace nQorPxiDriverTools_1_0 {

using nQORAPAL000::hexDigitValue;
using nQORAPAL000::isAsciiSpace;
using nQORAPAL000::isHexDigit;

// Turns INI value text into numbers, pieces and escaped text. The two scan functions are lenient:
// they read a leading number, ignore what follows it and let large values wrap to 32 bits.
// parseStrictDecimal instead requires the whole text to be one number within range and tells blank
// text from invalid text. All of them work on their arguments alone, and the number scanners leave
// the value untouched when they find no number.
bool scanHex(const char* a_pText, uint32_t& a_rValue) noexcept
{
    const char* l_pChar = a_pText;
    while (isAsciiSpace(*l_pChar)) {
        ++l_pChar;
    }
    bool l_Negative = false;
    if (*l_pChar == '+' || *l_pChar == '-') {
        l_Negative = (*l_pChar == '-');
        ++l_pChar;
    }
    // The prefix is skipped only when a hex digit follows. Otherwise "0x" is read as the digit 0,
    // with the scan ending at the x, and succeeds with 0.
    if (l_pChar[0] == '0' && (l_pChar[1] == 'x' || l_pChar[1] == 'X') && isHexDigit(l_pChar[2])) {
        l_pChar += 2;
    }
    if (!isHexDigit(*l_pChar)) {
        return false;
    }
    uint32_t l_Value = 0;
    while (isHexDigit(*l_pChar)) {
        l_Value = l_Value * 16u + static_cast<uint32_t>(hexDigitValue(*l_pChar));
        ++l_pChar;
    }
    // Unsigned negation is defined modulo 2^32, so "-1" gives 0xFFFFFFFF.
    a_rValue = l_Negative ? 0u - l_Value : l_Value;
    return true;
}

bool scanDecimal(const char* a_pText, int32_t& a_rValue) noexcept
{
    const char* l_pChar = a_pText;
    while (isAsciiSpace(*l_pChar)) {
        ++l_pChar;
    }
    bool l_Negative = false;
    if (*l_pChar == '+' || *l_pChar == '-') {
        l_Negative = (*l_pChar == '-');
        ++l_pChar;
    }
    if (*l_pChar < '0' || *l_pChar > '9') {
        return false;
    }
    // Unsigned arithmetic keeps overflow defined and lets "-2147483648" pass through 0x80000000,
    // which has no positive int32_t form.
    uint32_t l_Value = 0;
    while (*l_pChar >= '0' && *l_pChar <= '9') {
        l_Value = l_Value * 10u + static_cast<uint32_t>(*l_pChar - '0');
        ++l_pChar;
    }
    if (l_Negative) {
        l_Value = 0u - l_Value;
    }
    a_rValue = static_cast<int32_t>(l_Value);
    return true;
}

// a_rNegative may already be written when the result is kDecimalInvalid; a_rMagnitude is set only
// with kDecimalValid. The sign stays separate so that the caller can apply its own range.
tStrictDecimal parseStrictDecimal(const std::string& a_Value, bool& a_rNegative, uint64_t& a_rMagnitude) noexcept
{
    size_t l_Index = 0;
    const size_t l_Length = a_Value.size();
    while (l_Index < l_Length && isAsciiSpace(a_Value[l_Index])) {
        ++l_Index;
    }
    if (l_Index == l_Length) {
        return kDecimalBlank;
    }
    a_rNegative = false;
    if (a_Value[l_Index] == '+' || a_Value[l_Index] == '-') {
        a_rNegative = (a_Value[l_Index] == '-');
        ++l_Index;
    }
    uint64_t l_Magnitude = 0;
    size_t l_Digits = 0;
    while (l_Index < l_Length && a_Value[l_Index] >= '0' && a_Value[l_Index] <= '9') {
        l_Magnitude = l_Magnitude * 10u + static_cast<uint64_t>(a_Value[l_Index] - '0');
        // Checked after each digit, so the value before a step is at most 0xFFFFFFFF and ten times
        // that plus 9 still fits 64 bits.
        if (l_Magnitude > 0xFFFFFFFFull) {
            return kDecimalInvalid;
        }
        ++l_Digits;
        ++l_Index;
    }
    if (l_Digits == 0) {
        return kDecimalInvalid;
    }
    while (l_Index < l_Length && isAsciiSpace(a_Value[l_Index])) {
        ++l_Index;
    }
    if (l_Index != l_Length) {
        return kDecimalInvalid;
    }
    a_rMagnitude = l_Magnitude;
    return kDecimalValid;
}

// Pieces are added to what a_rPieces already holds and are not trimmed. "a,,b," gives "a", "" and
// "b": empty pieces between commas are kept, but nothing is added after a final comma or for an
// empty value.
void splitAtCommas(const std::string& a_Value, std::vector<std::string>& a_rPieces)
{
    size_t l_Start = 0;
    for (;;) {
        const size_t l_Comma = a_Value.find(',', l_Start);
        if (l_Comma == std::string::npos) {
            if (l_Start < a_Value.size()) {
                a_rPieces.push_back(a_Value.substr(l_Start));
            }
            return;
        }
        a_rPieces.push_back(a_Value.substr(l_Start, l_Comma - l_Start));
        l_Start = l_Comma + 1;
    }
}

std::string escapeValue(const std::string& a_Value)
{
    std::string l_Escaped;
    l_Escaped.reserve(a_Value.size());
    for (std::string::const_iterator l_itChar = a_Value.begin(); l_itChar != a_Value.end(); ++l_itChar) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and land in the control
        // character branch; UTF-8 text passes unchanged.
        const unsigned char l_Char = static_cast<unsigned char>(*l_itChar);
        if (l_Char == '\t') {
            l_Escaped += "\\t";
        } else if (l_Char == '\n') {
            l_Escaped += "\\n";
        } else if (l_Char == '"') {
            l_Escaped += "\\\"";
        } else if (l_Char == '\\') {
            l_Escaped += "\\\\";
        } else if (l_Char < 0x20 || l_Char == 0x7F) {
            // A code takes four characters and a NUL, as \x1b for the byte 0x1B.
            char l_Code[8];
            std::snprintf(l_Code, sizeof(l_Code), "\\x%02x", static_cast<unsigned>(l_Char));
            l_Escaped += l_Code;
        } else {
            l_Escaped += static_cast<char>(l_Char);
        }
    }
    return l_Escaped;
}

} // namespace nQorPxiDriverTools_1_0
