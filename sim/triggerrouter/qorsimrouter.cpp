// Stand-in trigger router driver: the ChassisRoute_* entry points over
// simulated hardware of its own (the routes each chassis holds, kept per
// chassis resource text across driver handles, as real hardware keeps them
// across connections), a record of every call, and the control calls
// through which tests script its answers. Compile definitions choose the
// variant: without ChassisRoute_NotifyPowerResumeEvent
// (QORSIM_ROUTER_WITHOUT_POWER_RESUME) or without ChassisRoute_Initialize
// (QORSIM_ROUTER_WITHOUT_INITIALIZE).
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/tSimCommon.h"
#include "triggerrouter/QorSimRouter.h"

#if defined(_WIN32)
// Exports the driver entry points in either build, whereas QORSIM_ROUTER_EXPORT expands to nothing
// unless QORSIM_ROUTER_COMPILE is defined.
#define QORSIM_DRIVER_EXPORT __declspec(dllexport)
#else
#define QORSIM_DRIVER_EXPORT __attribute__((visibility("default")))
#endif

namespace {

const uint32_t kFirstHandle = 256;

// Holds one route as the caller passed it. The bus numbers and the mode are stored unchecked; only
// the lines have a range.
struct tRoute {
    int32_t m_SourceBus;
    int32_t m_SourceLine;
    int32_t m_DestinationBus;
    int32_t m_DestinationLine;
    int32_t m_RouteMode;
};

// Sticky and one-shot answers are kept apart, so a one-shot answer can interrupt a sticky one and
// the sticky one resumes on the following call.
struct tScript {
    tScript() : m_Sticky(0), m_OnCall(0), m_CallsLeft(0) {}
    int32_t m_Sticky;     // answer of every call; 0 = normal
    int32_t m_OnCall;     // answer of one later call
    uint32_t m_CallsLeft; // calls until m_OnCall applies; 0 = none
};

// All state of the module. The exported functions take m_Mutex before touching it, while the
// helpers that receive a tState rely on the caller holding the lock. The mutex is not recursive,
// so neither a helper nor a nested entry point may lock it again.
struct tState {
    tState() : m_NextHandle(kFirstHandle) {}
    std::mutex m_Mutex;
    uint32_t m_NextHandle;
    // Several handles may name the same resource text; they then share one route list in
    // m_Hardware.
    std::map<uint32_t, std::string> m_OpenHandles;            // handle -> chassis resource
    std::map<std::string, std::vector<tRoute> > m_Hardware;   // resource -> routes held
    // Keyed by entry point name, which is not checked: a misspelled name is stored but no call
    // ever picks it up.
    std::map<std::string, tScript> m_Scripts;
    std::map<std::string, uint32_t> m_CallCounts;
    std::string m_Log;
};

tState& state()
{
    // Built on the first call from any entry point; the language makes that first construction
    // safe when threads race for it.
    static tState s_State;
    return s_State;
}

// The scripted answer of this call of a_Entry (counts the call too).
int32_t scripted(tState& a_State, const char* a_Entry)
{
    // Counting comes before the script lookup, so refused calls and calls without a script are
    // counted as well.
    ++a_State.m_CallCounts[a_Entry];
    std::map<std::string, tScript>::iterator l_It = a_State.m_Scripts.find(a_Entry);
    if (l_It == a_State.m_Scripts.end()) {
        return 0;
    }
    tScript& l_Script = l_It->second;
    // With SetResultOnCall(name, code, 3) the counter runs 3, 2, 1, 0: the first two calls fall
    // through to the sticky answer, the third returns m_OnCall, and later calls see 0 and are
    // sticky again. A one-shot code of 0 therefore lets a single call work normally under a sticky
    // refusal.
    if (l_Script.m_CallsLeft > 0) {
        --l_Script.m_CallsLeft;
        if (l_Script.m_CallsLeft == 0) {
            return l_Script.m_OnCall;
        }
    }
    return l_Script.m_Sticky;
}

// The answer of a call whose own outcome is a_Own: a refusal by the script
// wins, then the call's own failure, then a scripted warning.
int32_t combine(int32_t a_Scripted, int32_t a_Own)
{
    if (a_Scripted < 0) {
        return a_Scripted;
    }
    if (a_Own != 0) {
        return a_Own;
    }
    return a_Scripted;
}

// Appends one finished line, for example "ChassisRoute_ClearRoute(256,0,1,2,3)=-313903". Entry
// points call it last, because the result has to be settled first.
void logCall(tState& a_State, const std::string& a_Call, bool a_WithResult, int32_t a_Result)
{
    a_State.m_Log += a_Call;
    if (a_WithResult) {
        a_State.m_Log += "=" + std::to_string(a_Result);
    }
    a_State.m_Log += "\n";
}

// The element type is int64_t because the lists mix uint32_t handles with int32_t values: both fit
// without a narrowing error in the braces, and a large handle is not printed as a negative number.
std::string joined(std::initializer_list<int64_t> a_Values)
{
    std::string l_Text;
    for (int64_t l_Value : a_Values) {
        if (!l_Text.empty()) {
            l_Text += ",";
        }
        l_Text += std::to_string(l_Value);
    }
    return l_Text;
}

// The routes of the chassis behind an open handle, or null.
std::vector<tRoute>* hardwareOf(tState& a_State, uint32_t a_Handle)
{
    std::map<uint32_t, std::string>::iterator l_It = a_State.m_OpenHandles.find(a_Handle);
    if (l_It == a_State.m_OpenHandles.end()) {
        return nullptr;
    }
    // The pointer leads into the map itself, so changes through it are changes to the chassis. It
    // holds only until Reset clears the map, which is why callers use it under the lock and do not
    // keep it.
    return &a_State.m_Hardware[l_It->second];
}

bool validLine(int32_t a_Line)
{
    return a_Line >= 0 && a_Line <= 7;
}

} // namespace

