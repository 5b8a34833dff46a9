// File services shared by both backends: the text-mode byte translation and
// the crash-safe replace built on the backend's open, flush and replace.
#include "qorapal/tFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace nQORAPAL000 {

namespace {

std::atomic<int> s_FailingStep(kStepNone);
std::atomic<iFileCallRecorder*> s_pRecorder(nullptr);
std::atomic<uint64_t> s_FolderListings(0);

bool stepFails(tWriteStep a_Step) noexcept
{
    return s_FailingStep.load() == a_Step;
}

} // namespace

uint64_t folderListingCount() noexcept
{
    return s_FolderListings.load();
}

void countFolderListing() noexcept
{
    s_FolderListings.fetch_add(1, std::memory_order_relaxed);
}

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

void setFileCallRecorder(iFileCallRecorder* a_pRecorder) noexcept
{
    s_pRecorder.store(a_pRecorder);
}

bool isRecordingFileCalls() noexcept
{
    return s_pRecorder.load() != nullptr;
}

void recordFileCall(tFileCall::tKind a_Kind, const void* a_pStream, const std::string& a_Path,
                    const std::string& a_Target, const char* a_pData, size_t a_Size) noexcept
{
    iFileCallRecorder* const l_pRecorder = s_pRecorder.load();
    if (l_pRecorder == nullptr) {
        return;
    }
    // errno is what callers read the cause of a failure from; the recording
    // must not change it.
    const int l_Errno = errno;
    try {
        tFileCall l_Call;
        l_Call.m_Kind = a_Kind;
        l_Call.m_pStream = a_pStream;
        l_Call.m_Path = a_Path;
        l_Call.m_Target = a_Target;
        if (a_pData != nullptr) {
            l_Call.m_Data.assign(a_pData, a_Size);
        }
        l_pRecorder->record(l_Call);
    } catch (...) {
    }
    errno = l_Errno;
}

void failWriteStep(tWriteStep a_Step) noexcept
{
    s_FailingStep.store(a_Step);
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

bool writeTextFileSafely(const char* a_Path, const char* a_TempSuffix, const std::string& a_Text) noexcept
{
    if (a_Path == nullptr || a_Path[0] == '\0') {
        return false;
    }
    try {
        const std::string l_TempPath = std::string(a_Path) + (a_TempSuffix != nullptr ? a_TempSuffix : ".tmp");
        const std::string l_Bytes = toTextModeBytes(a_Text);

        // The old file is never opened: until the final replace it stays as
        // it was, and the replace swaps the names in one atomic step. The
        // temporary file is always a new one: whatever is at its name (an
        // old temporary file, a link to another file) is removed, and the
        // creation refuses anything that appears there meanwhile, so the
        // write can reach no other file.
        FILE* l_pFile = nullptr;
        if (!stepFails(kStepOpenTemp)) {
            // The temporary name is the library's own: removed and created
            // by exactly that name (see mapOwnFileName).
            const std::string l_NativeTemp = mapOwnFileName(l_TempPath.c_str());
            if (std::remove(l_NativeTemp.c_str()) == 0) {
                recordFileCall(tFileCall::kRemove, nullptr, l_NativeTemp, std::string(), nullptr, 0);
            }
            l_pFile = createNewFile(l_TempPath.c_str());
        }
        if (l_pFile == nullptr) {
            return false;
        }
        bool l_Ok = true;
        if (stepFails(kStepWriteTemp)) {
            const size_t l_Half = std::fwrite(l_Bytes.data(), 1, l_Bytes.size() / 2, l_pFile);
            recordFileCall(tFileCall::kWrite, l_pFile, std::string(), std::string(), l_Bytes.data(), l_Half);
            l_Ok = false;
        } else {
            const size_t l_Written = std::fwrite(l_Bytes.data(), 1, l_Bytes.size(), l_pFile);
            recordFileCall(tFileCall::kWrite, l_pFile, std::string(), std::string(), l_Bytes.data(), l_Written);
            l_Ok = l_Written == l_Bytes.size();
        }
        if (l_Ok && stepFails(kStepStopAfterWrite)) {
            std::fclose(l_pFile);
            return false;
        }
        // Flushed to the medium before the rename, so that after a power
        // loss the name points at the old or at the complete new content.
        l_Ok = l_Ok && !stepFails(kStepFlushTemp) && flushToMedium(l_pFile);
        bool l_Closed = std::fclose(l_pFile) == 0;
        l_Ok = l_Ok && l_Closed && !stepFails(kStepCloseTemp);
        if (l_Ok && stepFails(kStepStopAfterClose)) {
            return false;
        }
        l_Ok = l_Ok && !stepFails(kStepReplace) && replaceFile(l_TempPath.c_str(), a_Path);
        if (!l_Ok) {
            // The cause stays what it was for the caller, whatever the
            // removal of the temporary file sets.
            const int l_Cause = errno;
            removeFile(l_TempPath.c_str());
            errno = l_Cause;
        }
        return l_Ok;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace nQORAPAL000
