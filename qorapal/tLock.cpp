// The part of the re-entrant lock both backends share: the record's memory
// from the platform allocator, set-up failures and the destructor. Platform
// layer; the system's lock is in posix/tLock.cpp or win32/tLock.cpp.
#include "qorapal/tLock.h"

#include "qorapal/qorcodes.h"
#include "qorapal/tLockBackend.h"
#include "qorapal/tMemory.h"

namespace nQORAPAL000 {

namespace {

// The record and its system lock; null, with the failure recorded, when
// memory or the lock could not be set up.
tLockImpl* createLockImpl(tStatus& a_Status) noexcept
{
    void* l_pMemory = allocate(nLockBackend::kImplSize, a_Status);
    if (l_pMemory == nullptr) {
        return nullptr;
    }
    tLockImpl* const l_pImpl = nLockBackend::construct(l_pMemory);
    if (l_pImpl == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorOSFault);
        release(l_pMemory);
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
        nLockBackend::destroy(m_pImpl);
        ::nQORAPAL000::release(m_pImpl); // the allocator, not the member
        m_pImpl = nullptr;
    }
}

} // namespace nQORAPAL000
