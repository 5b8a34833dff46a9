// Tests of the strict JSON detail reader: what it accepts, what it refuses,
// and that it never reads past the end of the text.
#include "qorapal/tJsonDetailReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using nQORAPAL000::tJsonDetailReader;
using nQORAPAL000::tJsonSpan;

// The text in a heap block of exactly its size, so that reading past the
// NUL is caught by the address checker.
class tExactText {
public:
    explicit tExactText(const std::string& a_Text) : m_pText(static_cast<char*>(std::malloc(a_Text.size() + 1)))
    {
        // The count includes the NUL that c_str() supplies, so the NUL is the last byte of the
        // block and the next byte read is outside it.
        std::memcpy(m_pText, a_Text.c_str(), a_Text.size() + 1);
    }
    ~tExactText() { std::free(m_pText); }
    // Valid only while this object lives, since the destructor frees the block.
    const char* get() const { return m_pText; }

private:
    char* m_pText;
};

TEST(tJsonDetailReader, SkipsValidValues)
{
    struct tCase {
        const char* m_Text;
        size_t m_Length; // of the value, leading white space included
        nQORAPAL000::tJsonKind m_Kind;
    };
    // A value ends where its own syntax ends, and what follows does not make it fail: "-12.5e+3,"
    // gives 8 and leaves the comma, "[]]" gives 2 and leaves the second bracket. Leading zeros are
    // accepted, so "007" counts as a number of length 3.
    const tCase l_Cases[] = {
        {"\"abc\"", 5, nQORAPAL000::kJsonString},
        {"\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00aF\" x", 25, nQORAPAL000::kJsonString},
        {"\"\x80\xff\"", 4, nQORAPAL000::kJsonString},
        {"0", 1, nQORAPAL000::kJsonNumber},
        {"-12.5e+3,", 8, nQORAPAL000::kJsonNumber},
        {"1E5", 3, nQORAPAL000::kJsonNumber},
        {"007", 3, nQORAPAL000::kJsonNumber},
        {" true", 5, nQORAPAL000::kJsonTrue},
        {"false", 5, nQORAPAL000::kJsonFalse},
        {"null", 4, nQORAPAL000::kJsonNull},
        {"{}", 2, nQORAPAL000::kJsonObject},
        {"{ \"a\" : [ 1 , { } , [ ] ] , \"b\":null }", 38, nQORAPAL000::kJsonObject},
        {"[]]", 2, nQORAPAL000::kJsonArray},
        {"\t\r\n[1]", 6, nQORAPAL000::kJsonArray},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Text);
        tExactText l_Text(l_Case.m_Text);
        tJsonSpan l_Span;
        const char* l_pEnd = tJsonDetailReader::skipValue(l_Text.get(), &l_Span);
        // Must be an ASSERT: the subtraction below has no meaning on a null end pointer.
        ASSERT_NE(l_pEnd, nullptr);
        EXPECT_EQ(static_cast<size_t>(l_pEnd - l_Text.get()), l_Case.m_Length);
        EXPECT_EQ(l_Span.kind, l_Case.m_Kind);
    }
}

TEST(tJsonDetailReader, RefusesInvalidValuesWithoutReadingPastTheEnd)
{
    // Texts cut off in mid-value stand beside complete but malformed ones: a raw tab or newline
    // inside a string, a number without a digit after its point or exponent, a trailing comma, an
    // unquoted key.
    const char* const l_Cases[] = {
        "", " ", "\"abc", "\"abc\\", "\"\\u12", "\"\\u12G4\"", "\"\\x\"", "\"a\tb\"", "\"a\nb\"", "tru", "nul",
        "falsy", "-", "1.", "1.e3", "1e", "1e+", ".5", "+1", "{", "{\"a\"", "{\"a\":", "{\"a\":1", "{\"a\":1,",
        "{\"a\":1,}", "{a:1}", "{\"a\" 1}", "{1:2}", "[", "[1,", "[1,]", "[1 2]", "]", "}", "x",
    };
    for (const char* l_pCase : l_Cases) {
        SCOPED_TRACE(l_pCase);
        tExactText l_Text(l_pCase);
        EXPECT_EQ(tJsonDetailReader::skipValue(l_Text.get()), nullptr);
    }
    EXPECT_EQ(tJsonDetailReader::skipValue(nullptr), nullptr);
}

