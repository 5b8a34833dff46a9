// Stand-in for another vendor's trigger manager library: the standard
// PXISA_ChassisTrig_* calls over line state of its own (owner and source of
// every line of every bus of every chassis), a record of every call, and
// the control calls through which tests make it fail, warn or lose its
// session. Compile definitions choose the variant: with the extension calls
// (QORSIM_VENDOR_WITH_EXTENSIONS) or without the line information call
// (QORSIM_VENDOR_WITHOUT_LINE_INFORMATION).
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "common/tSimCommon.h"
#include "qorpxitrm.h"
#include "vendortrigman/QorSimVendor.h"

namespace {

// Negative codes are failures, 0 is success, and positive values are used only for scripted
// warnings. This code covers bad arguments as well as a handle that was never opened or is already
// closed.
const int32_t kInvalidParameter = -3;
const int32_t kLineNotReserved = -4;
const int32_t kLineAlreadyReserved = -5;
const int32_t kLineDriven = -6;
const int32_t kLineReservedByOther = -7;
// Kept apart from kInvalidParameter so that a test can tell a handle whose session was lost from
// one that does not exist.
const int32_t kSessionLost = -8;
#if defined(QORSIM_VENDOR_WITH_EXTENSIONS)
const int32_t kUnsupported = -2; // the extension calls
#endif
// Both the array size in tBus and the upper bound in ValidLine, so valid lines are 0 to 7 and the
// two cannot drift apart.
const int32_t kLinesPerBus = 8;
const uint32_t kFirstVendorHandle = 0x7100;

// A line is free, reserved, or reserved and driven. m_Driven is set only on a reserved line,
// because DoSetRoute checks ownership first, so the state can be read as 0, 1 or 2 from the two
// flags.
struct tLine {
    tLine() : m_Reserved(false), m_Driven(false), m_SourceBus(-1), m_SourceLine(-1) {}
    bool m_Reserved;
    bool m_Driven;
    // Source of the route that drives this line. Both source fields are -1 while no route is set.
    int32_t m_SourceBus;
    int32_t m_SourceLine;
    // Client label that reserved the line, empty while it is free. Ownership goes by label and not
    // by handle, so two connections to one chassis with the same label share their lines.
    std::string m_Owner;
};

struct tBus {
    tLine m_Lines[kLinesPerBus];
};

// What an open handle stands for. Closing it drops only this record; lines reserved through it
// stay reserved under the label.
struct tConnection {
    uint32_t m_ChassisNumber;
    std::string m_Label;
    // Set by LoseSession. The record is kept instead of erased, so later calls get -8 and the
    // handle can still be closed.
    bool m_Lost;
};

struct tState {
    tState() : m_NextHandle(kFirstVendorHandle) {}
    std::mutex m_Mutex;
    // Only counts up between resets, so a closed handle is not given out again until Reset starts
    // the numbering over.
    uint32_t m_NextHandle;
    std::map<uint32_t, tConnection> m_Connections;
    // Filled on demand by LineOf. A bus without an entry is the same as a bus with eight free
    // lines.
    std::map<std::pair<uint32_t, int32_t>, tBus> m_Buses; // (chassis, bus)
    // Standing answers by entry point name. A name without an entry answers normally, and 0 is
    // never stored.
    std::map<std::string, int32_t> m_Results;
    // Holds one pending answer for a name; scripting another replaces it. A count of 0 means it is
    // used up.
    std::map<std::string, std::pair<int32_t, uint32_t> > m_OnCall; // code, calls until it applies
    std::map<std::string, uint32_t> m_CallCounts;
    std::string m_Log;

