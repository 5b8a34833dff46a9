// Tests of the platform allocator on the runtime heap (no executive in the
// process): codes, the failure hook, and blocks without header.
#include "qorapal/tMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qorapal/tExtensionServices.h"
#include "support/tStatusAssert.h"
#include "support/tSystemCallFaults.h"
#include "qorpxitrm.h"

using namespace nQORAPAL000;
using nQorTest::failAllocationAfter;

namespace {

class tMemoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(extensionServicesAvailable()) << "no executive may be loaded in this test program";
    }
    void TearDown() override { failAllocationAfter(0); }
};

} // namespace

TEST_F(tMemoryFixture, BlocksAreUsableAndReleasable)
{
    tStatus l_Status;
    const size_t l_Sizes[] = {0, 1, 8, 100, 4096, 1 << 20};
    for (size_t l_Size : l_Sizes) {
        SCOPED_TRACE(l_Size);
        unsigned char* l_pBlock = static_cast<unsigned char*>(allocate(l_Size, l_Status));
        ASSERT_NE(nullptr, l_pBlock);
        std::memset(l_pBlock, 0xA5, l_Size); // the sanitizer build checks the bounds
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(l_pBlock) % alignof(double));
        release(l_pBlock);
    }
    EXPECT_STATUS_OK(l_Status);
    release(nullptr);
}

TEST_F(tMemoryFixture, WithoutServicesAllocateIsTheHeapItself)
{
    // No header: the heap's own release accepts the block (the sanitizer
    // build would report a release of a pointer it did not hand out).
    tStatus l_Status;
    void* l_pBlock = allocate(64, l_Status);
    ASSERT_NE(nullptr, l_pBlock);
    std::free(l_pBlock);
    void* l_pRaw = rawAllocate(64, l_Status);
    ASSERT_NE(nullptr, l_pRaw);
    release(l_pRaw);
    void* l_pPrepared = preparedAllocate(64, l_Status);
    ASSERT_NE(nullptr, l_pPrepared);
    rawRelease(l_pPrepared, 64);
    EXPECT_STATUS_OK(l_Status);
}

TEST_F(tMemoryFixture, StatusInErrorAllocatesNothing)
{
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kPXISA_ErrorInvalidParameter);
    const uint32_t l_Line = l_Status.line;
    EXPECT_EQ(nullptr, allocate(16, l_Status));
    EXPECT_EQ(nullptr, rawAllocate(16, l_Status));
    EXPECT_EQ(nullptr, preparedAllocate(16, l_Status));
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(l_Line, l_Status.line);
}

TEST_F(tMemoryFixture, InjectedFailureRecordsOutOfMemoryOnce)
{
    failAllocationAfter(2);
    tStatus l_First;
    void* l_pFirst = allocate(16, l_First);
    EXPECT_NE(nullptr, l_pFirst);
    EXPECT_STATUS_OK(l_First);

    tStatus l_Second;
    EXPECT_EQ(nullptr, allocate(16, l_Second));
    EXPECT_STATUS_CODE(l_Second, kQorPxiTrm_ErrorUnexpected);
    EXPECT_STREQ("qorpxitrm", l_Second.component);
    EXPECT_NE(nullptr, std::strstr(l_Second.file, "tMemory.cpp"));

    tStatus l_Third; // the hook fired once and is off again
    void* l_pThird = allocate(16, l_Third);
    EXPECT_NE(nullptr, l_pThird);
    EXPECT_STATUS_OK(l_Third);
    release(l_pFirst);
    release(l_pThird);
}

TEST_F(tMemoryFixture, WarningIsReplacedByOutOfMemory)
{
    failAllocationAfter(1);
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kQorFs_WarningNoMatch);
    EXPECT_EQ(nullptr, rawAllocate(16, l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
}
