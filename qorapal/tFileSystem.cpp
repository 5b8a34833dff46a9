// File services shared by both backends: the text-mode byte translation and
// the durable replace, made of the system calls of the backend's table.
#include "qorapal/tFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "qorapal/tFileSystemBackend.h"
#include "qorapal/tSystemCalls.h"

namespace nQORAPAL000 {

// Both translations make one pass without growing the result: a file of
// the stored settings is rewritten at every persistent request.
std::string toTextModeBytes(const std::string& a_Text)
{
    const char* const l_pText = a_Text.data();
    const size_t l_Size = a_Text.size();
    const size_t l_LineFeeds = static_cast<size_t>(std::count(l_pText, l_pText + l_Size, '\n'));
    std::string l_Bytes(l_Size + l_LineFeeds, '\r');
    char* l_pOut = &l_Bytes[0];
    size_t l_Start = 0;
    while (l_Start < l_Size) {
        const void* l_pFound = std::memchr(l_pText + l_Start, '\n', l_Size - l_Start);
        const size_t l_End = l_pFound != nullptr ? static_cast<size_t>(static_cast<const char*>(l_pFound) - l_pText)
                                                 : l_Size;
        std::memcpy(l_pOut, l_pText + l_Start, l_End - l_Start);
        l_pOut += l_End - l_Start;
        if (l_pFound != nullptr) {
            // The CR already stands in this byte; the LF follows it.
            l_pOut[1] = '\n';
            l_pOut += 2;
        }
        l_Start = l_End + 1;
    }
    return l_Bytes;
}

std::string fromTextModeBytes(const std::string& a_Bytes)
{
    std::string l_Text;
    l_Text.reserve(a_Bytes.size());
    size_t l_Start = 0;
    for (size_t l_Cr = a_Bytes.find('\r'); l_Cr != std::string::npos; l_Cr = a_Bytes.find('\r', l_Cr + 1)) {
        if (l_Cr + 1 < a_Bytes.size() && a_Bytes[l_Cr + 1] == '\n') {
            // The CR of a CR LF goes; the LF that follows is kept.
            l_Text.append(a_Bytes, l_Start, l_Cr - l_Start);
            l_Start = l_Cr + 1;
        }
    }
    l_Text.append(a_Bytes, l_Start, std::string::npos);
    return l_Text;
}

namespace {

// A refusal of openRegularFileForReading, which no errno value names.
// kFileMissing stands for none.
thread_local tFileFailure t_Refusal = kFileMissing;
thread_local bool t_Refused = false;

} // namespace

void clearFileFailure() noexcept
{
    errno = 0;
    t_Refused = false;
}

void setFileRefusal(tFileFailure a_Refusal) noexcept
{
    t_Refusal = a_Refusal;
    t_Refused = true;
}

tFileFailure lastFileFailure() noexcept
{
    if (t_Refused) {
        return t_Refusal;
    }
    // The backends leave errno as the system set it, and ENOMEM where they
    // ran out of memory themselves.
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return kFileMissing;
    case ENOMEM:
        return kFileOutOfMemory;
    default:
        return kFileOtherFailure;
    }
}

namespace {

// Closes the folder on every way out.
class tFolderCloser {
public:
    explicit tFolderCloser(tNativeHandle a_Folder) noexcept : m_Folder(a_Folder) {}
    ~tFolderCloser() { systemCalls().closeFolder(m_Folder); }
    tFolderCloser(const tFolderCloser&) = delete;
    tFolderCloser& operator=(const tFolderCloser&) = delete;

private:
    tNativeHandle m_Folder;
};

} // namespace

