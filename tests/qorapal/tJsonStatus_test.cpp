// Tests of the JSON detail status: buffer layout and reallocation, the
// recording operations, appends with escaping, growth and the cursor.
#include "qorapal/tJsonStatus.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

namespace {

// Checks the buffer layout: NUL-terminated text, zero bytes, sentinel 'J'.
::testing::AssertionResult hasValidLayout(const tJsonStatus& a_Status)
{
    // No buffer and capacity 0 belong together; either one without the other is a broken status.
    if (a_Status.json == nullptr) {
        return a_Status.capacity == 0 ? ::testing::AssertionSuccess()
                                      : ::testing::AssertionFailure() << "no buffer but capacity " << a_Status.capacity;
    }
    const size_t l_Length = std::strlen(a_Status.json);
    // The 2 stands for the NUL and the sentinel. The check also catches a buffer with capacity 0
    // or 1, so the index capacity - 1 below cannot wrap around.
    if (l_Length + 2 > a_Status.capacity) {
        return ::testing::AssertionFailure() << "text of " << l_Length << " in " << a_Status.capacity;
    }
    if (a_Status.json[a_Status.capacity - 1] != 'J') {
        return ::testing::AssertionFailure() << "no sentinel";
    }
    // Runs from the terminator up to the byte before the sentinel. With "{}" in 512 bytes, bytes 2
    // to 510 must be zero and byte 511 is the 'J'. Stale characters of an earlier, longer text
    // would show up here.
    for (size_t l_Index = l_Length; l_Index + 1 < a_Status.capacity; ++l_Index) {
        if (a_Status.json[l_Index] != '\0') {
            return ::testing::AssertionFailure() << "byte " << l_Index << " after the text is not zero";
        }
    }
    return ::testing::AssertionSuccess();
}

// A reallocate that records its requests and refuses those above a limit.
struct tReallocateLog {
    // Refused requests are recorded too, so a test can see the size that was asked for when the
    // growth failed.
    std::vector<uint32_t> m_Requests;
    // The largest request still granted: with 512, a request of 512 passes and one of 1020 is
    // refused.
    uint32_t m_Limit = 0xFFFFFFFFu;
};
// The reallocate function gets the status and a size, with no room for a context, so the log is
// reached through this global. It must be set before a status using loggingReallocate asks for
// memory.
tReallocateLog* g_pLog = nullptr;

bool loggingReallocate(tJsonStatus* a_pStatus, uint32_t a_NewCapacity)
{
    // A request of 0 frees the buffer. It is neither recorded nor limited, so m_Requests lists
    // growth only.
    if (a_NewCapacity != 0) {
        g_pLog->m_Requests.push_back(a_NewCapacity);
        if (a_NewCapacity > g_pLog->m_Limit) {
            // Returns before the status is touched, so text and capacity stay as they were, just
            // as when the default function refuses.
            return false;
        }
    }
    return qorDefaultJsonReallocate(a_pStatus, a_NewCapacity);
}

// Gives each test a status whose allocations are logged and can be made to fail by lowering
// m_Log.m_Limit before the first append.
class tLoggedStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pLog = &m_Log;
        m_Status.reallocate = loggingReallocate;
    }
    void TearDown() override
    {
        m_Status.freeDetail();
        g_pLog = nullptr;
    }
    tReallocateLog m_Log;
    tJsonStatus m_Status;
};

// The members are file, line, component and the constant's name, in that order; the JSON text puts
// the constant first.
const tErrorSite kSite{"src/site.cpp", 42, "qorpxitrm", "kPXISA_ErrorInvalidParameter"};

TEST(tJsonStatus, StartsWithoutBuffer)
{
    tJsonStatus l_Status;
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Status.capacity, 0u);
    EXPECT_EQ(l_Status.json, nullptr);
    EXPECT_EQ(l_Status.reallocate, &qorDefaultJsonReallocate);
    // detail() answers an empty object while json is null, so readers need no null check of their
    // own.
    EXPECT_STREQ(l_Status.detail(), "{}");
}

