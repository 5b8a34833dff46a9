// The test hooks of the fault-injection twin of the library: its platform
// allocator's failure countdown and block count, its folder listings, and
// its system-call table. Test support, linked into qorpxitrm_faultsim only.
#include "reliability/QorTestFaultHooks.h"

#include "qorapal/tSystemCalls.h"
#include "support/tSystemCallFaults.h"

namespace {

// Counting from the twin's load on, before any call of the library.
[[maybe_unused]] const bool s_Counting = (nQorTest::countAllocationsAndListings(), true);

} // namespace

extern "C" {

void QORPXITRM_CALL QorTest_FailAllocationAfter(uint32_t a_Nth)
{
    nQorTest::failAllocationAfter(a_Nth);
}

uint32_t QORPXITRM_CALL QorTest_PendingAllocationFailure(void)
{
    return nQorTest::pendingAllocationFailure();
}

uint64_t QORPXITRM_CALL QorTest_LiveBlocks(void)
{
    return nQorTest::liveBlockCount();
}

uint64_t QORPXITRM_CALL QorTest_Allocations(void)
{
    return nQorTest::allocationCount();
}

uint64_t QORPXITRM_CALL QorTest_AllocatedBytes(void)
{
    return nQorTest::allocatedBytes();
}

uint64_t QORPXITRM_CALL QorTest_FolderListings(void)
{
    return nQorTest::folderListingCount();
}

void QORPXITRM_CALL QorTest_FailWriteStep(uint32_t a_Step, uint32_t a_Times)
{
    nQorTest::failWriteStep(static_cast<nQorTest::tWriteStep>(a_Step), a_Times);
}

void* QORPXITRM_CALL QorTest_SystemCalls(void)
{
    return &nQORAPAL000::systemCalls();
}

} // extern "C"
