// The calling thread's priority and id: GetThreadPriority and
// GetCurrentThreadId on Windows, pthread_getschedparam and gettid on POSIX.
// Test support.
#include "support/tThreadInfo.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace nQorTest {

bool currentThreadHasNormalPriority()
{
#if defined(_WIN32)
    // The error value of GetThreadPriority differs from the normal priority, so a failed query
    // gives false.
    return GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_NORMAL;
#else
    int l_Policy = 0;
    sched_param l_Parameters = {};
    // The pthread calls return the error number itself, so anything but 0 is a failure.
    if (pthread_getschedparam(pthread_self(), &l_Policy, &l_Parameters) != 0) {
        return false;
    }
    return l_Policy == SCHED_OTHER && l_Parameters.sched_priority == 0;
#endif
}

bool lowerCurrentThreadPriority()
{
#if defined(_WIN32)
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
#else
    sched_param l_Parameters = {};
    // SCHED_BATCH accepts no other static priority than 0. It is the changed policy, not this
    // number, that makes currentThreadHasNormalPriority answer false afterwards.
    l_Parameters.sched_priority = 0;
    return pthread_setschedparam(pthread_self(), SCHED_BATCH, &l_Parameters) == 0;
#endif
}

uint32_t currentThreadSystemId()
{
#if defined(_WIN32)
    return static_cast<uint32_t>(GetCurrentThreadId());
#else
    // The raw system call does without the gettid wrapper, which older C libraries lack.
    return static_cast<uint32_t>(syscall(SYS_gettid));
#endif
}

} // namespace nQorTest
