// File services: path mapping, streams, status, remove, rename, exclusive
// creation, the crash-safe replace and directory search. Platform layer;
// backends in posix/ and win32/. Every path given here is a system path
// (Windows or rooted form) and is mapped below QOR_RT_ROOT by the backend.
// The system calls of the files written go through the table of
// tSystemCalls.h, which tests replace.
#ifndef QORPXITRM_QORAPAL_TFILESYSTEM_H
#define QORPXITRM_QORAPAL_TFILESYSTEM_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace nQORAPAL000 {

// The native path of a system path (see CONVENTIONS.md).
std::string mapPath(const char* a_Path);
// The native path of a file the library names itself (a temporary file):
// its folders found as mapPath finds them, its name as given, never looked
// for in other spellings. No other hand makes such a name, and while it does
// not exist the look would read the whole folder at every save.
std::string mapOwnFileName(const char* a_Path);

// fopen on the mapped path; the mode is passed as given ("rb", "wb", ...).
// For text files use a binary mode with toTextModeBytes / fromTextModeBytes,
// so that both targets store the same bytes. Null on failure.
FILE* openFile(const char* a_Path, const char* a_Mode) noexcept;
// Opens a file for reading in binary ("rb") so that the open itself cannot
// block (a FIFO, a device: POSIX opens with O_NONBLOCK, then looks at the
// open file), and only when it is a regular file of at most a_MaxSize bytes.
// Null otherwise; lastFileFailure() then tells why (kFileNotRegular for a
// folder, FIFO, device or link to one; kFileTooLarge above a_MaxSize).
// The caller still stops reading after a_MaxSize bytes: the file may grow.
FILE* openRegularFileForReading(const char* a_Path, uint64_t a_MaxSize) noexcept;

// What a path names, examined without opening it (so nothing can block):
// kKindMissing, kKindRegular (a_rSize set) or kKindOther (a folder, a FIFO,
// a device, or it cannot be examined for another reason).
enum tFileKind { kKindMissing, kKindRegular, kKindOther };
tFileKind examineFile(const char* a_Path, uint64_t& a_rSize) noexcept;

// Flushes the stream's buffers and the file's data to the medium.
bool flushToMedium(FILE* a_pFile) noexcept;
// Puts the names of the folder that holds the file at a_NativePath (a native
// path, not mapped) on the medium, as after a rename in it.
bool flushFolderOfNativeFile(const char* a_NativePath) noexcept;

struct tFileStatus {
    uint64_t size;
    uint64_t lastWriteTime; // opaque, comparable for equality
};
// False when the file cannot be examined.
bool getFileStatus(const char* a_Path, tFileStatus& a_rStatus) noexcept;
// The same for the file an open stream reads or writes, without looking its
// path up again. False when it cannot be examined.
bool getOpenFileStatus(FILE* a_pFile, tFileStatus& a_rStatus) noexcept;

bool removeFile(const char* a_Path) noexcept;
// Renames without replacing an existing target.
bool renameFile(const char* a_From, const char* a_To) noexcept;
// Creates a new empty file; false when it exists or cannot be created.
// a_rError receives the Win32-style code (80 when the file exists).
bool createFileExclusive(const char* a_Path, uint32_t& a_rError) noexcept;
// Creates a_Path (a name of the library's own, mapped by mapOwnFileName) as
// a new file and opens it for writing in binary mode.
// Fails, without touching it, when anything is at the path already (a
// file, a folder, a symbolic link, dangling or not), so that a write through
// the stream can never reach another file. Null on failure (errno EEXIST
// when something is there).
FILE* createNewFile(const char* a_Path) noexcept;

// The system path spelled as the disk spells it: every component that
// exists in the spelling the disk holds, so that later calls on the path
// find each component as given instead of reading its folder. Empty when
// the folder of the path does not exist. On a disk that ignores case the
// path as given.
std::string spelledAsOnDisk(const char* a_Path);

// Text mode: each LF stored as CR LF on write; CR LF read back as LF.
std::string toTextModeBytes(const std::string& a_Text);
std::string fromTextModeBytes(const std::string& a_Bytes);

// A run of bytes of a text written by replaceFileDurably.
struct tBytes {
    const char* m_pData;
    size_t m_Size;
};