TEST(tJsonDetailReader, LimitsTheNesting)
{
    // The limit itself is not pinned down: it may lie anywhere from 400 levels up to just below
    // 100000.
    const std::string l_Deep = std::string(400, '[') + std::string(400, ']');
    EXPECT_NE(tJsonDetailReader::skipValue(l_Deep.c_str()), nullptr);
    // The brackets balance, so only the depth can be the reason for the refusal.
    const std::string l_TooDeep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(tJsonDetailReader::skipValue(l_TooDeep.c_str()), nullptr);
}

TEST(tJsonDetailReader, FindsTopLevelMembers)
{
    tExactText l_Text("{\"a\":1,\"n\\u0061me\":\"v\\\"x\",\"o\":{\"inner\":2},\"a\":3}");
    tJsonSpan l_Value;
    ASSERT_TRUE(tJsonDetailReader::findMember(l_Text.get(), "name", l_Value));
    EXPECT_EQ(l_Value.kind, nQORAPAL000::kJsonString);
    // The span leaves out the quotes but keeps the escapes as stored: four characters, backslash
    // included. Plain text takes a further call of unescape.
    EXPECT_EQ(std::string(l_Value.begin, l_Value.end), "v\\\"x");
    ASSERT_TRUE(tJsonDetailReader::findMember(l_Text.get(), "a", l_Value));
    // The first of two equal keys wins, so the later 3 is not returned.
    EXPECT_EQ(std::string(l_Value.begin, l_Value.end), "1");
    ASSERT_TRUE(tJsonDetailReader::findMember(l_Text.get(), "o", l_Value));
    EXPECT_EQ(l_Value.kind, nQORAPAL000::kJsonObject);
    EXPECT_FALSE(tJsonDetailReader::findMember(l_Text.get(), "inner", l_Value));
    // A key must match over its whole length: neither a prefix of "name" nor a longer word will
    // do.
    EXPECT_FALSE(tJsonDetailReader::findMember(l_Text.get(), "nam", l_Value));
    EXPECT_FALSE(tJsonDetailReader::findMember(l_Text.get(), "names", l_Value));
    EXPECT_FALSE(tJsonDetailReader::findMember(l_Text.get(), "", l_Value));
}

TEST(tJsonDetailReader, Unescapes)
{
    struct tCase {
        const char* m_Stored;
        const char* m_Plain;
    };
    const tCase l_Cases[] = {
        {"plain", "plain"},
        {"\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
        {"\\u0041\\u00e9", "A\xe9"},
        {"\\u00E9\\u20AC", "\xe9\xe2\x82\xac"},
        {"\\u0101", "\xc4\x81"},
        {"x\\", "x\\"},
        {"\\q", "\\q"},
        {"\\u12", "\\u12"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Stored);
        char l_Out[64];
        const size_t l_Length = tJsonDetailReader::unescape(l_Case.m_Stored, l_Case.m_Stored + std::strlen(l_Case.m_Stored),
                                                            l_Out, sizeof(l_Out));
        EXPECT_STREQ(l_Out, l_Case.m_Plain);
        EXPECT_EQ(l_Length, std::strlen(l_Case.m_Plain));
    }
    char l_Small[4];
    const char* const l_pLong = "abcdef";
    // Four bytes hold three characters and the NUL. The result is the length written, 3, not the 6
    // that the whole text would need.
    EXPECT_EQ(tJsonDetailReader::unescape(l_pLong, l_pLong + 6, l_Small, sizeof(l_Small)), 3u);
    EXPECT_STREQ(l_Small, "abc");
}

} // namespace
