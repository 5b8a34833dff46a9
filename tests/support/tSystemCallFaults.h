// Faults and counts of the platform layer's system calls, made by replacing
// entries of its table (qorapal/tSystemCalls.h): the n-th allocation fails,
// blocks and folder listings are counted, a step of the durable replace
// fails, and every call of a stretch of code is counted. Test support
// (header only; the program must hold the platform layer itself, or reach
// a twin's table through its hooks).
#ifndef QORPXITRM_TESTS_SUPPORT_TSYSTEMCALLFAULTS_H
#define QORPXITRM_TESTS_SUPPORT_TSYSTEMCALLFAULTS_H

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "qorapal/tSystemCalls.h"

namespace nQorTest {

// The table as it was when made is put back when it goes out of scope.
class tSystemCallsOverride {
public:
    tSystemCallsOverride() : m_Saved(nQORAPAL000::systemCalls()) {}
    ~tSystemCallsOverride() { nQORAPAL000::systemCalls() = m_Saved; }
    tSystemCallsOverride(const tSystemCallsOverride&) = delete;
    tSystemCallsOverride& operator=(const tSystemCallsOverride&) = delete;

private:
    const nQORAPAL000::tSystemCalls m_Saved;
};

// Leaves the flush of each file written and of its folder out of a_rCalls
// (this module's table, or a twin's from QorTest_SystemCalls): for the
// benchmark rows that measure the CPU's part of a save. Never in a test of
// durability.
inline void leaveOutFlushes(nQORAPAL000::tSystemCalls& a_rCalls) noexcept
{
    a_rCalls.flushFile = [](nQORAPAL000::tNativeHandle) { return true; };
    a_rCalls.flushFolder = [](nQORAPAL000::tNativeHandle) { return true; };
}

// ---- Allocations --------------------------------------------------------

namespace nDetail {

inline std::atomic<uint32_t> g_FailCountdown(0); // allocations left before the one that fails; 0 = off
inline std::atomic<uint64_t> g_LiveBlocks(0);    // wraps below 0 for blocks from before the counting began
inline std::atomic<uint64_t> g_Allocations(0);
inline std::atomic<uint64_t> g_AllocatedBytes(0);
inline std::atomic<uint64_t> g_FolderListings(0);

inline bool failsNow() noexcept
{
    uint32_t l_Count = g_FailCountdown.load();
    while (l_Count != 0) {
        if (g_FailCountdown.compare_exchange_weak(l_Count, l_Count - 1)) {
            return l_Count == 1;
        }
    }
    return false;
}

inline void* countedAllocate(size_t a_Size)
{
    if (failsNow()) {
        return nullptr;
    }
    void* const l_pBlock = nQORAPAL000::defaultSystemCalls().allocateBlock(a_Size);
    if (l_pBlock != nullptr) {
        g_LiveBlocks.fetch_add(1);
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
        g_AllocatedBytes.fetch_add(a_Size, std::memory_order_relaxed);
    }
    return l_pBlock;
}

inline void countedRelease(void* a_pBlock, size_t a_Size)
{
    g_LiveBlocks.fetch_sub(1);
    nQORAPAL000::defaultSystemCalls().releaseBlock(a_pBlock, a_Size);
}

inline nQORAPAL000::tNativeHandle countedOpenListing(const char* a_pNative, void* a_pFirstEntry)
{
    g_FolderListings.fetch_add(1, std::memory_order_relaxed);
    return nQORAPAL000::defaultSystemCalls().openListing(a_pNative, a_pFirstEntry);
}

} // namespace nDetail

// Counts the platform allocator's blocks and the folder listings from now
// on (again and again is harmless). Call it before other threads run.
inline void countAllocationsAndListings() noexcept
{
    nQORAPAL000::tSystemCalls& l_Calls = nQORAPAL000::systemCalls();
    l_Calls.allocateBlock = nDetail::countedAllocate;
    l_Calls.releaseBlock = nDetail::countedRelease;
    l_Calls.openListing = nDetail::countedOpenListing;
}

// The a_Count-th allocation from now (1 = the next) fails; 0 disables.
inline void failAllocationAfter(uint32_t a_Count) noexcept
{
    countAllocationsAndListings();
    nDetail::g_FailCountdown.store(a_Count);
}
// Allocations still to go up to and including the failing one; 0 once it
// failed, or when none is set.
inline uint32_t pendingAllocationFailure() noexcept { return nDetail::g_FailCountdown.load(); }
inline uint64_t liveBlockCount() noexcept { return nDetail::g_LiveBlocks.load(); }
inline uint64_t allocationCount() noexcept { return nDetail::g_Allocations.load(); }
inline uint64_t allocatedBytes() noexcept { return nDetail::g_AllocatedBytes.load(); }
// Folders opened to read their entries since the counting began.
inline uint64_t folderListingCount() noexcept { return nDetail::g_FolderListings.load(); }

// ---- Steps of the durable replace ---------------------------------------

// A step of the replace that fails (kStep*), or a process stop after a step
// (kStepStopAfter*: the step after it fails and the temporary file cannot
// be removed, so it stays as the stop left it).
enum tWriteStep {
    kStepNone,
    kStepOpenFolder,     // the folder cannot be opened (for example, no read access)
    kStepOpenTemp,
    kStepWriteTemp,      // fails after half of the bytes were written (a full disk)
    kStepFlushTemp,
    kStepCloseTemp,
    kStepReplace,
    kStepFlushFolder,    // after the rename: the new name may not be on the medium
    kStepStopAfterWrite, // the temporary file holds all bytes, not flushed
    kStepStopAfterClose  // the temporary file is complete and closed
};

namespace nDetail {

inline std::atomic<int> g_FailingStep(kStepNone);
inline std::atomic<uint32_t> g_FailuresLeft(0); // 0: every time

inline bool stepFails(tWriteStep a_Step) noexcept
{
    if (g_FailingStep.load() != a_Step) {
        return false;
    }
    uint32_t l_Left = g_FailuresLeft.load();
    if (l_Left == 0) {
        return true;
    }
    if (l_Left == 1) {
        g_FailingStep.store(kStepNone);
    }
    g_FailuresLeft.store(l_Left - 1);
    return true;
}

inline bool failWith(int a_Errno) noexcept
{
    errno = a_Errno;
    return false;
}

inline nQORAPAL000::tNativeHandle stepOpenFolder(const char* a_pNative)
{
    return stepFails(kStepOpenFolder) ? (failWith(EACCES), nQORAPAL000::kNoHandle)
                                      : nQORAPAL000::defaultSystemCalls().openFolder(a_pNative);
}
inline nQORAPAL000::tNativeHandle stepCreateNew(const char* a_pNative)
{
    return stepFails(kStepOpenTemp) ? (failWith(EACCES), nQORAPAL000::kNoHandle)
                                    : nQORAPAL000::defaultSystemCalls().createNew(a_pNative);
}
inline int64_t stepWriteGathered(nQORAPAL000::tNativeHandle a_File, const nQORAPAL000::tBytes* a_pRuns, size_t a_Count)
{
    if (!stepFails(kStepWriteTemp)) {
        return nQORAPAL000::defaultSystemCalls().writeGathered(a_File, a_pRuns, a_Count);
    }
    size_t l_Total = 0;
    for (size_t l_Index = 0; l_Index < a_Count; ++l_Index) {
        l_Total += a_pRuns[l_Index].m_Size;
    }
    // The first half of the bytes, then the disk is full.
    size_t l_Left = l_Total / 2;
    for (size_t l_Index = 0; l_Index < a_Count && l_Left > 0; ++l_Index) {
        nQORAPAL000::tBytes l_Part = a_pRuns[l_Index];
        if (l_Part.m_Size > l_Left) {
            l_Part.m_Size = l_Left;
        }
        nQORAPAL000::defaultSystemCalls().writeGathered(a_File, &l_Part, 1);
        l_Left -= l_Part.m_Size;
    }
    errno = ENOSPC;
    return -1;
}
inline bool stepFlushFile(nQORAPAL000::tNativeHandle a_File)
{
    if (stepFails(kStepFlushTemp) || g_FailingStep.load() == kStepStopAfterWrite) {
        return failWith(EIO);
    }
    return nQORAPAL000::defaultSystemCalls().flushFile(a_File);
}
inline bool stepCloseFile(nQORAPAL000::tNativeHandle a_File)
{
    const bool l_Closed = nQORAPAL000::defaultSystemCalls().closeFile(a_File);
    return stepFails(kStepCloseTemp) ? failWith(EIO) : l_Closed;
}
inline bool stepReplaceFile(const char* a_pFrom, const char* a_pTo)
{
    if (stepFails(kStepReplace) || g_FailingStep.load() == kStepStopAfterClose) {
        return failWith(EIO);
    }
    return nQORAPAL000::defaultSystemCalls().replaceFile(a_pFrom, a_pTo);
}
inline bool stepRemoveFile(const char* a_pNative)
{
    // A stopped process removes nothing.
    const int l_Step = g_FailingStep.load();
    if (l_Step == kStepStopAfterWrite || l_Step == kStepStopAfterClose) {
        return failWith(EIO);
    }
    return nQORAPAL000::defaultSystemCalls().removeFile(a_pNative);
}
inline bool stepFlushFolder(nQORAPAL000::tNativeHandle a_Folder)
{
    return stepFails(kStepFlushFolder) ? failWith(EIO) : nQORAPAL000::defaultSystemCalls().flushFolder(a_Folder);
}

} // namespace nDetail

// Makes a_Step fail from now on (kStepNone: no step fails), every time, or
// only its next a_Times calls. Call it before other threads run.
inline void failWriteStep(tWriteStep a_Step, uint32_t a_Times = 0) noexcept
{
    nQORAPAL000::tSystemCalls& l_Calls = nQORAPAL000::systemCalls();
    l_Calls.openFolder = nDetail::stepOpenFolder;
    l_Calls.createNew = nDetail::stepCreateNew;
    l_Calls.writeGathered = nDetail::stepWriteGathered;
    l_Calls.flushFile = nDetail::stepFlushFile;
    l_Calls.closeFile = nDetail::stepCloseFile;
    l_Calls.replaceFile = nDetail::stepReplaceFile;
    l_Calls.removeFile = nDetail::stepRemoveFile;
    l_Calls.flushFolder = nDetail::stepFlushFolder;
    nDetail::g_FailuresLeft.store(a_Times);
    nDetail::g_FailingStep.store(a_Step);
}

// ---- Counting every file call -------------------------------------------

// Counts every file call made through the table while it exists, by entry.
// One counter at a time.
class tFileCallCounter {
public:
    tFileCallCounter()
    {
        s_pActive = this;
        nQORAPAL000::tSystemCalls& l_Calls = nQORAPAL000::systemCalls();
        m_Calls = l_Calls;
        l_Calls.pathExists = [](const char* a_p) { return active().count("pathExists").pathExists(a_p); };
        l_Calls.openListing = [](const char* a_p, void* a_pEntry) {
            return active().count("openListing").openListing(a_p, a_pEntry);
        };
        l_Calls.createNew = [](const char* a_p) { return active().count("createNew").createNew(a_p); };
        l_Calls.writeGathered = [](nQORAPAL000::tNativeHandle a_F, const nQORAPAL000::tBytes* a_pRuns, size_t a_N) {
            return active().count("writeGathered").writeGathered(a_F, a_pRuns, a_N);
        };
        l_Calls.flushFile = [](nQORAPAL000::tNativeHandle a_F) { return active().count("flushFile").flushFile(a_F); };
        l_Calls.closeFile = [](nQORAPAL000::tNativeHandle a_F) { return active().count("closeFile").closeFile(a_F); };
        l_Calls.removeFile = [](const char* a_p) { return active().count("removeFile").removeFile(a_p); };
        l_Calls.replaceFile = [](const char* a_pFrom, const char* a_pTo) {
            return active().count("replaceFile").replaceFile(a_pFrom, a_pTo);
        };
        l_Calls.openFolder = [](const char* a_p) { return active().count("openFolder").openFolder(a_p); };
        l_Calls.flushFolder = [](nQORAPAL000::tNativeHandle a_F) {
            return active().count("flushFolder").flushFolder(a_F);
        };
        l_Calls.closeFolder = [](nQORAPAL000::tNativeHandle a_F) { active().count("closeFolder").closeFolder(a_F); };
    }
    ~tFileCallCounter()
    {
        nQORAPAL000::systemCalls() = m_Calls;
        s_pActive = nullptr;
    }
    tFileCallCounter(const tFileCallCounter&) = delete;
    tFileCallCounter& operator=(const tFileCallCounter&) = delete;