    // Clears field by field because the mutex cannot be assigned and the caller is holding it. A
    // field added to tState must be cleared here too, or it will leak from one test into the next.
    void Reset()
    {
        m_NextHandle = kFirstVendorHandle;
        m_Connections.clear();
        m_Buses.clear();
        m_Results.clear();
        m_OnCall.clear();
        m_CallCounts.clear();
        m_Log.clear();
    }
};

// Built on first use, which C++11 makes thread-safe, and shared by the entry points of this loaded
// module.
tState& State()
{
    static tState s_State;
    return s_State;
}

bool ValidLine(int32_t a_Bus, int32_t a_Line)
{
    return a_Bus >= 0 && a_Line >= 0 && a_Line < kLinesPerBus;
}

// Requires a line that passed ValidLine, since the array index is not checked. The map's
// operator[] adds the bus with free lines when it is missing; references stay valid when other
// buses are added.
tLine& LineOf(tState& a_rState, uint32_t a_ChassisNumber, int32_t a_Bus, int32_t a_Line)
{
    return a_rState.m_Buses[std::make_pair(a_ChassisNumber, a_Bus)].m_Lines[a_Line];
}

// int64_t holds both uint32_t handles and negative int32_t arguments unchanged. The cast matches
// %lld on platforms where int64_t is long, and 32 characters are enough for the longest value, its
// sign and the NUL.
std::string Number(int64_t a_Value)
{
    char l_Text[32];
    std::snprintf(l_Text, sizeof(l_Text), "%lld", static_cast<long long>(a_Value));
    return l_Text;
}

// One call in progress: counts and logs it, and applies the scripted result.
class tCall {
public:
    // Construction counts the call, so refused calls are counted as well. Finish must then be
    // called once on the way out, or the call is missing from the log.
    tCall(tState& a_rState, const char* a_Name, const std::string& a_Arguments)
        : m_rState(a_rState), m_Name(a_Name), m_Arguments(a_Arguments), m_OneShot(0)
    {
        ++m_rState.m_CallCounts[m_Name];
        std::map<std::string, std::pair<int32_t, uint32_t> >::iterator l_OnCall = m_rState.m_OnCall.find(m_Name);
        // Counts down to the scripted call: with a_Nth = 3 the count goes 3, 2, 1, 0 and the third
        // call takes the code. The test for > 0 comes first so that a used-up or zero count does
        // not wrap around and fire again much later.
        if (l_OnCall != m_rState.m_OnCall.end() && l_OnCall->second.second > 0 && --l_OnCall->second.second == 0) {
            m_OneShot = l_OnCall->second.first;
        }
    }

    // The scripted refusal for this entry point, or 0.
    int32_t Refusal() const
    {
        // A one-shot answer hides the standing one. If SetResult gave -9 and the one-shot is 5,
        // this returns 0, the call does its work, and Finish answers 5.
        if (m_OneShot != 0) {
            return m_OneShot < 0 ? m_OneShot : 0;
        }
        std::map<std::string, int32_t>::const_iterator l_Result = m_rState.m_Results.find(m_Name);
        return (l_Result != m_rState.m_Results.end() && l_Result->second < 0) ? l_Result->second : 0;
    }

