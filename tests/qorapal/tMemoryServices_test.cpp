// Tests of the platform allocator with the executive's extension services:
// the stand-in "ph_exec.exe" is loaded into this test program before the
// first allocation, and its call record shows what the allocator asked.
#include "qorapal/tMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/ph_exec/phExecControl.h"
#include "qorapal/tExtensionServices.h"
#include "qordynlib/qordynlib.h"
#include "support/tStatusAssert.h"
#include "support/tSystemCallFaults.h"
#include "qorpxitrm.h"

using namespace nQORAPAL000;
using nQorTest::failAllocationAfter;

namespace {

// Bytes in front of every block: the header and its padding.
const uintptr_t kHeaderSize = sizeof(void*) == 4 ? 8 : 16;

// The pointers stay null until executive() resolves them by name; SetUp tests the one resolved
// last before it calls through the others.
struct tExecutive {
    qordynlib::tModule m_Module = nullptr;
    tPhExecReset m_Reset = nullptr;
    tPhExecLogSize m_LogSize = nullptr;
    tPhExecLogEntry m_LogEntry = nullptr;
    tPhExecFailCall m_FailCall = nullptr;
    tPhExecOutstanding m_Outstanding = nullptr;
    tPhExecViolations m_Violations = nullptr;

    // Copies the log entry by entry into a vector sized from the current count, so the result is a
    // snapshot that a later reset or allocator call does not change.
    std::vector<tPhExecCall> calls() const
    {
        std::vector<tPhExecCall> l_Calls(m_LogSize());
        for (uint32_t l_Index = 0; l_Index < l_Calls.size(); ++l_Index) {
            m_LogEntry(l_Index, &l_Calls[l_Index]);
        }
        return l_Calls;
    }
};

// Loaded once, kept for the life of the process (the allocator's answer
// about the services is computed once, too).
const tExecutive& executive()
{
    // The load and the lookups share one status, which keeps its first error, so the single check
    // at the end covers them all. EXPECT is used because a fatal assertion cannot return from a
    // lambda that yields a value.
    static tExecutive s_Executive = [] {
        tExecutive l_Executive;
        tJsonStatus l_Status;
        l_Executive.m_Module = qordynlib::load("ph_exec.exe", l_Status);
        l_Executive.m_Reset = qordynlib::symbolAs<tPhExecReset>(l_Executive.m_Module, PHEXEC_RESET, l_Status);
        l_Executive.m_LogSize = qordynlib::symbolAs<tPhExecLogSize>(l_Executive.m_Module, PHEXEC_LOG_SIZE, l_Status);
        l_Executive.m_LogEntry = qordynlib::symbolAs<tPhExecLogEntry>(l_Executive.m_Module, PHEXEC_LOG_ENTRY, l_Status);
        l_Executive.m_FailCall = qordynlib::symbolAs<tPhExecFailCall>(l_Executive.m_Module, PHEXEC_FAIL_CALL, l_Status);
        l_Executive.m_Outstanding =
            qordynlib::symbolAs<tPhExecOutstanding>(l_Executive.m_Module, PHEXEC_OUTSTANDING, l_Status);
        l_Executive.m_Violations =
            qordynlib::symbolAs<tPhExecViolations>(l_Executive.m_Module, PHEXEC_VIOLATIONS, l_Status);
        EXPECT_STATUS_OK(l_Status);
        return l_Executive;
    }();
    return s_Executive;
}

// Each test starts from an emptied call log and ends with a check of protocol and balance, so a
// test body asserts only what is particular to it.
class tMemoryServicesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // executive() has to run before extensionServicesAvailable(): the answer is computed once,
        // and asking before the module is loaded could fix it at "not available" for the whole
        // program.
        ASSERT_NE(nullptr, executive().m_Violations) << "the stand-in executive could not be loaded";
        ASSERT_TRUE(extensionServicesAvailable());
        executive().m_Reset();
        // The baseline is read after the reset, and TearDown compares against it instead of
        // assuming zero.
        m_Outstanding = executive().m_Outstanding();
    }
    void TearDown() override
    {
        // Disarms the hook even when a test ended early, so that a pending failure cannot hit an
        // allocation of the next test.
        failAllocationAfter(0);
        // TearDown also runs after a fatal failure in SetUp, when the pointers may be null.
        if (executive().m_Violations != nullptr) {
            EXPECT_EQ(0u, executive().m_Violations()) << "the allocator broke the executive's protocol";
            EXPECT_EQ(m_Outstanding, executive().m_Outstanding()) << "blocks were not given back";
        }
    }
    uint32_t m_Outstanding = 0;
};