extern "C" {

#if !defined(QORSIM_ROUTER_WITHOUT_INITIALIZE)
// Only counts, logs and returns the scripted answer. No other entry point checks that it was
// called, so opening a chassis works without it.
QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_Initialize(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    const int32_t l_Result = scripted(l_State, "ChassisRoute_Initialize");
    logCall(l_State, "ChassisRoute_Initialize()", true, l_Result);
    return l_Result;
}
#endif

QORSIM_DRIVER_EXPORT void QORSIM_ROUTER_CALL ChassisRoute_Finalize(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    // The scripted answer is dropped since there is nothing to return, but the call is still
    // counted and still uses up one step of a pending one-shot answer. Open handles and routes
    // stay as they are.
    scripted(l_State, "ChassisRoute_Finalize");
    logCall(l_State, "ChassisRoute_Finalize()", false, 0);
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_OpenChassis(const char* a_Resource, uint32_t* a_pHandle)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    const int32_t l_Scripted = scripted(l_State, "ChassisRoute_OpenChassis");
    const int32_t l_Own = (a_Resource == nullptr || a_pHandle == nullptr) ? QORSIM_ROUTER_NULL_ARGUMENT : 0;
    const int32_t l_Result = combine(l_Scripted, l_Own);
    std::string l_Written = "-";
    // Reached with a non-negative result only if both pointers are present, so they can be used
    // without another check. On a refusal no handle number is consumed and *a_pHandle is left
    // untouched.
    if (l_Result >= 0) {
        // Numbers are not reused after a close, so a stale handle is not mistaken for a newer one
        // until Reset starts the count again.
        const uint32_t l_Handle = l_State.m_NextHandle++;
        l_State.m_OpenHandles[l_Handle] = a_Resource;
        // Creates an empty route list for a new resource text; for a known one this changes
        // nothing, so routes set through an earlier handle are still there.
        l_State.m_Hardware[a_Resource];
        *a_pHandle = l_Handle;
        l_Written = std::to_string(l_Handle);
    }
    logCall(l_State,
            std::string("ChassisRoute_OpenChassis(") + (a_Resource != nullptr ? a_Resource : "(null)") + "," +
                l_Written + ")",
            true, l_Result);
    return l_Result;
}

QORSIM_DRIVER_EXPORT void QORSIM_ROUTER_CALL ChassisRoute_CloseChassis(uint32_t a_Handle)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    scripted(l_State, "ChassisRoute_CloseChassis");
    // Erasing an unknown or already closed handle does nothing. The routes in m_Hardware survive
    // the close and can still be read by QorSimRouter_GetConnections.
    l_State.m_OpenHandles.erase(a_Handle);
    logCall(l_State, "ChassisRoute_CloseChassis(" + joined({a_Handle}) + ")", false, 0);
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_SetRoute(uint32_t a_Handle, int32_t a_SourceBus,
                                                                  int32_t a_SourceLine, int32_t a_DestinationBus,
                                                                  int32_t a_DestinationLine, int32_t a_RouteMode)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    const int32_t l_Scripted = scripted(l_State, "ChassisRoute_SetRoute");
    std::vector<tRoute>* l_pRoutes = hardwareOf(l_State, a_Handle);
    int32_t l_Own = 0;
    // The checks run in a fixed order: handle, lines, buses, then double drive. The first that
    // fails decides the code, and the handle has to come first because the last check walks the
    // route list.
    if (l_pRoutes == nullptr) {
        l_Own = QORSIM_ROUTER_BAD_HANDLE;
    } else if (!validLine(a_SourceLine) || !validLine(a_DestinationLine)) {
        l_Own = QORSIM_ROUTER_BAD_LINE;
    } else if (a_SourceBus == a_DestinationBus) {
        l_Own = QORSIM_ROUTER_SAME_BUS;
    } else {
        // Two drivers on one line are allowed only when both routes are of
        // mode 1; anything else would short two outputs together.
        uint32_t l_Drivers = 0;
        // Starts from the mode of the new route, so that one route of another mode on either side
        // is enough to make it false.
        bool l_AllModeOne = a_RouteMode == 1;
        for (const tRoute& l_Route : *l_pRoutes) {
            if (l_Route.m_DestinationBus == a_DestinationBus && l_Route.m_DestinationLine == a_DestinationLine) {
                ++l_Drivers;
                l_AllModeOne = l_AllModeOne && l_Route.m_RouteMode == 1;
            }
        }
        // Two routes on a destination are the limit. With one mode-1 route held, a second mode-1
        // route passes (one driver, all mode 1); a third finds two drivers and is refused whatever
        // its mode. The source is not compared, so repeating an identical mode-1 route is accepted
        // and held twice.
        if (l_Drivers > 1 || (l_Drivers == 1 && !l_AllModeOne)) {
            l_Own = QORSIM_ROUTER_DOUBLE_DRIVE;
        }
    }
    const int32_t l_Result = combine(l_Scripted, l_Own);
    // A non-negative result implies a valid handle, so l_pRoutes is not null here.
    if (l_Result >= 0) {
        l_pRoutes->push_back(tRoute{a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode});
    }
    logCall(l_State,
            "ChassisRoute_SetRoute(" +
                joined({a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode}) + ")",
            true, l_Result);
    return l_Result;
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_ClearRoute(uint32_t a_Handle, int32_t a_SourceBus,
                                                                    int32_t a_SourceLine, int32_t a_DestinationBus,
                                                                    int32_t a_DestinationLine)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    const int32_t l_Scripted = scripted(l_State, "ChassisRoute_ClearRoute");
    std::vector<tRoute>* l_pRoutes = hardwareOf(l_State, a_Handle);
    int32_t l_Own = 0;
    size_t l_Found = 0;
    if (l_pRoutes == nullptr) {
        l_Own = QORSIM_ROUTER_BAD_HANDLE;
    } else {
        // The list size stands for "not found", since no index can reach it; an empty list
        // therefore ends as not connected. Lines are not range-checked here, so a line of 9 also
        // ends as not connected rather than as a bad line.
        l_Found = l_pRoutes->size();
        for (size_t l_Index = 0; l_Index < l_pRoutes->size(); ++l_Index) {
            const tRoute& l_Route = (*l_pRoutes)[l_Index];
            // The mode takes no part in the match. If the same route is held twice, only the older
            // one goes and a second call is needed for the other.
            if (l_Route.m_SourceBus == a_SourceBus && l_Route.m_SourceLine == a_SourceLine &&
                l_Route.m_DestinationBus == a_DestinationBus && l_Route.m_DestinationLine == a_DestinationLine) {
                l_Found = l_Index;
                break;
            }
        }
        if (l_Found == l_pRoutes->size()) {
            l_Own = QORSIM_ROUTER_NOT_CONNECTED;
        }
    }
    const int32_t l_Result = combine(l_Scripted, l_Own);
    // Here l_Found is a real index and l_pRoutes is not null, because either failure would have
    // made the result negative. A scripted refusal leaves the route in place.
    if (l_Result >= 0) {
        l_pRoutes->erase(l_pRoutes->begin() + static_cast<std::ptrdiff_t>(l_Found));
    }
    logCall(l_State,
            "ChassisRoute_ClearRoute(" +
                joined({a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine}) + ")",
            true, l_Result);
    return l_Result;
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_ClearAllRoutes(uint32_t a_Handle)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    const int32_t l_Scripted = scripted(l_State, "ChassisRoute_ClearAllRoutes");
    std::vector<tRoute>* l_pRoutes = hardwareOf(l_State, a_Handle);
    const int32_t l_Result = combine(l_Scripted, l_pRoutes == nullptr ? QORSIM_ROUTER_BAD_HANDLE : 0);
    if (l_Result >= 0) {
        // Empties the list of the whole chassis, including routes made through other handles to
        // the same resource. Unlike ChassisRoute_ClearRoute, it succeeds when there is nothing to
        // clear.
        l_pRoutes->clear();
    }
    logCall(l_State, "ChassisRoute_ClearAllRoutes(" + joined({a_Handle}) + ")", true, l_Result);
    return l_Result;
}