TEST(tJsonStatus, DefaultReallocateSizes)
{
    struct tCase {
        uint32_t m_Request;
        uint32_t m_Capacity;
    };
    // Capacities are powers of two from 512 up, the smallest that holds the request: 512 stays
    // 512, 513 takes 1024, and 70000 passes 65536 and takes 131072.
    const tCase l_Cases[] = {
        {1, 512}, {4, 512}, {512, 512}, {513, 1024}, {1000, 1024}, {1024, 1024}, {1025, 2048}, {70000, 131072},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Request);
        tJsonStatus l_Status;
        ASSERT_TRUE(qorDefaultJsonReallocate(&l_Status, l_Case.m_Request));
        EXPECT_EQ(l_Status.capacity, l_Case.m_Capacity);
        EXPECT_STREQ(l_Status.json, "{}");
        EXPECT_TRUE(hasValidLayout(l_Status));
    }
}

TEST(tJsonStatus, DefaultReallocateKeepsTextAndRefusesHugeRequests)
{
    tJsonStatus l_Status;
    ASSERT_TRUE(l_Status.appendString("k", "v"));
    // Kept to show that a request without effect, or a refused one, does not move the buffer. It
    // is not compared after the real growth, which may move it.
    char* l_pBuffer = l_Status.json;
    // Not above the current capacity: no change.
    EXPECT_TRUE(qorDefaultJsonReallocate(&l_Status, 100));
    EXPECT_EQ(l_Status.json, l_pBuffer);
    EXPECT_EQ(l_Status.capacity, 512u);
    // 2^31 and above fail and leave the status as it was.
    EXPECT_FALSE(qorDefaultJsonReallocate(&l_Status, 0x80000000u));
    // Rounded up to a power of two this would be 2^32, which a 32-bit capacity cannot hold.
    EXPECT_FALSE(qorDefaultJsonReallocate(&l_Status, 0xFFFFFFFFu));
    EXPECT_EQ(l_Status.json, l_pBuffer);
    EXPECT_EQ(l_Status.capacity, 512u);
    // Growing keeps the text.
    EXPECT_TRUE(qorDefaultJsonReallocate(&l_Status, 600));
    EXPECT_EQ(l_Status.capacity, 1024u);
    EXPECT_STREQ(l_Status.json, "{\"k\":\"v\"}");
    EXPECT_TRUE(hasValidLayout(l_Status));
    // 0 frees.
    EXPECT_TRUE(qorDefaultJsonReallocate(&l_Status, 0));
    EXPECT_EQ(l_Status.json, nullptr);
    EXPECT_EQ(l_Status.capacity, 0u);
    EXPECT_STREQ(l_Status.detail(), "{}");
}

TEST(tJsonStatus, SetCodeFollowsTheRecordingRuleAndResetsTheText)
{
    struct tCase {
        int32_t m_First;
        int32_t m_Second;
        bool m_Recorded;
        int32_t m_Code;
    };
    // A nonzero code is recorded over 0, and a negative code also over a positive one. So 5 then
    // -3 gives -3, but 5 then 6 keeps 5, and nothing replaces -3.
    const tCase l_Cases[] = {
        {0, -5, true, -5}, {0, 7, true, 7},     {0, 0, false, 0},    {5, -3, true, -3}, {5, 6, false, 5},
        {5, 0, false, 5},  {-3, -4, false, -3}, {-3, 5, false, -3}, {-3, 0, false, -3},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(std::to_string(l_Case.m_First) + " then " + std::to_string(l_Case.m_Second));
        tJsonStatus l_Status;
        // For a first code of 0 nothing is recorded, and l_Before is then "{}".
        l_Status.setWithSite(l_Case.m_First, kSite);
        // Copied into a string, because detail() may point into the buffer that setCode rewrites.
        const std::string l_Before = l_Status.detail();
        EXPECT_EQ(l_Status.setCode(l_Case.m_Second), l_Case.m_Recorded);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        EXPECT_EQ(std::string(l_Status.detail()), l_Case.m_Recorded ? std::string("{}") : l_Before);
        // When the long site text shrinks to "{}", the bytes it used must be zeroed again for the
        // layout to hold.
        EXPECT_TRUE(hasValidLayout(l_Status));
    }
}