    // Logs the call and returns the code it answers: a success becomes the
    // scripted warning when one is set.
    int32_t Finish(int32_t a_Code)
    {
        // Only a success is replaced, so a real failure such as -4 is never hidden by a warning.
        if (a_Code == 0 && m_OneShot > 0) {
            a_Code = m_OneShot;
        } else if (a_Code == 0 && m_OneShot == 0) {
            // The standing warning is looked up only when no one-shot applies to this call.
            std::map<std::string, int32_t>::const_iterator l_Result = m_rState.m_Results.find(m_Name);
            if (l_Result != m_rState.m_Results.end() && l_Result->second > 0) {
                a_Code = l_Result->second;
            }
        }
        m_rState.m_Log += m_Name + "(" + m_Arguments + ")=" + Number(a_Code) + "\n";
        return a_Code;
    }

private:
    tState& m_rState;
    std::string m_Name;
    std::string m_Arguments;
    int32_t m_OneShot; // the answer scripted for this one call, or 0
};

// The connection of a handle, or the code that refuses the call.
int32_t FindConnection(tState& a_rState, uint32_t a_Handle, tConnection*& a_rpConnection)
{
    // a_rpConnection is written only on success, so callers start with null and use it only when
    // the code is 0. The pointer is good for as long as the lock is held, since nothing else can
    // then erase the entry.
    std::map<uint32_t, tConnection>::iterator l_Entry = a_rState.m_Connections.find(a_Handle);
    if (l_Entry == a_rState.m_Connections.end()) {
        return kInvalidParameter;
    }
    if (l_Entry->second.m_Lost) {
        return kSessionLost;
    }
    a_rpConnection = &l_Entry->second;
    return 0;
}

// A line the same label already holds gives -5, another label's line gives -7; reserving twice is
// an error and not a repeat that succeeds.
int32_t CheckReserve(const tLine& a_Line, const std::string& a_Label)
{
    if (a_Line.m_Reserved) {
        return a_Line.m_Owner == a_Label ? kLineAlreadyReserved : kLineReservedByOther;
    }
    return 0;
}

// Tests m_Reserved first: a free line has an empty owner, which would otherwise be reported as
// held by somebody else.
int32_t CheckOwned(const tLine& a_Line, const std::string& a_Label)
{
    if (!a_Line.m_Reserved) {
        return kLineNotReserved;
    }
    return a_Line.m_Owner == a_Label ? 0 : kLineReservedByOther;
}

// Assigning a fresh tLine also drops the route, so releasing a driven line needs no ClearRoute
// first.
void ReleaseLine(tLine& a_rLine)
{
    a_rLine = tLine();
}

// Shared by both SetRoute entry points, each passing its own tCall so that counts, scripts and log
// lines stay under its own name. The checks run in a fixed order that decides which code wins:
// handle, scripted refusal, arguments, ownership, then driven.
int32_t DoSetRoute(tState& a_rState, uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                   int32_t a_DestinationBus, int32_t a_DestinationLine, tCall& a_rCall)
{
    tConnection* l_pConnection = nullptr;
    int32_t l_Code = FindConnection(a_rState, a_Handle, l_pConnection);
    if (l_Code == 0) {
        l_Code = a_rCall.Refusal();
    }
    if (l_Code == 0 && (!ValidLine(a_SourceBus, a_SourceLine) || !ValidLine(a_DestinationBus, a_DestinationLine) ||
                        a_SourceBus == a_DestinationBus)) {
        l_Code = kInvalidParameter;
    }
    if (l_Code == 0) {
        tLine& l_Destination = LineOf(a_rState, l_pConnection->m_ChassisNumber, a_DestinationBus, a_DestinationLine);
        // Only the destination must be reserved by this label; the source is checked for range
        // alone.
        l_Code = CheckOwned(l_Destination, l_pConnection->m_Label);
        // A driven line must be cleared before it gets another source. Setting the very same route
        // again also gives -6.
        if (l_Code == 0 && l_Destination.m_Driven) {
            l_Code = kLineDriven;
        }
        if (l_Code == 0) {
            l_Destination.m_Driven = true;
            l_Destination.m_SourceBus = a_SourceBus;
            l_Destination.m_SourceLine = a_SourceLine;
        }
    }
    return a_rCall.Finish(l_Code);
}

// Undoes the route but keeps the reservation, so the owner can route the line again at once.
// Clearing a reserved line that has no route succeeds.
int32_t DoClearRoute(tState& a_rState, uint32_t a_Handle, int32_t a_DestinationBus, int32_t a_DestinationLine,
                     tCall& a_rCall)
{
    tConnection* l_pConnection = nullptr;
    int32_t l_Code = FindConnection(a_rState, a_Handle, l_pConnection);
    if (l_Code == 0) {
        l_Code = a_rCall.Refusal();
    }
    if (l_Code == 0 && !ValidLine(a_DestinationBus, a_DestinationLine)) {
        l_Code = kInvalidParameter;
    }
    if (l_Code == 0) {
        tLine& l_Destination = LineOf(a_rState, l_pConnection->m_ChassisNumber, a_DestinationBus, a_DestinationLine);
        l_Code = CheckOwned(l_Destination, l_pConnection->m_Label);
        if (l_Code == 0) {
            l_Destination.m_Driven = false;
            l_Destination.m_SourceBus = -1;
            l_Destination.m_SourceLine = -1;
        }
    }
    return a_rCall.Finish(l_Code);
}

// Joins the values with commas for the log: {28928, 1, -1} becomes "28928,1,-1". The int64_t list
// lets unsigned handles and signed numbers mix without a narrowing error.
std::string Arguments(std::initializer_list<int64_t> a_Values)
{
    std::string l_Text;
    for (int64_t l_Value : a_Values) {
        if (!l_Text.empty()) {
            l_Text += ",";
        }
        l_Text += Number(l_Value);
    }
    return l_Text;
}

} // namespace