// Compares the function number and both arguments only. The result is left to the caller, which
// often needs it as the expected address of the next call.
void expectCall(const tPhExecCall& a_Call, uint32_t a_Function, uintptr_t a_First, uintptr_t a_Second)
{
    EXPECT_EQ(a_Function, a_Call.function);
    EXPECT_EQ(a_First, a_Call.first) << "function " << a_Call.function;
    EXPECT_EQ(a_Second, a_Call.second) << "function " << a_Call.function;
}

} // namespace

// With 8-byte pointers the service is asked for 100 + 16 = 116 bytes, the preparation covers the
// same 116 from the block's start, and the caller receives start + 16. With 4-byte pointers the
// total is 108.
TEST_F(tMemoryServicesFixture, AllocatePreparesAndWritesTheHeader)
{
    tStatus l_Status;
    unsigned char* l_pBlock = static_cast<unsigned char*>(allocate(100, l_Status));
    ASSERT_STATUS_OK(l_Status);
    ASSERT_NE(nullptr, l_pBlock);
    std::vector<tPhExecCall> l_Calls = executive().calls();
    ASSERT_EQ(2u, l_Calls.size());
    const uintptr_t l_Total = 100 + kHeaderSize;
    const uintptr_t l_Start = l_Calls[0].result;
    expectCall(l_Calls[0], kAllocateMemory, l_Total, 0);
    expectCall(l_Calls[1], kPrepareMemory, l_Start, l_Total);
    EXPECT_EQ(l_Start + kHeaderSize, reinterpret_cast<uintptr_t>(l_pBlock));

    // The first four header bytes hold the total with the header included, not the 100 bytes
    // requested.
    uint32_t l_HeaderTotal = 0;
    std::memcpy(&l_HeaderTotal, l_pBlock - kHeaderSize, sizeof(l_HeaderTotal));
    EXPECT_EQ(l_Total, l_HeaderTotal);
    // The flag is byte 4 of the header, index -16 + 4 = -12 from the caller's pointer. The cast to
    // int comes before the minus because negating the unsigned constant would wrap.
    EXPECT_EQ(1, l_pBlock[-static_cast<int>(kHeaderSize) + 4]) << "prepared flag";
    std::memset(l_pBlock, 0x5A, 100);
    release(l_pBlock);
}

// release() gets no size, so the 40 + 16 = 56 bytes passed to both services must come from the
// header. The preparation has to be undone while the block is still allocated.
TEST_F(tMemoryServicesFixture, ReleaseUndoesThePreparationBeforeReleasing)
{
    tStatus l_Status;
    void* l_pBlock = allocate(40, l_Status);
    ASSERT_NE(nullptr, l_pBlock);
    const uintptr_t l_Start = reinterpret_cast<uintptr_t>(l_pBlock) - kHeaderSize;
    // Drops the entries written by allocate(), so index 0 is the first call made by release().
    executive().m_Reset();
    release(l_pBlock);
    std::vector<tPhExecCall> l_Calls = executive().calls();
    ASSERT_EQ(2u, l_Calls.size());
    expectCall(l_Calls[0], kUnprepareMemory, l_Start, 40 + kHeaderSize);
    expectCall(l_Calls[1], kReleaseMemory, l_Start, 40 + kHeaderSize);
}

TEST_F(tMemoryServicesFixture, SizeThatOverflowsTheHeaderIsOutOfMemory)
{
    // The total must fit the header's 32-bit field. With an 8-byte header, 0xFFFFFFF8 + 8 wraps to
    // 0 and 0xFFFFFFFF + 8 to 7 in 32 bits; with 16 bytes both sums exceed the field as well.
    const size_t l_Sizes[] = {0xFFFFFFF8u, 0xFFFFFFFFu};
    for (size_t l_Size : l_Sizes) {
        SCOPED_TRACE(l_Size);
        tStatus l_Status;
        EXPECT_EQ(nullptr, allocate(l_Size, l_Status));
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
        EXPECT_STREQ("qorpxitrm", l_Status.component);
    }
    EXPECT_TRUE(executive().calls().empty()) << "nothing may be asked of the executive";
}