TEST(tJsonStatus, SetWithSiteOnAFreshStatus)
{
    tJsonStatus l_Status;
    EXPECT_TRUE(l_Status.setWithSite(kPXISA_ErrorInvalidParameter, kSite));
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(l_Status.capacity, 512u);
    EXPECT_STREQ(l_Status.json, "{\"error_constant\":\"kPXISA_ErrorInvalidParameter\",\"file\":\"src/site.cpp\","
                                "\"line\":42,\"component\":\"qorpxitrm\"}");
    EXPECT_TRUE(hasValidLayout(l_Status));
}

TEST(tJsonStatus, SetWithSiteVariants)
{
    {
        tJsonStatus l_Status;
        // A null component leaves out its pair altogether; no empty or null value is written.
        EXPECT_TRUE(l_Status.setWithSite(kPXISA_ErrorInvalidParameter, tErrorSite{"a.cpp", 1, nullptr, "kConstant"}));
        EXPECT_STREQ(l_Status.detail(), "{\"error_constant\":\"kConstant\",\"file\":\"a.cpp\",\"line\":1}");
    }
    {
        tJsonStatus l_Status;
        // setWithLocation writes the same pairs without error_constant, even though the site names
        // one.
        EXPECT_TRUE(l_Status.setWithLocation(kPXISA_ErrorLineNotReserved, kSite));
        EXPECT_STREQ(l_Status.detail(), "{\"file\":\"src/site.cpp\",\"line\":42,\"component\":\"qorpxitrm\"}");
    }
    {
        // A warning's detail is replaced by the error's.
        tJsonStatus l_Status;
        // 8 is positive and so a warning, which the negative code below may replace. None of the
        // warning's pairs may be left in the new text.
        l_Status.setWithSite(8, tErrorSite{"w.cpp", 9, "w", "kWarning"});
        EXPECT_TRUE(l_Status.setWithLocation(kPXISA_ErrorLineNotReserved, kSite));
        EXPECT_STREQ(l_Status.detail(), "{\"file\":\"src/site.cpp\",\"line\":42,\"component\":\"qorpxitrm\"}");
    }
    {
        // An error stays with its detail.
        tJsonStatus l_Status;
        l_Status.setWithSite(-1, tErrorSite{"e.cpp", 9, "e", "kFirst"});
        const std::string l_Before = l_Status.detail();
        EXPECT_FALSE(l_Status.setWithSite(kPXISA_ErrorUnsupported, kSite));
        EXPECT_EQ(l_Status.code, -1);
        EXPECT_EQ(std::string(l_Status.detail()), l_Before);
    }
    {
        // The line is written with %i.
        tJsonStatus l_Status;
        l_Status.setWithLocation(-1, tErrorSite{"e.cpp", 0x80000000u, nullptr, "k"});
        EXPECT_STREQ(l_Status.detail(), "{\"file\":\"e.cpp\",\"line\":-2147483648}");
    }
    {
        // The macro names this file and line.
        tJsonStatus l_Status;
        // The + 1 holds only while the statement with QOR_SITE starts on the very next line.
        // Nothing may be put between the two, not even a comment.
        const unsigned l_Line = __LINE__ + 1;
        l_Status.setWithSite(kQorPxiTrm_ErrorInvalidParameter, QOR_SITE("qorapalerr_invalidParameter"));
        const std::string l_Expected = "{\"error_constant\":\"qorapalerr_invalidParameter\",\"file\":\"" +
                                       std::string(__FILE__) + "\",\"line\":" + std::to_string(l_Line) +
                                       ",\"component\":\"qorpxitrm\"}";
        EXPECT_EQ(std::string(l_Status.detail()), l_Expected);
    }
}

