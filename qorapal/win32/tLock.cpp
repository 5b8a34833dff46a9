// Win32 backend of the re-entrant lock: a critical section held in the
// opaque implementation record, allocated through the platform allocator.
#include "qorapal/tLock.h"

#include <windows.h>

#include <new>

#include "qorapal/qorcodes.h"
#include "qorapal/tMemory.h"

namespace nQORAPAL000 {

struct tLockImpl {
    CRITICAL_SECTION m_Section;
};

namespace {

const DWORD kSpinCount = 4000;

// Allocates and initialises the critical section; null when memory or the
// section could not be set up.
tLockImpl* createLockImpl(tStatus& a_Status) noexcept
{
    void* l_pMemory = allocate(sizeof(tLockImpl), a_Status);
    if (l_pMemory == nullptr) {
        return nullptr;
    }
    tLockImpl* l_pImpl = new (l_pMemory) tLockImpl;
    // The spin count variant reports a failure instead of raising one. A
    // waiter spins this many rounds before it sleeps: the library's holds
    // last well under a microsecond, and a sleeping waiter costs a kernel
    // wake-up on every release.
    if (!InitializeCriticalSectionAndSpinCount(&l_pImpl->m_Section, kSpinCount)) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorOSFault);
        l_pImpl->~tLockImpl();
        release(l_pMemory);
        return nullptr;
    }
    return l_pImpl;
}

} // namespace

tLock::tLock(tStatus& a_Status) noexcept : m_pImpl(nullptr)
{
    if (a_Status.isError()) {
        return;
    }
    m_pImpl = createLockImpl(a_Status);
}

tLock::tLock() noexcept : m_pImpl(nullptr)
{
    tStatus l_Status;
    m_pImpl = createLockImpl(l_Status);
}

tLock::~tLock()
{
    if (m_pImpl != nullptr) {
        DeleteCriticalSection(&m_pImpl->m_Section);
        m_pImpl->~tLockImpl();
        ::nQORAPAL000::release(m_pImpl); // the allocator, not the member
        m_pImpl = nullptr;
    }
}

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

} // namespace nQORAPAL000