extern "C" {

QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_OpenChassis(uint32_t a_ChassisNumber,
                                                                      const char* a_ClientLabel,
                                                                      uint32_t* a_pChassisHandle)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // A null label is logged as "(null)", because adding a null pointer to a std::string is
    // undefined. The null check that refuses the call comes later, so that the bad call is
    // recorded too.
    tCall l_Call(l_State, "PXISA_ChassisTrig_OpenChassis",
                 Number(a_ChassisNumber) + "," + (a_ClientLabel != nullptr ? a_ClientLabel : "(null)"));
    int32_t l_Code = l_Call.Refusal();
    if (l_Code == 0 && (a_ClientLabel == nullptr || a_pChassisHandle == nullptr)) {
        l_Code = kInvalidParameter;
    }
    if (l_Code == 0) {
        // Taken only once nothing can refuse the call, so a failed open uses up no number. Opening
        // the same chassis with the same label again gives a second, independent handle.
        uint32_t l_Handle = l_State.m_NextHandle++;
        tConnection l_Connection;
        l_Connection.m_ChassisNumber = a_ChassisNumber;
        l_Connection.m_Label = a_ClientLabel;
        l_Connection.m_Lost = false;
        l_State.m_Connections[l_Handle] = l_Connection;
        *a_pChassisHandle = l_Handle;
    }
    return l_Call.Finish(l_Code);
}

QORPXITRM_EXPORT void QORPXITRM_CALL PXISA_ChassisTrig_CloseChassis(uint32_t a_ChassisHandle)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "PXISA_ChassisTrig_CloseChassis", Arguments({a_ChassisHandle}));
    // Erases directly instead of going through FindConnection, which would refuse a lost handle.
    // The function returns nothing, so closing an unknown handle shows only as -3 in the log.
    int32_t l_Code = l_State.m_Connections.erase(a_ChassisHandle) == 1 ? 0 : kInvalidParameter;
    l_Call.Finish(l_Code);
}

QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservation(uint32_t a_ChassisHandle, int32_t a_Bus,
                                                                         int32_t a_Line, int32_t a_Reserve)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "PXISA_ChassisTrig_SetReservation", Arguments({a_ChassisHandle, a_Bus, a_Line, a_Reserve}));
    tConnection* l_pConnection = nullptr;
    int32_t l_Code = FindConnection(l_State, a_ChassisHandle, l_pConnection);
    if (l_Code == 0) {
        l_Code = l_Call.Refusal();
    }
    // a_Reserve is not a plain truth value: 1 reserves, 0 releases, and anything else gives -3.
    if (l_Code == 0 && (!ValidLine(a_Bus, a_Line) || (a_Reserve != 0 && a_Reserve != 1))) {
        l_Code = kInvalidParameter;
    }
    if (l_Code == 0) {
        tLine& l_Line = LineOf(l_State, l_pConnection->m_ChassisNumber, a_Bus, a_Line);
        if (a_Reserve == 1) {
            l_Code = CheckReserve(l_Line, l_pConnection->m_Label);
            if (l_Code == 0) {
                l_Line.m_Reserved = true;
                l_Line.m_Owner = l_pConnection->m_Label;
            }
        } else {
            // Only the owning label can release. A free line gives -4, so a second release fails.
            l_Code = CheckOwned(l_Line, l_pConnection->m_Label);
            if (l_Code == 0) {
                ReleaseLine(l_Line);
            }
        }
    }
    return l_Call.Finish(l_Code);
}

QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservationMultiple(uint32_t a_ChassisHandle,
                                                                                 int32_t a_Count,
                                                                                 const int32_t* a_pBuses,
                                                                                 const int32_t* a_pLines,
                                                                                 int32_t* a_pFailedIndex)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    std::string l_Arguments = Arguments({a_ChassisHandle, a_Count});
    // The pairs are logged only when both arrays can be read. Two lines on bus 1 give
    // "28928,2,1:3,1:4"; a negative count adds none.
    if (a_pBuses != nullptr && a_pLines != nullptr) {
        for (int32_t l_Index = 0; l_Index < a_Count; ++l_Index) {
            l_Arguments += "," + Number(a_pBuses[l_Index]) + ":" + Number(a_pLines[l_Index]);
        }
    }
    tCall l_Call(l_State, "PXISA_ChassisTrig_SetReservationMultiple", l_Arguments);
    tConnection* l_pConnection = nullptr;
    int32_t l_Code = FindConnection(l_State, a_ChassisHandle, l_pConnection);
    if (l_Code == 0) {
        l_Code = l_Call.Refusal();
    }
    if (l_Code == 0 && (a_Count <= 0 || a_pBuses == nullptr || a_pLines == nullptr)) {
        l_Code = kInvalidParameter;
    }
    // Stays -1 on success and on failures that belong to no single item, such as a bad handle, a
    // scripted refusal or an empty list.
    int32_t l_Failed = -1;
    if (l_Code == 0) {
        // All or nothing: the checks see the lines reserved earlier in the list.
        std::set<std::pair<int32_t, int32_t> > l_Taken;
        // The first pass changes no reservation and stops at the first bad item, so l_Failed is
        // the lowest failing index.
        for (int32_t l_Index = 0; l_Index < a_Count && l_Code == 0; ++l_Index) {
            if (!ValidLine(a_pBuses[l_Index], a_pLines[l_Index])) {
                // insert reports false for a pair seen before. The list 1:3, 1:4, 1:3 fails with
                // -5 at index 2, just as if the first 1:3 had already been reserved, and reserves
                // nothing.
                l_Code = kInvalidParameter;
            } else if (!l_Taken.insert(std::make_pair(a_pBuses[l_Index], a_pLines[l_Index])).second) {
                l_Code = kLineAlreadyReserved;
            } else {
                l_Code = CheckReserve(LineOf(l_State, l_pConnection->m_ChassisNumber, a_pBuses[l_Index],
                                             a_pLines[l_Index]),
                                      l_pConnection->m_Label);
            }
            if (l_Code != 0) {
                l_Failed = l_Index;
            }
        }
        if (l_Code == 0) {
            // Reached only when every item passed. The lock is held across both passes, so no
            // other call can take a line in between.
            for (int32_t l_Index = 0; l_Index < a_Count; ++l_Index) {
                tLine& l_Line = LineOf(l_State, l_pConnection->m_ChassisNumber, a_pBuses[l_Index], a_pLines[l_Index]);
                l_Line.m_Reserved = true;
                l_Line.m_Owner = l_pConnection->m_Label;
            }
        }
    }
    // Written on failure too, so the caller never reads a stale index.
    if (a_pFailedIndex != nullptr) {
        *a_pFailedIndex = l_Failed;
    }
    return l_Call.Finish(l_Code);
}

QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                                   int32_t a_SourceLine, int32_t a_DestinationBus,
                                                                   int32_t a_DestinationLine)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "PXISA_ChassisTrig_SetRoute",
                 Arguments({a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine}));
    return DoSetRoute(l_State, a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                      l_Call);
}

QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle,
                                                                     int32_t a_DestinationBus,
                                                                     int32_t a_DestinationLine)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "PXISA_ChassisTrig_ClearRoute",
                 Arguments({a_ChassisHandle, a_DestinationBus, a_DestinationLine}));
    return DoClearRoute(l_State, a_ChassisHandle, a_DestinationBus, a_DestinationLine, l_Call);
}

#if !defined(QORSIM_VENDOR_WITHOUT_LINE_INFORMATION)
// Any open connection to the chassis may ask, whoever owns the line. The outputs are written only
// on success and each may be null.
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_GetLineInformation(uint32_t a_ChassisHandle, int32_t a_Bus,
                                                                             int32_t a_Line, int32_t* a_pState,
                                                                             int32_t* a_pSourceBus,
                                                                             int32_t* a_pSourceLine,
                                                                             char* a_pClientLabel)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "PXISA_ChassisTrig_GetLineInformation", Arguments({a_ChassisHandle, a_Bus, a_Line}));
    tConnection* l_pConnection = nullptr;
    int32_t l_Code = FindConnection(l_State, a_ChassisHandle, l_pConnection);
    if (l_Code == 0) {
        l_Code = l_Call.Refusal();
    }
    if (l_Code == 0 && !ValidLine(a_Bus, a_Line)) {
        l_Code = kInvalidParameter;
    }
    if (l_Code == 0) {
        // A free line reports state 0, source -1 and -1, and an empty label.
        const tLine& l_Line = LineOf(l_State, l_pConnection->m_ChassisNumber, a_Bus, a_Line);
        if (a_pState != nullptr) {
            *a_pState = !l_Line.m_Reserved ? 0 : (l_Line.m_Driven ? 2 : 1);
        }
        if (a_pSourceBus != nullptr) {
            *a_pSourceBus = l_Line.m_SourceBus;
        }
        if (a_pSourceLine != nullptr) {
            *a_pSourceLine = l_Line.m_SourceLine;
        }
        if (a_pClientLabel != nullptr) {
            // The caller's buffer must hold 256 characters; a longer label is cut to 255 and a
            // NUL.
            std::snprintf(a_pClientLabel, 256, "%s", l_Line.m_Owner.c_str());
        }
    }
    return l_Call.Finish(l_Code);
}
#endif

