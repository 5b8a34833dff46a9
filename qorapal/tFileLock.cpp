// The lock file's steps that both systems share: the checks before the
// lock is taken, the path mapping and what an exception there means; the
// backends (posix/, win32/) open the file and take the lock.
#include "qorapal/tFileLock.h"

#include <new>
#include <string>

#include "qorapal/tFileSystem.h"

namespace nQORAPAL000 {

tFileLock::tFileLock() noexcept : m_Handle(kNoHandle)
{
}

tFileLock::~tFileLock()
{
    release();
}

tFileLock::tResult tFileLock::acquire(const char* a_Path) noexcept
{
    if (isHeld()) {
        return kLocked;
    }
    if (a_Path == nullptr) {
        return kUnavailable;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        return lockNativeFile(l_Native.c_str(), m_Handle);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kUnavailable;
    }
}

void tFileLock::release() noexcept
{
    if (!isHeld()) {
        return;
    }
    closeNativeFile(m_Handle);
    m_Handle = kNoHandle;
}

} // namespace nQORAPAL000
