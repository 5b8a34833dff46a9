// The serve command: the listen address and the token worked out, the
// server opened, the address printed, requests served until Ctrl-C or
// SIGTERM. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_SERVE_CSERVECOMMAND_H
#define QORPXITRM_TOOLS_PXITRIG_SERVE_CSERVECOMMAND_H

#include "tools/pxitrig/cTriggerService.h"
#include "tools/pxitrig/tCommand.h"

namespace nPxiTrig_1_0 {

// Serves with a_Session (started; the caller stops it afterwards, which
// finalises the service). The server's own messages go to the session's
// output and error streams, which are held in memory while a request's
// command runs. Returns the tool's exit status.
int serveUntilStopped(cTriggerService& a_Session, const tCommand& a_Command);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_SERVE_CSERVECOMMAND_H
