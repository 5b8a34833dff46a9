// One session of the trigger manager service as the tool runs it: the
// service initialised and started once, the commands carried out through
// the fifteen calls of the loaded library, scripts, and the reboot.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H
#define QORPXITRM_TOOLS_PXITRIG_CTRIGGERSERVICE_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/tCommand.h"

struct cJSON; // cjson/cJSON.h

namespace nPxiTrig_1_0 {

// Exit statuses of the tool.
enum tExitStatus { kExitSuccess = 0, kExitCallFailed = 1, kExitUsage = 2 };

struct tOutcome {
    int m_Exit;     // tExitStatus
    int32_t m_Code; // the first failing code of the library, 0 when none failed
};

// The background task of another vendor's chassis with stored settings:
// it waits this long after the service started before its first attempt,
// and gives up this long after the start.
const uint32_t kTaskFirstAttemptMs = 30000;
const uint32_t kTaskGivesUpMs = 180000;

// What the tool says when the service is refused because another process
// holds the controller disk (the library's lock file, or the tool's own lock
// of a --root disk).
extern const char* const kAnotherServiceOnDisk;

// Whether another process holds the lock file of the controller disk that
// the library uses now (QOR_RT_ROOT as set).
bool anotherServiceHoldsTheDisk();

// Every command opens the chassis for its client label, makes its calls
// and closes the handle again, as a short-lived client program would:
// reservations and routes of the maker's chassis stay with the chassis
// object in the service, those of another vendor's chassis in that
// vendor's library. Results go to the output stream, failures (the rule
// that refused a request where the tool can tell it, then the code and its
// constant) to the error stream. In JSON mode each result is a JSON
// document on the output stream and each failure or note a JSON object on
// one line of the error stream.
class cTriggerService {
public:
    // a_pDisk: the simulated disk, or null on a real controller.
    cTriggerService(const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk, std::ostream& a_Out,
                    std::ostream& a_Err);
    ~cTriggerService(); // stops the service when started

    // An open refused as busy (-52003, a chassis whose stored settings a
    // background task applies) is tried again every 100 ms until the task
    // can have finished, 3 minutes after the start of the service; false
    // refuses at once. On by default.
    void setWaitWhenBusy(bool a_Wait) { m_WaitWhenBusy = a_Wait; }
    // Every command's output and failures as JSON (see the class comment);
    // a script prints one JSON object per line of the script.
    void setJson(bool a_Json) { m_JsonAlways = a_Json; }
    // The diagnostic log (--log FILE) the library writes; read to explain
    // a failed start.
    void setLogPath(const std::string& a_Path) { m_LogPath = a_Path; }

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
    // persistent request, waiting while the chassis is busy (see
    // setWaitWhenBusy); reports a failure and returns its code.
    // A handle opened for one command, closed by close() or, on every other
    // way out of the command, when it goes.
    class tOpenedChassis {
    public:
        explicit tOpenedChassis(const cTriggerLibrary& a_Library) noexcept : m_Library(a_Library) {}
        ~tOpenedChassis() { close(); }
        tOpenedChassis(const tOpenedChassis&) = delete;
        tOpenedChassis& operator=(const tOpenedChassis&) = delete;

        void adopt(uint32_t a_Handle) noexcept
        {
            m_Handle = a_Handle;
            m_Open = true;
        }
        uint32_t handle() const noexcept { return m_Handle; }
        void close() noexcept
        {
            if (m_Open) {
                m_Open = false;
                m_Library.CloseChassis(m_Handle);
            }
        }

    private:
        const cTriggerLibrary& m_Library;
        uint32_t m_Handle = 0;
        bool m_Open = false; // the open succeeded, and nothing closed it yet
    };

    // On success (a code of 0 or a warning) a_rChassis holds the handle.
    int32_t open(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                 bool a_Persistent, tOpenedChassis& a_rChassis);
    int32_t openOnce(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                     bool a_Persistent, uint32_t& a_rHandle);
    int32_t waitWhileBusy(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                          bool a_Persistent, uint32_t& a_rHandle);
    // Reads the catalog and finds a_Name in it; null when either fails.
    const tChassisInfo* lookUp(const std::string& a_Name);
    std::string chassisName(const std::string& a_Name, const tChassisInfo* a_pInfo) const;
    // Why the open of a_Name was refused with a_Code, when the tool can
    // tell: the chassis is not present, the label is refused; else empty.
    std::string explainOpen(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                            int32_t a_Code) const;
    // Why a request on lines of a present chassis was refused with a_Code,
    // as far as the request itself shows it: a bus or a line out of range,
    // the same line twice in a row; else empty.
    std::string explainLines(const tChassisInfo* a_pInfo, const std::vector<int32_t>& a_Buses,
                             const std::vector<int32_t>& a_Lines, int32_t a_Code) const;

    // Prints "pxitrig: [CONTEXT: ]WHAT: CONSTANT (CODE): MEANING", or with
    // an explanation "pxitrig: [CONTEXT: ]WHAT: EXPLANATION; the library
    // answered CONSTANT (CODE)", to the error stream (a warning for a
    // positive code), or the same as a JSON object, and returns the outcome.
    tOutcome report(const std::string& a_What, int32_t a_Code, const std::string& a_Explanation = std::string());
    void note(const std::string& a_Text);
    // Once per session, after the first refusal: what the controller disk
    // (and the diagnostic log) shows about its cause, each finding with a
    // next step (cStartDiagnosis).
    void explain(const std::string& a_Call, int32_t a_Code);
    tOutcome usage(const std::string& a_Text);
    // The result of a command: a_Text in text mode, the document a_pResult
    // (owned from here on) in JSON mode.
    void emit(const std::string& a_Text, ::cJSON* a_pResult);
    bool json() const { return m_JsonAlways || m_JsonCommand; }

    const cTriggerLibrary& m_Library;
    cSimulatedDisk* m_pDisk; // not owned; null on a real controller
    std::ostream& m_Out;
    std::ostream& m_Err;
    bool m_Started;
    bool m_WaitWhenBusy;
    std::string m_LogPath;   // setLogPath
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
