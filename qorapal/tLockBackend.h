// What each lock backend (posix/, win32/) supplies to the shared part of
// tLock in tLock.cpp: the system's lock in the opaque record. Private to the
// platform layer.
#ifndef QORPXITRM_QORAPAL_TLOCKBACKEND_H
#define QORPXITRM_QORAPAL_TLOCKBACKEND_H

#include <cstddef>

#include "qorapal/tLock.h"

namespace nQORAPAL000 {
namespace nLockBackend {

// Bytes of the backend's tLockImpl.
extern const size_t kImplSize;
// Builds the backend's record and the system's lock in a_pMemory (kImplSize
// bytes from the platform allocator); null, with nothing left to undo, when
// the system refuses the lock.
tLockImpl* construct(void* a_pMemory) noexcept;
// Undoes construct; the memory stays the caller's.
void destroy(tLockImpl* a_pImpl) noexcept;

} // namespace nLockBackend
} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TLOCKBACKEND_H