TEST(tJsonStatus, EscapesKeysAndValues)
{
    struct tCase {
        const char* m_Text;
        const char* m_Escaped;
    };
    const tCase l_Cases[] = {
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"a\tb", "a\\tb"},
        {"a\x01" "b", "a\\u0001b"},
        {"\x7F", "\\u007f"},
        {"\x1F", "\\u001f"},
        {"\b\f\n\r", "\\b\\f\\n\\r"},
        {"/", "/"},
        {"\x80\xC3\xA9\xFF", "\x80\xC3\xA9\xFF"},
        {"", ""},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Escaped);
        tJsonStatus l_Status;
        // The same text goes in once as a value and once as a key, as both must be escaped alike.
        // The empty text shows that an empty key is accepted.
        ASSERT_TRUE(l_Status.appendString("v", l_Case.m_Text));
        ASSERT_TRUE(l_Status.appendString(l_Case.m_Text, "k"));
        const std::string l_Expected =
            std::string("{\"v\":\"") + l_Case.m_Escaped + "\",\"" + l_Case.m_Escaped + "\":\"k\"}";
        EXPECT_EQ(std::string(l_Status.detail()), l_Expected);
        EXPECT_TRUE(hasValidLayout(l_Status));
    }
}

TEST(tJsonStatus, AppendsNumbers)
{
    tJsonStatus l_Status;
    // The smallest int is written as a difference because 2147483648 does not fit an int, so its
    // negation would have a wider type.
    EXPECT_TRUE(l_Status.appendInteger("i", -2147483647 - 1));
    EXPECT_TRUE(l_Status.appendUnsigned("u", 4294967295u));
    EXPECT_TRUE(l_Status.appendInteger("z", 0));
    EXPECT_STREQ(l_Status.detail(), "{\"i\":-2147483648,\"u\":4294967295,\"z\":0}");
}

TEST(tJsonStatus, AppendsAtTheEndOfTheTopLevelContainer)
{
    struct tCase {
        const char* m_Text;
        const char* m_Expected; // null: the append fails and the text stays
    };
    // The pair goes in before the bracket that matches the first character. A bracket within a
    // string does not count, white space before the closing bracket is kept, and a comma is
    // written only if the container has a member. Text behind the container moves along, but white
    // space in front of it makes the append fail.
    const tCase l_Cases[] = {
        {"{}", "{\"k\":1}"},
        {"{ \t\r\n}", "{ \t\r\n\"k\":1}"},
        {"{\"a\":{\"b\":[1,{}]}}", "{\"a\":{\"b\":[1,{}]},\"k\":1}"},
        {"{\"a\":\"}\" }", "{\"a\":\"}\" ,\"k\":1}"},
        {"[]", "[\"k\":1]"},
        {"[1]", "[1,\"k\":1]"},
        {"{}trailing", "{\"k\":1}trailing"},
        {"", nullptr},
        {" {}", nullptr},
        {"abc", nullptr},
        {"{\"a\":1", nullptr},
        {"{\"a\"}", nullptr},
        {"{\"a\":\"x}", nullptr},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Text);
        tJsonStatus l_Status;
        ASSERT_TRUE(qorDefaultJsonReallocate(&l_Status, 512));
        // Clears the "{}" of the fresh buffer, so that the empty case really is empty. The copy
        // below brings no NUL; the zero bytes already in the buffer end the text.
        std::memset(l_Status.json, 0, 2);
        std::memcpy(l_Status.json, l_Case.m_Text, std::strlen(l_Case.m_Text));
        const bool l_Appended = l_Status.appendUnsigned("k", 1);
        EXPECT_EQ(l_Appended, l_Case.m_Expected != nullptr);
        // The buffer itself is compared and not detail(), so that a failed append is seen to leave
        // even a malformed text as it was.
        EXPECT_STREQ(l_Status.json, l_Case.m_Expected != nullptr ? l_Case.m_Expected : l_Case.m_Text);
        EXPECT_TRUE(hasValidLayout(l_Status));
    }
}

