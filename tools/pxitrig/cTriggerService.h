// One session of the trigger manager service as the tool runs it: the
// service initialised and started once, the commands carried out through
// the fifteen calls of the loaded library, scripts, and the reboot.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H
#define QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/tCommand.h"

namespace nPxiTrig_1_0 {

// Exit statuses of the tool.
enum tExitStatus { kExitSuccess = 0, kExitCallFailed = 1, kExitUsage = 2 };

struct tOutcome {
    int m_Exit;     // tExitStatus
    int32_t m_Code; // the first failing code of the library, 0 when none failed
};

// Every command opens the chassis for its client label, makes its calls
// and closes the handle again, as a short-lived client program would:
// reservations and routes of the maker's chassis stay with the chassis
// object in the service, those of another vendor's chassis in that
// vendor's library. Results go to the output stream, failures (the code's
// constant and meaning) to the error stream.
class cTriggerService {
public:
    // a_pDisk: the simulated disk, or null on a real controller.
    cTriggerService(const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk, std::ostream& a_Out,
                    std::ostream& a_Err);
    ~cTriggerService(); // stops the service when started

    // QORPXI_ChassisTrig_InitializeService, then StartService. False, with
    // the failure printed, when the initialisation failed.
    bool start(int32_t& a_rCode);
    // StopService, then FinalizeService.
    void stop();

    // Carries out one command (not run or demo).
    tOutcome execute(const tCommand& a_Command);
    // Runs a script (see the help of run); a_Name names it in messages.
    tOutcome runScript(std::istream& a_Script, const std::string& a_Name);

private:
    tOutcome listChassis(const tCommand& a_Command);
    tOutcome show(const tCommand& a_Command);
    tOutcome reserve(const tCommand& a_Command);
    tOutcome release(const tCommand& a_Command);
    tOutcome route(const tCommand& a_Command);
    tOutcome unroute(const tCommand& a_Command);
    tOutcome clear(const tCommand& a_Command);
    tOutcome reboot();
    tOutcome listCodes();

    // Opens the chassis named a_Name: the standard open for a number, the
    // extension open (options 1 when persistent, else 0) for a key or a
    // persistent request; reports a failure and returns its code.
    int32_t open(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                 bool a_Persistent, uint32_t& a_rHandle);
    // Reads the catalog and finds a_Name in it; null when either fails.
    const tChassisInfo* lookUp(const std::string& a_Name);
    std::string chassisName(const std::string& a_Name, const tChassisInfo* a_pInfo) const;

    // Prints "pxitrig: [CONTEXT: ]WHAT: CONSTANT (CODE): MEANING" to the
    // error stream (a warning for a positive code) and returns the outcome.
    tOutcome report(const std::string& a_What, int32_t a_Code);
    void note(const std::string& a_Text);
    tOutcome usage(const std::string& a_Text);

    const cTriggerLibrary& m_Library;
    cSimulatedDisk* m_pDisk; // not owned; null on a real controller
    std::ostream& m_Out;
    std::ostream& m_Err;
    bool m_Started;
    std::string m_Context;   // "FILE:LINE" while a script runs
    cChassisCatalog m_Catalog;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H
