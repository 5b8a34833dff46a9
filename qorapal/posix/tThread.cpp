// POSIX backend of the thread controller: pthread_create, the scheduling
// policy calls, pthread_setname_np, detach and join; nanosleep for sleeps.
#include "qorapal/tThread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <new>

#include "qorapal/tMemory.h"
#include "qorapal/tThreadBackend.h"

namespace nQORAPAL000 {

struct tThreadImpl {
    pthread_t m_Thread;
};

namespace {

// POSIX threads have no small integer id; each started thread gets the
// next number of this counter instead (never 0).
std::atomic<uint32_t> s_NextThreadId(1);

extern "C" void* posixThreadStart(void* a_pArgument)
{
    threadEntry(static_cast<iThread*>(a_pArgument));
    return nullptr;
}

void releaseImpl(tThreadImpl* a_pThread) noexcept
{
    a_pThread->~tThreadImpl();
    release(a_pThread);
}

} // namespace

namespace nThreadBackend {

tThreadImpl* createThread(iThread* a_pWork, uint32_t& a_rThreadId) noexcept
{
    tStatus l_Status;
    void* l_pMemory = allocate(sizeof(tThreadImpl), l_Status);
    if (l_pMemory == nullptr) {
        return nullptr;
    }
    tThreadImpl* l_pThread = new (l_pMemory) tThreadImpl;
    if (pthread_create(&l_pThread->m_Thread, nullptr, &posixThreadStart, a_pWork) != 0) {
        releaseImpl(l_pThread);
        return nullptr;
    }
    uint32_t l_Id = s_NextThreadId.fetch_add(1);
    if (l_Id == 0) {
        l_Id = s_NextThreadId.fetch_add(1);
    }
    a_rThreadId = l_Id;
    return l_pThread;
}

bool hasNormalPriority(tThreadImpl* a_pThread) noexcept
{
    int l_Policy = 0;
    sched_param l_Parameters = {};
    const int l_Result = pthread_getschedparam(a_pThread->m_Thread, &l_Policy, &l_Parameters);
    if (l_Result == ESRCH) {
        // A short thread may end before its priority is examined: there is
        // no priority left to set, which is not a failure to start it.
        return true;
    }
    if (l_Result != 0) {
        return false;
    }
    return l_Policy == SCHED_OTHER && l_Parameters.sched_priority == 0;
}

bool setNormalPriority(tThreadImpl* a_pThread) noexcept
{
    sched_param l_Parameters = {};
    l_Parameters.sched_priority = 0;
    const int l_Result = pthread_setschedparam(a_pThread->m_Thread, SCHED_OTHER, &l_Parameters);
    return l_Result == 0 || l_Result == ESRCH;
}

void setDebugName(tThreadImpl* a_pThread, const char* a_Name) noexcept
{
    // Fails harmlessly when the thread has already ended.
    (void)pthread_setname_np(a_pThread->m_Thread, a_Name);
}

void closeThread(tThreadImpl* a_pThread) noexcept
{
    pthread_detach(a_pThread->m_Thread);
    releaseImpl(a_pThread);
}

void joinThread(tThreadImpl* a_pThread) noexcept
{
    // A thread cannot wait for itself; it is then only detached.
    if (pthread_equal(a_pThread->m_Thread, pthread_self()) || pthread_join(a_pThread->m_Thread, nullptr) != 0) {
        pthread_detach(a_pThread->m_Thread);
    }
    releaseImpl(a_pThread);
}

} // namespace nThreadBackend

void sleepMilliseconds(uint32_t a_Milliseconds) noexcept
{
    timespec l_Remaining;
    l_Remaining.tv_sec = static_cast<time_t>(a_Milliseconds / 1000u);
    l_Remaining.tv_nsec = static_cast<long>(a_Milliseconds % 1000u) * 1000000L;
    while (nanosleep(&l_Remaining, &l_Remaining) != 0 && errno == EINTR) {
    }
}

} // namespace nQORAPAL000
