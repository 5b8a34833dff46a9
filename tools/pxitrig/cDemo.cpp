// The demo's steps and their narration. pxitrig tool.
#include "tools/pxitrig/cDemo.h"

#include <ostream>
#include <vector>

#include "qorpxitrm.h"
#include "tools/pxitrig/tCodeTable.h"
#include "tools/pxitrig/tCommand.h"

namespace nPxiTrig_1_0 {

namespace {

// Plays a fixed script of commands against one trigger service and checks what comes back. Each
// step goes through the same splitLine and parseCommand as typed words would, then through the
// service's execute, whose exit and code are compared with the expected code. The steps share the
// service's state, so a later step relies on the reservations, routes and reboot of earlier ones.
// A mismatch is printed and counted but does not stop the run, and the count decides the exit
// code.
struct tDemoStep {
    const char* m_pNarration; // a paragraph before the step's commands, or null
    const char* m_pCommand;   // the words after "pxitrig"
    int32_t m_Expected;       // 0, or the refusal the step shows
};

// The order is part of the script. bob's refusal on 2.1 needs alice's reservation just before it,
// alice's routes into 2.0 and 2.1 follow her reservation of both, and the second show of chassis 1
// must come before the reboot to display what the reboot drops. A command inserted in between can
// change the result of those after it.
const tDemoStep g_Steps[] = {
    {"The PXI query library reports two chassis: the maker's own chassis 1 with\n"
     "three trigger-bus segments, and chassis 2 of another vendor, whose requests\n"
     "the library forwards to that vendor's trigger manager.",
     "chassis", 0},
    {"Before anything is done, every trigger line of chassis 1 is free.", "show 1", 0},
    {"Two clients reserve lines: alice takes 2.0 and 2.1 together in one call\n"
     "(PXISA_ChassisTrig_SetReservationMultiple), bob takes 3.5.",
     "reserve 1 2.0 2.1 --label alice", 0},
    {nullptr, "reserve 1 3.5 --label bob", 0},
    {"bob asks for alice's line 2.1: the library refuses.", "reserve 1 2.1 --label bob",
     kPXISA_ErrorLineReservedByOther},
    {"alice drives her line 2.0 from line 0 of bus 1 (PXISA_ChassisTrig_SetRoute;\n"
     "the source line needs no reservation).",
     "route 1 1.0 2.0 --label alice", 0},
    {"In route mode 1 a line may take a second source that also uses mode 1\n"
     "(QORPXI_ChassisTrig_SetRoute): alice drives 2.1 from 1.1, then from 3.1 too.",
     "route 1 1.1 2.1 --mode 1 --label alice", 0},
    {nullptr, "route 1 3.1 2.1 --mode 1 --label alice", 0},
    {"carol opens the chassis persistently (QORPXI_ChassisTrig_OpenChassis with\n"
     "option 1): her reservation of 3.7 and her route 2.7 -> 3.7 are stored for\n"
     "the next boot in C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json.",
     "reserve 1 3.7 --label carol --persistent", 0},
    {nullptr, "route 1 2.7 3.7 --label carol --persistent", 0},
    {"The matrix now. '*' marks the line stored for the next boot; of the two\n"
     "sources of 2.1 the line information reports the first.",
     "show 1", 0},
    {"Reboot: the service is finalised, so every handle and every setting that\n"
     "was not stored is gone, and initialised again, which re-applies what is\n"
     "stored.",
     "reboot", 0},
    {"After the reboot only carol's stored reservation and route are back.", "show 1", 0},
    {"Another vendor's chassis opens only persistently: the standard open\n"
     "(PXISA_ChassisTrig_OpenChassis) is refused.",
     "reserve 2 2.3 --label dave", kPXISA_ErrorUnsupported},
    {"Opened persistently, dave's reservation and route are forwarded to the\n"
     "vendor's trigger manager vendortrigman.dll and stored for the next boot.",
     "reserve 2 2.3 --label dave --persistent", 0},
    {nullptr, "route 2 1.3 2.3 --label dave --persistent", 0},
    {nullptr, "show 2", 0},
};

} // namespace

cDemo::cDemo(cTriggerService& a_Service, std::ostream& a_Out) : m_Service(a_Service), m_Out(a_Out) {}

int cDemo::run(const std::string& a_System, const std::string& a_Disk)
{
    m_Out << "pxitrig demo: the trigger manager on a simulated PXI system\n"
          << "  library          the trigger manager library, loaded at run time by name\n"
          << "  system           " << a_System << "\n"
          << "  controller disk  " << a_Disk << "\n";
    // Counts go up per executed or rejected command, not per narrated paragraph, so a step with
    // null narration counts too.
    unsigned l_Failed = 0;
    unsigned l_Count = 0;
    for (const tDemoStep& l_Step : g_Steps) {
        if (!m_Out) {
            // The reader stopped reading ('pxitrig demo | head -1'): nothing
            // more can be shown, and nothing went wrong.
            return kExitSuccess;
        }
        if (l_Step.m_pNarration != nullptr) {
            m_Out << "\n" << l_Step.m_pNarration << "\n";
        }
        m_Out << "$ pxitrig " << l_Step.m_pCommand << "\n";
        // Flushed before the command runs, so the narration and the command line are already out
        // while the service is working.
        m_Out.flush();
        std::vector<std::string> l_Words;
        std::string l_Error;
        tCommand l_Command;
        // Starts as a usage failure with code 0. If the words cannot be split or parsed, execute
        // is skipped and this value reaches the check below unchanged.
        tOutcome l_Outcome{kExitUsage, 0};
        if (splitLine(l_Step.m_pCommand, l_Words, l_Error) && parseCommand(l_Words, l_Command, l_Error)) {
            l_Outcome = m_Service.execute(l_Command);
        } else {
            m_Out << "pxitrig: " << l_Error << "\n";
        }
        ++l_Count;
        // The code alone is not enough: an unparsable step leaves code 0, which would match a step
        // that expects success. The exit value tells the two apart. A refusal passes when its code
        // is exactly the expected one, so another error code counts as a failure.
        const bool l_AsExpected = l_Outcome.m_Exit != kExitUsage && l_Outcome.m_Code == l_Step.m_Expected;
        if (!l_AsExpected) {
            ++l_Failed;
            m_Out << "demo: NOT AS EXPECTED: the demo expected "
                  << (l_Step.m_Expected == 0 ? std::string("success") : describeCode(l_Step.m_Expected)) << "\n";
        } else if (l_Step.m_Expected != 0) {
            m_Out << "(refused, as expected)\n";
        }
    }
    m_Out << "\n";
    if (l_Failed != 0) {
        m_Out << "demo: " << l_Failed << " of " << l_Count << " commands did not give the expected result\n";
        m_Out.flush();
        return kExitCallFailed;
    }
    m_Out << "demo done: " << l_Count << " commands, each with the expected result.\n";
    m_Out.flush();
    return kExitSuccess;
}

} // namespace nPxiTrig_1_0
