// POSIX backend of the folder lock: open of the folder itself with
// O_DIRECTORY, then flock. A flock belongs to the open file, so a second
// open of the same folder, in this process or in another one, is refused
// until the holder closes it or ends; the holder's process id comes from
// /proc/locks where the system has it.
#include "qorapal/tFolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace nQORAPAL000 {

namespace {

// The process that holds a flock on the file of a_File, from the lines
// "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE START END" of /proc/locks;
// 0 when no line names it (no /proc, another kind of file system).
uint32_t flockHolder(int a_File) noexcept
{
    struct stat l_Status;
    if (fstat(a_File, &l_Status) != 0) {
        return 0;
    }
    FILE* const l_pLocks = std::fopen("/proc/locks", "re");
    if (l_pLocks == nullptr) {
        return 0;
    }
    uint32_t l_Holder = 0;
    char l_Line[256];
    while (l_Holder == 0 && std::fgets(l_Line, sizeof(l_Line), l_pLocks) != nullptr) {
        char l_Kind[16] = "";
        char l_Mode[16] = "";
        long l_Process = 0;
        unsigned l_Major = 0;
        unsigned l_Minor = 0;
        unsigned long long l_Inode = 0;
        // A waiter's line ("N: -> FLOCK ...") does not match: its kind is "->".
        if (std::sscanf(l_Line, "%*[^:]: %15s %*15s %15s %ld %x:%x:%llu", l_Kind, l_Mode, &l_Process, &l_Major,
                        &l_Minor, &l_Inode) == 6 &&
            std::strcmp(l_Kind, "FLOCK") == 0 && l_Major == major(l_Status.st_dev) &&
            l_Minor == minor(l_Status.st_dev) && l_Inode == static_cast<unsigned long long>(l_Status.st_ino) &&
            l_Process > 0) {
            l_Holder = static_cast<uint32_t>(l_Process);
        }
    }
    std::fclose(l_pLocks);
    return l_Holder;
}

// Why the folder at a_Folder would not open (errno a_Error).
tFolderLock::tResult openFailure(const char* a_Folder, int a_Error) noexcept
{
    struct stat l_Status;
    switch (a_Error) {
    case ENOENT:
        // A symbolic link to nothing is there, but is no folder.
        return lstat(a_Folder, &l_Status) == 0 ? tFolderLock::kNotAFolder : tFolderLock::kFolderMissing;
    case ENOTDIR:
    case ELOOP:
        return tFolderLock::kNotAFolder;
    case EACCES:
    case EPERM:
        return tFolderLock::kAccessDenied;
    default:
        return tFolderLock::kSystemFailure;
    }
}

} // namespace

tFolderLock::tResult tFolderLock::lockNativeFolder(const char* a_Folder, const char*, intptr_t& a_rHandle,
                                                   uint32_t& a_rHolder) noexcept
{
    // Read access is all an open of a folder can ask for, and all flock
    // needs; a disk this process may not write still locks.
    const int l_Folder = open(a_Folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (l_Folder < 0) {
        return openFailure(a_Folder, errno);
    }
    int l_Result;
    do {
        l_Result = flock(l_Folder, LOCK_EX | LOCK_NB);
    } while (l_Result != 0 && errno == EINTR);
    if (l_Result != 0) {
        const bool l_Held = errno == EWOULDBLOCK;
        if (l_Held) {
            a_rHolder = flockHolder(l_Folder);
        }
        close(l_Folder);
        return l_Held ? kHeldElsewhere : kSystemFailure;
    }
    a_rHandle = l_Folder;
    return kLocked;
}

void tFolderLock::closeNative(intptr_t a_Handle) noexcept
{
    // Closing the only descriptor of the open folder drops the flock.
    close(static_cast<int>(a_Handle));
}

} // namespace nQORAPAL000
