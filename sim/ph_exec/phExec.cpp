// Stand-in for the real-time executive "ph_exec.exe": the version query and
// the extension service entry point with functions 10, 14, 20 and 21 over
// malloc, recording every call and checking the allocation protocol; and
// the interface library's EtsSetDebugName and EtsGetTickCount64.
//
// Protocol faults counted as violations: a service call with another class
// than (2001, 2001), an unknown function, function 10, 14 or 21 on an
// address that 20 did not hand out, a size that differs from the block's,
// function 14 on a block that is not prepared, 21 on a block still prepared.
#include "ph_exec/phExecControl.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(_WIN32)
#define PHEXEC_EXPORT extern "C" __declspec(dllexport)
#else
#define PHEXEC_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

const uint32_t kServiceClass = 2001;
const uint32_t kDefaultVersion = 0x0A00;
// Bounds the memory of the call log. Calls beyond it are still served and counted, they just leave
// no log entry.
const size_t kLogLimit = 65536;

// What is remembered about one address handed out by function 20: the size asked for, which later
// calls must repeat exactly, and whether function 10 has prepared the block without a 14 since.
struct tBlock {
    uintptr_t size;
    bool prepared;
};

struct tExecutive {
    std::mutex lock;
    uint32_t version = kDefaultVersion;
    std::map<uint32_t, uint32_t> counts;
    std::map<uint32_t, uint32_t> failAt; // function -> calls left until the failing one
    std::vector<tPhExecCall> log;
    // Keyed by the address handed out. An entry lives from function 20 until the matching 21,
    // across a reset too.
    std::map<uintptr_t, tBlock> blocks;
    uint32_t violations = 0;
    uint32_t debugNameCalls = 0;
    std::string lastDebugName;
    uint32_t lastDebugThreadId = 0;
    uint32_t tickCalls = 0;
    uint64_t tickOffset = 0;
};

// Never destroyed: blocks may still be released while the process ends.
tExecutive& executive()
{
    // The local static is set up once even when several threads make the first call together; the
    // mutex inside it guards everything after that.
    static tExecutive* s_pExecutive = new tExecutive;
    return *s_pExecutive;
}

// Counts down the failure armed for a_Function and tells whether this call is the one to fail.
// Armed with 3, two calls find 2 and 1 left and pass, the third reaches 0 and fails. Calls of
// other functions do not touch the count.
bool failsNow(tExecutive& a_rExecutive, uint32_t a_Function)
{
    std::map<uint32_t, uint32_t>::iterator l_Entry = a_rExecutive.failAt.find(a_Function);
    if (l_Entry == a_rExecutive.failAt.end()) {
        return false;
    }
    if (--l_Entry->second != 0) {
        return false;
    }
    // Erasing makes the failure a single shot; a count left at 0 would wrap around at the next
    // decrement.
    a_rExecutive.failAt.erase(l_Entry);
    return true;
}

// Finds the block a_Address of a_Size; counts a violation when there is none.
tBlock* knownBlock(tExecutive& a_rExecutive, uintptr_t a_Address, uintptr_t a_Size)
{
    std::map<uintptr_t, tBlock>::iterator l_Block = a_rExecutive.blocks.find(a_Address);
    // The address must be the start of a block and the size the one it was allocated with; an
    // address inside a block is not recognized.
    if (l_Block == a_rExecutive.blocks.end() || l_Block->second.size != a_Size) {
        ++a_rExecutive.violations;
        return nullptr;
    }
    return &l_Block->second;
}

