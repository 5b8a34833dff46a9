// pxitrig unroute: ClearRoute by destination, or with a source the
// extension ClearRoute. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <cjson/cJSON.h>

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

// Removes a trigger route on a chassis and tells the outcome as text and JSON. The session's begin
// fills the request, the library call clears the route, and its code picks the ending: negative is
// refused, zero succeeds, positive is emitted as done and then also reported.
tOutcome runUnroute(cTriggerService& a_Session, const tCommand& a_Command)
{
    tChassisRequest l_Request(a_Session.library());
    tOutcome l_Outcome{kExitSuccess, 0};
    if (!a_Session.begin(a_Command, 1, l_Request, l_Outcome)) {
        return l_Outcome;
    }
    const std::vector<int32_t>& l_Buses = l_Request.m_Buses;
    const std::vector<int32_t>& l_Lines = l_Request.m_Lines;
    const uint32_t l_Handle = l_Request.m_Chassis.handle();
    // Two points are source then destination, one is the destination alone. For buses {1, 3},
    // back() gives 3 and element 0 is the source; for {3} both are 3.
    const bool l_SourceGiven = l_Buses.size() == 2;
    const int32_t l_DestinationBus = l_Buses.back();
    const int32_t l_DestinationLine = l_Lines.back();
    const std::string l_Destination = lineName(l_DestinationBus, l_DestinationLine);
    int32_t l_Code = 0;
    std::string l_Where;
    if (l_SourceGiven) {
        l_Code = a_Session.library().ClearRouteExtended(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1]);
        l_Where = lineName(l_Buses[0], l_Lines[0]) + " -> " + l_Destination;
    } else {
        l_Code = a_Session.library().ClearRoute(l_Handle, l_Buses[0], l_Lines[0]);
        l_Where = "every route into " + l_Destination;
    }
    tRefusal l_Refusal;
    // The line's state is gathered before the close below, while the request's chassis is still
    // open.
    if (l_Code < 0) {
        l_Refusal = lineRefusal("unroute", l_Request, l_Buses, l_Lines);
        l_Refusal.m_Facts.set("sourceGiven", l_SourceGiven);
        const int32_t l_Source[2] = {l_Buses[0], l_Lines[0]};
        addLineState(l_Refusal, a_Session.library(), l_Request, l_DestinationBus, l_DestinationLine,
                     l_SourceGiven ? l_Source : nullptr);
    }
    // Success and failure both close here; what follows reads only the request's texts and flags,
    // not the handle.
    l_Request.m_Chassis.close();
    l_Where += " on " + l_Request.m_Shown + " for \"" + l_Request.m_Label + "\"";
    if (l_Code < 0) {
        return a_Session.refuse("unroute " + l_Where, l_Code, l_Refusal);
    }
    cJSON* const l_pResult =
        newRequestResult("unroute", l_Request.m_Name, l_Request.m_pInfo, l_Request.m_Label, l_Request.m_Persistent);
    if (l_SourceGiven) {
        cJSON_AddItemToObject(l_pResult, "source", linePoint(l_Buses[0], l_Lines[0]));
    }
    cJSON_AddItemToObject(l_pResult, "destination", linePoint(l_DestinationBus, l_DestinationLine));
    a_Session.emit("unrouted " + l_Where + (l_Request.m_Persistent ? "; removed from the stored settings" : "") + "\n",
                   l_pResult);
    // A positive code comes after the result was emitted, so the route is shown as removed and
    // report settles the exit status.
    return l_Code > 0 ? a_Session.report("unroute " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