TEST_F(tMemoryServicesFixture, FailedPreparationReleasesTheBlock)
{
    // The first preparation fails when the memory is already held, so allocate() must give back
    // all 32 + 16 bytes itself before it returns null.
    executive().m_FailCall(kPrepareMemory, 1);
    tStatus l_Status;
    EXPECT_EQ(nullptr, allocate(32, l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorMemoryPrepare);
    std::vector<tPhExecCall> l_Calls = executive().calls();
    ASSERT_EQ(3u, l_Calls.size());
    const uintptr_t l_Total = 32 + kHeaderSize;
    expectCall(l_Calls[0], kAllocateMemory, l_Total, 0);
    expectCall(l_Calls[1], kPrepareMemory, l_Calls[0].result, l_Total);
    expectCall(l_Calls[2], kReleaseMemory, l_Calls[0].result, l_Total); // not prepared: no 14
}

TEST_F(tMemoryServicesFixture, RefusedServiceAllocationIsOutOfMemory)
{
    executive().m_FailCall(kAllocateMemory, 1);
    tStatus l_Status;
    EXPECT_EQ(nullptr, allocate(32, l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
    std::vector<tPhExecCall> l_Calls = executive().calls();
    // Nothing was obtained, so neither a preparation nor a release may follow.
    ASSERT_EQ(1u, l_Calls.size());
    EXPECT_EQ(kAllocateMemory, l_Calls[0].function);
}

// The caller gets the service's own address, and since no header stores the size, the same 50 must
// be passed again to rawRelease().
TEST_F(tMemoryServicesFixture, RawBlocksHaveNoHeaderAndNoPreparation)
{
    tStatus l_Status;
    void* l_pBlock = rawAllocate(50, l_Status);
    ASSERT_NE(nullptr, l_pBlock);
    rawRelease(l_pBlock, 50);
    std::vector<tPhExecCall> l_Calls = executive().calls();
    ASSERT_EQ(2u, l_Calls.size());
    expectCall(l_Calls[0], kAllocateMemory, 50, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l_pBlock), l_Calls[0].result);
    expectCall(l_Calls[1], kReleaseMemory, reinterpret_cast<uintptr_t>(l_pBlock), 50);
}

TEST_F(tMemoryServicesFixture, PreparedBlockIsPreparedOnce)
{
    tStatus l_Status;
    void* l_pBlock = preparedAllocate(24, l_Status);
    ASSERT_NE(nullptr, l_pBlock);
    const uintptr_t l_Address = reinterpret_cast<uintptr_t>(l_pBlock);
    std::vector<tPhExecCall> l_Calls = executive().calls();
    ASSERT_EQ(2u, l_Calls.size());
    expectCall(l_Calls[0], kAllocateMemory, 24, 0);
    expectCall(l_Calls[1], kPrepareMemory, l_Address, 24);
    // The block has no header to record its preparation and rawRelease() does not undo it, so the
    // holder must do so first, with the same address and size.
    tExtensionArgument l_Argument = {l_Address, 24};
    callExtensionService(kUnprepareMemory, &l_Argument);
    rawRelease(l_pBlock, 24);
}

TEST_F(tMemoryServicesFixture, InjectedFailureAsksNothingOfTheExecutive)
{
    // The count 1 means the very next allocation fails; the empty log shows that this is decided
    // before the service is called.
    failAllocationAfter(1);
    tStatus l_Status;
    EXPECT_EQ(nullptr, allocate(16, l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
    EXPECT_TRUE(executive().calls().empty());
}

TEST_F(tMemoryServicesFixture, BlocksKeepTheDefaultAlignment)
{
    tStatus l_Status;
    std::vector<void*> l_Blocks;
    // Six sizes, 1, 38, 75, 112, 149 and 186, stay allocated together, so the addresses are
    // distinct. A null would pass the modulo check, which is why the shared status is checked at
    // the end.
    for (size_t l_Size = 1; l_Size < 200; l_Size += 37) {
        l_Blocks.push_back(allocate(l_Size, l_Status));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(l_Blocks.back()) % kHeaderSize);
    }
    for (void* l_pBlock : l_Blocks) {
        release(l_pBlock);
    }
    EXPECT_STATUS_OK(l_Status);
}