enum tReplaceResult {
    kReplaced,          // a_Path holds the new bytes, on the medium
    kNotReplaced,       // a_Path is as it was
    kReplacedNotDurable // the rename was made but could not be put on the
                        // medium: a_Path holds the new bytes now, and after
                        // a power cut perhaps the old ones
};
// Lets a_From take a_To's place in one atomic step and returns only once
// that step is on the medium: rename followed by a flush of the folder on
// POSIX, MoveFileEx with replace-existing and write-through on Windows
// (then the folder entries of the system-call table, as after every
// replace, which the system makes no calls for). kReplacedNotDurable when
// the rename was made and only its flush failed: the caller puts the old
// content back (putBackFile).
tReplaceResult replaceFile(const char* a_From, const char* a_To) noexcept;

// Puts the runs, one after another and as given (no text translation), in
// a_Path's place: written to a_Path + a_TempSuffix, created fresh (anything
// found at that name is removed, never written through), flushed to the
// medium, then renamed over a_Path in one atomic step, and the folder
// flushed. The folder is opened first, once: its spelling as given is
// tried before it is looked for, so give a_Path as the disk spells it
// (spelledAsOnDisk). errno tells the cause of a failure.
tReplaceResult replaceFileDurably(const char* a_Path, const char* a_TempSuffix, const tBytes* a_pRuns,
                                  size_t a_Count) noexcept;
// Removes a_Path and puts the removal on the medium (its folder flushed).
// False when either failed.
bool removeFileDurably(const char* a_Path) noexcept;

// After a replace of a_Path that answered kReplacedNotDurable: what a_Path
// held before is put back with the same durable replace (the runs, through
// a_Path + a_TempSuffix), or, when a_Existed is false, a_Path is removed
// durably, so that the file agrees with the caller's refusal. False when
// that failed too: a_Path may then hold the refused content, and the
// caller says so.
bool putBackFile(const char* a_Path, const char* a_TempSuffix, bool a_Existed, const tBytes* a_pRuns,
                 size_t a_Count) noexcept;

// a_Text in text mode through replaceFileDurably. False on any failure;
// a_Path is then unchanged, unless the rename was made and only its flush
// failed.
bool writeTextFileSafely(const char* a_Path, const char* a_TempSuffix, const std::string& a_Text) noexcept;

// Why the file call that just failed on this thread failed, as far as its
// caller must tell: the file (or a folder of its path) is not there, memory
// ran out, or anything else. clearFileFailure() before the call, and
// lastFileFailure() right after it, so that nothing in between changes it.
// kFileNotRegular and kFileTooLarge come only from openRegularFileForReading.
enum tFileFailure { kFileMissing, kFileOutOfMemory, kFileOtherFailure, kFileNotRegular, kFileTooLarge };
void clearFileFailure() noexcept;
tFileFailure lastFileFailure() noexcept;
// For the backends: the refusal that lastFileFailure reports until the
// next clearFileFailure.
void setFileRefusal(tFileFailure a_Refusal) noexcept;

// Appends a_Line to the file a_Path (a path of the host, not mapped), as
// one write, without flushing it to the medium and without blocking on a
// FIFO or device (only a regular file is written). When the file already
// holds a_MaxSize bytes or more, it is emptied first. False on any failure.
bool appendLineBounded(const char* a_Path, const std::string& a_Line, uint64_t a_MaxSize) noexcept;

// Directory search with '*' and '?' matched without regard to ASCII case.
struct tDirectorySearchImpl;
class tDirectorySearch {
public:
    enum tResult { kFound, kNoMatch, kFailed };
    tDirectorySearch() noexcept;
    ~tDirectorySearch();
    tDirectorySearch(const tDirectorySearch&) = delete;
    tDirectorySearch& operator=(const tDirectorySearch&) = delete;
    // a_Pattern: folder + "/" + wildcard name. kFound with the first
    // matching entry's name; kNoMatch when the folder can be read and nothing
    // matches; kFailed otherwise (for example, no such folder).
    tResult first(const char* a_Pattern, std::string& a_rName);
    // The next matching entry's name; false when there is none.
    bool next(std::string& a_rName);
    void close() noexcept;

private:
    tDirectorySearchImpl* m_pImpl;
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TFILESYSTEM_H
