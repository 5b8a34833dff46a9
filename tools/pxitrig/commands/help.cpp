// pxitrig help: the general help, or one command's. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <ostream>

namespace nPxiTrig_1_0 {

// Only the first argument is looked at. The help goes straight to the output stream instead of
// through emit, so it is plain text in JSON mode too.
tOutcome runHelp(cTriggerService& a_Session, const tCommand& a_Command)
{
    if (a_Command.m_Arguments.empty()) {
        a_Session.out() << generalHelp();
        return tOutcome{kExitSuccess, 0};
    }
    const tCommandEntry* const l_pEntry = findCommandEntry(a_Command.m_Arguments[0]);
    // Null means that no command has this name.
    if (l_pEntry == nullptr) {
        return a_Session.usage("unknown command '" + a_Command.m_Arguments[0] + "'");
    }
    a_Session.out() << commandHelp(*l_pEntry);
    return tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
