// One session of the trigger manager service as the tool runs it: the
// service initialised and started once, what every command shares (open a
// chassis for a client, report a refusal with the rule that explains it,
// print a result), scripts, and the reboot. The commands themselves are in
// commands/. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H
#define QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/tChassisRequest.h"
#include "tools/pxitrig/tCommand.h"
#include "tools/pxitrig/tRefusalFacts.h"

struct cJSON; // cjson/cJSON.h

namespace nPxiTrig_1_0 {

// Exit statuses of the tool.
// kExitNotInstalled: the simulated system's stand-ins (component sim) are
// missing, for the demo and --sim alike.
enum tExitStatus { kExitSuccess = 0, kExitCallFailed = 1, kExitUsage = 2, kExitNotInstalled = 3 };

struct tOutcome {
    int m_Exit;     // tExitStatus
    int32_t m_Code; // the first failing code of the library, 0 when none failed
};

// Whether another process holds the lock of the controller disk that the
// library uses now (QOR_RT_ROOT as set); a_rHolder receives its process id,
// 0 where the system cannot tell.
bool anotherServiceHoldsTheDisk(uint32_t& a_rHolder);

// The words "waited M:SS, ..." of the wait for a busy chassis, cut to fit
// a_Columns (the terminal's width): the time waited, the expected end (the
// background task's first attempt, a_FirstAttemptMs after the start) until
// it has passed, then the task's limit a_GivesUpMs. a_NowMs and the limits
// count from the start of the service. Empty when a_Columns is 0 (width
// unknown) or too narrow for the shortest form.
std::string busyCountdown(const std::string& a_Chassis, uint64_t a_WaitedMs, uint64_t a_NowMs,
                          uint32_t a_FirstAttemptMs, uint32_t a_GivesUpMs, size_t a_Columns);

// Every command opens the chassis for its client label, makes its calls
// and closes the handle again, as a short-lived client program would:
// reservations and routes of the maker's chassis stay with the chassis
// object in the service, those of another vendor's chassis in that
// vendor's library. Results go to the output stream, failures (the rule
// that refused a request where the tool can tell it, then the code and its
// constant) to the error stream. In JSON mode each result is a JSON
// document on the output stream and each failure or note a JSON object on
// one line of the error stream (tJsonOutput).
class cTriggerService {
public:
    // a_pDisk: the simulated disk, or null on a real controller.
    cTriggerService(const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk, std::ostream& a_Out,
                    std::ostream& a_Err);
    ~cTriggerService(); // stops the service when started

    // An open refused as busy (-52003, a chassis whose stored settings a
    // background task applies) is tried again as often as the task tries
    // until the task can have finished (its limit after the start of the
    // service, and a margin for its last attempt); false refuses at once.
    // On by default.
    void setWaitWhenBusy(bool a_Wait) { m_WaitWhenBusy = a_Wait; }
    // Every command's output and failures as JSON (see the class comment);
    // a script prints one JSON object per line of the script.
    void setJson(bool a_Json) { m_JsonAlways = a_Json; }
    // The diagnostic log the library writes (QORPXITRM_LOG); read to
    // explain a failed start.
    void setLogPath(const std::string& a_Path) { m_LogPath = a_Path; }
    // The width of the terminal of the error stream for the countdown of a
    // wait; 0 when it is unknown or the stream is no terminal.
    void setTerminalColumns(size_t a_Columns) { m_Columns = a_Columns; }

    // QORPXI_ChassisTrig_InitializeService, then StartService. False, with
    // the failure printed, when the initialisation failed.
    bool start(int32_t& a_rCode);
    // StopService, then FinalizeService.
    void stop();
    bool started() const { return m_Started; }

    // Carries out one command (not run or demo).
    tOutcome execute(const tCommand& a_Command);
    // Runs a script (see the help of run); a_Name names it in messages.
    tOutcome runScript(std::istream& a_Script, const std::string& a_Name);

    // --- What the commands share -----------------------------------------

    // The prologue of every command on one chassis: the BUS.LINE words from
    // a_FirstLine on, the chassis looked up among the present ones, and the
    // open for the command's label (see open). False with a_rOutcome set
    // when a word is not BUS.LINE or the open was refused (reported).
    bool begin(const tCommand& a_Command, size_t a_FirstLine, tChassisRequest& a_rRequest, tOutcome& a_rOutcome);
    // Opens a_rRequest's chassis: the standard open for a number, the
    // extension open (option 1 when persistent, else 0) for a key or a
    // persistent request, waiting while the chassis is busy (see
    // setWaitWhenBusy); reports a failure, explained by the table where a
    // rule applies, and returns its code.
    int32_t open(tChassisRequest& a_rRequest);

    // Prints "pxitrig: [CONTEXT: ]WHAT: CONSTANT (CODE): MEANING", or with
    // the explanation of a rule of the table that gives a_Code
    // "pxitrig: [CONTEXT: ]WHAT: EXPLANATION; the library answered CONSTANT
    // (CODE)", to the error stream (a warning for a positive code), or the
    // same as a JSON object, and returns the outcome.
    tOutcome report(const std::string& a_What, int32_t a_Code);
    tOutcome refuse(const std::string& a_What, int32_t a_Code, const tRefusal& a_Refusal);
    void note(const std::string& a_Text);
    tOutcome usage(const std::string& a_Text);
    // The result of a command: a_Text in text mode, the document a_pResult
    // (owned from here on; see tJsonOutput) in JSON mode.
    void emit(const std::string& a_Text, ::cJSON* a_pResult);
    bool json() const { return m_JsonAlways || m_JsonCommand; }

    const cTriggerLibrary& library() const { return m_Library; }
    cChassisCatalog& catalog() { return m_Catalog; }
    cSimulatedDisk* disk() { return m_pDisk; }
    std::ostream& out() { return m_Out; }
    std::ostream& errors() { return m_Err; }
    // Reads the catalog and finds a_Name in it; null when either fails.
    const tChassisInfo* lookUp(const std::string& a_Name);
    // "chassis 1", or chassis "KEY" for a key that no present chassis has.
    std::string chassisName(const std::string& a_Name, const tChassisInfo* a_pInfo) const;

private:
    tOutcome answer(const std::string& a_What, int32_t a_Code, const std::string& a_Explanation,
                    const std::string& a_Rule);
    int32_t openOnce(const tChassisRequest& a_Request, uint32_t& a_rHandle);
    int32_t waitWhileBusy(const tChassisRequest& a_Request, uint32_t& a_rHandle);
    // Once per session, after the first refusal: what the controller disk
    // (and the diagnostic log) shows about its cause, each finding with a
    // next step (cStartDiagnosis).
    void explain(const std::string& a_Call, int32_t a_Code);

    const cTriggerLibrary& m_Library;
    cSimulatedDisk* m_pDisk; // not owned; null on a real controller
    std::ostream& m_Out;
    std::ostream& m_Err;
    bool m_Started;
    bool m_WaitWhenBusy;
    std::string m_LogPath;   // setLogPath
    size_t m_Columns;        // setTerminalColumns
    bool m_Explained;        // explain has run
    bool m_JsonAlways;       // setJson
    bool m_JsonCommand;      // the command being carried out has --json
    uint64_t m_StartedMs;    // when the service was last initialised (tool's clock)
    std::string m_Context;   // "FILE:LINE" while a script runs
    std::string m_Script;    // the script's name while a script runs
    unsigned m_ScriptLine;   // its line number
    ::cJSON* m_pLineResult; // JSON result of the script line being run, or null
    ::cJSON* m_pLineError;  // JSON failure of the script line being run, or null
    cChassisCatalog m_Catalog;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H
