// POSIX backend of the re-entrant lock: a plain pthread mutex, the owning
// thread and its hold count, held in the opaque implementation record.
// A thread that finds the lock taken spins for a short while before it
// sleeps in the mutex: the library's holds last well under a microsecond,
// and a sleeping waiter costs a wake-up call on every release and a
// scheduler round trip before it runs.
#include "qorapal/tLock.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "qorapal/tLockBackend.h"

namespace nQORAPAL000 {

struct tLockImpl {
    pthread_mutex_t m_Mutex;         // plain (not recursive): the part that sleeps
    std::atomic<uintptr_t> m_Owner;  // token of the holding thread; 0 when free
    uint32_t m_Depth;                // holds of the owner; touched by the owner only
};

namespace {

// Pauses a waiter spends before it sleeps in the mutex: some microseconds,
// far longer than a hold and far shorter than a time slice. Between two
// looks at the lock it waits longer each time (from kFirstPause to
// kLastPause pauses), so that a thread making call after call is not made
// to hand the lock and every cache line the call touches to another core
// after each call, while a waiter still gets in without a wake-up.
const uint32_t kSpinRounds = 20000;
const uint32_t kFirstPause = 8;
const uint32_t kLastPause = 512;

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

// Takes the mutex: at once when it is free, else after a spin that only
// reads until the holder is gone, and in the end by sleeping in it.
void takeMutex(tLockImpl& a_Impl) noexcept
{
    if (pthread_mutex_trylock(&a_Impl.m_Mutex) == 0) {
        return;
    }
    uint32_t l_Pause = kFirstPause;
    for (uint32_t l_Spent = 0; l_Spent < kSpinRounds; l_Spent += l_Pause) {
        for (uint32_t l_Round = 0; l_Round < l_Pause; ++l_Round) {
            relaxProcessor();
        }
        if (a_Impl.m_Owner.load(std::memory_order_relaxed) == 0
            && pthread_mutex_trylock(&a_Impl.m_Mutex) == 0) {
            return;
        }
        if (l_Pause < kLastPause) {
            l_Pause *= 2;
        }
    }
    pthread_mutex_lock(&a_Impl.m_Mutex);
}

} // namespace

namespace nLockBackend {

const size_t kImplSize = sizeof(tLockImpl);

tLockImpl* construct(void* a_pMemory) noexcept
{
    tLockImpl* const l_pImpl = new (a_pMemory) tLockImpl;
    l_pImpl->m_Owner.store(0, std::memory_order_relaxed);
    l_pImpl->m_Depth = 0;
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
    // Only this thread ever stores its own token, and it clears it before
    // it lets go, so reading its token here means it holds the lock.
    const uintptr_t l_Self = selfToken();
    if (m_pImpl->m_Owner.load(std::memory_order_relaxed) == l_Self) {
        ++m_pImpl->m_Depth;
        return;
    }
    takeMutex(*m_pImpl);
    m_pImpl->m_Owner.store(l_Self, std::memory_order_relaxed);
    m_pImpl->m_Depth = 1;
}

void tLock::release() noexcept
{
    // A thread that does not hold the lock changes nothing, as with a
    // recursive mutex that refuses the unlock.
    if (m_pImpl == nullptr || m_pImpl->m_Owner.load(std::memory_order_relaxed) != selfToken()) {
        return;
    }
    if (--m_pImpl->m_Depth == 0) {
        m_pImpl->m_Owner.store(0, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_pImpl->m_Mutex);
    }
}

} // namespace nQORAPAL000
