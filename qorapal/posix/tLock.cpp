// POSIX backend of the re-entrant lock, held in the opaque implementation
// record: a lock word, a queue of waiters by ticket, and a pthread mutex and
// condition where a waiter that waited long sleeps.
//
// The library's holds last a fraction of a microsecond, while moving the
// lock and every cache line a call touches to another core costs about a
// microsecond. So a thread that releases the lock while others wait may
// take it again for a bounded batch (kBatchCalls acquisitions or
// kBatchNanoseconds since it first saw a waiter, whichever ends first);
// then it hands the lock directly to the first waiter, which takes it
// without a race. Waiters wait in ticket order and watch the queue's own
// cache line, not the lock word the owner writes on every call; only the
// first in line looks at the lock word now and then, to take a lock that
// was left free by an owner that went away. A waiter that waited
// kSpinNanoseconds sleeps, so none burns a core for long; sleepers are
// woken shortly before a batch ends and when the lock is handed over.
#include "qorapal/tLock.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>

#include "qorapal/tLockBackend.h"

namespace nQORAPAL000 {

namespace {

const size_t kLine = 64; // bytes of a cache line

} // namespace

struct tLockImpl {
    // The owner's line: written on every acquisition and release.
    std::atomic<uint32_t> m_Held;                // 1 while some thread holds the lock
    std::atomic<uintptr_t> m_Owner;              // token of the holding thread; 0 when free
    uint32_t m_Depth;                            // holds of the owner; touched by the owner only
    std::atomic<uintptr_t> m_BatchOwner;         // the thread whose batch runs; written under the lock
    std::atomic<uint32_t> m_BatchCalls;          // releases in the batch since a waiter was seen
    int64_t m_BatchStart;                        // when the batch first saw a waiter; 0: not yet
    bool m_BatchWoken;                           // the sleepers were woken for the batch's end
    // The queue's line: written only when a waiter comes, moves up or gets
    // the lock handed over. (Padding, not alignment: the platform allocator
    // gives the alignment of any plain type only.)
    char m_OwnerPadding[kLine];
    std::atomic<uint32_t> m_NextTicket;                // the ticket the next waiter takes
    std::atomic<uint32_t> m_Serving;                   // the first waiter's ticket; moves under the lock
    std::atomic<uint32_t> m_Granted;                   // == m_Serving: the lock is handed to that waiter
    std::atomic<uint32_t> m_Sleepers;                  // waiters asleep or about to be
    std::atomic<uint32_t> m_HandOverWanted;            // the first waiter slept through a batch's time
    // Where waiters sleep.
    char m_QueuePadding[kLine];
    pthread_mutex_t m_SleepMutex;
    pthread_cond_t m_Wake;
    uint32_t m_WakeCount; // wake-ups so far; touched under m_SleepMutex only
};

namespace {

// A batch ends kBatchNanoseconds after the owner first saw a waiter, or
// after kBatchCalls releases, whichever comes first: thousands of the
// library's calls against one hand-over of about a microsecond, so that
// the waiting calls are a small part of all calls. A waiter then waits at
// most about one batch per thread ahead of it. The clock is read on every
// kBatchClockCalls-th release of a batch only: a reading costs a fifth of
// a call.
const int64_t kBatchNanoseconds = 1000000;
const uint32_t kBatchCalls = 8192;
const uint32_t kBatchClockCalls = 16;
// A waiter spins this long before it sleeps: much longer than a hold of a
// call, much shorter than a batch or a time slice. It sleeps at most
// kSleepPeriodNanoseconds at a time, and the sleepers are woken
// kWakeAheadNanoseconds before a batch ends, so that the first waiter
// spins again when the lock is handed to it.
const int64_t kSpinNanoseconds = 100000;
const long kSleepPeriodNanoseconds = 1000000;
const int64_t kWakeAheadNanoseconds = 50000;
// A spinning waiter reads the clock once in kClockPauses pauses, and the
// first waiter looks at the owner's line once in kFreeLookNanoseconds, so
// that it does not pull that line away from the owner on every turn.
const uint32_t kClockPauses = 32;
const int64_t kFreeLookNanoseconds = 10000;

// A non-zero token of the calling thread, unique among the live threads.
uintptr_t selfToken() noexcept
{
    static_assert(sizeof(pthread_t) <= sizeof(uintptr_t), "thread identity must fit a word");
    const pthread_t l_Self = pthread_self();
    uintptr_t l_Token = 0;
    std::memcpy(&l_Token, &l_Self, sizeof(l_Self));
    return l_Token != 0 ? l_Token : ~static_cast<uintptr_t>(0);
}

// Tells the processor that this is a busy wait.
inline void relaxProcessor() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

// Nanoseconds on a clock that never goes back; never 0.
int64_t nowNanoseconds() noexcept
{
    const int64_t l_Now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    return l_Now != 0 ? l_Now : 1;
}

bool queueEmpty(const tLockImpl& a_Impl) noexcept
{
    return a_Impl.m_NextTicket.load(std::memory_order_seq_cst) == a_Impl.m_Serving.load(std::memory_order_relaxed);
}

bool takeFree(tLockImpl& a_Impl) noexcept
{
    uint32_t l_Free = 0;
    return a_Impl.m_Held.compare_exchange_strong(l_Free, 1, std::memory_order_seq_cst, std::memory_order_relaxed);
}

// Whether the waiter of a_Ticket has the lock now: handed to it, or, when
// a_TakeFree, found free while it is first in line.
bool waiterGotLock(tLockImpl& a_Impl, uint32_t a_Ticket, bool a_TakeFree) noexcept
{
    if (a_Impl.m_Granted.load(std::memory_order_seq_cst) == a_Ticket) {
        return true;
    }
    return a_TakeFree && a_Impl.m_Serving.load(std::memory_order_seq_cst) == a_Ticket
           && a_Impl.m_Held.load(std::memory_order_seq_cst) == 0 && takeFree(a_Impl);
}

// Sleeps until the waiter of a_Ticket has the lock (true), or, first in
// line, is woken because the batch ends soon (false: it spins again).
bool sleepForLock(tLockImpl& a_Impl, uint32_t a_Ticket) noexcept
{
    pthread_mutex_lock(&a_Impl.m_SleepMutex);
    a_Impl.m_Sleepers.fetch_add(1, std::memory_order_seq_cst);
    // A release after the count went up sees it and wakes this thread; one
    // before it is seen by this look. A lock left free by an owner that
    // went away wakes nobody: the timed sleep finds it.
    const uint32_t l_Wakes = a_Impl.m_WakeCount;
    int64_t l_FirstSince = 0;
    bool l_Got = waiterGotLock(a_Impl, a_Ticket, true);
    while (!l_Got) {
        if (a_Impl.m_WakeCount != l_Wakes && a_Impl.m_Serving.load(std::memory_order_seq_cst) == a_Ticket) {
            break;
        }
        struct timespec l_Until;
        clock_gettime(CLOCK_MONOTONIC, &l_Until);
        l_Until.tv_nsec += kSleepPeriodNanoseconds;
        if (l_Until.tv_nsec >= 1000000000L) {
            l_Until.tv_nsec -= 1000000000L;
            ++l_Until.tv_sec;
        }
        pthread_cond_timedwait(&a_Impl.m_Wake, &a_Impl.m_SleepMutex, &l_Until);
        l_Got = waiterGotLock(a_Impl, a_Ticket, true);
        // The owner reads the clock on some of its releases only; with holds
        // of milliseconds (a persistent request) the first waiter asks for
        // the lock once it has slept a batch's time as first in line.
        if (!l_Got && a_Impl.m_Serving.load(std::memory_order_seq_cst) == a_Ticket) {
            const int64_t l_Now = nowNanoseconds();
            if (l_FirstSince == 0) {
                l_FirstSince = l_Now;
            } else if (l_Now - l_FirstSince >= kBatchNanoseconds) {
                a_Impl.m_HandOverWanted.store(1, std::memory_order_relaxed);
            }
        }
    }
    a_Impl.m_Sleepers.fetch_sub(1, std::memory_order_seq_cst);
    pthread_mutex_unlock(&a_Impl.m_SleepMutex);
    return l_Got;
}

// Waits in line with a new ticket until the lock is this thread's; then
// lets the next waiter move up.
void waitInLine(tLockImpl& a_Impl) noexcept
{
    const uint32_t l_Ticket = a_Impl.m_NextTicket.fetch_add(1, std::memory_order_seq_cst);
    int64_t l_Start = nowNanoseconds();
    int64_t l_LastLook = l_Start;
    uint32_t l_SeenCalls = a_Impl.m_BatchCalls.load(std::memory_order_relaxed);
    bool l_Got = false;
    for (uint32_t l_Round = 1; !l_Got; ++l_Round) {
        relaxProcessor();
        if (l_Round % kClockPauses != 0) {
            l_Got = waiterGotLock(a_Impl, l_Ticket, false);
            continue;
        }
        const int64_t l_Now = nowNanoseconds();
        if (l_Now - l_LastLook >= kFreeLookNanoseconds) {
            // Now and then: a lock found free while its owner made no call
            // since the last look was left by an owner that went away.
            const uint32_t l_Calls = a_Impl.m_BatchCalls.load(std::memory_order_relaxed);
            l_Got = waiterGotLock(a_Impl, l_Ticket, l_Calls == l_SeenCalls);
            l_SeenCalls = l_Calls;
            l_LastLook = l_Now;
        } else {
            l_Got = waiterGotLock(a_Impl, l_Ticket, false);
        }
        if (!l_Got && l_Now - l_Start > kSpinNanoseconds) {
            l_Got = sleepForLock(a_Impl, l_Ticket);
            l_Start = nowNanoseconds();
            l_LastLook = l_Start;
            l_SeenCalls = a_Impl.m_BatchCalls.load(std::memory_order_relaxed);
        }
    }
    // This thread holds the lock: the hand-over mark goes back to a ticket
    // no waiter holds, and the next waiter is first in line.
    a_Impl.m_Granted.store(l_Ticket - 1, std::memory_order_relaxed);
    a_Impl.m_HandOverWanted.store(0, std::memory_order_relaxed);
    a_Impl.m_Serving.store(l_Ticket + 1, std::memory_order_release);
}

void wakeSleepers(tLockImpl& a_Impl) noexcept
{
    if (a_Impl.m_Sleepers.load(std::memory_order_seq_cst) != 0) {
        pthread_mutex_lock(&a_Impl.m_SleepMutex);
        ++a_Impl.m_WakeCount;
        pthread_cond_broadcast(&a_Impl.m_Wake);
        pthread_mutex_unlock(&a_Impl.m_SleepMutex);
    }
}

} // namespace

namespace nLockBackend {

const size_t kImplSize = sizeof(tLockImpl);

tLockImpl* construct(void* a_pMemory) noexcept
{
    tLockImpl* const l_pImpl = new (a_pMemory) tLockImpl;
    l_pImpl->m_Held.store(0, std::memory_order_relaxed);
    l_pImpl->m_Owner.store(0, std::memory_order_relaxed);
    l_pImpl->m_Depth = 0;
    l_pImpl->m_BatchOwner.store(0, std::memory_order_relaxed);
    l_pImpl->m_BatchCalls.store(0, std::memory_order_relaxed);
    l_pImpl->m_BatchStart = 0;
    l_pImpl->m_BatchWoken = false;
    l_pImpl->m_WakeCount = 0;
    l_pImpl->m_NextTicket.store(0, std::memory_order_relaxed);
    l_pImpl->m_Serving.store(0, std::memory_order_relaxed);
    l_pImpl->m_Granted.store(~static_cast<uint32_t>(0), std::memory_order_relaxed);
    l_pImpl->m_Sleepers.store(0, std::memory_order_relaxed);
    l_pImpl->m_HandOverWanted.store(0, std::memory_order_relaxed);
    if (pthread_mutex_init(&l_pImpl->m_SleepMutex, nullptr) != 0) {
        l_pImpl->~tLockImpl();
        return nullptr;
    }
    // Timed sleeps count on the clock that never goes back.
    pthread_condattr_t l_Attributes;
    bool l_Made = pthread_condattr_init(&l_Attributes) == 0;
    if (l_Made) {
        l_Made = pthread_condattr_setclock(&l_Attributes, CLOCK_MONOTONIC) == 0
                 && pthread_cond_init(&l_pImpl->m_Wake, &l_Attributes) == 0;
        pthread_condattr_destroy(&l_Attributes);
    }
    if (!l_Made) {
        pthread_mutex_destroy(&l_pImpl->m_SleepMutex);
        l_pImpl->~tLockImpl();
        return nullptr;
    }
    return l_pImpl;
}

void destroy(tLockImpl* a_pImpl) noexcept
{
    pthread_cond_destroy(&a_pImpl->m_Wake);
    pthread_mutex_destroy(&a_pImpl->m_SleepMutex);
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
    // Free with nobody waiting, or free between two calls of this thread's
    // batch: taken at once. Otherwise in line.
    bool l_Got = (l_Impl.m_BatchOwner.load(std::memory_order_relaxed) == l_Self || queueEmpty(l_Impl))
                 && takeFree(l_Impl);
    if (!l_Got) {
        waitInLine(l_Impl);
    }
    if (l_Impl.m_BatchOwner.load(std::memory_order_relaxed) != l_Self) {
        l_Impl.m_BatchOwner.store(l_Self, std::memory_order_relaxed);
        l_Impl.m_BatchCalls.store(0, std::memory_order_relaxed);
        l_Impl.m_BatchStart = 0;
        l_Impl.m_BatchWoken = false;
    }
    l_Impl.m_Owner.store(l_Self, std::memory_order_relaxed);
    l_Impl.m_Depth = 1;
}

void tLock::release() noexcept
{
    // A thread that does not hold the lock changes nothing, as with a
    // recursive mutex that refuses the unlock.
    if (m_pImpl == nullptr || m_pImpl->m_Owner.load(std::memory_order_relaxed) != selfToken()) {
        return;
    }
    tLockImpl& l_Impl = *m_pImpl;
    if (--l_Impl.m_Depth != 0) {
        return;
    }
    l_Impl.m_Owner.store(0, std::memory_order_relaxed);
    bool l_HandOver = false;
    if (!queueEmpty(l_Impl)) {
        // The clock is read on every kBatchClockCalls-th release only: a
        // reading costs a fifth of a call.
        const uint32_t l_Calls = l_Impl.m_BatchCalls.load(std::memory_order_relaxed) + 1;
        l_Impl.m_BatchCalls.store(l_Calls, std::memory_order_relaxed);
        if (l_Impl.m_BatchStart == 0 || l_Calls % kBatchClockCalls == 0) {
            const int64_t l_Now = nowNanoseconds();
            if (l_Impl.m_BatchStart == 0) {
                l_Impl.m_BatchStart = l_Now;
            }
            const int64_t l_Elapsed = l_Now - l_Impl.m_BatchStart;
            l_HandOver = l_Elapsed >= kBatchNanoseconds;
            if (!l_HandOver && !l_Impl.m_BatchWoken && l_Elapsed >= kBatchNanoseconds - kWakeAheadNanoseconds) {
                // The first waiter may sleep: it is woken now, so that it
                // spins again when the lock is handed to it.
                l_Impl.m_BatchWoken = true;
                wakeSleepers(l_Impl);
            }
        }
        l_HandOver = l_HandOver || l_Calls >= kBatchCalls
                     || l_Impl.m_HandOverWanted.load(std::memory_order_relaxed) != 0;
    }
    if (l_HandOver) {
        // The lock word stays taken: it is the first waiter's from now on.
        l_Impl.m_BatchOwner.store(0, std::memory_order_relaxed);
        l_Impl.m_Granted.store(l_Impl.m_Serving.load(std::memory_order_relaxed), std::memory_order_seq_cst);
        wakeSleepers(l_Impl);
    } else {
        // No wake-up is owed here: the first waiter, spinning or asleep,
        // looks at the lock word from time to time.
        l_Impl.m_Held.store(0, std::memory_order_release);
    }
}

} // namespace nQORAPAL000
