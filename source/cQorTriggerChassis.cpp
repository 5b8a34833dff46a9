// A chassis of the maker's own: line state, request checks and routes
// through the trigger router driver. Trigger chassis and routing back-ends.
#include "source/cQorTriggerChassis.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qorapal/tCatch.h"
#include "qorapal/tMemory.h"
#include "source/tRouteRules.h"
#include "triggerrouterwrapper/cTriggerRouterWrapper.h"

namespace nQORPXITRM_4_0_1 {

namespace {

// FindSegment's limit of 7 and the array type tSegmentLines[8] in the header repeat this size as
// literals, so all three have to change together.
const int32_t kLinesPerSegment = 8;


} // namespace

cQorTriggerChassis::cQorTriggerChassis(cTriggerRouterWrapper* a_pRouter,
                                       const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                                       const std::vector<uint32_t>& a_TriggerBuses,
                                       cBootPersistentTriggerConfiguration& a_Configuration, tStatus& a_Status)
    : iTriggerChassis(a_Identifier, a_Configuration, a_Status),
      m_RoutingEnabled(false),
      m_TriggerBuses(),
      m_Lock(a_Status),
      m_Constructed(false),
      m_Router(a_pRouter),
      m_RouterHandle(0),
      m_Initialized(false),
      m_KeepRouterOpen(false)
{
    if (a_Status.isError()) {
        return;
    }
    if (!QOR_CATCH_INTO(a_Status, [&] { m_TriggerBuses = a_TriggerBuses; })) {
        return;
    }
    m_RoutingEnabled = ChassisCanRoute(m_TriggerBuses.size(), m_Identifier->m_Manufacturer, m_Router != nullptr);

    // The line states, and room for every line of the chassis in a
    // request's list, so that a request never allocates; a line's owner is
    // a reference to the client's shared label, taken by a count change.
    // (The library's own operator new takes the blocks from the platform
    // allocator.)
    const size_t l_Segments = m_TriggerBuses.size();
    if (l_Segments > 0 && !QOR_CATCH_INTO(a_Status, [&] {
            nQORAPAL000::tLockHolder l_Hold(m_Lock); // no other thread knows the object yet
            m_Lines.resize(l_Segments);
            m_RequestLines.reserve(l_Segments * kLinesPerSegment);
        })) {
        nQORAPAL000::tLockHolder l_Hold(m_Lock);
        m_Lines.clear();
        return;
    }

    if (m_RoutingEnabled) {
        // Whatever the hardware still routes from an earlier life is cleared
        // before any client can rely on the line state.
        OpenRouter(a_Status);
        m_Router->ClearAllRoutes(m_RouterHandle, a_Status);
        CloseRouter();
    }
    m_KeepRouterOpen = m_Identifier->m_ChassisKind != 1 && !m_Identifier->m_SlotOneIsQor;
    m_Constructed = true;
}

cQorTriggerChassis::~cQorTriggerChassis()
{
    if (m_Constructed && m_Initialized) {
        Close();
        Shutdown();
    }
}

// The descriptor is copied into a local string so that the text passed to the driver lives for the
// whole call. If the copy fails, the driver is not asked and the error stays in a_Status.
void cQorTriggerChassis::OpenRouter(tStatus& a_Status)
{
    std::string l_Descriptor;
    if (QOR_CATCH_INTO(a_Status, [&] { l_Descriptor = m_Identifier->GetRouterChassisDescriptor(); })) {
        m_Router->OpenChassis(l_Descriptor.c_str(), &m_RouterHandle, a_Status);
    }
}

void cQorTriggerChassis::CloseRouter()
{
    if (m_Router != nullptr && m_Router->HasCloseChassis()) {
        m_Router->CloseChassis(m_RouterHandle);
    }
}

// In keep-open mode this takes one count of its own, so clients that open and close later move the
// count between 1 and higher values and do not reopen the driver. Shutdown gives that count back.
void cQorTriggerChassis::Initialize(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (m_OpenCount == 0 && m_RoutingEnabled && m_KeepRouterOpen) {
        OpenRouter(a_Status);
    }
    if (!a_Status.isError() && m_KeepRouterOpen) {
        ++m_OpenCount;
    }
    m_Initialized = true;
}

// Example without keep-open: the first client finds count 0, opens the driver and makes it 1; the
// second just makes it 2. A failed driver open leaves the count at 0, so the next Open tries
// again.
void cQorTriggerChassis::Open(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (m_OpenCount == 0 && m_RoutingEnabled && !m_KeepRouterOpen) {
        OpenRouter(a_Status);
    }
    if (!a_Status.isError()) {
        ++m_OpenCount;
    }
}

// The guard stops the count from wrapping or going negative when there is nothing to give back. In
// keep-open mode the driver stays open whatever the count becomes.
void cQorTriggerChassis::Close()
{
    if (m_OpenCount > 0) {
        --m_OpenCount;
    }
    if (m_OpenCount == 0 && m_Router != nullptr && m_RoutingEnabled && !m_KeepRouterOpen) {
        CloseRouter();
    }
}

void cQorTriggerChassis::Shutdown()
{
    if (m_OpenCount > 0 && m_KeepRouterOpen) {
        --m_OpenCount;
    }
    if (m_OpenCount == 0 && !m_KeepRouterOpen && m_Router != nullptr && m_RoutingEnabled) {
        tStatus l_OpenStatus;
        OpenRouter(l_OpenStatus);
        if (l_OpenStatus.isError()) {
            m_Initialized = false;
            return;
        }
    }
    // Every owner of a line, line by line: a clear-all that succeeded leaves
    // the client no later line to come back for; one that failed leaves its
    // lines, and each later line of the client asks again.
    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    for (size_t l_Segment = 0; !m_Lines.empty() && l_Segment < m_TriggerBuses.size(); ++l_Segment) {
        for (int32_t l_Line = 0; l_Line < kLinesPerSegment; ++l_Line) {
            if (m_Lines[l_Segment][l_Line].m_Owner) {
                // A reference of its own: the clear-all lets go of the line's.
                const tClientLabel l_Owner = m_Lines[l_Segment][l_Line].m_Owner;
                tStatus l_ClearStatus;
                ClearAllRoutesAndReservations(l_Owner, false, l_ClearStatus);
            }
        }
    }
    if (m_Router != nullptr && m_RoutingEnabled) {
        CloseRouter();
    }
    m_Initialized = false;
}

// Looks up the bus number by its position. The result 0 on failure is also a valid segment index,
// so callers must test a_Status before they index m_Lines with it.
size_t cQorTriggerChassis::FindSegment(int32_t a_Bus, int32_t a_Line, tStatus& a_Status) const
{
    if (a_Status.isError()) {
        return 0;
    }
    // The unsigned comparison refuses negative lines as well.
    if (static_cast<uint32_t>(a_Line) <= 7) {
        for (size_t l_Segment = 0; l_Segment < m_TriggerBuses.size(); ++l_Segment) {
            if (m_TriggerBuses[l_Segment] == static_cast<uint32_t>(a_Bus)) {
                return l_Segment;
            }
        }
    }
    QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
    return 0;
}

void cQorTriggerChassis::CheckReservationChange(const tClientLabel& a_Label, int32_t a_Reserve, size_t a_Segment,
                                                int32_t a_Line, tStatus& a_Status) const
{
    if (a_Status.isError()) {
        return;
    }
    const tLineState& l_State = m_Lines[a_Segment][a_Line];
    if (a_Reserve == 1) {
        if (!l_State.m_Owner) {
            return;
        }
        if (l_State.IsOwnedBy(a_Label)) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorLineAlreadyReserved);
        } else {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorLineReservedByOther);
        }
    } else if (a_Reserve == 0) {
        if (!l_State.m_Owner) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorLineNotReserved);
        } else if (!l_State.IsOwnedBy(a_Label)) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorLineReservedByOther);
        } else if (l_State.IsDriven()) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorLineDriven);
        }
    } else {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
    }
}

