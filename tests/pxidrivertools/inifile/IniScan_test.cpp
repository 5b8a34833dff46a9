// The INI value scanners on their own: the "%x" and "%d" scans, the strict
// decimal form, comma lists and the escaping of stored strings, each as a
// table of texts and what they must give.
#include "pxidrivertools/inifile/IniScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace nQorPxiDriverTools_1_0;

// Feeds literal texts to the functions that turn INI values into numbers, list pieces and escaped
// text. scanHex and scanDecimal skip leading white space, take the number at the front and ignore
// what follows, while parseStrictDecimal allows nothing but blanks around one number. Without a
// number the two scans return false and leave the output as it was, which the start value 12345
// makes visible. splitAtCommas appends to the list it is given, and escapeValue returns a new
// string.
TEST(IniScan, HexScanReadsTheLeadingNumberOnly)
{
    struct tCase {
        const char* m_pInput;
        uint32_t m_Expected;
    };
    // Only the low 32 bits count: "100000001" is 2^32 + 1 and gives 1, and "-1" wraps to
    // 0xFFFFFFFF. A prefix without digits, as in "0x" or "0xg", still gives 0 and counts as a
    // number.
    const tCase l_Cases[] = {
        {"1f", 0x1Fu},     {"0x1F", 0x1Fu},      {"0X10", 0x10u},   {"  \t0xab", 0xABu},
        {"ff zz", 0xFFu},  {"12abcg", 0x12ABCu}, {"+7", 7u},        {"-1", 0xFFFFFFFFu},
        {"0x", 0u},        {"0xg", 0u},          {"100000001", 1u}, {"FFFFFFFF", 0xFFFFFFFFu},
        {"\v\f\r\n0", 0u}, {"0x 1", 0u},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pInput);
        uint32_t l_Value = 12345u;
        ASSERT_TRUE(scanHex(l_Case.m_pInput, l_Value));
        EXPECT_EQ(l_Case.m_Expected, l_Value);
    }
    // A sign must be followed directly by a digit, and an x counts as part of a prefix only after
    // a 0.
    const char* const l_NoNumber[] = {"", "   ", "g1", "x10", "+", "- 1"};
    for (const char* l_pInput : l_NoNumber) {
        SCOPED_TRACE(l_pInput);
        uint32_t l_Value = 12345u;
        EXPECT_FALSE(scanHex(l_pInput, l_Value));
        EXPECT_EQ(12345u, l_Value);
    }
}

TEST(IniScan, DecimalScanReadsTheLeadingNumberOnly)
{
    struct tCase {
        const char* m_pInput;
        int32_t m_Expected;
    };
    // "0x10" ends at the x and gives 0. 4294967297 is 2^32 + 1 and wraps to 1. The smallest value
    // is written as a difference because 2147483648 does not fit an int32_t.
    const tCase l_Cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"+3x", 3},
        {"12abc", 12},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"4294967297", 1},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pInput);
        int32_t l_Value = 12345;
        ASSERT_TRUE(scanDecimal(l_Case.m_pInput, l_Value));
        EXPECT_EQ(l_Case.m_Expected, l_Value);
    }
    const char* const l_NoNumber[] = {"", " ", "abc", "-", "+ 1", "--1"};
    for (const char* l_pInput : l_NoNumber) {
        SCOPED_TRACE(l_pInput);
        int32_t l_Value = 12345;
        EXPECT_FALSE(scanDecimal(l_pInput, l_Value));
        EXPECT_EQ(12345, l_Value);
    }
}

TEST(IniScan, StrictDecimalAcceptsOneSignedNumberBetweenBlanks)
{
    struct tCase {
        const char* m_pInput;
        tStrictDecimal m_Result;
        bool m_Negative;
        // Sign and magnitude are kept apart, so one result can carry both -2147483648 and
        // 4294967295. The magnitude may be at most 4294967295, whatever the sign.
        uint64_t m_Magnitude;
    };
    const tCase l_Cases[] = {
        {"42", kDecimalValid, false, 42u},
        {" 42 ", kDecimalValid, false, 42u},
        {"\t+7\r", kDecimalValid, false, 7u},
        {"-2147483648", kDecimalValid, true, 2147483648u},
        {"4294967295", kDecimalValid, false, 4294967295u},
        {"007", kDecimalValid, false, 7u},
        {"", kDecimalBlank, false, 0u},
        {" \t ", kDecimalBlank, false, 0u},
        {"4 2", kDecimalInvalid, false, 0u},
        {"0x10", kDecimalInvalid, false, 0u},
        {"12abc", kDecimalInvalid, false, 0u},
        {"4294967296", kDecimalInvalid, false, 0u},
        {"- 1", kDecimalInvalid, false, 0u},
        {"+-1", kDecimalInvalid, false, 0u},
        {"-", kDecimalInvalid, false, 0u},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pInput);
        bool l_Negative = false;
        uint64_t l_Magnitude = 0;
        EXPECT_EQ(l_Case.m_Result, parseStrictDecimal(l_Case.m_pInput, l_Negative, l_Magnitude));
        // The outputs are compared for valid text only; for blank or invalid text nothing is
        // expected of them.
        if (l_Case.m_Result == kDecimalValid) {
            EXPECT_EQ(l_Case.m_Negative, l_Negative);
            EXPECT_EQ(l_Case.m_Magnitude, l_Magnitude);
        }
    }
}

TEST(IniScan, CommaListsKeepEmptyPiecesButNoTrailingOne)
{
    struct tCase {
        const char* m_pInput;
        std::vector<std::string> m_Pieces;
    };
    // A comma ends a piece, and what follows the last comma counts only if it is not empty. So
    // "1," gives one piece, "," gives one empty piece and "1,,2" gives three. Blanks stay in their
    // piece.
    const tCase l_Cases[] = {
        {"", {}},      {"1", {"1"}},      {"1,2, 3", {"1", "2", " 3"}},
        {"1,", {"1"}}, {",1", {"", "1"}}, {"1,,2", {"1", "", "2"}},
        {",", {""}},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pInput);
        std::vector<std::string> l_Pieces(1, "kept");
        splitAtCommas(l_Case.m_pInput, l_Pieces);
        std::vector<std::string> l_Expected(1, "kept");
        l_Expected.insert(l_Expected.end(), l_Case.m_Pieces.begin(), l_Case.m_Pieces.end());
        EXPECT_EQ(l_Expected, l_Pieces);
    }
}

TEST(IniScan, EscapingGivesBackslashFormsToControlsQuotesAndBackslashes)
{
    struct tCase {
        std::string m_Input;
        std::string m_Expected;
    };
    // Tab and newline have short forms; other control characters and 0x7F become \x with two
    // lower-case digits. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable. The NUL
    // case needs an explicit length, or the string would be empty.
    const tCase l_Cases[] = {
        {"plain text", "plain text"},
        {"a\tb", "a\\tb"},
        {"a\nb", "a\\nb"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"c:\\dir", "c:\\\\dir"},
        {std::string("\0", 1), "\\x00"},
        {"\r", "\\x0d"},
        {"\x1f", "\\x1f"},
        {"\x7f", "\\x7f"},
        {"\x80\xff\xe9", "\x80\xff\xe9"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Expected);
        EXPECT_EQ(l_Case.m_Expected, escapeValue(l_Case.m_Input));
    }
}

} // namespace
