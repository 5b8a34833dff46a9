// The rules a route must meet, one function each. Trigger chassis and
// routing back-ends.
#include "source/tRouteRules.h"

#include "qorpxitrm.h"
#include "source/tLineState.h"

namespace nQORPXITRM_4_0_1 {

// The maker's name is compared exactly. Counts of 0, 2 and 3 pass the first test; 1 fails it.
bool ChassisCanRoute(size_t a_BusCount, const std::string& a_Manufacturer, bool a_HasRouter)
{
    // A chassis without any bus still has a router to clear; only a single
    // segment has nothing to join.
    return a_BusCount != 1 && a_Manufacturer == "Qor" && a_HasRouter;
}

int32_t CheckChassisCanRoute(bool a_CanRoute)
{
    return a_CanRoute ? 0 : kPXISA_ErrorUnsupported;
}

int32_t CheckRouteJoinsTwoBuses(int32_t a_SourceBus, int32_t a_DestinationBus)
{
    return a_SourceBus != a_DestinationBus ? 0 : kPXISA_ErrorUnsupported;
}

int32_t CheckRequestHasClient(const tClientLabel& a_Label)
{
    return a_Label ? 0 : kPXISA_ErrorInvalidParameter;
}

int32_t CheckDestinationReservedByClient(const tLineState& a_Destination, const tClientLabel& a_Label)
{
    return a_Destination.IsOwnedBy(a_Label) ? 0 : kPXISA_ErrorLineNotReserved;
}

// *a_pTaken is written only together with a 0 answer; after -6 it still holds what the caller put
// there.
int32_t CheckDestinationTakesRoute(const tLineState& a_Destination, int32_t a_RouteMode, tRouteSource* a_pTaken)
{
    if (!a_Destination.IsDriven()) {
        *a_pTaken = tRouteSource::kFirst;
        return 0;
    }
    // Both routes must be in mode 1 and the second place free: with 1.5 driving the line in mode
    // 1, 3.5 in mode 1 becomes the second source, while a third source, or a new route in mode 0
    // or 2, gets -6.
    if (!a_Destination.HasSecondSource() && a_Destination.m_RouteMode == 1 && a_RouteMode == 1) {
        *a_pTaken = tRouteSource::kSecond;
        return 0;
    }
    return kPXISA_ErrorLineDriven;
}

int32_t CheckRouteDoesNotRunBack(const tLineState& a_SourceBusLine, int32_t a_DestinationBus,
                                 int32_t a_DestinationLine)
{
    // Both places are compared, because a line in mode 1 can be driven from the destination as its
    // second source.
    const bool l_RunsBack = a_SourceBusLine.IsFirstSource(a_DestinationBus, a_DestinationLine) ||
                            a_SourceBusLine.IsSecondSource(a_DestinationBus, a_DestinationLine);
    return l_RunsBack ? kPXISA_ErrorUnsupported : 0;
}

bool ClearNamesSource(int32_t a_SourceBus, int32_t a_SourceLine)
{
    // One -1 is enough: (1, -1) names no source, and CheckRouteToClear then treats it as a clear
    // of every source.
    return a_SourceBus != -1 && a_SourceLine != -1;
}

int32_t CheckRouteToClear(const tLineState& a_Destination, const tClientLabel& a_Label, int32_t a_SourceBus,
                          int32_t a_SourceLine, tRouteSource* a_pCleared)
{
    // Asked before the ownership test, so that an unreserved line answers -3 and not the -7 of a
    // line held by another client.
    if (!a_Destination.m_Owner) {
        return kPXISA_ErrorInvalidParameter;
    }
    if (!a_Destination.IsOwnedBy(a_Label)) {
        return kPXISA_ErrorLineReservedByOther;
    }
    if (!ClearNamesSource(a_SourceBus, a_SourceLine)) {
        if (!a_Destination.IsDriven()) {
            return kPXISA_ErrorInvalidParameter; // nothing drives the line
        }
        *a_pCleared = tRouteSource::kEvery;
        return 0;
    }
    if (a_Destination.IsFirstSource(a_SourceBus, a_SourceLine)) {
        *a_pCleared = tRouteSource::kFirst;
        return 0;
    }
    if (a_Destination.IsSecondSource(a_SourceBus, a_SourceLine)) {
        *a_pCleared = tRouteSource::kSecond;
        return 0;
    }
    return kPXISA_ErrorInvalidParameter; // the given source does not drive the line
}

int32_t CheckStorableRouteMode(int32_t a_RouteMode)
{
    // Only mode 1 is refused; mode 2 passes as well as 0.
    return a_RouteMode != 1 ? 0 : kPXISA_ErrorInvalidParameter;
}

int32_t CheckStoredClearNamesNoSource(int32_t a_SourceBus, int32_t a_SourceLine)
{
    // Stricter than ClearNamesSource: (1, -1) names no source there, yet is refused here, because
    // both values must be -1.
    return a_SourceBus == -1 && a_SourceLine == -1 ? 0 : kPXISA_ErrorInvalidParameter;
}

int32_t CheckStoredDestinationReserved(const std::vector<tStoredReservation>& a_Reservations,
                                       int32_t a_DestinationBus, int32_t a_DestinationLine)
{
    // The label is not compared. An empty list falls through to -3.
    for (const tStoredReservation& l_Reservation : a_Reservations) {
        if (l_Reservation.bus == a_DestinationBus && l_Reservation.line == a_DestinationLine) {
            return 0;
        }
    }
    return kPXISA_ErrorInvalidParameter;
}

int32_t CheckStoredDestinationUnrouted(const std::vector<tStoredRoute>& a_Routes, int32_t a_DestinationBus,
                                       int32_t a_DestinationLine)
{
    // The source and the mode are not compared: any route stored into the same bus and line
    // refuses the new one.
    for (const tStoredRoute& l_Route : a_Routes) {
        if (l_Route.destinationBus == a_DestinationBus && l_Route.destinationLine == a_DestinationLine) {
            return kPXISA_ErrorLineDriven;
        }
    }
    return 0;
}

int32_t CheckRouteMayBeStored(const std::vector<tStoredReservation>& a_Reservations,
                              const std::vector<tStoredRoute>& a_Routes, const tStoredRoute& a_Route)
{
    // Each later check runs only while the code is still 0, so the first broken rule decides: a
    // mode-1 route into a reserved destination that is already routed answers -3, not -6.
    int32_t l_Code = CheckStoredDestinationReserved(a_Reservations, a_Route.destinationBus, a_Route.destinationLine);
    if (l_Code == 0) {
        l_Code = CheckStorableRouteMode(a_Route.routeMode);
    }
    if (l_Code == 0) {
        l_Code = CheckStoredDestinationUnrouted(a_Routes, a_Route.destinationBus, a_Route.destinationLine);
    }
    return l_Code;
}

} // namespace nQORPXITRM_4_0_1
