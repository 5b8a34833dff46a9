// An exclusive lock on a folder, held by one holder of the whole system at a
// time and dropped by the operating system when the process ends. POSIX
// locks the folder itself through a descriptor of it, so that no file
// removed, replaced or planted inside can take the lock away; Win32 locks a
// lock file in the folder opened without sharing, which cannot be deleted
// while it is open. Platform layer; shared steps in tFolderLock.cpp,
// backends in posix/ (open of the folder and flock) and win32/ (CreateFileA).
#ifndef QORPXITRM_QORAPAL_TFOLDERLOCK_H
#define QORPXITRM_QORAPAL_TFOLDERLOCK_H

#include <cstdint>

namespace nQORAPAL000 {

class tFolderLock {
public:
    enum tResult {
        kLocked,             // this object holds the lock now
        kHeldElsewhere,      // another holder (another process, or another object) has it
        kFolderMissing,      // the folder is not there
        kNotAFolder,         // a file, or a symbolic link to nothing, stands at the folder's name
        kAccessDenied,       // this process may not open the folder (or, Win32, the lock file)
        kLockFileObstructed, // Win32: a folder or another non-file stands at the lock file's name
        kSystemFailure,      // the system refused the lock for another reason
        kOutOfMemory         // the path could not be mapped for want of memory
    };
    tFolderLock() noexcept;
    ~tFolderLock(); // releases
    tFolderLock(const tFolderLock&) = delete;
    tFolderLock& operator=(const tFolderLock&) = delete;

    // Takes the lock of the folder at the system path a_Folder (mapped as
    // every path of the file services) without waiting. a_LockFileName is
    // the lock file's name in the folder where the system needs one (Win32;
    // it then holds the holder's process id); POSIX creates no file. Does
    // nothing and answers kLocked while this object holds the lock already.
    tResult acquire(const char* a_Folder, const char* a_LockFileName) noexcept;
    // Gives the lock back; a lock file stays on disk.
    void release() noexcept;
    bool isHeld() const noexcept { return m_Handle != kNoHandle; }
    // After kHeldElsewhere: the process id of the holder, or 0 where the
    // system cannot tell.
    uint32_t holderProcess() const noexcept { return m_HolderProcess; }

    // What a result means, in a few words for a message ("the folder is not
    // there"); never null.
    static const char* meaning(tResult a_Result) noexcept;

private:
    static const intptr_t kNoHandle = -1;
    // Backend: takes the lock of the folder at the native path a_Folder
    // (a_LockFile: the native path of the lock file in it); on kLocked
    // a_rHandle holds what keeps the lock, on kHeldElsewhere a_rHolder the
    // holder's process id or 0.
    static tResult lockNativeFolder(const char* a_Folder, const char* a_LockFile, intptr_t& a_rHandle,
                                    uint32_t& a_rHolder) noexcept;
    // Backend: closes what keeps the lock, which drops it.
    static void closeNative(intptr_t a_Handle) noexcept;

    intptr_t m_Handle;        // the backend's descriptor or handle; kNoHandle when not held
    uint32_t m_HolderProcess; // set by the last kHeldElsewhere
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TFOLDERLOCK_H
