// POSIX backend of the system-call table: lstat, opendir, open, writev,
// fsync, close, unlink and rename, each called as the platform layer
// needs it, and the platform allocator's block source.
#include "qorapal/tSystemCalls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "qorapal/tMemoryBlocks.h"

namespace nQORAPAL000 {

namespace {

bool systemPathExists(const char* a_pNative)
{
    struct stat l_Info;
    return lstat(a_pNative, &l_Info) == 0;
}

tNativeHandle systemOpenListing(const char* a_pNative, void*)
{
    DIR* const l_pFolder = opendir(a_pNative);
    return l_pFolder != nullptr ? reinterpret_cast<tNativeHandle>(l_pFolder) : kNoHandle;
}

tNativeHandle systemCreateNew(const char* a_pNative)
{
    // O_EXCL refuses whatever is at the name, a symbolic link included,
    // even one that points nowhere; O_NOFOLLOW says the same twice.
    return open(a_pNative, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int64_t systemWriteGathered(tNativeHandle a_File, const tBytes* a_pRuns, size_t a_Count)
{
    // As many runs per call as the system takes; a call that wrote part of
    // them goes on from the byte where it stopped.
#ifdef IOV_MAX
    const size_t kMostRuns = IOV_MAX < 1024 ? IOV_MAX : 1024;
#else
    const size_t kMostRuns = 16;
#endif
    struct iovec l_Vector[1024];
    int64_t l_Total = 0;
    size_t l_Run = 0;
    size_t l_Offset = 0; // bytes of run l_Run already written
    while (l_Run < a_Count) {
        size_t l_Used = 0;
        for (size_t l_Index = l_Run; l_Index < a_Count && l_Used < kMostRuns; ++l_Index) {
            const size_t l_Skip = l_Index == l_Run ? l_Offset : 0;
            if (a_pRuns[l_Index].m_Size > l_Skip) {
                l_Vector[l_Used].iov_base = const_cast<char*>(a_pRuns[l_Index].m_pData + l_Skip);
                l_Vector[l_Used].iov_len = a_pRuns[l_Index].m_Size - l_Skip;
                ++l_Used;
            }
        }
        if (l_Used == 0) {
            break;
        }
        const ssize_t l_Written = writev(static_cast<int>(a_File), l_Vector, static_cast<int>(l_Used));
        if (l_Written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        l_Total += l_Written;
        size_t l_Left = static_cast<size_t>(l_Written);
        while (l_Run < a_Count && l_Left >= a_pRuns[l_Run].m_Size - l_Offset) {
            l_Left -= a_pRuns[l_Run].m_Size - l_Offset;
            l_Offset = 0;
            ++l_Run;
        }
        l_Offset += l_Left;
    }
    return l_Total;
}

bool systemFlushFile(tNativeHandle a_File)
{
    return fsync(static_cast<int>(a_File)) == 0;
}

bool systemCloseFile(tNativeHandle a_File)
{
    return close(static_cast<int>(a_File)) == 0;
}

bool systemRemoveFile(const char* a_pNative)
{
    return unlink(a_pNative) == 0;
}

bool systemReplaceFile(const char* a_pFrom, const char* a_pTo)
{
    return rename(a_pFrom, a_pTo) == 0;
}

tNativeHandle systemOpenFolder(const char* a_pNative)
{
    return open(a_pNative, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool systemFlushFolder(tNativeHandle a_Folder)
{
    return fsync(static_cast<int>(a_Folder)) == 0;
}

void systemCloseFolder(tNativeHandle a_Folder)
{
    // The cause of a failure before it stays what the caller reads.
    const int l_Cause = errno;
    close(static_cast<int>(a_Folder));
    errno = l_Cause;
}

// Constant-initialised: the allocator calls through the table before any
// constructor of the library runs.
constexpr tSystemCalls kSystemCalls = {
    systemPathExists, systemOpenListing, systemCreateNew,  systemWriteGathered, systemFlushFile,
    systemCloseFile,  systemRemoveFile,  systemReplaceFile, systemOpenFolder,   systemFlushFolder,
    systemCloseFolder, allocateSystemBlock, releaseSystemBlock,
};
tSystemCalls s_Calls = kSystemCalls;

} // namespace

tSystemCalls& systemCalls() noexcept
{
    return s_Calls;
}

const tSystemCalls& defaultSystemCalls() noexcept
{
    return kSystemCalls;
}

} // namespace nQORAPAL000
