// POSIX backend of the lock file: open with O_NOFOLLOW and flock. A flock
// belongs to the open file, so a second open of the same lock file, in this
// process or in another one, is refused until the holder closes it or ends.
#include "qorapal/tFileLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
        int l_File = open(l_Native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (l_File < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // A lock file on a disk this process may not write still locks:
            // flock needs no write access.
            l_File = open(l_Native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (l_File < 0) {
            return kUnavailable;
        }
        int l_Result;
        do {
            l_Result = flock(l_File, LOCK_EX | LOCK_NB);
        } while (l_Result != 0 && errno == EINTR);
        if (l_Result != 0) {
            const bool l_Held = errno == EWOULDBLOCK;
            close(l_File);
            return l_Held ? kHeldElsewhere : kUnavailable;
        }
        m_Handle = l_File;
        return kLocked;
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
    // Closing the only descriptor of the open file drops the flock.
    close(static_cast<int>(m_Handle));
    m_Handle = kNoHandle;
}

} // namespace nQORAPAL000
