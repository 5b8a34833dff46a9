// The test hooks of the fault-injection twin of the library: its platform
// allocator's failure countdown and block count. Test support, linked into
// qorpxitrm_faultsim only.
#include "reliability/QorTestFaultHooks.h"

#include "qorapal/tFileSystem.h"
#include "qorapal/tMemory.h"

extern "C" {

void QORPXITRM_CALL QorTest_FailAllocationAfter(uint32_t a_Nth)
{
    nQORAPAL000::failAllocationAfter(a_Nth);
}

uint32_t QORPXITRM_CALL QorTest_PendingAllocationFailure(void)
{
    return nQORAPAL000::pendingAllocationFailure();
}

uint64_t QORPXITRM_CALL QorTest_LiveBlocks(void)
{
    return nQORAPAL000::liveBlockCount();
}

uint64_t QORPXITRM_CALL QorTest_Allocations(void)
{
    return nQORAPAL000::allocationCount();
}

uint64_t QORPXITRM_CALL QorTest_AllocatedBytes(void)
{
    return nQORAPAL000::allocatedBytes();
}

uint64_t QORPXITRM_CALL QorTest_FolderListings(void)
{
    return nQORAPAL000::folderListingCount();
}

} // extern "C"
