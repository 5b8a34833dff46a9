// The ASCII character helpers: every character from 0 to 255 against the
// classes the library's readers expect, whatever the C locale says.
#include "qorapal/qorascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nQORAPAL000::hexDigitValue;
using nQORAPAL000::isAsciiLetter;
using nQORAPAL000::isAsciiSpace;
using nQORAPAL000::isHexDigit;
using nQORAPAL000::toAsciiLower;
using nQORAPAL000::toAsciiUpper;

// Names a character by its number, since many of the 256 codes have no printable form in a failure
// message.
std::string shown(int a_Code)
{
    return "character " + std::to_string(a_Code);
}

TEST(qorascii, WhiteSpaceIsTheSixCharactersOfTheCLocale)
{
    const std::string l_Space = " \t\n\v\f\r";
    for (int l_Code = 0; l_Code < 256; ++l_Code) {
        SCOPED_TRACE(shown(l_Code));
        // Where char is signed, the codes from 128 up become negative here, so the loop also
        // checks that the helpers cope with negative values.
        const char l_Char = static_cast<char>(l_Code);
        EXPECT_EQ(l_Code != 0 && l_Space.find(l_Char) != std::string::npos, isAsciiSpace(l_Char));
    }
}

TEST(qorascii, HexDigitsOfEitherCaseAndNothingElse)
{
    struct tCase {
        char m_Char;
        int m_Value;
    };
    // The rejected characters include the direct neighbours of the three digit ranges, such as '/'
    // and ':' around '0' to '9'. 0xB0 and 0xE1 are '0' and 'a' with the top bit set, which would
    // pass if a helper looked at the low seven bits alone.
    const tCase l_Cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'5', 5}, {'c', 12},
                             {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1},
                             {' ', -1}, {'x', -1}, {static_cast<char>(0xB0), -1}, {static_cast<char>(0xE1), -1}};
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(shown(static_cast<unsigned char>(l_Case.m_Char)));
        EXPECT_EQ(l_Case.m_Value, hexDigitValue(l_Case.m_Char));
        EXPECT_EQ(l_Case.m_Value >= 0, isHexDigit(l_Case.m_Char));
    }
    int l_Digits = 0;
    for (int l_Code = 0; l_Code < 256; ++l_Code) {
        l_Digits += isHexDigit(static_cast<char>(l_Code)) ? 1 : 0;
    }
    // Ten decimal digits and six letters in each case make 22, so no other code can have been
    // accepted unnoticed.
    EXPECT_EQ(22, l_Digits);
}

TEST(qorascii, CaseMapsOnlyTheTwentySixLetters)
{
    const std::string l_Lower = "abcdefghijklmnopqrstuvwxyz";
    const std::string l_Upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int l_Code = 0; l_Code < 256; ++l_Code) {
        SCOPED_TRACE(shown(l_Code));
        const char l_Char = static_cast<char>(l_Code);
        // Both alphabets have the same order, so a position in one finds the partner in the other:
        // 'c' is at 2, and so is 'C'. A character found in neither must come back unchanged.
        const size_t l_AtLower = l_Code == 0 ? std::string::npos : l_Lower.find(l_Char);
        const size_t l_AtUpper = l_Code == 0 ? std::string::npos : l_Upper.find(l_Char);
        EXPECT_EQ(l_AtLower != std::string::npos || l_AtUpper != std::string::npos, isAsciiLetter(l_Char));
        EXPECT_EQ(l_AtLower != std::string::npos ? l_Upper[l_AtLower] : l_Char, toAsciiUpper(l_Char));
        EXPECT_EQ(l_AtUpper != std::string::npos ? l_Lower[l_AtUpper] : l_Char, toAsciiLower(l_Char));
    }
}

} // namespace