// Carries out one service function and returns the value for the request's result field. The
// caller must hold the executive's lock, since the block table and the counters are changed here.
uintptr_t serve(tExecutive& a_rExecutive, uint32_t a_Function, const tPhExecArgument& a_Argument)
{
    bool l_Fail = failsNow(a_rExecutive, a_Function);
    switch (a_Function) {
    case 10: {
        // The block is looked up before the injected failure is considered, so a wrong address or
        // size is counted as a violation even in a call that was set to fail. A failed call leaves
        // the block unprepared.
        tBlock* l_pBlock = knownBlock(a_rExecutive, a_Argument.first, a_Argument.second);
        if (l_Fail || l_pBlock == nullptr) {
            return 0;
        }
        l_pBlock->prepared = true;
        return 1;
    }
    case 14: {
        tBlock* l_pBlock = knownBlock(a_rExecutive, a_Argument.first, a_Argument.second);
        if (l_pBlock != nullptr) {
            // A block that was not prepared is a violation, but the call goes on and answers 1
            // like a proper one.
            if (!l_pBlock->prepared) {
                ++a_rExecutive.violations;
            }
            l_pBlock->prepared = false;
        }
        return 1;
    }
    case 20: {
        // The second word must be 0 for an allocation; another value is refused with 0 and no
        // violation is counted.
        if (l_Fail || a_Argument.second != 0) {
            return 0;
        }
        // malloc(0) may return null, which would look like a failed allocation, so a request for 0
        // bytes takes 1 byte.
        void* l_pMemory = std::malloc(a_Argument.first != 0 ? a_Argument.first : 1);
        if (l_pMemory == nullptr) {
            return 0;
        }
        uintptr_t l_Address = reinterpret_cast<uintptr_t>(l_pMemory);
        // The requested size is stored, not the 1 byte taken for an empty request, so such a block
        // is released with size 0.
        a_rExecutive.blocks[l_Address] = tBlock{a_Argument.first, false};
        return l_Address;
    }
    case 21: {
        tBlock* l_pBlock = knownBlock(a_rExecutive, a_Argument.first, a_Argument.second);
        if (l_pBlock == nullptr) {
            return 0;
        }
        // Releasing a block still prepared is counted, yet the memory is freed all the same, so it
        // does not show up as outstanding as well.
        if (l_pBlock->prepared) {
            ++a_rExecutive.violations;
        }
        // l_pBlock points into the map and is dead after this erase, so its flag has to be read
        // before.
        a_rExecutive.blocks.erase(a_Argument.first);
        std::free(reinterpret_cast<void*>(a_Argument.first));
        return 1;
    }
    default:
        ++a_rExecutive.violations;
        return 0;
    }
}

} // namespace

PHEXEC_EXPORT uint32_t EtsGetUDFVersion(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    return l_rExecutive.version;
}

PHEXEC_EXPORT int32_t EtsRTSimulatorServiceIOCTL(uint32_t a_Service, uint32_t a_Code, void* a_pBlock)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    tPhExecRequest* l_pRequest = static_cast<tPhExecRequest*>(a_pBlock);
    // A malformed request is answered with -1 before anything is served: it counts as a violation,
    // but appears neither in the call counts nor in the log, and the result field stays untouched.
    if (a_Service != kServiceClass || a_Code != kServiceClass || l_pRequest == nullptr ||
        l_pRequest->argument == nullptr) {
        ++l_rExecutive.violations;
        return -1;
    }
    // The argument is copied first, so the log shows what the caller passed in.
    const tPhExecArgument l_Argument = *static_cast<const tPhExecArgument*>(l_pRequest->argument);
    l_pRequest->result = serve(l_rExecutive, l_pRequest->function, l_Argument);
    // An unknown function is counted and logged as well; it shows a result of 0 while the entry
    // point itself returns 0, since the request was well formed.
    ++l_rExecutive.counts[l_pRequest->function];
    if (l_rExecutive.log.size() < kLogLimit) {
        l_rExecutive.log.push_back(tPhExecCall{l_pRequest->function, l_Argument.first, l_Argument.second,
                                               l_pRequest->result});
    }
    return 0;
}

// Returns the records and settings to their starting values but keeps the block table: memory
// handed out earlier can still be released properly, and PhExecSim_Outstanding keeps counting it.
PHEXEC_EXPORT void PhExecSim_Reset(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    l_rExecutive.version = kDefaultVersion;
    l_rExecutive.counts.clear();
    l_rExecutive.failAt.clear();
    l_rExecutive.log.clear();
    l_rExecutive.violations = 0;
    l_rExecutive.debugNameCalls = 0;
    l_rExecutive.lastDebugName.clear();
    l_rExecutive.lastDebugThreadId = 0;
    l_rExecutive.tickCalls = 0;
    l_rExecutive.tickOffset = 0;
}

