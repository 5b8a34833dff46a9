// pxitrig release: SetReservation with 0 for each line in turn, up to the
// first refusal. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <cjson/cJSON.h>

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

// Each line is released by its own call, so lines released before a refusal stay released and are
// printed as a result ahead of the failure.
tOutcome runRelease(cTriggerService& a_Session, const tCommand& a_Command)
{
    tChassisRequest l_Request(a_Session.library());
    tOutcome l_Outcome{kExitSuccess, 0};
    if (!a_Session.begin(a_Command, 1, l_Request, l_Outcome)) {
        return l_Outcome;
    }
    const std::vector<int32_t>& l_Buses = l_Request.m_Buses;
    const std::vector<int32_t>& l_Lines = l_Request.m_Lines;
    int32_t l_Code = 0;
    size_t l_Done = 0;
    for (; l_Done < l_Buses.size(); ++l_Done) {
        l_Code = a_Session.library().SetReservation(l_Request.m_Chassis.handle(), l_Buses[l_Done], l_Lines[l_Done], 0);
        if (l_Code < 0) {
            break;
        }
    }
    // The facts are collected before the close below, while addLineState still has an open chassis
    // to work with. One-element lists limit the explanation to the line that was refused.
    tRefusal l_Refusal;
    if (l_Code < 0) {
        const std::vector<int32_t> l_Bus(1, l_Buses[l_Done]);
        const std::vector<int32_t> l_Line(1, l_Lines[l_Done]);
        l_Refusal = lineRefusal("release", l_Request, l_Bus, l_Line);
        addLineState(l_Refusal, a_Session.library(), l_Request, l_Buses[l_Done], l_Lines[l_Done]);
    }
    l_Request.m_Chassis.close();
    const std::string l_Suffix = " on " + l_Request.m_Shown + " for \"" + l_Request.m_Label + "\"";
    const std::vector<int32_t> l_DoneBuses(l_Buses.begin(), l_Buses.begin() + l_Done);
    const std::vector<int32_t> l_DoneLines(l_Lines.begin(), l_Lines.begin() + l_Done);
    // When the first line is refused, text mode skips the result, which would name no line, while
    // JSON mode still gets a document with an empty "released" list.
    if (l_Done > 0 || a_Session.json()) {
        std::string l_Text = "released";
        for (size_t l_Index = 0; l_Index < l_Done; ++l_Index) {
            l_Text += " " + lineName(l_DoneBuses[l_Index], l_DoneLines[l_Index]);
        }
        cJSON* const l_pResult = newRequestResult("release", l_Request.m_Name, l_Request.m_pInfo, l_Request.m_Label,
                                                  l_Request.m_Persistent);
        cJSON_AddItemToObject(l_pResult, "released", linePoints(l_DoneBuses, l_DoneLines));
        a_Session.emit(l_Text + l_Suffix + (l_Request.m_Persistent ? "; removed from the stored settings" : "") + "\n",
                       l_pResult);
    }
    // Reached after a partial result as well, so the refusal decides the outcome even when some
    // lines were released.
    if (l_Code < 0) {
        return a_Session.refuse("release " + lineName(l_Buses[l_Done], l_Lines[l_Done]) + l_Suffix, l_Code,
                                l_Refusal);
    }
    return tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
