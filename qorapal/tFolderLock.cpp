// The folder lock's steps that both systems share: the path mapping, what
// an exception there means and the meaning of each result; the backends
// (posix/, win32/) take the lock.
#include "qorapal/tFolderLock.h"

#include <new>
#include <string>

#include "qorapal/tFileSystem.h"

namespace nQORAPAL000 {

tFolderLock::tFolderLock() noexcept : m_Handle(kNoHandle), m_HolderProcess(0)
{
}

tFolderLock::~tFolderLock()
{
    release();
}

tFolderLock::tResult tFolderLock::acquire(const char* a_Folder, const char* a_LockFileName) noexcept
{
    if (isHeld()) {
        return kLocked;
    }
    m_HolderProcess = 0;
    if (a_Folder == nullptr || a_LockFileName == nullptr) {
        return kSystemFailure;
    }
    try {
        const std::string l_Folder = mapPath(a_Folder);
        const std::string l_LockFile = mapPath((std::string(a_Folder) + "\\" + a_LockFileName).c_str());
        return lockNativeFolder(l_Folder.c_str(), l_LockFile.c_str(), m_Handle, m_HolderProcess);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kSystemFailure;
    }
}

void tFolderLock::release() noexcept
{
    if (!isHeld()) {
        return;
    }
    closeNative(m_Handle);
    m_Handle = kNoHandle;
}

const char* tFolderLock::meaning(tResult a_Result) noexcept
{
    switch (a_Result) {
    case kLocked:
        return "it is locked";
    case kHeldElsewhere:
        return "another service holds it";
    case kFolderMissing:
        return "the folder is not there";
    case kNotAFolder:
        return "what stands at the folder's name is not a folder (a file, or a symbolic link to nothing)";
    case kAccessDenied:
        return "this process may not open it (permissions or owner)";
    case kLockFileObstructed:
        return "what stands at the lock file's name is not a regular file (a folder or a link)";
    case kOutOfMemory:
        return "memory ran out";
    case kSystemFailure:
        break;
    }
    return "the system refused the lock";
}

} // namespace nQORAPAL000