PHEXEC_EXPORT uint32_t PhExecSim_CallCount(uint32_t a_Function)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    std::map<uint32_t, uint32_t>::const_iterator l_Count = l_rExecutive.counts.find(a_Function);
    return l_Count == l_rExecutive.counts.end() ? 0 : l_Count->second;
}

PHEXEC_EXPORT uint32_t PhExecSim_LogSize(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    return static_cast<uint32_t>(l_rExecutive.log.size());
}

PHEXEC_EXPORT int PhExecSim_LogEntry(uint32_t a_Index, tPhExecCall* a_pCall)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    // Entries are numbered from 0 in call order, so the last valid index is PhExecSim_LogSize
    // minus 1.
    if (a_pCall == nullptr || a_Index >= l_rExecutive.log.size()) {
        return 0;
    }
    *a_pCall = l_rExecutive.log[a_Index];
    return 1;
}

PHEXEC_EXPORT void PhExecSim_FailCall(uint32_t a_Function, uint32_t a_Nth)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    // A count of 0 disarms the function. Any other count replaces the one armed before, so at most
    // one failure is pending for a function.
    if (a_Nth == 0) {
        l_rExecutive.failAt.erase(a_Function);
    } else {
        l_rExecutive.failAt[a_Function] = a_Nth;
    }
}

PHEXEC_EXPORT uint32_t PhExecSim_Outstanding(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    return static_cast<uint32_t>(l_rExecutive.blocks.size());
}

PHEXEC_EXPORT uint32_t PhExecSim_Violations(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    return l_rExecutive.violations;
}

PHEXEC_EXPORT void PhExecSim_SetVersion(uint32_t a_Version)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    l_rExecutive.version = a_Version;
}

PHEXEC_EXPORT int EtsSetDebugName(void* a_Thread, const char* a_pName)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    ++l_rExecutive.debugNameCalls;
    // A null name is stored as empty text, because building a std::string from null is not
    // allowed. The call is counted either way.
    l_rExecutive.lastDebugName = a_pName != nullptr ? a_pName : "";
#if defined(_WIN32)
    l_rExecutive.lastDebugThreadId = static_cast<uint32_t>(GetThreadId(static_cast<HANDLE>(a_Thread)));
#else
    (void)a_Thread;
    l_rExecutive.lastDebugThreadId = 0;
#endif
    return 1;
}

PHEXEC_EXPORT uint64_t EtsGetTickCount64(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    ++l_rExecutive.tickCalls;
    // The steady clock is not moved by changes of the system time, and its starting point is
    // arbitrary, so differences between two answers carry the meaning rather than a single value.
    const std::chrono::milliseconds l_Now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(l_Now.count()) + l_rExecutive.tickOffset;
}

PHEXEC_EXPORT uint32_t PhExecSim_DebugNameCount(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    return l_rExecutive.debugNameCalls;
}

PHEXEC_EXPORT int PhExecSim_LastDebugName(char* a_pName, uint32_t a_Size, uint32_t* a_pThreadId)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    if (l_rExecutive.debugNameCalls == 0) {
        return 0;
    }
    if (a_pName != nullptr && a_Size > 0) {
        // std::string::copy writes no NUL, so one byte is held back for it: "worker" with a_Size 4
        // arrives as "wor".
        size_t l_Length = l_rExecutive.lastDebugName.copy(a_pName, a_Size - 1);
        a_pName[l_Length] = '\0';
    }
    if (a_pThreadId != nullptr) {
        *a_pThreadId = l_rExecutive.lastDebugThreadId;
    }
    return 1;
}

PHEXEC_EXPORT uint32_t PhExecSim_TickCalls(void)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    return l_rExecutive.tickCalls;
}

// Replaces the offset instead of adding to the former one: after 1000 and then 500 the answers are
// 500 ahead of the clock.
PHEXEC_EXPORT void PhExecSim_SetTickOffset(uint64_t a_Milliseconds)
{
    tExecutive& l_rExecutive = executive();
    std::lock_guard<std::mutex> l_Guard(l_rExecutive.lock);
    l_rExecutive.tickOffset = a_Milliseconds;
}
