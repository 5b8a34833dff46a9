// The signals through the C++ runtime's std::signal: the handler only
// stores the signal's number, which is all a handler may safely do; the
// tool looks at it between its steps. SIGTERM exists on Windows' runtime
// too but is never sent there; Ctrl-C arrives as SIGINT. pxitrig tool.
#include "tools/pxitrig/tInterruption.h"

#include <csignal>

namespace nPxiTrig_1_0 {

namespace {

volatile std::sig_atomic_t g_Signal = 0; // the signal that arrived, 0 for none

extern "C" void noteSignal(int a_Signal)
{
    if (g_Signal != 0) {
        // Asked twice: the user wants out now, clean-up or not.
        std::signal(a_Signal, SIG_DFL);
        std::raise(a_Signal);
        return;
    }
    g_Signal = a_Signal;
    // Some runtimes reset the handler before calling it.
    std::signal(a_Signal, noteSignal);
}

} // namespace

void noteInterruptions()
{
    std::signal(SIGINT, noteSignal);
    std::signal(SIGTERM, noteSignal);
}

bool interrupted()
{
    return g_Signal != 0;
}

void endAsInterrupted()
{
    const int l_Signal = g_Signal;
    if (l_Signal == 0) {
        return;
    }
    std::signal(l_Signal, SIG_DFL);
    std::raise(l_Signal);
}

} // namespace nPxiTrig_1_0
