// Re-entrant lock (a critical section with a set-up flag) and a scoped
// holder. Platform layer; backends in posix/ and win32/.
#ifndef QORPXITRM_QORAPAL_TLOCK_H
#define QORPXITRM_QORAPAL_TLOCK_H

#include "qorapal/tStatus.h"

namespace nQORAPAL000 {

struct tLockImpl; // defined by the backend

// Re-entrant for its owning thread. Set up only when the status given to
// the constructor holds no error, and memory and the system allow it;
// acquire/release of a lock that was not set up do nothing.
class tLock {
public:
    // A failed set-up is recorded in a_Status.
    explicit tLock(tStatus& a_Status) noexcept;
    // For locks that exist before any status does (the service lock, made
    // when the library is loaded): a failed set-up is not reported
    // anywhere, and isSetUp() is then false.
    tLock() noexcept;
    ~tLock();
    tLock(const tLock&) = delete;
    tLock& operator=(const tLock&) = delete;

    void acquire() noexcept;
    // A thread that does not hold the lock changes nothing.
    void release() noexcept;
    bool isSetUp() const noexcept { return m_pImpl != nullptr; }

private:
    friend class tLockHolder;
    // Requires: the calling thread holds the lock (as a holder's own
    // acquisition guarantees), so the owner is not checked again.
    void releaseHeld() noexcept;

    tLockImpl* m_pImpl; // null when not set up
};

class tLockHolder {
public:
    explicit tLockHolder(tLock& a_Lock) noexcept : m_Lock(a_Lock) { m_Lock.acquire(); }
    ~tLockHolder() { m_Lock.releaseHeld(); }
    tLockHolder(const tLockHolder&) = delete;
    tLockHolder& operator=(const tLockHolder&) = delete;

private:
    tLock& m_Lock;
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TLOCK_H