TEST_F(tLoggedStatus, ManyAppendsGrowTheBufferByDoubling)
{
    const int kCount = 3000;
    for (int l_Index = 0; l_Index < kCount; ++l_Index) {
        ASSERT_TRUE(m_Status.appendInteger(("key" + std::to_string(l_Index)).c_str(), l_Index));
    }
    EXPECT_TRUE(hasValidLayout(m_Status));
    // Every growth after the first buffer asks for twice the capacity less 4.
    ASSERT_FALSE(m_Log.m_Requests.empty());
    // The first append finds no buffer and asks for the smallest one; the loop below therefore
    // starts at the second request.
    EXPECT_EQ(m_Log.m_Requests.front(), 512u);
    uint32_t l_Capacity = 512;
    for (size_t l_Index = 1; l_Index < m_Log.m_Requests.size(); ++l_Index) {
        // From 512 the request is 1020, which is rounded up to 1024; from there it is 2044, which
        // gives 2048. The 4 less does not change the resulting capacity.
        EXPECT_EQ(m_Log.m_Requests[l_Index], 2 * l_Capacity - 4);
        l_Capacity *= 2;
    }
    EXPECT_EQ(m_Status.capacity, l_Capacity);
    // The text is the whole object, in order of appending.
    cJSON* l_pRoot = cJSON_Parse(m_Status.json);
    ASSERT_NE(l_pRoot, nullptr);
    ASSERT_EQ(cJSON_GetArraySize(l_pRoot), kCount);
    int l_Index = 0;
    // Walks the list of siblings, which cJSON keeps in text order. A lookup by key would not
    // notice pairs in the wrong order.
    for (cJSON* l_pItem = l_pRoot->child; l_pItem != nullptr; l_pItem = l_pItem->next, ++l_Index) {
        EXPECT_EQ(std::string(l_pItem->string), "key" + std::to_string(l_Index));
        EXPECT_EQ(l_pItem->valueint, l_Index);
    }
    cJSON_Delete(l_pRoot);
}

// A run of appends remembers where the last one left the closing bracket;
// a text changed by any other writer in between is still appended to at
// its own bracket, as if it were parsed again.
TEST(tJsonStatus, AppendsAfterTheTextChangedFindItsBracket)
{
    struct tCase {
        const char* m_Replacement; // written into the buffer after the first append
        const char* m_Expected;    // null: the second append fails and the text stays
    };
    // The first append leaves {"k":1} with its bracket at index 6. In {"a":{}} index 6 also holds
    // a closing bracket, but that of the inner object, so a bracket found at the old place does
    // not prove that the place is still right.
    const tCase l_Cases[] = {
        {"{\"component\":\"x\"}", "{\"component\":\"x\",\"b\":2}"},
        {"{}", "{\"b\":2}"},
        {"{\"a\":{}}", "{\"a\":{},\"b\":2}"},
        {"{}trailing", "{\"b\":2}trailing"},
        {"{\"k\":\"x}", nullptr},
        {"[1,2]", "[1,2,\"b\":2]"},
        {"no", nullptr},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Replacement);
        tJsonStatus l_Status;
        ASSERT_TRUE(l_Status.appendUnsigned("k", 1));
        ASSERT_STREQ(l_Status.json, "{\"k\":1}");
        // Zeroes the whole old text, so that a shorter replacement such as "{}" is not followed by
        // leftovers of it and the copy needs no NUL of its own.
        std::memset(l_Status.json, 0, std::strlen(l_Status.json));
        std::memcpy(l_Status.json, l_Case.m_Replacement, std::strlen(l_Case.m_Replacement));
        EXPECT_EQ(l_Status.appendUnsigned("b", 2), l_Case.m_Expected != nullptr);
        EXPECT_STREQ(l_Status.json, l_Case.m_Expected != nullptr ? l_Case.m_Expected : l_Case.m_Replacement);
        EXPECT_TRUE(hasValidLayout(l_Status));
    }
}