// Releases what the label holds on this chassis, including lines reserved through another
// connection with the same label. Other labels keep theirs, and holding nothing is still a
// success.
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearAllRoutesAndReservations(uint32_t a_ChassisHandle)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "PXISA_ChassisTrig_ClearAllRoutesAndReservations", Arguments({a_ChassisHandle}));
    tConnection* l_pConnection = nullptr;
    int32_t l_Code = FindConnection(l_State, a_ChassisHandle, l_pConnection);
    if (l_Code == 0) {
        l_Code = l_Call.Refusal();
    }
    if (l_Code == 0) {
        for (std::map<std::pair<uint32_t, int32_t>, tBus>::iterator l_Bus = l_State.m_Buses.begin();
             l_Bus != l_State.m_Buses.end(); ++l_Bus) {
            // The map covers all chassis, so entries of the others are skipped. Lines are reset in
            // place and no entry is erased, which keeps the iterator valid.
            if (l_Bus->first.first != l_pConnection->m_ChassisNumber) {
                continue;
            }
            for (tLine& l_Line : l_Bus->second.m_Lines) {
                if (l_Line.m_Reserved && l_Line.m_Owner == l_pConnection->m_Label) {
                    ReleaseLine(l_Line);
                }
            }
        }
    }
    return l_Call.Finish(l_Code);
}

#if defined(QORSIM_VENDOR_WITH_EXTENSIONS)
// Present as a symbol but always answers -2: no connection is made and the handle output is left
// as it was. Finish replaces only 0, so a scripted warning does not change this.
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_OpenChassis(const char* a_ChassisId,
                                                                       const char* a_ClientLabel,
                                                                       uint32_t* a_pChassisHandle, uint32_t a_Options)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    (void)a_pChassisHandle;
    tCall l_Call(l_State, "QORPXI_ChassisTrig_OpenChassis",
                 std::string(a_ChassisId != nullptr ? a_ChassisId : "(null)") + "," +
                     (a_ClientLabel != nullptr ? a_ClientLabel : "(null)") + "," + Number(a_Options));
    return l_Call.Finish(kUnsupported);
}

// Works on the same lines as the PXISA call but has its own name for counts and scripts.
// a_RouteFlag appears in the log and has no other effect.
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                                    int32_t a_SourceLine, int32_t a_DestinationBus,
                                                                    int32_t a_DestinationLine, int32_t a_RouteFlag)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "QORPXI_ChassisTrig_SetRoute",
                 Arguments({a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                            a_RouteFlag}));
    return DoSetRoute(l_State, a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                      l_Call);
}

// The source arguments are only logged. The route is found by its destination, which has at most
// one source, so a source that does not match is not an error.
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                                      int32_t a_SourceLine, int32_t a_DestinationBus,
                                                                      int32_t a_DestinationLine)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "QORPXI_ChassisTrig_ClearRoute",
                 Arguments({a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine}));
    return DoClearRoute(l_State, a_ChassisHandle, a_DestinationBus, a_DestinationLine, l_Call);
}

// The four service calls keep no state of their own: they only leave a count and a log line, so
// they are accepted in any order and the connection calls do not depend on them.
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_InitializeService(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "QORPXI_ChassisTrig_InitializeService", "");
    return l_Call.Finish(0);
}

QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_StartService(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "QORPXI_ChassisTrig_StartService", "");
    return l_Call.Finish(0);
}

QORPXITRM_EXPORT void QORPXITRM_CALL QORPXI_ChassisTrig_StopService(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "QORPXI_ChassisTrig_StopService", "");
    l_Call.Finish(0);
}

QORPXITRM_EXPORT void QORPXITRM_CALL QORPXI_ChassisTrig_FinalizeService(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    tCall l_Call(l_State, "QORPXI_ChassisTrig_FinalizeService", "");
    l_Call.Finish(0);
}
#endif

