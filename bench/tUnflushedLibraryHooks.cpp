// The one export that the benchmarks' twin of the library adds to the
// fifteen calls: its table of system calls, so that the rows that measure
// the CPU's part of a persistent request can leave the file and folder
// flushes out of the library, as the floor leaves them out of its plain
// calls. Never built into the shipped library. Benchmarks.
#include "qorpxitrm.h"

#include "qorapal/tSystemCalls.h"

extern "C" {

QORPXITRM_EXPORT void* QORPXITRM_CALL QorBench_SystemCalls(void)
{
    return &nQORAPAL000::systemCalls();
}

} // extern "C"