#if !defined(QORSIM_ROUTER_WITHOUT_POWER_RESUME)
QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_NotifyPowerResumeEvent(uint32_t a_Handle)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    const int32_t l_Scripted = scripted(l_State, "ChassisRoute_NotifyPowerResumeEvent");
    const int32_t l_Result =
        combine(l_Scripted, hardwareOf(l_State, a_Handle) == nullptr ? QORSIM_ROUTER_BAD_HANDLE : 0);
    logCall(l_State, "ChassisRoute_NotifyPowerResumeEvent(" + joined({a_Handle}) + ")", true, l_Result);
    return l_Result;
}
#endif

QORSIM_ROUTER_EXPORT void QORSIM_ROUTER_CALL QorSimRouter_Reset(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    // Members are cleared one by one because the mutex is held at this point and cannot be
    // assigned along with the rest. Handles opened before this are answered as bad until their
    // numbers are given out again.
    l_State.m_NextHandle = kFirstHandle;
    l_State.m_OpenHandles.clear();
    l_State.m_Hardware.clear();
    l_State.m_Scripts.clear();
    l_State.m_CallCounts.clear();
    l_State.m_Log.clear();
}

QORSIM_ROUTER_EXPORT void QORSIM_ROUTER_CALL QorSimRouter_SetResult(const char* a_EntryPoint, int32_t a_Code)
{
    if (a_EntryPoint == nullptr) {
        return;
    }
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    // Leaves a pending one-shot answer in force; it still takes its turn when its count runs out.
    l_State.m_Scripts[a_EntryPoint].m_Sticky = a_Code;
}