    void reset()
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        m_Counts.clear();
    }
    uint64_t total() const
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        uint64_t l_Total = 0;
        for (const auto& l_Count : m_Counts) {
            l_Total += l_Count.second;
        }
        return l_Total;
    }
    uint64_t of(const std::string& a_Entry) const
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        const auto l_Found = m_Counts.find(a_Entry);
        return l_Found == m_Counts.end() ? 0 : l_Found->second;
    }
    // "entry xN" per line.
    std::string text() const
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        std::string l_Text;
        for (const auto& l_Count : m_Counts) {
            l_Text += l_Count.first + " x" + std::to_string(l_Count.second) + "\n";
        }
        return l_Text;
    }

private:
    static tFileCallCounter& active() { return *s_pActive; }
    // Counts the call and hands out the entries that were there before.
    const nQORAPAL000::tSystemCalls& count(const char* a_Entry)
    {
        std::lock_guard<std::mutex> l_Hold(m_Lock);
        ++m_Counts[a_Entry];
        return m_Calls;
    }

    static inline tFileCallCounter* s_pActive = nullptr;
    nQORAPAL000::tSystemCalls m_Calls; // the entries before, called for the work
    mutable std::mutex m_Lock;
    std::map<std::string, uint64_t> m_Counts;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TSYSTEMCALLFAULTS_H