void cQorTriggerChassis::SetReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line,
                                        int32_t a_Reserve, bool a_Persistent, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    const size_t l_Segment = FindSegment(a_Bus, a_Line, a_Status);
    if (a_Status.isError()) {
        return;
    }
    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    CheckReservationChange(a_Label, a_Reserve, l_Segment, a_Line, a_Status);
    if (a_Persistent) {
        StoreReservation(a_Label, a_Bus, a_Line, a_Reserve, a_Status);
    }
    if (!a_Status.isError()) {
        tLineState& l_State = m_Lines[l_Segment][a_Line];
        if (a_Reserve == 1) {
            l_State.m_Owner = a_Label;
        } else if (a_Reserve == 0) {
            l_State.m_Owner.reset();
        }
    }
}

void cQorTriggerChassis::SetReservationMultiple(const tClientLabel& a_Label, int32_t a_Count,
                                                const int32_t* a_pBuses, const int32_t* a_pLines, bool a_Persistent,
                                                int32_t* a_pFailedIndex, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Count <= 0 || a_pBuses == nullptr || a_pLines == nullptr || !a_Label) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    // Only the list of lines can run out of memory (-52000).
    QOR_CATCH_INTO(a_Status,
                   [&] { ReserveLines(a_Label, a_Count, a_pBuses, a_pLines, a_Persistent, a_pFailedIndex, a_Status); });
}

