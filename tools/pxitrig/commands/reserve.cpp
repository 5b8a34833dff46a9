// pxitrig reserve: one line with SetReservation, several together (all or
// none) with SetReservationMultiple. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <cjson/cJSON.h>

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

namespace {

// The two lists run in parallel: entry N of both makes up one line, so a_Lines must be at least as
// long as a_Buses.
std::string lineList(const std::vector<int32_t>& a_Buses, const std::vector<int32_t>& a_Lines)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Buses.size(); ++l_Index) {
        l_Text += (l_Index == 0 ? "" : " ") + lineName(a_Buses[l_Index], a_Lines[l_Index]);
    }
    return l_Text;
}

} // namespace

// Chooses the library call by the number of lines, closes the chassis, then reports either the
// refusal or the reserved lines.
tOutcome runReserve(cTriggerService& a_Session, const tCommand& a_Command)
{
    tChassisRequest l_Request(a_Session.library());
    tOutcome l_Outcome{kExitSuccess, 0};
    if (!a_Session.begin(a_Command, 1, l_Request, l_Outcome)) {
        return l_Outcome;
    }
    const std::vector<int32_t>& l_Buses = l_Request.m_Buses;
    const std::vector<int32_t>& l_Lines = l_Request.m_Lines;
    const uint32_t l_Handle = l_Request.m_Chassis.handle();
    // Stays -1 unless the call for several lines writes an index, so -1 means that no line was
    // singled out.
    int32_t l_FailedIndex = -1;
    int32_t l_Code = 0;
    // A single line needs no failing index. Several go to the library in one call, because
    // separate calls could leave the first ones reserved when a later one is refused.
    if (l_Buses.size() == 1) {
        l_Code = a_Session.library().SetReservation(l_Handle, l_Buses[0], l_Lines[0], 1);
    } else {
        l_Code = a_Session.library().SetReservationMultiple(l_Handle, static_cast<int32_t>(l_Buses.size()),
                                                            l_Buses.data(), l_Lines.data(), &l_FailedIndex);
    }
    // l_Handle is not to be used from here on. The explanation of a refusal below is therefore
    // built from the request and its lines, without asking the library about their state.
    l_Request.m_Chassis.close();
    const std::string l_Where = lineList(l_Buses, l_Lines) + " on " + l_Request.m_Shown + " for \"" +
                                l_Request.m_Label + "\"";
    if (l_Code < 0) {
        std::string l_At;
        // The index comes from the library and is checked against the list before use. With three
        // lines, 2 names the third, while -1 or 3 leaves the position out of the message.
        if (l_Buses.size() > 1 && l_FailedIndex >= 0 && static_cast<size_t>(l_FailedIndex) < l_Buses.size()) {
            l_At = " (refused at " + lineName(l_Buses[l_FailedIndex], l_Lines[l_FailedIndex]) + ")";
        }
        return a_Session.refuse("reserve " + l_Where + l_At, l_Code,
                                lineRefusal("reserve", l_Request, l_Buses, l_Lines));
    }
    cJSON* const l_pResult =
        newRequestResult("reserve", l_Request.m_Name, l_Request.m_pInfo, l_Request.m_Label, l_Request.m_Persistent);
    cJSON_AddItemToObject(l_pResult, "reserved", linePoints(l_Buses, l_Lines));
    a_Session.emit("reserved " + l_Where + (l_Request.m_Persistent ? "; stored for the next boot" : "") + "\n",
                   l_pResult);
    // A positive code does not undo the result just printed; it is reported after it as a warning.
    return l_Code > 0 ? a_Session.report("reserve " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
