// The tool's commands, one file each, over the session's shared helpers
// (cTriggerService), the public header's calls and the platform layer.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_COMMANDS_TCOMMANDRUNNERS_H
#define QORPXITRM_TOOLS_PXITRIG_COMMANDS_TCOMMANDRUNNERS_H

#include <iosfwd>
#include <string>

#include "tools/pxitrig/cTriggerService.h"
#include "tools/pxitrig/tCommand.h"

namespace nPxiTrig_1_0 {

// Carries out one command on a started session (help and codes need none).
using tCommandRunner = tOutcome (*)(cTriggerService& a_Session, const tCommand& a_Command);

tOutcome runChassis(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runShow(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runReserve(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runRelease(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runRoute(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runUnroute(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runClear(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runReboot(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runServe(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runCodes(cTriggerService& a_Session, const tCommand& a_Command);
tOutcome runHelp(cTriggerService& a_Session, const tCommand& a_Command);

// The runner of a command that execute carries out; null for run and demo,
// which need the whole invocation (main).
tCommandRunner findRunner(const std::string& a_Name);
// Whether the command needs the service started.
bool needsService(const std::string& a_Name);

// Opens the script of run: "-" is the standard input, else a regular file
// of at most kMaxScriptBytes (tCommand.h). False with the reason.
bool openScript(const std::string& a_Path, std::ifstream& a_rFile, std::string& a_rError);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_COMMANDS_TCOMMANDRUNNERS_H