void cQorTriggerChassis::ReserveLines(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                                      const int32_t* a_pLines, bool a_Persistent, int32_t* a_pFailedIndex,
                                      tStatus& a_Status)
{
    // A line named twice in a row is a malformed request, found once
    // every line has been found on the chassis; the same line named
    // again later is accepted (it passes the check once, before any line
    // is taken).
    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    std::vector<std::pair<size_t, int32_t> >& l_Lines = m_RequestLines;
    l_Lines.clear();
    bool l_Repeated = false;
    for (int32_t l_Index = 0; l_Index < a_Count; ++l_Index) {
        const size_t l_Segment = FindSegment(a_pBuses[l_Index], a_pLines[l_Index], a_Status);
        if (a_Status.isError()) {
            if (a_pFailedIndex != nullptr) {
                *a_pFailedIndex = l_Index;
            }
            return;
        }
        const int32_t l_Line = a_pLines[l_Index];
        l_Repeated = l_Repeated
                     || (!l_Lines.empty() && l_Lines.back().first == l_Segment && l_Lines.back().second == l_Line);
        l_Lines.emplace_back(l_Segment, l_Line);
    }
    if (l_Repeated) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    for (size_t l_Index = 0; l_Index < l_Lines.size(); ++l_Index) {
        CheckReservationChange(a_Label, 1, l_Lines[l_Index].first, l_Lines[l_Index].second, a_Status);
        if (a_Status.isError()) {
            if (a_pFailedIndex != nullptr) {
                *a_pFailedIndex = static_cast<int32_t>(l_Index);
            }
            return;
        }
    }
    if (a_Persistent) {
        StoreReservations(a_Label, a_Count, a_pBuses, a_pLines, a_pFailedIndex, a_Status);
        if (a_Status.isError()) {
            return;
        }
    }
    for (size_t l_Index = 0; l_Index < l_Lines.size(); ++l_Index) {
        m_Lines[l_Lines[l_Index].first][l_Lines[l_Index].second].m_Owner = a_Label;
    }
    if (a_pFailedIndex != nullptr) {
        *a_pFailedIndex = -1;
    }
}

void cQorTriggerChassis::SetRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
                                  int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteMode,
                                  bool a_Persistent, tStatus& a_Status)
{
    if (a_Status.isError() || !QOR_RECORD_REFUSAL(a_Status, CheckChassisCanRoute(m_RoutingEnabled))) {
        return;
    }
    const size_t l_SourceSegment = FindSegment(a_SourceBus, a_SourceLine, a_Status);
    const size_t l_DestinationSegment = FindSegment(a_DestinationBus, a_DestinationLine, a_Status);
    QOR_RECORD_REFUSAL(a_Status, CheckRouteJoinsTwoBuses(a_SourceBus, a_DestinationBus));
    QOR_RECORD_REFUSAL(a_Status, CheckRequestHasClient(a_Label));
    if (a_Status.isError()) {
        return;
    }

    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    tLineState& l_Destination = m_Lines[l_DestinationSegment][a_DestinationLine];
    tRouteSource l_Taken = tRouteSource::kFirst;
    if (!QOR_RECORD_REFUSAL(a_Status, CheckDestinationReservedByClient(l_Destination, a_Label)) ||
        !QOR_RECORD_REFUSAL(a_Status, CheckDestinationTakesRoute(l_Destination, a_RouteMode, &l_Taken)) ||
        !QOR_RECORD_REFUSAL(a_Status, CheckRouteDoesNotRunBack(m_Lines[l_SourceSegment][a_DestinationLine],
                                                               a_DestinationBus, a_DestinationLine))) {
        return;
    }
    // Every rule of the stored settings is checked before the driver is
    // asked, and the route is stored once the driver has made it: a route
    // the driver refuses never reaches the storage file, and no power cut
    // can leave one stored that was never made.
    if (a_Persistent) {
        CheckRouteStorable(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode, a_Status);
    }
    m_Router->SetRoute(m_RouterHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode,
                       a_Status);
    if (a_Status.isError()) {
        return;
    }
    if (a_Persistent) {
        StoreRoute(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode, a_Status);
        if (a_Status.isError()) {
            // Nothing was stored: the driver takes the route away again, so
            // that the refused request leaves the hardware as it was. When
            // even that fails, the line state follows the hardware.
            tStatus l_Undo;
            m_Router->ClearRoute(m_RouterHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                                 l_Undo);
            if (!l_Undo.isError()) {
                return;
            }
        }
    }
    if (l_Taken == tRouteSource::kSecond) {
        l_Destination.m_SecondSourceBus = a_SourceBus;
        l_Destination.m_SecondSourceLine = a_SourceLine;
    } else {
        l_Destination.m_SourceBus = a_SourceBus;
        l_Destination.m_SourceLine = a_SourceLine;
    }
    l_Destination.m_RouteMode = a_RouteMode;
}

