// The table from command names to their runners. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

namespace nPxiTrig_1_0 {

namespace {

// Maps a command's name to the function that carries it out and to whether the service must be
// started first. Both lookups scan the one table by exact name, so a new command needs a single
// row.
struct tRunnerEntry {
    const char* m_pName;
    tCommandRunner m_Runner;
    bool m_NeedsService;
};

const tRunnerEntry g_Runners[] = {
    {"chassis", runChassis, true}, {"show", runShow, true},       {"reserve", runReserve, true},
    {"release", runRelease, true}, {"route", runRoute, true},     {"unroute", runUnroute, true},
    {"clear", runClear, true},     {"reboot", runReboot, true},   {"codes", runCodes, false},
    {"help", runHelp, false},      {"serve", runServe, true},
};

} // namespace

tCommandRunner findRunner(const std::string& a_Name)
{
    for (const tRunnerEntry& l_Entry : g_Runners) {
        if (a_Name == l_Entry.m_pName) {
            return l_Entry.m_Runner;
        }
    }
    return nullptr;
}

bool needsService(const std::string& a_Name)
{
    for (const tRunnerEntry& l_Entry : g_Runners) {
        if (a_Name == l_Entry.m_pName) {
            return l_Entry.m_NeedsService;
        }
    }
    // An unlisted name counts as needing the service: run and demo have no row, and main must
    // start a session for them.
    return true;
}

} // namespace nPxiTrig_1_0
