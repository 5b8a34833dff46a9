// POSIX backend of the re-entrant lock: a recursive pthread mutex held in
// the opaque implementation record.
#include "qorapal/tLock.h"

#include <pthread.h>

#include <new>

#include "qorapal/tMemory.h"

namespace nQORAPAL000 {

struct tLockImpl {
    pthread_mutex_t m_Mutex;
};

namespace {

// Allocates and initialises the mutex; null when memory or the mutex
// could not be set up.
tLockImpl* createLockImpl(tStatus& a_Status) noexcept
{
    void* l_pMemory = allocate(sizeof(tLockImpl), a_Status);
    if (l_pMemory == nullptr) {
        return nullptr;
    }
    tLockImpl* l_pImpl = new (l_pMemory) tLockImpl;
    pthread_mutexattr_t l_Attributes;
    bool l_Ready = pthread_mutexattr_init(&l_Attributes) == 0;
    if (l_Ready) {
        l_Ready = pthread_mutexattr_settype(&l_Attributes, PTHREAD_MUTEX_RECURSIVE) == 0
                  && pthread_mutex_init(&l_pImpl->m_Mutex, &l_Attributes) == 0;
        pthread_mutexattr_destroy(&l_Attributes);
    }
    if (!l_Ready) {
        QOR_SET_STATUS(a_Status, -52008);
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
        pthread_mutex_destroy(&m_pImpl->m_Mutex);
        m_pImpl->~tLockImpl();
        ::nQORAPAL000::release(m_pImpl); // the allocator, not the member
        m_pImpl = nullptr;
    }
}

void tLock::acquire() noexcept
{
    if (m_pImpl != nullptr) {
        pthread_mutex_lock(&m_pImpl->m_Mutex);
    }
}

void tLock::release() noexcept
{
    if (m_pImpl != nullptr) {
        pthread_mutex_unlock(&m_pImpl->m_Mutex);
    }
}

} // namespace nQORAPAL000