void cQorTriggerChassis::ClearRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
                                    int32_t a_DestinationBus, int32_t a_DestinationLine, bool a_Persistent,
                                    tStatus& a_Status)
{
    if (a_Status.isError() || !QOR_RECORD_REFUSAL(a_Status, CheckChassisCanRoute(m_RoutingEnabled))) {
        return;
    }
    if (ClearNamesSource(a_SourceBus, a_SourceLine)) {
        FindSegment(a_SourceBus, a_SourceLine, a_Status);
    }
    const size_t l_DestinationSegment = FindSegment(a_DestinationBus, a_DestinationLine, a_Status);
    if (a_Status.isError()) {
        return;
    }

    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    tLineState& l_Destination = m_Lines[l_DestinationSegment][a_DestinationLine];
    tRouteSource l_Cleared = tRouteSource::kEvery;
    if (!QOR_RECORD_REFUSAL(a_Status,
                            CheckRouteToClear(l_Destination, a_Label, a_SourceBus, a_SourceLine, &l_Cleared))) {
        return;
    }
    // Only a request that passed every check removes the stored route: a
    // refused one must leave another client's stored route alone. It goes
    // before the driver is asked and is not restored when the driver fails:
    // a route the client asked to clear is never made again at the next
    // start, whatever the driver answered.
    if (a_Persistent) {
        RemoveStoredRoute(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_Status);
        if (a_Status.isError()) {
            return;
        }
    }
    switch (l_Cleared) {
    case tRouteSource::kFirst:
        m_Router->ClearRoute(m_RouterHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                             a_Status);
        if (!a_Status.isError()) {
            l_Destination.PromoteSecondSource();
        }
        return;
    case tRouteSource::kSecond:
        m_Router->ClearRoute(m_RouterHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                             a_Status);
        if (!a_Status.isError()) {
            l_Destination.ForgetSecondSource();
        }
        return;
    case tRouteSource::kEvery:
        break;
    }
    m_Router->ClearRoute(m_RouterHandle, l_Destination.m_SourceBus, l_Destination.m_SourceLine, a_DestinationBus,
                         a_DestinationLine, a_Status);
    if (a_Status.isError()) {
        return;
    }
    if (l_Destination.HasSecondSource()) {
        m_Router->ClearRoute(m_RouterHandle, l_Destination.m_SecondSourceBus, l_Destination.m_SecondSourceLine,
                             a_DestinationBus, a_DestinationLine, a_Status);
        if (a_Status.isError()) {
            // The first route is gone from the hardware already: the line
            // state follows it.
            l_Destination.PromoteSecondSource();
            return;
        }
    }
    l_Destination.m_SourceBus = -1;
    l_Destination.m_SourceLine = -1;
    l_Destination.ForgetSecondSource();
    l_Destination.m_RouteMode = 0;
}

void cQorTriggerChassis::GetLineInformation(int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus,
                                            int32_t* a_pSourceLine, char* a_pOwnerLabel, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    const size_t l_Segment = FindSegment(a_Bus, a_Line, a_Status);
    if (a_Status.isError()) {
        return;
    }
    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    const tLineState& l_State = m_Lines[l_Segment][a_Line];
    int32_t l_Value = 0;
    if (l_State.m_Owner) {
        l_Value = l_State.IsDriven() ? 2 : 1;
    }
    if (a_pState != nullptr) {
        *a_pState = l_Value;
    }
    if (l_Value == 2) {
        if (a_pSourceBus != nullptr) {
            *a_pSourceBus = l_State.m_SourceBus;
        }
        if (a_pSourceLine != nullptr) {
            *a_pSourceLine = l_State.m_SourceLine;
        }
    }
    if (a_pOwnerLabel != nullptr) {
        size_t l_Length = 0;
        if (l_State.m_Owner) {
            l_Length = l_State.m_Owner->size() < 255 ? l_State.m_Owner->size() : 255;
            // A plain loop: a copy of a length known only to be below 256
            // compiles to a string instruction slow to start for a label
            // of a few characters (with std::memcpy a GetLineInformation
            // took 62 ns instead of 52 ns in the request benchmark).
            const char* const l_pText = l_State.m_Owner->data();
            for (size_t l_Index = 0; l_Index < l_Length; ++l_Index) {
                a_pOwnerLabel[l_Index] = l_pText[l_Index];
            }
        }
        a_pOwnerLabel[l_Length] = '\0';
    }
}