QORSIM_ROUTER_EXPORT void QORSIM_ROUTER_CALL QorSimRouter_SetResultOnCall(const char* a_EntryPoint, int32_t a_Code,
                                                                          uint32_t a_Nth)
{
    if (a_EntryPoint == nullptr) {
        return;
    }
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    // There is one pending slot per entry point: a second request replaces the first, and a_Nth of
    // 0 cancels it. The sticky answer is not touched.
    tScript& l_Script = l_State.m_Scripts[a_EntryPoint];
    l_Script.m_OnCall = a_Code;
    l_Script.m_CallsLeft = a_Nth;
}

QORSIM_ROUTER_EXPORT uint32_t QORSIM_ROUTER_CALL QorSimRouter_GetCallLog(char* a_pBuffer, uint32_t a_Size)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    return nQorSim::copyLog(l_State.m_Log, a_pBuffer, a_Size);
}

QORSIM_ROUTER_EXPORT uint32_t QORSIM_ROUTER_CALL QorSimRouter_CallCount(const char* a_EntryPoint)
{
    if (a_EntryPoint == nullptr) {
        return 0;
    }
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    // Uses find rather than the index operator, so asking about a name that was never called adds
    // no entry.
    std::map<std::string, uint32_t>::const_iterator l_It = l_State.m_CallCounts.find(a_EntryPoint);
    return l_It == l_State.m_CallCounts.end() ? 0 : l_It->second;
}

QORSIM_ROUTER_EXPORT int32_t QORSIM_ROUTER_CALL QorSimRouter_GetConnections(const char* a_Resource, int32_t* a_pValues,
                                                                            int32_t a_MaxRoutes)
{
    if (a_Resource == nullptr) {
        return 0;
    }
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    std::map<std::string, std::vector<tRoute> >::const_iterator l_It = l_State.m_Hardware.find(a_Resource);
    if (l_It == l_State.m_Hardware.end()) {
        return 0;
    }
    const std::vector<tRoute>& l_Routes = l_It->second;
    // A null buffer skips the copy and only yields the count. A negative a_MaxRoutes is turned
    // into 0 before the cast, which would otherwise make it a huge limit. With three routes held
    // and a_MaxRoutes of 2, ten values are written and 3 is returned, so the caller can tell that
    // the list was cut.
    for (size_t l_Index = 0; a_pValues != nullptr && l_Index < l_Routes.size() &&
                             l_Index < static_cast<size_t>(a_MaxRoutes > 0 ? a_MaxRoutes : 0);
         ++l_Index) {
        int32_t* l_pOut = a_pValues + 5 * l_Index;
        l_pOut[0] = l_Routes[l_Index].m_SourceBus;
        l_pOut[1] = l_Routes[l_Index].m_SourceLine;
        l_pOut[2] = l_Routes[l_Index].m_DestinationBus;
        l_pOut[3] = l_Routes[l_Index].m_DestinationLine;
        l_pOut[4] = l_Routes[l_Index].m_RouteMode;
    }
    return static_cast<int32_t>(l_Routes.size());
}

QORSIM_ROUTER_EXPORT uint32_t QORSIM_ROUTER_CALL QorSimRouter_OpenHandleCount(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Hold(l_State.m_Mutex);
    return static_cast<uint32_t>(l_State.m_OpenHandles.size());
}

} // extern "C"
