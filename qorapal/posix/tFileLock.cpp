// POSIX backend of the lock file: open with O_NOFOLLOW and flock. A flock
// belongs to the open file, so a second open of the same lock file, in this
// process or in another one, is refused until the holder closes it or ends.
#include "qorapal/tFileLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nQORAPAL000 {

tFileLock::tResult tFileLock::lockNativeFile(const char* a_Native, intptr_t& a_Handle)
{
    int l_File = open(a_Native, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (l_File < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A lock file on a disk this process may not write still locks:
        // flock needs no write access.
        l_File = open(a_Native, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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
    a_Handle = l_File;
    return kLocked;
}

void tFileLock::closeNativeFile(intptr_t a_Handle) noexcept
{
    // Closing the only descriptor of the open file drops the flock.
    close(static_cast<int>(a_Handle));
}

} // namespace nQORAPAL000
