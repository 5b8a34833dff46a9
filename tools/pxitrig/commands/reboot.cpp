// pxitrig reboot: FinalizeService, then InitializeService again (on the
// simulated system with the stand-ins loaded afresh). pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <ostream>

#include "qorpxitrm.h"
#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

tOutcome runReboot(cTriggerService& a_Session, const tCommand&)
{
    a_Session.stop();
    if (a_Session.disk() != nullptr) {
        std::string l_Error;
        if (!a_Session.disk()->reloadStandIns(l_Error)) {
            a_Session.out().flush();
            a_Session.errors() << "pxitrig: " << l_Error << "\n";
            return tOutcome{kExitCallFailed, kQorPxiTrm_ErrorInvalidParameter};
        }
    }
    int32_t l_Code = 0;
    if (!a_Session.start(l_Code)) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    a_Session.emit("rebooted: the service was finalised and initialised again\n", newResult("reboot"));
    return tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
