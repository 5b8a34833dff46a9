// Ctrl-C and SIGTERM: noted while the tool runs, so that a wait or a script
// stops at its next step and the tool ends the service and removes its
// temporary controller disk before it ends as the signal asked. pxitrig
// tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TINTERRUPTION_H
#define QORPXITRM_TOOLS_PXITRIG_TINTERRUPTION_H

namespace nPxiTrig_1_0 {

// From here on SIGINT and SIGTERM are noted instead of ending the process;
// a second one ends it at once, as the signal does by default.
void noteInterruptions();
// True once one of them arrived.
bool interrupted();
// After the clean-up: ends the process by the signal that arrived (its
// default action), so that the caller's shell sees how it ended. Returns
// only when no signal arrived.
void endAsInterrupted();

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TINTERRUPTION_H
