// An exclusive lock on a lock file, held by one holder of the whole system
// at a time and dropped by the operating system when the process ends.
// Platform layer; the checks shared by both systems in tFileLock.cpp,
// backends in posix/ (open and flock) and win32/ (CreateFileA
// without sharing).
#ifndef QORPXITRM_QORAPAL_TFILELOCK_H
#define QORPXITRM_QORAPAL_TFILELOCK_H

#include <cstdint>

namespace nQORAPAL000 {

class tFileLock {
public:
    enum tResult {
        kLocked,        // this object holds the lock now
        kHeldElsewhere, // another holder (another process, or another object) has it
        kUnavailable,   // the lock file can be neither created nor opened
        kOutOfMemory    // the path could not be mapped for want of memory
    };
    tFileLock() noexcept;
    ~tFileLock(); // releases
    tFileLock(const tFileLock&) = delete;
    tFileLock& operator=(const tFileLock&) = delete;

    // Opens or creates the lock file at the system path a_Path (mapped as
    // every path of the file services) and takes the lock without waiting.
    // The lock file is never followed through a symbolic link. Does nothing
    // and answers kLocked while this object holds the lock already.
    tResult acquire(const char* a_Path) noexcept;
    // Gives the lock back and closes the lock file, which stays on disk.
    void release() noexcept;
    bool isHeld() const noexcept { return m_Handle != kNoHandle; }

private:
    static const intptr_t kNoHandle = -1;
    // Backend: opens or creates the lock file at the native path and takes
    // the lock without waiting; on kLocked a_Handle holds the open file.
    static tResult lockNativeFile(const char* a_Native, intptr_t& a_Handle);
    // Backend: closes the open lock file, which drops the lock.
    static void closeNativeFile(intptr_t a_Handle) noexcept;
    intptr_t m_Handle; // the backend's descriptor or handle; kNoHandle when not held
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TFILELOCK_H
