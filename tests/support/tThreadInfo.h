// The calling thread's scheduling priority and system id, as the operating
// system reports them. Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TTHREADINFO_H
#define QORPXITRM_TESTS_SUPPORT_TTHREADINFO_H

#include <cstdint>

namespace nQorTest {

// Whether the calling thread runs at the normal priority: Windows
// THREAD_PRIORITY_NORMAL, POSIX the SCHED_OTHER policy with priority 0.
bool currentThreadHasNormalPriority();
// Moves the calling thread below the normal priority (Windows
// THREAD_PRIORITY_BELOW_NORMAL, POSIX the SCHED_BATCH policy, which threads
// it creates inherit); false when the system refuses.
bool lowerCurrentThreadPriority();
// The system's id of the calling thread (Windows GetCurrentThreadId; on
// POSIX a number that differs between threads of the process).
uint32_t currentThreadSystemId();

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TTHREADINFO_H
