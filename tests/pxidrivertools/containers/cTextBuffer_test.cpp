// Tests of cTextBuffer: the growth rule, erase, appending from its own
// storage, and a failed growth that leaves the buffer unchanged.
#include "pxidrivertools/containers/cTextBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qorapal/tMemory.h"
#include "support/tStatusAssert.h"
#include "support/tSystemCallFaults.h"
#include "qorpxitrm.h"

using namespace nQorPxiDriverTools_1_0;

// Checks cTextBuffer through its public calls: text goes in by constructor, append or reserve, and
// the tests compare length, capacity and the terminated string from data(). Capacity counts
// characters and becomes the larger of the need and one and a half times the old capacity, with
// 127 as the least: 200 characters take 200, one more takes 300. One tStatus travels through a
// chain of calls, and after an error append does nothing, so the failure test asserts a good
// status before it arms the allocation failure and disarms it before checking.
TEST(cTextBuffer, GrowsToTheNeedThenByHalf)
{
    cTextBuffer l_Buffer;
    EXPECT_EQ(0u, l_Buffer.capacity());
    EXPECT_STREQ("", static_cast<const cTextBuffer&>(l_Buffer).data());
    tStatus l_Status;
    const std::string l_Text(200, 'a');
    l_Buffer.append(l_Text.c_str(), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(200u, l_Buffer.capacity());
    EXPECT_EQ(200u, l_Buffer.length());
    l_Buffer.append("b", l_Status);
    EXPECT_EQ(300u, l_Buffer.capacity());
    EXPECT_EQ(201u, l_Buffer.length());
    EXPECT_EQ(l_Text + "b", std::string(l_Buffer.data()));
}

TEST(cTextBuffer, GrowthTable)
{
    struct tCase {
        size_t m_First;    // characters appended to an empty buffer
        size_t m_Second;   // then appended
        size_t m_Capacity1;
        size_t m_Capacity2;
    };
    // Rounding is downwards: 1.5 x 127 is 190.5 and gives 190. A second append of nothing keeps
    // 127, and even an empty first append creates the minimum storage.
    const tCase l_Cases[] = {
        {1, 0, 127, 127},     // at least 127
        {127, 1, 127, 190},   // 1.5 x 127 covers 128
        {200, 150, 200, 350}, // 300 would not cover 350
        {0, 0, 127, 127},     // the first use creates storage
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(::testing::Message() << l_Case.m_First << " then " << l_Case.m_Second);
        cTextBuffer l_Buffer;
        tStatus l_Status;
        l_Buffer.append(std::string(l_Case.m_First, 'x').c_str(), l_Status);
        EXPECT_EQ(l_Case.m_Capacity1, l_Buffer.capacity());
        l_Buffer.append(std::string(l_Case.m_Second, 'y').c_str(), l_Status);
        EXPECT_EQ(l_Case.m_Capacity2, l_Buffer.capacity());
        EXPECT_EQ(l_Case.m_First + l_Case.m_Second, std::strlen(l_Buffer.data()));
        EXPECT_STATUS_OK(l_Status);
    }
}

TEST(cTextBuffer, EraseCutsTheCountToWhatRemains)
{
    struct tCase {
        size_t m_Position;
        size_t m_Count;
        const char* m_Expected;
    };
    // A count past the end is cut: erase(8, 5) on ten characters removes only the last two. A
    // position at the length, 10, or beyond it, 99, removes nothing.
    const tCase l_Cases[] = {
        {8, 5, "01234567"},
        {0, 3, "3456789"},
        {2, 2, "01456789"},
        {10, 1, "0123456789"},
        {99, 1, "0123456789"},
        {0, 100, ""},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(::testing::Message() << "erase(" << l_Case.m_Position << ", " << l_Case.m_Count << ")");
        tStatus l_Status;
        cTextBuffer l_Buffer("0123456789", l_Status);
        l_Buffer.erase(l_Case.m_Position, l_Case.m_Count);
        EXPECT_STREQ(l_Case.m_Expected, l_Buffer.data());
        EXPECT_EQ(std::strlen(l_Case.m_Expected), l_Buffer.length());
    }
}

TEST(cTextBuffer, AppendsARangeOfItsOwnStorageWhileGrowing)
{
    tStatus l_Status;
    std::string l_Expected(127, 'q');
    cTextBuffer l_Buffer(l_Expected.c_str(), l_Status);
    ASSERT_EQ(127u, l_Buffer.capacity());
    // The whole text appended to itself: the storage moves on the way.
    l_Buffer.append(l_Buffer.data(), l_Buffer.data() + l_Buffer.length(), l_Status);
    // 127 + 127 = 254 exceeds 1.5 x 127 = 190, so this append had to reallocate while its source
    // range still pointed into the old storage.
    l_Expected += l_Expected;
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Expected, std::string(l_Buffer.data()));

    l_Buffer.clear();
    l_Buffer.append("abcdef", l_Status);
    // Eight characters fit the storage kept by clear(), so here the source range and the target
    // share one block that does not move. Offsets 1 to 3, end excluded, are "bc".
    l_Buffer.append(l_Buffer.data() + 1, l_Buffer.data() + 3, l_Status);
    EXPECT_STREQ("abcdefbc", l_Buffer.data());
}

TEST(cTextBuffer, ClearKeepsTheStorage)
{
    tStatus l_Status;
    cTextBuffer l_Buffer("some text", l_Status);
    const char* l_pStorage = l_Buffer.data();
    l_Buffer.clear();
    EXPECT_EQ(0u, l_Buffer.length());
    EXPECT_EQ(127u, l_Buffer.capacity());
    EXPECT_EQ(l_pStorage, l_Buffer.data());
    EXPECT_STREQ("", l_Buffer.data());
}

TEST(cTextBuffer, FailedGrowthLeavesTheBufferUnchanged)
{
    tStatus l_Status;
    cTextBuffer l_Buffer(std::string(127, 'k').c_str(), l_Status);
    ASSERT_STATUS_OK(l_Status);
    // The buffer is exactly full at 127, so the append below cannot succeed without the allocation
    // that is made to fail.
    nQorTest::failAllocationAfter(1);
    l_Buffer.append("more", l_Status);
    nQorTest::failAllocationAfter(0);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
    EXPECT_STREQ("qorpxitrm", l_Status.component);
    // The status carries the place where the error was set, here the allocator's source and not
    // the buffer's.
    EXPECT_STREQ("pxidrivertools/containers/cAllocator.cpp", l_Status.file);
    EXPECT_EQ(127u, l_Buffer.capacity());
    EXPECT_EQ(std::string(127, 'k'), std::string(l_Buffer.data()));

    // Once in error, nothing more is appended.
    l_Buffer.append("x", l_Status);
    EXPECT_EQ(127u, l_Buffer.length());
}

TEST(cTextBuffer, ReserveGrowsByTheSameRule)
{
    tStatus l_Status;
    cTextBuffer l_Buffer;
    l_Buffer.reserve(10, l_Status);
    EXPECT_EQ(127u, l_Buffer.capacity());
    l_Buffer.reserve(100, l_Status);
    EXPECT_EQ(127u, l_Buffer.capacity());
    // 1000 is more than 1.5 x 127 = 190, so the request itself decides the new capacity.
    l_Buffer.reserve(1000, l_Status);
    EXPECT_EQ(1000u, l_Buffer.capacity());
    EXPECT_STATUS_OK(l_Status);
    EXPECT_STREQ("", l_Buffer.data()); // storage exists: no null here
}