// The control calls create no tCall, so they never show up in the counts or the log they are used
// to inspect.
QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_Reset(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    l_State.Reset();
}

QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_LoseSession(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // Marks only the connections open now; OpenChassis sets m_Lost to false on later ones. Lost
    // connections still count in ConnectionCount until they are closed.
    for (std::map<uint32_t, tConnection>::iterator l_Entry = l_State.m_Connections.begin();
         l_Entry != l_State.m_Connections.end(); ++l_Entry) {
        l_Entry->second.m_Lost = true;
    }
    // Forgets the reservations along with the routes, so a client that reconnects must reserve its
    // lines again. Scripts, counts and the log are kept.
    l_State.m_Buses.clear();
}

QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_SetResult(const char* a_EntryPoint, int32_t a_Code)
{
    // Tested before the name is turned into a std::string map key, which must not be built from
    // null.
    if (a_EntryPoint == nullptr) {
        return;
    }
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // Removes the standing answer only; a pending one-shot for the same name stays.
    if (a_Code == 0) {
        l_State.m_Results.erase(a_EntryPoint);
    } else {
        l_State.m_Results[a_EntryPoint] = a_Code;
    }
}

QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_SetResultOnCall(const char* a_EntryPoint, int32_t a_Code,
                                                                          uint32_t a_Nth)
{
    if (a_EntryPoint == nullptr) {
        return;
    }
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // Replaces a pending answer for this name and starts its count anew. An a_Nth of 0 never
    // fires.
    l_State.m_OnCall[a_EntryPoint] = std::make_pair(a_Code, a_Nth);
}

QORSIM_VENDOR_EXPORT uint32_t QORSIM_VENDOR_CALL QorSimVendor_GetCallLog(char* a_pBuffer, uint32_t a_Size)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // The copy is made under the lock, so no call can append to the log while it is read.
    return nQorSim::copyLog(l_State.m_Log, a_pBuffer, a_Size);
}

QORSIM_VENDOR_EXPORT uint32_t QORSIM_VENDOR_CALL QorSimVendor_CallCount(const char* a_EntryPoint)
{
    if (a_EntryPoint == nullptr) {
        return 0;
    }
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // find is used so that asking about a name that was never called returns 0 without adding an
    // entry.
    std::map<std::string, uint32_t>::const_iterator l_Count = l_State.m_CallCounts.find(a_EntryPoint);
    return l_Count != l_State.m_CallCounts.end() ? l_Count->second : 0;
}

QORSIM_VENDOR_EXPORT uint32_t QORSIM_VENDOR_CALL QorSimVendor_ConnectionCount(void)
{
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    return static_cast<uint32_t>(l_State.m_Connections.size());
}

// Takes a chassis number and not a handle, so a test can look at a line with no connection open or
// after the session was lost. For an invalid line the outputs are not touched.
QORSIM_VENDOR_EXPORT int32_t QORSIM_VENDOR_CALL QorSimVendor_GetLine(uint32_t a_ChassisNumber, int32_t a_Bus,
                                                                     int32_t a_Line, int32_t* a_pSourceBus,
                                                                     int32_t* a_pSourceLine, char* a_pOwner)
{
    if (!ValidLine(a_Bus, a_Line)) {
        return kInvalidParameter;
    }
    tState& l_State = State();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Mutex);
    // Stands in for a bus that has no entry, giving 0, -1, -1 and an empty owner. Using find here
    // instead of LineOf means that looking at a bus does not create it.
    tLine l_Line;
    std::map<std::pair<uint32_t, int32_t>, tBus>::const_iterator l_Bus =
        l_State.m_Buses.find(std::make_pair(a_ChassisNumber, a_Bus));
    if (l_Bus != l_State.m_Buses.end()) {
        l_Line = l_Bus->second.m_Lines[a_Line];
    }
    if (a_pSourceBus != nullptr) {
        *a_pSourceBus = l_Line.m_SourceBus;
    }
    if (a_pSourceLine != nullptr) {
        *a_pSourceLine = l_Line.m_SourceLine;
    }
    if (a_pOwner != nullptr) {
        std::snprintf(a_pOwner, 256, "%s", l_Line.m_Owner.c_str());
    }
    return !l_Line.m_Reserved ? 0 : (l_Line.m_Driven ? 2 : 1);
}

} // extern "C"