tReplaceResult replaceFileDurably(const char* a_Path, const char* a_TempSuffix, const tBytes* a_pRuns,
                                  size_t a_Count) noexcept
{
    if (a_Path == nullptr || a_Path[0] == '\0') {
        errno = ENOENT;
        return kNotReplaced;
    }
    try {
        const tSystemCalls& l_Calls = systemCalls();
        // The folder first: a folder that cannot be flushed (one the
        // service may not read) fails the replace before anything changed.
        std::string l_Target;
        std::string l_Temp;
        const tNativeHandle l_Folder = nFileSystemBackend::openFolderOfFile(
            a_Path, a_TempSuffix != nullptr ? a_TempSuffix : ".tmp", l_Target, l_Temp);
        if (l_Folder == kNoHandle) {
            return kNotReplaced;
        }
        tFolderCloser l_Closer(l_Folder);

        // The old file is never opened: until the rename it stays as it
        // was. The temporary file is always a new one; only when something
        // is at its name (left by a stop, or planted: a link to another
        // file) is that removed, never written through.
        tNativeHandle l_File = l_Calls.createNew(l_Temp.c_str());
        if (l_File == kNoHandle && errno == EEXIST && l_Calls.removeFile(l_Temp.c_str())) {
            l_File = l_Calls.createNew(l_Temp.c_str());
        }
        if (l_File == kNoHandle) {
            return kNotReplaced;
        }
        int64_t l_Size = 0;
        for (size_t l_Index = 0; l_Index < a_Count; ++l_Index) {
            l_Size += static_cast<int64_t>(a_pRuns[l_Index].m_Size);
        }
        errno = 0;
        const int64_t l_Written = l_Calls.writeGathered(l_File, a_pRuns, a_Count);
        bool l_Ok = l_Written == l_Size;
        if (!l_Ok && l_Written >= 0) {
            errno = ENOSPC; // a short write: the disk is full
        }
        // Flushed to the medium before the rename, so that after a power
        // loss the name stands for the old or for the complete new content.
        l_Ok = l_Ok && l_Calls.flushFile(l_File);
        const int l_Cause = errno;
        const bool l_Closed = l_Calls.closeFile(l_File);
        if (!l_Ok) {
            errno = l_Cause; // the write's or the flush's, not the close's
        }
        l_Ok = l_Ok && l_Closed;
        l_Ok = l_Ok && l_Calls.replaceFile(l_Temp.c_str(), l_Target.c_str());
        if (!l_Ok) {
            // The cause stays what it was for the caller.
            const int l_Failure = errno;
            l_Calls.removeFile(l_Temp.c_str());
            errno = l_Failure;
            return kNotReplaced;
        }
        // Until the folder is on the medium the rename itself may be lost.
        return l_Calls.flushFolder(l_Folder) ? kReplaced : kReplacedNotDurable;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return kNotReplaced;
    } catch (...) {
        errno = EIO;
        return kNotReplaced;
    }
}

bool removeFileDurably(const char* a_Path) noexcept
{
    if (a_Path == nullptr || a_Path[0] == '\0') {
        errno = ENOENT;
        return false;
    }
    try {
        const tSystemCalls& l_Calls = systemCalls();
        std::string l_Target;
        std::string l_Temp;
        const tNativeHandle l_Folder = nFileSystemBackend::openFolderOfFile(a_Path, ".tmp", l_Target, l_Temp);
        if (l_Folder == kNoHandle) {
            return false;
        }
        tFolderCloser l_Closer(l_Folder);
        return l_Calls.removeFile(l_Target.c_str()) && l_Calls.flushFolder(l_Folder);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (...) {
        errno = EIO;
        return false;
    }
}

bool putBackFile(const char* a_Path, const char* a_TempSuffix, bool a_Existed, const tBytes* a_pRuns,
                 size_t a_Count) noexcept
{
    if (!a_Existed) {
        return removeFileDurably(a_Path);
    }
    return replaceFileDurably(a_Path, a_TempSuffix, a_pRuns, a_Count) == kReplaced;
}

bool writeTextFileSafely(const char* a_Path, const char* a_TempSuffix, const std::string& a_Text) noexcept
{
    try {
        const std::string l_Bytes = toTextModeBytes(a_Text);
        const tBytes l_Run = {l_Bytes.data(), l_Bytes.size()};
        return replaceFileDurably(a_Path, a_TempSuffix, &l_Run, 1) == kReplaced;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

} // namespace nQORAPAL000