void cQorTriggerChassis::ClearAllRoutesAndReservations(const tClientLabel& a_Label, bool a_Persistent,
                                                       tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    // Only the list of the client's lines can run out of memory (-52000).
    QOR_CATCH_INTO(a_Status, [&] { ClearLinesOfClient(a_Label, a_Persistent, a_Status); });
}

void cQorTriggerChassis::ClearLinesOfClient(const tClientLabel& a_Label, bool a_Persistent, tStatus& a_Status)
{
    if (!a_Label) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    if (a_Persistent) {
        // Every stored setting of the chassis goes, whichever client made it.
        ClearStoredSettings(a_Status);
        if (a_Status.isError()) {
            return;
        }
    }

    nQORAPAL000::tLockHolder l_Hold(m_Lock);
    std::vector<std::pair<size_t, int32_t> >& l_Lines = m_RequestLines;
    l_Lines.clear();
    for (size_t l_Segment = 0; !m_Lines.empty() && l_Segment < m_TriggerBuses.size(); ++l_Segment) {
        for (int32_t l_Line = 0; l_Line < kLinesPerSegment; ++l_Line) {
            if (m_Lines[l_Segment][l_Line].IsOwnedBy(a_Label)) {
                l_Lines.push_back(std::make_pair(l_Segment, l_Line));
            }
        }
    }
    if (m_RoutingEnabled) {
        // Lines nothing drives: ClearRoute would find no route to clear
        // (-3) and the record be cleared. The clears of such lines in a row
        // are one clear, made before the next route is cleared and at the
        // end.
        bool l_ClearDue = false;
        for (size_t l_Index = 0; l_Index < l_Lines.size(); ++l_Index) {
            const std::pair<size_t, int32_t>& l_Pair = l_Lines[l_Index];
            const tLineState& l_State = m_Lines[l_Pair.first][l_Pair.second];
            if (!l_State.IsDriven()) {
                l_ClearDue = true;
                continue;
            }
            if (l_ClearDue) {
                a_Status.clear();
                l_ClearDue = false;
            }
            ClearRoute(a_Label, -1, -1, static_cast<int32_t>(m_TriggerBuses[l_Pair.first]), l_Pair.second, false,
                       a_Status);
            if (a_Status.code == kPXISA_ErrorInvalidParameter) {
                // Nothing drives the line: there is just no route to clear.
                a_Status.clear();
            } else if (a_Status.isError()) {
                // A route that could not be cleared may still drive the line;
                // the client keeps its lines and learns the hardware is lost.
                a_Status.clear();
                QOR_SET_STATUS(a_Status, kPXISA_ErrorSessionLost);
                return;
            }
        }
        if (l_ClearDue) {
            a_Status.clear();
        }
    }
    for (size_t l_Index = 0; l_Index < l_Lines.size(); ++l_Index) {
        m_Lines[l_Lines[l_Index].first][l_Lines[l_Index].second].m_Owner.reset();
    }
}

// The driver reports into its own status so that a missing entry point, which is acceptable here,
// does not reach the caller. Other driver errors are replaced by the session-lost code.
void cQorTriggerChassis::NotifyPowerResume(tStatus& a_Status)
{
    if (a_Status.isError() || !m_RoutingEnabled) {
        return;
    }
    tStatus l_DriverStatus;
    m_Router->NotifyPowerResumeEvent(m_RouterHandle, l_DriverStatus);
    if (l_DriverStatus.isError() && l_DriverStatus.code != kQorPxiTrm_ErrorRouterEntryPointMissing) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorSessionLost);
    }
}

// The hardware is cleared before the base class makes the stored settings again; in the reverse
// order the routes just made would be removed.
void cQorTriggerChassis::ApplyStaticSettings(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (m_RoutingEnabled) {
        m_Router->ClearAllRoutes(m_RouterHandle, a_Status);
    }
    iTriggerChassis::ApplyStaticSettings(a_Status);
}

} // namespace nQORPXITRM_4_0_1
