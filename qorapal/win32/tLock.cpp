// Win32 backend of the re-entrant lock: a critical section with a spin
// count, held in the opaque implementation record (memory: tLock.cpp).
#include "qorapal/tLock.h"

#include <windows.h>

#include <cstdlib>
#include <new>

#include "qorapal/tLockBackend.h"

namespace nQORAPAL000 {

struct tLockImpl {
    CRITICAL_SECTION m_Section;
};

namespace {

const DWORD kSpinCount = 4000;

} // namespace

namespace nLockBackend {

const size_t kImplSize = sizeof(tLockImpl);

tLockImpl* construct(void* a_pMemory) noexcept
{
    tLockImpl* const l_pImpl = new (a_pMemory) tLockImpl;
    // The spin count variant reports a failure instead of raising one. A
    // waiter spins this many rounds before it sleeps: the library's holds
    // last well under a microsecond, and a sleeping waiter costs a kernel
    // wake-up on every release.
    if (!InitializeCriticalSectionAndSpinCount(&l_pImpl->m_Section, kSpinCount)) {
        l_pImpl->~tLockImpl();
        return nullptr;
    }
    return l_pImpl;
}

void destroy(tLockImpl* a_pImpl) noexcept
{
    DeleteCriticalSection(&a_pImpl->m_Section);
    a_pImpl->~tLockImpl();
}

} // namespace nLockBackend

void tLock::acquire() noexcept
{
    if (m_pImpl != nullptr) {
        EnterCriticalSection(&m_pImpl->m_Section);
    }
}

void tLock::release() noexcept
{
    if (m_pImpl != nullptr) {
        LeaveCriticalSection(&m_pImpl->m_Section);
    }
}

void tLock::assertHeld() const noexcept
{
    // The section's owner field holds the owning thread's id.
    if (m_pImpl != nullptr
        && reinterpret_cast<ULONG_PTR>(m_pImpl->m_Section.OwningThread) != static_cast<ULONG_PTR>(GetCurrentThreadId())) {
        std::abort();
    }
}

void tLock::releaseHeld() noexcept
{
    release();
}

} // namespace nQORAPAL000
