// Tests of the UTF-8 and wide text conversions: round trips, refused
// invalid input, absent text, and a status already in error.
#include "pxidrivertools/StringUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

using namespace nQorPxiDriverTools_1_0;

// Passes text through utf8ToWide and wideToUtf8 and checks the output string and the status after
// the calls. The outputs start with a marker such as "old" or "kept", so a replaced string can be
// told from one left alone. Success replaces the output, refused input leaves it as it was, and a
// null pointer counts as empty text rather than as an error. With a status already in error both
// converters do nothing, so each case of a table takes a fresh status.
TEST(StringUtil, ConvertsBothWays)
{
    struct tCase {
        const char* m_Utf8;
        std::wstring m_Wide;
    };
    const tCase l_Cases[] = {
        {"", L""},
        {"PXIeChassis(1)", L"PXIeChassis(1)"},
        {"gr\xC3\xBC\xC3\x9F", L"gr\u00FC\u00DF"},
        {"\xE2\x82\xAC 5", L"\u20AC 5"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"}, // a surrogate pair in UTF-16
        {"\x7F\x01", L"\x7F\x01"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Utf8);
        tStatus l_Status;
        std::wstring l_Wide = L"old";
        utf8ToWide(l_Case.m_Utf8, l_Wide, l_Status);
        EXPECT_STATUS_OK(l_Status);
        EXPECT_EQ(l_Case.m_Wide, l_Wide);
        std::string l_Back = "old";
        // Takes the text just converted as its input, so the case closes the round trip back to
        // the original bytes.
        wideToUtf8(l_Wide.c_str(), l_Back, l_Status);
        EXPECT_STATUS_OK(l_Status);
        EXPECT_EQ(l_Case.m_Utf8, l_Back);
    }
}

TEST(StringUtil, InvalidUtf8IsRefused)
{
    const char* const l_Inputs[] = {
        "\xFF",             // never valid
        "ab\xC3",           // cut short
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\x80",             // stray continuation
        "a\xE2\x82z",       // continuation missing
    };
    for (const char* l_Input : l_Inputs) {
        // PrintToString writes the invalid bytes as escapes, so a failure message stays readable.
        SCOPED_TRACE(::testing::PrintToString(std::string(l_Input)));
        tStatus l_Status;
        std::wstring l_Wide = L"kept";
        utf8ToWide(l_Input, l_Wide, l_Status);
        EXPECT_STATUS_CODE(l_Status, kQorText_ErrorNoTranslation);
        EXPECT_STREQ("qorpxitrm", l_Status.component);
        EXPECT_EQ(L"kept", l_Wide);
    }
}

TEST(StringUtil, InvalidWideTextIsRefused)
{
    // 0xD800 is the first half of a surrogate pair. The x that follows is no second half, so the
    // text is invalid whether wchar_t has 16 or 32 bits.
    std::wstring l_LoneSurrogate(1, static_cast<wchar_t>(0xD800));
    l_LoneSurrogate += L'x';
    tStatus l_Status;
    std::string l_Out = "kept";
    wideToUtf8(l_LoneSurrogate.c_str(), l_Out, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorText_ErrorNoTranslation);
    EXPECT_EQ("kept", l_Out);
}

TEST(StringUtil, AbsentTextGivesEmptyText)
{
    tStatus l_Status;
    std::wstring l_Wide = L"old";
    utf8ToWide(nullptr, l_Wide, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Wide.empty());
    std::string l_Text = "old";
    wideToUtf8(nullptr, l_Text, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Text.empty());
}

TEST(StringUtil, StatusInErrorChangesNothing)
{
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kPXISA_ErrorInvalidParameter);
    std::wstring l_Wide = L"old";
    // With a clean status this input would be refused and the next one accepted. Here both must
    // leave the output and the earlier code alone.
    utf8ToWide("\xFF", l_Wide, l_Status);
    utf8ToWide("new", l_Wide, l_Status);
    EXPECT_EQ(L"old", l_Wide);
    std::string l_Text = "old";
    wideToUtf8(L"new", l_Text, l_Status);
    EXPECT_EQ("old", l_Text);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
}

TEST(StringUtil, LongTextNeedsTheLargerBuffers)
{
    // Four UTF-8 bytes per character: more than twice the wide length.
    std::wstring l_Wide;
    std::string l_Utf8;
    for (int l_Index = 0; l_Index < 300; ++l_Index) {
        // After 300 rounds the expected output is 1200 bytes long.
        l_Wide += L"\U0001F600";
        l_Utf8 += "\xF0\x9F\x98\x80";
    }
    tStatus l_Status;
    std::string l_Out;
    wideToUtf8(l_Wide.c_str(), l_Out, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Utf8, l_Out);
}
