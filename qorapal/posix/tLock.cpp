// POSIX backend of the re-entrant lock: the platform's mutex with an owner
// and a hold count, and a bound on how long a waiter can be passed over.
// Uses pthread mutexes and timed locks; the fairness part is a standard
// mutex and condition variable.
//
// The platform's mutex lets a releasing thread take the lock again before
// a sleeping waiter wakes, so a client that makes long requests back to back
// (persistent requests hold the lock for milliseconds) can keep the others
// out indefinitely. A waiter that has waited kPatience becomes overdue:
// while any waiter is overdue, a thread that does not yet hold the lock
// waits beside it (on m_Served) instead of taking the lock, and the overdue
// waiters, queued in the mutex itself, get it in their turn. The thread
// beside them waits until all of them have had it (m_Drains moves), not
// for a time of its own: on a loaded machine a woken overdue waiter can
// stay unscheduled for milliseconds, and a releasing holder that stopped
// waiting after its own patience took the lock past it again and again. A
// wait is so bounded by kPatience plus two holds of each other waiter, on a
// loaded machine too. Mutual exclusion
// rests on the pthread mutex alone; the fairness part only decides who asks
// for it.
//
// Lock order inside a tLock: m_Mutex before m_FairnessMutex; nobody waits
// for m_Mutex while holding m_FairnessMutex.
#include "qorapal/tLock.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "qorapal/tLockBackend.h"