TEST(tJsonStatus, TopLevelAppendsAfterCursorAppendsAndResets)
{
    tJsonStatus l_Status;
    ASSERT_TRUE(l_Status.appendString("a", "1"));
    tJsonCursor l_Top = qorJsonCursor(l_Status);
    tJsonCursor l_Inner = qorJsonAppendObject(l_Top, "o");
    ASSERT_TRUE(qorJsonAppendString(l_Inner, "x", "y"));
    // Closing hands the inner cursor's position back to l_Top. The next append goes through the
    // status instead, which has to find the bracket where the cursor calls have moved it.
    qorJsonCloseObject(l_Top, l_Inner);
    ASSERT_TRUE(l_Status.appendString("b", "2"));
    EXPECT_STREQ(l_Status.json, "{\"a\":\"1\",\"o\":{\"x\":\"y\"},\"b\":\"2\"}");
    // Recorded because the appends left the code at 0. The text starts again from "{}", so "c"
    // must come first and without a comma.
    EXPECT_TRUE(l_Status.setCode(kPXISA_ErrorInvalidParameter));
    ASSERT_TRUE(l_Status.appendString("c", "3"));
    EXPECT_STREQ(l_Status.json, "{\"c\":\"3\"}");
    // The next append has to allocate a new buffer; a position remembered from the freed one must
    // not be used.
    l_Status.freeDetail();
    ASSERT_TRUE(l_Status.appendString("d", "4"));
    EXPECT_STREQ(l_Status.json, "{\"d\":\"4\"}");
    EXPECT_TRUE(hasValidLayout(l_Status));
}

TEST_F(tLoggedStatus, AFailedGrowthDropsTheRemainingPairsButKeepsTheCode)
{
    // Grants the first buffer and refuses every growth after it.
    m_Log.m_Limit = 512;
    const std::string l_LongFile(600, 'f');
    // Still true, because the result says that the code was recorded, not that the detail is
    // complete.
    EXPECT_TRUE(m_Status.setWithSite(kPXISA_ErrorLineReservedByOther, tErrorSite{l_LongFile.c_str(), 3, "qorpxitrm", "kConstant"}));
    EXPECT_STATUS_CODE(m_Status, kPXISA_ErrorLineReservedByOther);
    // The long file name does not fit, and the line and component after it are left out as well,
    // although they are short enough for the space left.
    EXPECT_STREQ(m_Status.json, "{\"error_constant\":\"kConstant\"}");
    EXPECT_TRUE(hasValidLayout(m_Status));
    // One grant and one refusal: 1020 is 2 * 512 - 4, and no smaller size is tried afterwards.
    EXPECT_EQ(m_Log.m_Requests, (std::vector<uint32_t>{512, 1020}));
    // A failing append leaves the text unchanged.
    EXPECT_FALSE(m_Status.appendString("file", l_LongFile.c_str()));
    EXPECT_STREQ(m_Status.json, "{\"error_constant\":\"kConstant\"}");
}

TEST_F(tLoggedStatus, NoBufferWhenTheFirstAllocationFails)
{
    // Even the first buffer is refused, so the code has to be kept without any text.
    m_Log.m_Limit = 0;
    EXPECT_TRUE(m_Status.setWithSite(kPXISA_ErrorLineReservedByOther, kSite));
    EXPECT_STATUS_CODE(m_Status, kPXISA_ErrorLineReservedByOther);
    EXPECT_EQ(m_Status.json, nullptr);
    EXPECT_STREQ(m_Status.detail(), "{}");
    EXPECT_FALSE(m_Status.appendString("k", "v"));
}

