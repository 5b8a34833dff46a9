// Character tests and case mapping of plain ASCII, the same under every C
// locale: white space, hexadecimal digits, letters. Platform layer; used by
// every reader of text the library parses.
#ifndef QORPXITRM_QORAPAL_QORASCII_H
#define QORPXITRM_QORAPAL_QORASCII_H

namespace nQORAPAL000 {

// The C locale's white space: space, tab, line feed, vertical tab, form
// feed and carriage return.
constexpr bool isAsciiSpace(char a_Char) noexcept
{
    return a_Char == ' ' || a_Char == '\t' || a_Char == '\n' || a_Char == '\v' || a_Char == '\f' || a_Char == '\r';
}

// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
constexpr int hexDigitValue(char a_Char) noexcept
{
    return (a_Char >= '0' && a_Char <= '9')   ? a_Char - '0'
           : (a_Char >= 'a' && a_Char <= 'f') ? a_Char - 'a' + 10
           : (a_Char >= 'A' && a_Char <= 'F') ? a_Char - 'A' + 10
                                              : -1;
}

constexpr bool isHexDigit(char a_Char) noexcept
{
    return hexDigitValue(a_Char) >= 0;
}

constexpr bool isAsciiLetter(char a_Char) noexcept
{
    return (a_Char >= 'A' && a_Char <= 'Z') || (a_Char >= 'a' && a_Char <= 'z');
}

// Letters a to z and A to Z mapped; every other character unchanged.
constexpr char toAsciiUpper(char a_Char) noexcept
{
    return (a_Char >= 'a' && a_Char <= 'z') ? static_cast<char>(a_Char - 'a' + 'A') : a_Char;
}

constexpr char toAsciiLower(char a_Char) noexcept
{
    return (a_Char >= 'A' && a_Char <= 'Z') ? static_cast<char>(a_Char - 'A' + 'a') : a_Char;
}

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_QORASCII_H
