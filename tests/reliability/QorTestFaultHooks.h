/* The test hooks of qorpxitrm_faultsim, a twin of the library built from
 * the same code for the fault-injection tests: the fifteen exports plus
 * these calls into its platform allocator, file services and system-call
 * table. The library itself has no
 * such export; in the twin, as in the library, the global allocation
 * operators serve the module's own code only, so a test program (and
 * GoogleTest, and the stand-ins) keep their normal allocator. */
#ifndef QORPXITRM_TESTS_RELIABILITY_QORTESTFAULTHOOKS_H
#define QORPXITRM_TESTS_RELIABILITY_QORTESTFAULTHOOKS_H

#include <stdint.h>

#include "qorpxitrm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The a_Nth allocation of the library from now (1 = the next) fails; 0 disables. */
QORPXITRM_EXPORT void QORPXITRM_CALL QorTest_FailAllocationAfter(uint32_t a_Nth);
/* Allocations still to go up to and including the failing one; 0 once it
 * failed, or when none is set. */
QORPXITRM_EXPORT uint32_t QORPXITRM_CALL QorTest_PendingAllocationFailure(void);
/* Blocks of the library's allocator not released yet. */
QORPXITRM_EXPORT uint64_t QORPXITRM_CALL QorTest_LiveBlocks(void);
/* Blocks the library's allocator handed out so far, and their bytes. */
QORPXITRM_EXPORT uint64_t QORPXITRM_CALL QorTest_Allocations(void);
QORPXITRM_EXPORT uint64_t QORPXITRM_CALL QorTest_AllocatedBytes(void);
/* Folders the library opened to read their entries so far. */
QORPXITRM_EXPORT uint64_t QORPXITRM_CALL QorTest_FolderListings(void);
/* A step of the twin's durable replace fails (nQorTest::tWriteStep of
 * tests/support/tSystemCallFaults.h; 0 = none), every time (a_Times 0) or
 * its next a_Times calls. */
QORPXITRM_EXPORT void QORPXITRM_CALL QorTest_FailWriteStep(uint32_t a_Step, uint32_t a_Times);
/* The twin's system-call table (nQORAPAL000::tSystemCalls of
 * qorapal/tSystemCalls.h), whose entries a test may replace: for instance
 * flushFile and flushFolder by calls that flush nothing. */
QORPXITRM_EXPORT void* QORPXITRM_CALL QorTest_SystemCalls(void);

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_TESTS_RELIABILITY_QORTESTFAULTHOOKS_H */
