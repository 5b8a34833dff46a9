// pxitrig show: the trigger-line matrix of a chassis with what is stored
// for the next boot. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <ostream>

#include "qorpxitrm.h"
#include "tools/pxitrig/cLineMatrix.h"
#include "tools/pxitrig/cStoredSettings.h"

namespace nPxiTrig_1_0 {

// Fills the request itself instead of calling begin, because it takes no client label from the
// command and sets the persistent flag by the kind of chassis. It then reads all lines, closes the
// chassis and prints.
tOutcome runShow(cTriggerService& a_Session, const tCommand& a_Command)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!a_Session.catalog().read(l_Code, l_Detail)) {
        return a_Session.report("read the present chassis through the PXI query library", l_Code);
    }
    tChassisRequest l_Request(a_Session.library());
    l_Request.m_Name = a_Command.m_Arguments[0];
    l_Request.m_pInfo = a_Session.catalog().find(l_Request.m_Name);
    l_Request.m_Label = kDefaultLabel;
    // Another vendor's chassis opens only through the extension open with
    // option 1; reading lines stores nothing.
    l_Request.m_Persistent = l_Request.m_pInfo != nullptr && !l_Request.m_pInfo->m_IsMakers;
    l_Request.m_Shown = a_Session.chassisName(l_Request.m_Name, l_Request.m_pInfo);
    l_Code = a_Session.open(l_Request);
    // open has already reported the failure, so only the outcome is passed on.
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    const tChassisInfo* const l_pInfo = l_Request.m_pInfo;
    // Tested after the open, so a refusal by the library is reported first. A chassis that opens
    // but is not in the catalog has no key or bus list here to read a matrix with.
    if (l_pInfo == nullptr) {
        l_Request.m_Chassis.close();
        return a_Session.report("find " + l_Request.m_Shown + " among the present chassis",
                                kPXISA_ErrorInvalidParameter);
    }
    // Read before the matrix, which takes the stored settings as an input.
    cStoredSettings l_Stored;
    l_Stored.read(l_pInfo->m_Key);
    cLineMatrix l_Matrix;
    l_Matrix.read(a_Session.library(), l_Request.m_Chassis.handle(), l_pInfo->m_Buses, l_Stored);
    l_Request.m_Chassis.close();
    if (a_Session.json()) {
        a_Session.emit(std::string(), l_Matrix.renderJson(*l_pInfo, l_Stored));
    } else {
        a_Session.out() << l_Matrix.renderText(*l_pInfo, l_Stored);
    }
    // The matrix is printed even when a line could not be read; the first error is then reported
    // and becomes the outcome.
    if (l_Matrix.firstError() < 0) {
        return a_Session.report("read the lines of " + l_Request.m_Shown + " (PXISA_ChassisTrig_GetLineInformation)",
                                l_Matrix.firstError());
    }
    return tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