namespace nQORAPAL000 {

struct tLockImpl {
    pthread_mutex_t m_Mutex;          // the lock itself (a plain mutex)
    std::atomic<uintptr_t> m_Owner;   // token of the holding thread; 0 when free
    uint32_t m_Depth;                 // holds of the owner; touched by the owner only
    std::atomic<uint32_t> m_Overdue;  // overdue waiters; changed under m_FairnessMutex
    std::mutex m_FairnessMutex;
    std::condition_variable m_Served; // signalled when m_Overdue drops to 0
    uint64_t m_Drains;                // times m_Overdue dropped to 0; under m_FairnessMutex
};

namespace {

// Far longer than a wake-up from sleep and than the library's own holds
// (a fraction of a microsecond), so that clients that work between calls
// never meet the fairness path; far shorter than the wait a user would
// notice. With holds of 3 ms and four threads a wait stays near
// kPatience + 3 holds, 10 ms.
const std::chrono::microseconds kPatience(500);

// A non-zero token of the calling thread, unique among the live threads.
uintptr_t selfToken() noexcept
{
    static_assert(sizeof(pthread_t) <= sizeof(uintptr_t), "thread identity must fit a word");
    const pthread_t l_Self = pthread_self();
    uintptr_t l_Token = 0;
    std::memcpy(&l_Token, &l_Self, sizeof(l_Self));
    return l_Token != 0 ? l_Token : ~static_cast<uintptr_t>(0);
}

// The absolute time a_Wait from now on the clock pthread_mutex_timedlock
// reads (the real-time clock: a step of it only shortens or lengthens one
// patience).
struct timespec deadlineAfter(std::chrono::microseconds a_Wait) noexcept
{
    struct timespec l_Deadline;
    clock_gettime(CLOCK_REALTIME, &l_Deadline);
    l_Deadline.tv_nsec += static_cast<long>(a_Wait.count()) * 1000L;
    while (l_Deadline.tv_nsec >= 1000000000L) {
        l_Deadline.tv_nsec -= 1000000000L;
        ++l_Deadline.tv_sec;
    }
    return l_Deadline;
}

// Takes the mutex as a waiter that was passed over: counted as overdue, so
// that nobody new takes the lock before it, until it holds the mutex.
void lockOverdue(tLockImpl& a_Impl) noexcept
{
    {
        std::lock_guard<std::mutex> l_Guard(a_Impl.m_FairnessMutex);
        a_Impl.m_Overdue.fetch_add(1, std::memory_order_relaxed);
    }
    pthread_mutex_lock(&a_Impl.m_Mutex);
    std::lock_guard<std::mutex> l_Guard(a_Impl.m_FairnessMutex);
    if (a_Impl.m_Overdue.fetch_sub(1, std::memory_order_relaxed) == 1) {
        ++a_Impl.m_Drains;
        a_Impl.m_Served.notify_all();
    }
}

// The contended path: wait while others are overdue, then ask the mutex
// for the rest of the patience; a waiter that runs out of it is overdue.
// Out of line, so that the uncontended path saves no registers for it.
__attribute__((noinline)) void lockContended(tLockImpl& a_Impl) noexcept
{
    const std::chrono::steady_clock::time_point l_Deadline = std::chrono::steady_clock::now() + kPatience;
    {
        std::unique_lock<std::mutex> l_Guard(a_Impl.m_FairnessMutex);
        if (a_Impl.m_Overdue.load(std::memory_order_relaxed) != 0) {
            const uint64_t l_Seen = a_Impl.m_Drains;
            a_Impl.m_Served.wait(l_Guard, [&a_Impl, l_Seen] { return a_Impl.m_Drains != l_Seen; });
        }
    }
    const std::chrono::steady_clock::duration l_Left = l_Deadline - std::chrono::steady_clock::now();
    if (l_Left > std::chrono::steady_clock::duration::zero()) {
        const struct timespec l_Until =
            deadlineAfter(std::chrono::duration_cast<std::chrono::microseconds>(l_Left));
        if (pthread_mutex_timedlock(&a_Impl.m_Mutex, &l_Until) == 0) {
            return;
        }
    }
    lockOverdue(a_Impl);
}

} // namespace

namespace nLockBackend {

const size_t kImplSize = sizeof(tLockImpl);

tLockImpl* construct(void* a_pMemory) noexcept
{
    tLockImpl* const l_pImpl = new (a_pMemory) tLockImpl;
    l_pImpl->m_Owner.store(0, std::memory_order_relaxed);
    l_pImpl->m_Depth = 0;
    l_pImpl->m_Overdue.store(0, std::memory_order_relaxed);
    l_pImpl->m_Drains = 0;
    if (pthread_mutex_init(&l_pImpl->m_Mutex, nullptr) != 0) {
        l_pImpl->~tLockImpl();
        return nullptr;
    }
    return l_pImpl;
}

void destroy(tLockImpl* a_pImpl) noexcept
{
    pthread_mutex_destroy(&a_pImpl->m_Mutex);
    a_pImpl->~tLockImpl();
}

} // namespace nLockBackend

void tLock::acquire() noexcept
{
    if (m_pImpl == nullptr) {
        return;
    }
    tLockImpl& l_Impl = *m_pImpl;
    // Only this thread ever stores its own token, and it clears it before
    // it lets go, so reading its token here means it holds the lock.
    const uintptr_t l_Self = selfToken();
    if (l_Impl.m_Owner.load(std::memory_order_relaxed) == l_Self) {
        ++l_Impl.m_Depth;
        return;
    }
    if (l_Impl.m_Overdue.load(std::memory_order_relaxed) != 0 || pthread_mutex_trylock(&l_Impl.m_Mutex) != 0) {
        lockContended(l_Impl);
    }
    l_Impl.m_Owner.store(l_Self, std::memory_order_relaxed);
    l_Impl.m_Depth = 1;
}

void tLock::assertHeld() const noexcept
{
    if (m_pImpl != nullptr && m_pImpl->m_Owner.load(std::memory_order_relaxed) != selfToken()) {
        std::abort();
    }
}

void tLock::release() noexcept
{
    // As a recursive mutex refuses the unlock of a thread that does not
    // hold it.
    if (m_pImpl != nullptr && m_pImpl->m_Owner.load(std::memory_order_relaxed) == selfToken()) {
        releaseHeld();
    }
}

void tLock::releaseHeld() noexcept
{
    if (m_pImpl == nullptr) {
        return;
    }
    tLockImpl& l_Impl = *m_pImpl;
    if (--l_Impl.m_Depth != 0) {
        return;
    }
    l_Impl.m_Owner.store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(&l_Impl.m_Mutex);
}

} // namespace nQORAPAL000
