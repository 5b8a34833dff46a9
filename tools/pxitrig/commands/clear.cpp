// pxitrig clear: ClearAllRoutesAndReservations for the client. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

// Opens the chassis through begin, makes the one clearing call and closes the handle before
// looking at the code, so success and failure both leave it closed.
tOutcome runClear(cTriggerService& a_Session, const tCommand& a_Command)
{
    tChassisRequest l_Request(a_Session.library());
    tOutcome l_Outcome{kExitSuccess, 0};
    // When begin returns false it has already reported the cause and set l_Outcome.
    if (!a_Session.begin(a_Command, 1, l_Request, l_Outcome)) {
        return l_Outcome;
    }
    const int32_t l_Code = a_Session.library().ClearAllRoutesAndReservations(l_Request.m_Chassis.handle());
    l_Request.m_Chassis.close();
    const std::string l_Where =
        "every route and reservation of \"" + l_Request.m_Label + "\" on " + l_Request.m_Shown;
    // Only a negative code is a failure. A positive one is a warning: the result is still emitted,
    // and the warning is reported after it.
    if (l_Code < 0) {
        return a_Session.report("clear " + l_Where, l_Code);
    }
    a_Session.emit("cleared " + l_Where + (l_Request.m_Persistent ? "; the chassis' stored settings are cleared" : "") +
                       "\n",
                   newRequestResult("clear", l_Request.m_Name, l_Request.m_pInfo, l_Request.m_Label,
                                    l_Request.m_Persistent));
    return l_Code > 0 ? a_Session.report("clear " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