TEST(tJsonStatus, CopyHasItsOwnBuffer)
{
    tReallocateLog l_Log;
    // This test has no fixture, so it sets the global itself and must clear it before l_Log goes
    // out of scope.
    g_pLog = &l_Log;
    tJsonStatus l_Source;
    l_Source.reallocate = loggingReallocate;
    l_Source.setWithSite(kPXISA_ErrorInvalidParameter, kSite);
    {
        tJsonStatus l_Copy(l_Source);
        EXPECT_EQ(l_Copy.code, kPXISA_ErrorInvalidParameter);
        EXPECT_NE(l_Copy.json, l_Source.json);
        EXPECT_STREQ(l_Copy.detail(), l_Source.detail());
        // A copy does not take over the source's reallocate function, so its buffer comes from the
        // default one and the log sees nothing of it.
        EXPECT_EQ(l_Copy.reallocate, &qorDefaultJsonReallocate);
        EXPECT_TRUE(hasValidLayout(l_Copy));

        tJsonStatus l_Assigned;
        // An error is in place first, to show that assignment replaces code and text without
        // regard to the recording rule, under which -9 would have stayed.
        l_Assigned.setWithSite(-9, tErrorSite{"other.cpp", 1, nullptr, "kOther"});
        l_Assigned = l_Source;
        EXPECT_EQ(l_Assigned.code, kPXISA_ErrorInvalidParameter);
        EXPECT_STREQ(l_Assigned.detail(), l_Source.detail());
        // Assigning a status without a buffer leaves the target without one too, rather than with
        // an empty text.
        l_Assigned = tJsonStatus();
        EXPECT_EQ(l_Assigned.code, 0);
        EXPECT_EQ(l_Assigned.json, nullptr);
    }
    l_Source.freeDetail();
    g_pLog = nullptr;
}

TEST(tJsonStatus, ResetClearsCodeAndText)
{
    tJsonStatus l_Status;
    l_Status.setWithSite(kPXISA_ErrorInvalidParameter, kSite);
    // Unlike setCode, reset clears an error as well. The buffer stays allocated and holds "{}";
    // freeDetail below is what gives it up.
    l_Status.reset();
    EXPECT_STATUS_OK(l_Status);
    EXPECT_STREQ(l_Status.json, "{}");
    EXPECT_TRUE(hasValidLayout(l_Status));
    l_Status.freeDetail();
    EXPECT_EQ(l_Status.json, nullptr);
    EXPECT_EQ(l_Status.capacity, 0u);
}

TEST(tJsonCursor, BuildsNestedObjectsInOrder)
{
    tJsonStatus l_Status;
    l_Status.setWithSite(kQorPxiTrm_ErrorInvalidParameter, kSite);
    tJsonCursor l_Cursor = qorJsonCursor(l_Status);
    ASSERT_NE(l_Cursor.position, nullptr);
    // While l_Debug is open, the text is added through it alone. l_Cursor is used again only after
    // qorJsonCloseObject has moved it behind the inner object.
    tJsonCursor l_Debug = qorJsonAppendObject(l_Cursor, "qordynlib_debug");
    EXPECT_TRUE(qorJsonAppendString(l_Debug, "debug", "failed to get symbol"));
    EXPECT_TRUE(qorJsonAppendString(l_Debug, "qordynlib_symbol", "Entry\"Point"));
    qorJsonCloseObject(l_Cursor, l_Debug);
    tJsonCursor l_Internal = qorJsonAppendObject(l_Cursor, "internal_error");
    EXPECT_TRUE(qorJsonAppendString(l_Internal, "api", "win32"));
    EXPECT_TRUE(qorJsonAppendUnsigned(l_Internal, "code", 127));
    // An object closed without members must come out as {}, and the cursors around it must still
    // put the comma in the right place.
    tJsonCursor l_Empty = qorJsonAppendObject(l_Internal, "empty");
    qorJsonCloseObject(l_Internal, l_Empty);
    qorJsonCloseObject(l_Cursor, l_Internal);
    // Comes after two levels have been closed, so it lands in the top-level object only if each
    // close passed its position outwards.
    EXPECT_TRUE(qorJsonAppendUnsigned(l_Cursor, "after", 1));
    EXPECT_STREQ(l_Status.detail(),
                 "{\"error_constant\":\"kPXISA_ErrorInvalidParameter\",\"file\":\"src/site.cpp\",\"line\":42,"
                 "\"component\":\"qorpxitrm\",\"qordynlib_debug\":{\"debug\":\"failed to get symbol\","
                 "\"qordynlib_symbol\":\"Entry\\\"Point\"},\"internal_error\":{\"api\":\"win32\",\"code\":127,"
                 "\"empty\":{}},\"after\":1}");
    EXPECT_TRUE(hasValidLayout(l_Status));
}

