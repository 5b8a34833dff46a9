// Re-entrant lock (a critical section with a set-up flag) and a scoped
// holder. Platform layer; backends in posix/ and win32/.
#ifndef QORPXITRM_QORAPAL_TLOCK_H
#define QORPXITRM_QORAPAL_TLOCK_H

#include "qorapal/tStatus.h"
#include "qorapal/tThreadSafety.h"

namespace nQORAPAL000 {

struct tLockImpl; // defined by the backend

// Re-entrant for its owning thread. Set up only when the status given to
// the constructor holds no error, and memory and the system allow it;
// acquire/release of a lock that was not set up do nothing.
class QOR_CAPABILITY("mutex") tLock {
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

    void acquire() noexcept QOR_ACQUIRE();
    // A thread that does not hold the lock changes nothing.
    void release() noexcept QOR_RELEASE();
    bool isSetUp() const noexcept { return m_pImpl != nullptr; }
    // Ends the program when the calling thread does not hold a lock that
    // was set up: for code the annotations cannot follow the lock into (a
    // lambda run by a helper under the caller's hold).
    void assertHeld() const noexcept QOR_ASSERT_CAPABILITY(this);

private:
    friend class tLockHolder;
    // Requires: the calling thread holds the lock (as a holder's own
    // acquisition guarantees), so the owner is not checked again.
    void releaseHeld() noexcept QOR_RELEASE();

    tLockImpl* m_pImpl; // null when not set up
};

class QOR_SCOPED_CAPABILITY tLockHolder {
public:
    explicit tLockHolder(tLock& a_Lock) noexcept QOR_ACQUIRE(a_Lock) : m_Lock(a_Lock) { m_Lock.acquire(); }
    ~tLockHolder() QOR_RELEASE() { m_Lock.releaseHeld(); }
    tLockHolder(const tLockHolder&) = delete;
    tLockHolder& operator=(const tLockHolder&) = delete;

private:
    tLock& m_Lock;
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TLOCK_H
