// The rules a route must meet, one function each, named after the rule.
// The own chassis checks its requests with them, the stored settings check
// the routes they keep, and the manager checks the requests of persistent
// handles; anything that changes a rule changes it here. Trigger chassis and
// routing back-ends.
//
// Each Check function returns 0 when the request meets the rule, otherwise
// the code the library answers for it. The caller records that code with
// QOR_RECORD_REFUSAL, so that the record names the caller's file and line.
// When a request breaks several rules, the caller's order of checks decides
// which code it answers.
#ifndef QORPXITRM_SOURCE_TROUTERULES_H
#define QORPXITRM_SOURCE_TROUTERULES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qorapal/tStatus.h"
#include "source/BootPersistentStorage/tStoredReservation.h"
#include "source/BootPersistentStorage/tStoredRoute.h"
#include "source/tClientLabel.h"

namespace nQORPXITRM_4_0_1 {

struct tLineState;

// Which route into a destination line a request means.
enum class tRouteSource {
    kFirst,  // the first source: the only one of a mode-0 route
    kSecond, // the second mode-1 source
    kEvery,  // every source (a clear without a source)
};

// A chassis can route when it has other than one trigger bus, is the
// maker's ("Qor") and has a trigger router driver.
bool ChassisCanRoute(size_t a_BusCount, const std::string& a_Manufacturer, bool a_HasRouter);

// -2 when the chassis cannot route (ChassisCanRoute was false).
int32_t CheckChassisCanRoute(bool a_CanRoute);

// -2 when source and destination are on the same bus: a route joins two
// bus segments.
int32_t CheckRouteJoinsTwoBuses(int32_t a_SourceBus, int32_t a_DestinationBus);

// -3 without a client label.
int32_t CheckRequestHasClient(const tClientLabel& a_Label);

// -4 unless the client has reserved the destination line; the source line
// needs no reservation.
int32_t CheckDestinationReservedByClient(const tLineState& a_Destination, const tClientLabel& a_Label);

// A destination line takes one source; a second one only when its route
// and the new route are both in mode 1. -6 otherwise (the destination is
// driven already); on 0, *a_pTaken says which source the route becomes.
int32_t CheckDestinationTakesRoute(const tLineState& a_Destination, int32_t a_RouteMode, tRouteSource* a_pTaken);

// A route may not run back to its source's bus: -2 when the source bus'
// line with the destination's line number (a_SourceBusLine) is driven from
// the destination already, so that the new route would close a loop.
int32_t CheckRouteDoesNotRunBack(const tLineState& a_SourceBusLine, int32_t a_DestinationBus,
                                 int32_t a_DestinationLine);

// Which route into the destination a clear by the client removes: the given
// source (the first or the second) or, with a source of (-1, -1), every
// source. -3 when nobody reserved the destination, -7 when another client
// did, -3 when the given source does not drive it or nothing does.
int32_t CheckRouteToClear(const tLineState& a_Destination, const tClientLabel& a_Label, int32_t a_SourceBus,
                          int32_t a_SourceLine, tRouteSource* a_pCleared);

// A clear names a source only when neither of its values is -1.
bool ClearNamesSource(int32_t a_SourceBus, int32_t a_SourceLine);

// Stored settings: a route stored for the next boot always has route mode
// 0; -3 for mode 1. The manager refuses such a request of a persistent
// handle before a chassis is asked, and the stored entry never keeps one.
int32_t CheckStorableRouteMode(int32_t a_RouteMode);

// Stored settings: a persistent handle clears a route only by its
// destination; -3 when either source value is other than -1.
int32_t CheckStoredClearNamesNoSource(int32_t a_SourceBus, int32_t a_SourceLine);

// Stored settings: a stored route needs a stored reservation of its
// destination line, whichever client made it; -3 otherwise.
int32_t CheckStoredDestinationReserved(const std::vector<tStoredReservation>& a_Reservations,
                                       int32_t a_DestinationBus, int32_t a_DestinationLine);

// Stored settings: one stored route per destination line; -6 when one is
// stored already.
int32_t CheckStoredDestinationUnrouted(const std::vector<tStoredRoute>& a_Routes, int32_t a_DestinationBus,
                                       int32_t a_DestinationLine);

// Every rule a route must meet to be stored, in the order in which storing
// it checks them: the destination's stored reservation (-3), the mode (-3),
// a route stored into the destination already (-6).
int32_t CheckRouteMayBeStored(const std::vector<tStoredReservation>& a_Reservations,
                              const std::vector<tStoredRoute>& a_Routes, const tStoredRoute& a_Route);

} // namespace nQORPXITRM_4_0_1

// Records a_Code (a Check function's answer) at the caller's file and line
// unless it is 0; evaluates to true when the rule held.
#define QOR_RECORD_REFUSAL(status, code) ::nQORPXITRM_4_0_1::recordRefusal((status), (code), __FILE__, __LINE__)

namespace nQORPXITRM_4_0_1 {

inline bool recordRefusal(tStatus& a_Status, int32_t a_Code, const char* a_File, uint32_t a_Line) noexcept
{
    if (a_Code == 0) {
        return true;
    }
    a_Status.set(a_Code, QOR_COMPONENT, a_File, a_Line);
    return false;
}

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_TROUTERULES_H
