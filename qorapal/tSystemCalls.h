// The table of the system calls the platform layer makes for the files it
// writes and for its memory: one entry per call, which a test may replace
// to make a call fail, count it or record it (a wrapper calls the entry of
// defaultSystemCalls() for the real work). Test seam of the platform layer:
// included by the backends, which call through the table, and by tests;
// no production header includes it, and production code never changes it.
//
// Replace entries only while no other thread runs the library's code, and
// put the defaults back before the test ends (tSystemCallsOverride in
// tests/support does both). A replacement that fails sets errno as the
// system call would (EIO, ENOSPC, EACCES, ...): the callers read the cause
// of a failure from errno on both targets.
#ifndef QORPXITRM_QORAPAL_TSYSTEMCALLS_H
#define QORPXITRM_QORAPAL_TSYSTEMCALLS_H

#include <cstddef>
#include <cstdint>

#include "qorapal/tFileSystem.h"

namespace nQORAPAL000 {

// A descriptor (POSIX) or a HANDLE (Win32); kNoHandle for a failed open.
typedef intptr_t tNativeHandle;
const tNativeHandle kNoHandle = -1;

struct tSystemCalls {
    // Whether anything is at a native path, without following a link
    // (POSIX lstat; Win32 GetFileAttributesA). The path mapping asks it of
    // each component before it looks for another spelling.
    bool (*pathExists)(const char* a_pNative);
    // Opens a folder to read its entries (POSIX opendir of the folder, the
    // DIR* returned; Win32 FindFirstFileA of the pattern into the
    // WIN32_FIND_DATAA at a_pFirstEntry, the search handle returned).
    // kNoHandle on failure.
    tNativeHandle (*openListing)(const char* a_pNative, void* a_pFirstEntry);

    // Creates a new file for writing; fails on anything at the name, a
    // link included (POSIX open with O_CREAT | O_EXCL | O_NOFOLLOW; Win32
    // CreateFileA with CREATE_NEW).
    tNativeHandle (*createNew)(const char* a_pNative);
    // Writes the runs one after another; the bytes written, or -1 (POSIX
    // writev, repeated for what is left; Win32 WriteFile for each run).
    int64_t (*writeGathered)(tNativeHandle a_File, const tBytes* a_pRuns, size_t a_Count);
    // Puts the file's data on the medium (fsync; FlushFileBuffers).
    bool (*flushFile)(tNativeHandle a_File);
    bool (*closeFile)(tNativeHandle a_File);
    // Removes a file's name (unlink; DeleteFileA).
    bool (*removeFile)(const char* a_pNative);
    // Gives a_pFrom's file the name a_pTo, replacing what had it, in one
    // atomic step (rename; MoveFileExA with replace-existing and
    // write-through, which returns once the move is on the medium).
    bool (*replaceFile)(const char* a_pFrom, const char* a_pTo);
    // A folder opened to flush its names (POSIX open with O_RDONLY |
    // O_DIRECTORY). Win32 makes no call: its moves are written through.
    tNativeHandle (*openFolder)(const char* a_pNative);
    // Puts the changes of names in the folder on the medium (POSIX fsync;
    // Win32 no call).
    bool (*flushFolder)(tNativeHandle a_Folder);
    void (*closeFolder)(tNativeHandle a_Folder);

    // The platform allocator's raw blocks: the executive's memory services
    // when present, else the runtime heap (malloc / free). a_Size of a
    // release is 0 where the heap is used.
    void* (*allocateBlock)(size_t a_Size);
    void (*releaseBlock)(void* a_pBlock, size_t a_Size);
};

// The table the platform layer calls through.
tSystemCalls& systemCalls() noexcept;
// The system's own calls, for wrappers and to put the table back.
const tSystemCalls& defaultSystemCalls() noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TSYSTEMCALLS_H
