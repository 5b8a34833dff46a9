// pxitrig serve: the trigger lines as a web page and a JSON interface,
// until Ctrl-C or SIGTERM (tools/pxitrig/serve). pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include "tools/pxitrig/serve/cServeCommand.h"

namespace nPxiTrig_1_0 {

tOutcome runServe(cTriggerService& a_Session, const tCommand& a_Command)
{
    return tOutcome{serveUntilStopped(a_Session, a_Command), 0};
}

} // namespace nPxiTrig_1_0