TEST_F(tLoggedStatus, CursorRegrowsInsideANestedObject)
{
    // The status has no buffer yet; asking for a cursor is enough to get a text to write into.
    tJsonCursor l_Cursor = qorJsonCursor(m_Status);
    tJsonCursor l_Inner = qorJsonAppendObject(l_Cursor, "inner");
    const std::string l_Value(100, 'v');
    // Each pair takes about 109 bytes, some 4350 in all, so the buffer grows from 512 up to 8192
    // while the inner object is open.
    for (int l_Index = 0; l_Index < 40; ++l_Index) {
        ASSERT_TRUE(qorJsonAppendString(l_Inner, ("k" + std::to_string(l_Index)).c_str(), l_Value.c_str()));
    }
    // l_Cursor was made before the buffer grew, so the close must give it a position in the
    // present buffer and not one in the old.
    qorJsonCloseObject(l_Cursor, l_Inner);
    ASSERT_TRUE(qorJsonAppendUnsigned(l_Cursor, "after", 7));
    EXPECT_GT(m_Log.m_Requests.size(), 2u);
    EXPECT_TRUE(hasValidLayout(m_Status));
    cJSON* l_pRoot = cJSON_Parse(m_Status.json);
    ASSERT_NE(l_pRoot, nullptr);
    cJSON* l_pInner = cJSON_GetObjectItemCaseSensitive(l_pRoot, "inner");
    ASSERT_NE(l_pInner, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(l_pInner), 40);
    EXPECT_EQ(std::string(cJSON_GetObjectItemCaseSensitive(l_pInner, "k39")->valuestring), l_Value);
    // The member after "inner" shows that the pair went behind the closed object and not into it.
    EXPECT_EQ(l_pInner->next->valueint, 7);
    EXPECT_EQ(std::string(l_pInner->next->string), "after");
    cJSON_Delete(l_pRoot);
}

TEST_F(tLoggedStatus, CursorIsNullAfterAFailedGrowth)
{
    m_Log.m_Limit = 512;
    tJsonCursor l_Cursor = qorJsonCursor(m_Status);
    const std::string l_Value(600, 'v');
    EXPECT_FALSE(qorJsonAppendString(l_Cursor, "k", l_Value.c_str()));
    // A failed growth sets the cursor's position to null, and that state sticks: the short pair
    // below would fit but is refused, and an object opened from this cursor starts out null.
    EXPECT_EQ(l_Cursor.position, nullptr);
    EXPECT_FALSE(qorJsonAppendUnsigned(l_Cursor, "n", 1));
    tJsonCursor l_Inner = qorJsonAppendObject(l_Cursor, "o");
    EXPECT_EQ(l_Inner.position, nullptr);
    EXPECT_STREQ(m_Status.json, "{}");
}

TEST(tJsonCursor, NullOnATextThatIsNotAContainer)
{
    tJsonStatus l_Status;
    ASSERT_TRUE(qorDefaultJsonReallocate(&l_Status, 512));
    // Overwrites just the two characters of "{}"; the zero bytes behind them still end the text.
    std::memcpy(l_Status.json, "no", 2);
    EXPECT_EQ(qorJsonCursor(l_Status).position, nullptr);
}

} // namespace
