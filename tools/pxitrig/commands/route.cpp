// pxitrig route: SetRoute, or with --mode the extension SetRoute with that
// route mode. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <cjson/cJSON.h>

#include "qorpxitrm.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

namespace {

// The facts of a refused route that the line information and the stored
// settings show.
tRefusal routeRefusal(cTriggerService& a_Session, const tCommand& a_Command, const tChassisRequest& a_Request)
{
    // Entry 0 is the source and entry 1 the destination. The chassis must still be open here,
    // since the line queries below use its handle.
    const std::vector<int32_t>& l_Buses = a_Request.m_Buses;
    const std::vector<int32_t>& l_Lines = a_Request.m_Lines;
    tRefusal l_Refusal = lineRefusal("route", a_Request, l_Buses, l_Lines);
    // False when --mode was not given, whatever m_Mode holds.
    l_Refusal.m_Facts.set("modeOne", a_Command.m_HasMode && a_Command.m_Mode == kQorPxiTrm_RouteModeTwoSources);
    addLineState(l_Refusal, a_Session.library(), a_Request, l_Buses[1], l_Lines[1]);
    // The reverse route: the source bus' line with the destination's
    // number, driven from the destination.
    int32_t l_State = 0;
    // The -1 values match no line until the query fills them in.
    int32_t l_FromBus = -1;
    int32_t l_FromLine = -1;
    l_Refusal.m_Facts.set("reverseRoute", a_Session.library().GetLineInformation(
                                              a_Request.m_Chassis.handle(), l_Buses[0], l_Lines[1], &l_State,
                                              &l_FromBus, &l_FromLine, nullptr) == 0 &&
                                              l_State == kQorPxiTrm_LineStateDriven && l_FromBus == l_Buses[1] &&
                                              l_FromLine == l_Lines[1]);
    l_Refusal.m_Fields["reverse"] = lineName(l_Buses[0], l_Lines[1]);
    // The stored settings are found by the chassis key, which only a present chassis has; without
    // it the fact "storedReservation" is not set here.
    if (a_Request.m_pInfo != nullptr) {
        cStoredSettings l_Stored;
        l_Stored.read(a_Request.m_pInfo->m_Key);
        // Looks at the destination line only. A reservation stored under another client's label
        // makes the fact false, just as no reservation does.
        const tStoredReservationRecord* const l_pStored = l_Stored.reservationOf(l_Buses[1], l_Lines[1]);
        l_Refusal.m_Facts.set("storedReservation", l_pStored != nullptr && l_pStored->m_Label == a_Request.m_Label);
    }
    return l_Refusal;
}

} // namespace

// Checks the mode, opens the chassis, sets the route, collects the facts if it was refused, and
// only then closes the handle and prints.
tOutcome runRoute(cTriggerService& a_Session, const tCommand& a_Command)
{
    // Checked before begin, so a wrong value such as --mode 2 ends as a usage error without
    // opening a chassis.
    if (a_Command.m_HasMode && a_Command.m_Mode != kQorPxiTrm_RouteModeOneSource &&
        a_Command.m_Mode != kQorPxiTrm_RouteModeTwoSources) {
        return a_Session.usage("--mode is 0 or 1, not " + std::to_string(a_Command.m_Mode) +
                               " (0: one source; 1: a second source that also uses mode 1 is allowed)");
    }
    tChassisRequest l_Request(a_Session.library());
    tOutcome l_Outcome{kExitSuccess, 0};
    if (!a_Session.begin(a_Command, 1, l_Request, l_Outcome)) {
        return l_Outcome;
    }
    const std::vector<int32_t>& l_Buses = l_Request.m_Buses;
    const std::vector<int32_t>& l_Lines = l_Request.m_Lines;
    const uint32_t l_Handle = l_Request.m_Chassis.handle();
    int32_t l_Code = 0;
    // The presence of --mode decides, not its value: --mode 0 also goes through the extension
    // call.
    if (a_Command.m_HasMode) {
        l_Code = a_Session.library().SetRouteExtended(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1],
                                                      a_Command.m_Mode);
    } else {
        l_Code = a_Session.library().SetRoute(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1]);
    }
    tRefusal l_Refusal;
    // Must come before the close, because routeRefusal queries lines through the open handle.
    if (l_Code < 0) {
        l_Refusal = routeRefusal(a_Session, a_Command, l_Request);
    }
    l_Request.m_Chassis.close();
    const std::string l_Where = lineName(l_Buses[0], l_Lines[0]) + " -> " + lineName(l_Buses[1], l_Lines[1]) +
                                " on " + l_Request.m_Shown + " for \"" + l_Request.m_Label + "\"" +
                                (a_Command.m_HasMode ? " in mode " + std::to_string(a_Command.m_Mode) : "");
    // The text was built after the close from the request's own fields, which do not need the
    // handle.
    if (l_Code < 0) {
        return a_Session.refuse("route " + l_Where, l_Code, l_Refusal);
    }
    cJSON* const l_pResult =
        newRequestResult("route", l_Request.m_Name, l_Request.m_pInfo, l_Request.m_Label, l_Request.m_Persistent);
    cJSON_AddItemToObject(l_pResult, "source", linePoint(l_Buses[0], l_Lines[0]));
    cJSON_AddItemToObject(l_pResult, "destination", linePoint(l_Buses[1], l_Lines[1]));
    // Without --mode the document says 0, the same as for --mode 0; the text names a mode only
    // when one was given.
    cJSON_AddNumberToObject(l_pResult, "mode", a_Command.m_HasMode ? a_Command.m_Mode : 0);
    a_Session.emit("routed " + l_Where + (l_Request.m_Persistent ? "; stored for the next boot" : "") + "\n",
                   l_pResult);
    // For a positive code the route is printed as made, then the warning follows and supplies the
    // outcome.
    return l_Code > 0 ? a_Session.report("route " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
