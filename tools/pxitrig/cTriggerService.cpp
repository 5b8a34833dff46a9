// The session the commands share: the service's start and stop, the open
// of a chassis with the wait while it is busy, the reports of refusals with
// the table's explanations, results, and scripts. pxitrig tool.
#include "tools/pxitrig/cTriggerService.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

#include "qorapal/tTime.h"
#include "qorpxitrm.h"
#include "tools/pxitrig/cStartDiagnosis.h"
#include "tools/pxitrig/commands/tCommandRunners.h"
#include "tools/pxitrig/tCodeTable.h"
#include "tools/pxitrig/tExplanationTable.h"
#include "tools/pxitrig/tInterruption.h"
#include "tools/pxitrig/tJsonOutput.h"
#include "tools/pxitrig/tLibraryFiles.h"

namespace nPxiTrig_1_0 {

namespace {

// How long past the task's limit the tool still waits, for the task's last
// attempt.
const uint32_t kBusyMarginMs = 2000;

// The name explain() compares with to tell a failed start from a refused request, and looks up in
// the diagnostic log.
const char kStartCall[] = "QORPXI_ChassisTrig_InitializeService";

uint64_t nowMs()
{
    return nQORAPAL000::currentTime(nQORAPAL000::kMillisecond);
}

std::string minutesAndSeconds(uint64_t a_Milliseconds)
{
    // Rounds down to whole seconds: 61500 ms gives 61 s, shown as "1:01". Minutes are not carried
    // into hours, so one hour reads "60:00".
    const uint64_t l_Seconds = a_Milliseconds / 1000;
    const std::string l_Rest = std::to_string(l_Seconds % 60);
    return std::to_string(l_Seconds / 60) + ":" + (l_Rest.size() < 2 ? "0" : "") + l_Rest;
}

// Parses BUS.LINE words from a_First on; false with the bad word.
bool parseLines(const std::vector<std::string>& a_Words, size_t a_First, std::vector<int32_t>& a_rBuses,
                std::vector<int32_t>& a_rLines, std::string& a_rBad)
{
    for (size_t l_Index = a_First; l_Index < a_Words.size(); ++l_Index) {
        int32_t l_Bus = 0;
        int32_t l_Line = 0;
        if (!parseLine(a_Words[l_Index], l_Bus, l_Line)) {
            // The pairs before the bad word stay in the two lists; a caller drops them on false.
            // Both lists grow together, so one index names the bus and the line of the same word.
            a_rBad = a_Words[l_Index];
            return false;
        }
        a_rBuses.push_back(l_Bus);
        a_rLines.push_back(l_Line);
    }
    return true;
}

// A line of text read with a bound on its length: false at the end of the
// stream or once a_rTotal (the bytes read so far, counted here) passes
// a_TotalLimit; a_rTooLong when the line had more than a_Limit bytes (the
// rest of it is skipped).
bool readBoundedLine(std::istream& a_Stream, size_t a_Limit, unsigned long long a_TotalLimit,
                     unsigned long long& a_rTotal, std::string& a_rLine, bool& a_rTooLong)
{
    a_rLine.clear();
    a_rTooLong = false;
    bool l_Any = false;
    // As getline would: what was written so far is shown before the tool
    // waits for input (a script read from a pipe, line by line).
    if (a_Stream.tie() != nullptr) {
        a_Stream.tie()->flush();
    }
    // The bytes are taken straight from the stream's buffer, which sets no state of the stream;
    // that is why the end of the input is marked by hand below.
    std::streambuf* const l_pBuffer = a_Stream.rdbuf();
    for (;;) {
        const int l_Char = l_pBuffer->sbumpc();
        if (l_Char == std::char_traits<char>::eof()) {
            a_Stream.setstate(std::ios::eofbit);
            // A last line without a newline still counts as a line; the call after it finds
            // nothing and returns false.
            return l_Any;
        }
        l_Any = true;
        // Newlines and skipped bytes count too. The total is left one above the limit, which is
        // how runScript tells a script that is too long from one that just ended.
        if (++a_rTotal > a_TotalLimit) {
            return false;
        }
        if (l_Char == '\n') {
            return true;
        }
        if (a_rLine.size() < a_Limit) {
            a_rLine += static_cast<char>(l_Char);
        } else {
            // Reading goes on to the newline without storing, so the next call starts at a true
            // line start and the line numbers stay right.
            a_rTooLong = true;
        }
    }
}

} // namespace

std::string busyCountdown(const std::string& a_Chassis, uint64_t a_WaitedMs, uint64_t a_NowMs,
                          uint32_t a_FirstAttemptMs, uint32_t a_GivesUpMs, size_t a_Columns)
{
    // Zero columns stands for no terminal width: there is no line to draw.
    if (a_Columns == 0) {
        return std::string();
    }
    // a_NowMs counts from the service's start, a_WaitedMs from the start of the wait. The
    // countdown first runs to the task's first attempt and, once that time has passed, to the
    // moment the task gives up.
    const bool l_BeforeFirst = a_NowMs < a_FirstAttemptMs;
    const uint64_t l_End = l_BeforeFirst ? a_FirstAttemptMs : a_GivesUpMs;
    // Rounded up to the next second, so that "0:00" appears only when the end is reached: 1 ms
    // left gives 1000 and "0:01", 1500 ms left gives 2499 and "0:02".
    const std::string l_Left = minutesAndSeconds(l_End > a_NowMs ? l_End - a_NowMs + 999 : 0);
    const std::string l_Waited = minutesAndSeconds(a_WaitedMs);
    // From the longest form to the shortest; the first that fits is shown.
    const std::vector<std::string> l_Forms = {
        "pxitrig: " + a_Chassis + " is busy; waited " + l_Waited +
            (l_BeforeFirst ? ", expected to end in " + l_Left + " (the background task's first attempt)"
                           : ", the task gives up in " + l_Left) +
            " (--no-wait refuses at once)",
        "pxitrig: " + a_Chassis + " is busy; waited " + l_Waited +
            (l_BeforeFirst ? ", expected to end in " + l_Left : ", the task gives up in " + l_Left),
        "pxitrig: busy; waited " + l_Waited + (l_BeforeFirst ? ", ends in " + l_Left : ", limit in " + l_Left),
        "busy " + l_Waited + (l_BeforeFirst ? " end " : " limit ") + l_Left,
    };
    for (const std::string& l_Form : l_Forms) {
        // One column stays free: a line that fills the last column wraps on
        // some terminals.
        if (l_Form.size() < a_Columns) {
            return l_Form;
        }
    }
    // Not even the shortest form fits, so the caller shows nothing.
    return std::string();
}

cTriggerService::cTriggerService(const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk, std::ostream& a_Out,
                                 std::ostream& a_Err)
    : m_Library(a_Library), m_pDisk(a_pDisk), m_Out(a_Out), m_Err(a_Err), m_Started(false), m_WaitWhenBusy(true),
      m_Columns(0), m_Explained(false), m_JsonAlways(false), m_JsonCommand(false), m_StartedMs(0), m_ScriptLine(0),
      m_pLineResult(nullptr), m_pLineError(nullptr)
{
}

cTriggerService::~cTriggerService()
{
    // Stops the service if the caller has not done so; stop() does nothing the second time. The
    // two JSON objects can still be held here when no script line took them over.
    stop();
    cJSON_Delete(m_pLineResult);
    cJSON_Delete(m_pLineError);
}

bool anotherServiceHoldsTheDisk(uint32_t& a_rHolder)
{
    // The library refuses a second service with the code it also gives for
    // other failures of its start; the disk's lock tells them apart.
    return nLibraryFiles::diskHeldElsewhere(a_rHolder);
}

bool cTriggerService::start(int32_t& a_rCode)
{
    // Negative codes are failures, positive ones warnings and zero is success; the whole class
    // sorts the library's answers this way.
    a_rCode = m_Library.InitializeService();
    // The background tasks started by the initialisation count their time
    // from about now.
    m_StartedMs = nowMs();
    if (a_rCode < 0) {
        tRefusal l_Refusal;
        l_Refusal.m_Request = "start";
        uint32_t l_Holder = 0;
        // The disk's lock is looked at only for the one code that a second service gets. For other
        // codes l_Holder stays 0 and no process is named below.
        l_Refusal.m_Facts.set("diskHeld",
                              a_rCode == kQorPxiTrm_ErrorNotInitialized && anotherServiceHoldsTheDisk(l_Holder));
        tExplanation l_Explanation =
            cExplanationTable::builtIn().explain("start", l_Refusal.m_Facts, l_Refusal.m_Fields, a_rCode);
        if (l_Explanation.m_Given && l_Holder != 0) {
            l_Explanation.m_Text += " (process " + std::to_string(l_Holder) + " holds the storage folder)";
        }
        // Explained from the disk before report() would explain it as a
        // request's refusal.
        const int32_t l_Code = a_rCode;
        // answer() ends a failure with explain() for a plain request, which would use up the one
        // diagnosis without knowing that this was a start. The flag is raised to keep that inner
        // call quiet.
        m_Explained = true;
        answer("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode, l_Explanation.m_Text,
               l_Explanation.m_Given ? l_Explanation.m_pRule->m_Id : std::string());
        // When the table has already given the reason, the flag stays up and the call below adds
        // nothing; otherwise it is lowered, and the call below diagnoses the start from the disk
        // and the log.
        m_Explained = l_Explanation.m_Given;
        explain(kStartCall, l_Code);
        // A failed initialisation leaves nothing to finalise; finalising is
        // harmless all the same.
        m_Library.FinalizeService();
        return false;
    }
    // A warning is shown but does not keep the service from starting.
    if (a_rCode > 0) {
        report("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode);
    }
    m_Library.StartService();
    // From here on stop() has work to do, execute() lets commands through that need the service,
    // and open() reads "not initialized" as a busy chassis.
    m_Started = true;
    return true;
}

void cTriggerService::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop. The order
    // mirrors start(): stop what was started, then finalise what was initialised.
    if (m_Started) {
        m_Library.StopService();
        m_Library.FinalizeService();
        m_Started = false;
    }
}

tOutcome cTriggerService::report(const std::string& a_What, int32_t a_Code)
{
    return answer(a_What, a_Code, std::string(), std::string());
}

tOutcome cTriggerService::refuse(const std::string& a_What, int32_t a_Code, const tRefusal& a_Refusal)
{
    const tExplanation l_Explanation =
        cExplanationTable::builtIn().explain(a_Refusal.m_Request, a_Refusal.m_Facts, a_Refusal.m_Fields, a_Code);
    // No rule fits the request and its facts, so the code's own description has to do.
    if (!l_Explanation.m_Given) {
        return report(a_What, a_Code);
    }
    // The text of a note rule goes along with the answer instead of replacing it: the code is
    // described as usual and the text follows as a note. The rule's name still reaches the JSON
    // error.
    if (l_Explanation.m_pRule->m_Note) {
        const tOutcome l_Outcome = answer(a_What, a_Code, std::string(), l_Explanation.m_pRule->m_Id);
        note(l_Explanation.m_Text);
        return l_Outcome;
    }
    return answer(a_What, a_Code, l_Explanation.m_Text, l_Explanation.m_pRule->m_Id);
}

tOutcome cTriggerService::answer(const std::string& a_What, int32_t a_Code, const std::string& a_Explanation,
                                 const std::string& a_Rule)
{
    // Null for a code the table does not know; the answer then shows the bare number, and the JSON
    // error has no constant or meaning.
    const tCodeInfo* l_pCode = findCode(a_Code);
    std::string l_Answer;
    if (a_Explanation.empty()) {
        l_Answer = describeCode(a_Code);
    } else if (l_pCode != nullptr) {
        l_Answer = a_Explanation + "; the library answered " + l_pCode->m_pName + " (" + std::to_string(a_Code) + ")";
    } else {
        l_Answer = a_Explanation + "; the library answered code " + std::to_string(a_Code);
    }
    const std::string l_Message = a_What + ": " + l_Answer;
    // Results and messages go to two streams. Flushing the output before each message keeps them
    // in order when both end on the same screen.
    m_Out.flush();
    if (json()) {
        cJSON* l_pError = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pError, "kind", a_Code > 0 ? "warning" : "refusal");
        cJSON_AddStringToObject(l_pError, "message", l_Message.c_str());
        cJSON_AddStringToObject(l_pError, "request", a_What.c_str());
        if (!a_Explanation.empty()) {
            cJSON_AddStringToObject(l_pError, "explanation", a_Explanation.c_str());
        }
        if (!a_Rule.empty()) {
            cJSON_AddStringToObject(l_pError, "rule", a_Rule.c_str());
        }
        cJSON_AddNumberToObject(l_pError, "code", a_Code);
        if (l_pCode != nullptr) {
            cJSON_AddStringToObject(l_pError, "constant", l_pCode->m_pName);
            cJSON_AddStringToObject(l_pError, "meaning", l_pCode->m_pMeaning);
        }
        if (!m_Script.empty()) {
            cJSON_AddStringToObject(l_pError, "script", m_Script.c_str());
            cJSON_AddNumberToObject(l_pError, "line", m_ScriptLine);
        }
        // Only the first failure of a script line is kept for that line's object; later ones still
        // go to the error stream. A copy is kept because the original goes into the stream line,
        // which is deleted below. Warnings are not kept.
        if (m_pLineError == nullptr && a_Code < 0) {
            m_pLineError = cJSON_Duplicate(l_pError, 1);
        }
        cJSON* const l_pLine = newStreamLine(a_Code > 0 ? "warning" : "error", l_pError);
        m_Err << printJson(l_pLine, false) << "\n";
        cJSON_Delete(l_pLine);
    } else {
        m_Err << "pxitrig: " << (a_Code > 0 ? "warning: " : "") << (m_Context.empty() ? "" : m_Context + ": ")
              << l_Message << "\n";
    }
    m_Err.flush();
    // The empty call name marks a request rather than the start. Warnings are not diagnosed.
    if (a_Code < 0) {
        explain(std::string(), a_Code);
    }
    // A warning ends as a success with code 0, so it does not change the result of a command or a
    // script.
    return tOutcome{a_Code < 0 ? kExitCallFailed : kExitSuccess, a_Code < 0 ? a_Code : 0};
}

void cTriggerService::explain(const std::string& a_Call, int32_t a_Code)
{
    // One diagnosis for each session: after the first, later failures show their code and the
    // table's explanation but no causes from the disk.
    if (m_Explained) {
        return;
    }
    m_Explained = true;
    const cStartDiagnosis l_Diagnosis(m_LogPath);
    const bool l_Start = a_Call == kStartCall;
    int32_t l_Record = 0;
    // The record is worth a note only when it tells more than the code already shown: it has to be
    // a failure and differ from a_Code.
    if (l_Start && l_Diagnosis.loggedRecordCode(a_Call, l_Record) && l_Record != a_Code && l_Record < 0) {
        note("the library's diagnostic log holds the start's status record: " + describeCode(l_Record));
    }
    // l_Record is still 0, meaning unknown, when this is not a start.
    const std::vector<tFinding> l_Findings = l_Diagnosis.explain(a_Call, a_Code, l_Record);
    m_Out.flush();
    for (const tFinding& l_Finding : l_Findings) {
        if (json()) {
            cJSON* l_pDiagnosis = cJSON_CreateObject();
            cJSON_AddStringToObject(l_pDiagnosis, "cause", l_Finding.m_Cause.c_str());
            cJSON_AddStringToObject(l_pDiagnosis, "nextStep", l_Finding.m_NextStep.c_str());
            cJSON* const l_pLine = newStreamLine("diagnosis", l_pDiagnosis);
            m_Err << printJson(l_pLine, false) << "\n";
            cJSON_Delete(l_pLine);
        } else {
            m_Err << "pxitrig: cause: " << l_Finding.m_Cause << "\n"
                  << "pxitrig: next step: " << l_Finding.m_NextStep << "\n";
        }
    }
    m_Err.flush();
    // The advice to use --log is given only for a start that the disk does not explain, and only
    // when no log was asked for already.
    if (l_Start && l_Findings.empty() && m_LogPath.empty()) {
        note("nothing on the controller disk explains it; 'pxitrig --log FILE ...' has the library record the "
             "status of each failed call in FILE");
    }
}

void cTriggerService::note(const std::string& a_Text)
{
    m_Out.flush();
    if (json()) {
        cJSON* const l_pNote = newStreamLine("note", cJSON_CreateString(a_Text.c_str()));
        m_Err << printJson(l_pNote, false) << "\n";
        cJSON_Delete(l_pNote);
    } else {
        m_Err << "pxitrig: note: " << a_Text << "\n";
    }
    m_Err.flush();
}

tOutcome cTriggerService::usage(const std::string& a_Text)
{
    m_Out.flush();
    if (json()) {
        cJSON* l_pError = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pError, "kind", "usage");
        cJSON_AddStringToObject(l_pError, "message", a_Text.c_str());
        if (!m_Script.empty()) {
            cJSON_AddStringToObject(l_pError, "script", m_Script.c_str());
            cJSON_AddNumberToObject(l_pError, "line", m_ScriptLine);
        }
        // As in answer(), the first error of a script line wins, whether it is a usage error or a
        // refusal.
        if (m_pLineError == nullptr) {
            m_pLineError = cJSON_Duplicate(l_pError, 1);
        }
        cJSON* const l_pLine = newStreamLine("error", l_pError);
        m_Err << printJson(l_pLine, false) << "\n";
        cJSON_Delete(l_pLine);
    } else {
        m_Err << "pxitrig: " << (m_Context.empty() ? "" : m_Context + ": ") << a_Text << "\n";
    }
    m_Err.flush();
    // The code is 0 because the fault lies in the words typed, not in an answer of the library.
    return tOutcome{kExitUsage, 0};
}

void cTriggerService::emit(const std::string& a_Text, cJSON* a_pResult)
{
    // emit() takes over a_pResult on every path: it is deleted here or after printing, or kept for
    // the script line. A caller must not use or delete it afterwards.
    if (!json()) {
        cJSON_Delete(a_pResult);
        m_Out << a_Text;
        return;
    }
    if (a_pResult == nullptr) {
        return;
    }
    // Applies when the whole run is in JSON. If only a script's command asks for JSON, its result
    // is printed at once like outside a script.
    if (m_JsonAlways && !m_Script.empty()) {
        // One line per line of the script: runScript prints it.
        cJSON_Delete(m_pLineResult);
        m_pLineResult = a_pResult;
        return;
    }
    m_Out << printJson(a_pResult, true) << "\n";
    cJSON_Delete(a_pResult);
}

const tChassisInfo* cTriggerService::lookUp(const std::string& a_Name)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    // A catalogue that cannot be read counts like an unknown chassis. Its code is not shown, since
    // the open goes ahead with the name as typed and the library gives the answer.
    if (!m_Catalog.read(l_Code, l_Detail)) {
        return nullptr;
    }
    return m_Catalog.find(a_Name);
}

std::string cTriggerService::chassisName(const std::string& a_Name, const tChassisInfo* a_pInfo) const
{
    uint32_t l_Number = 0;
    if (a_pInfo != nullptr) {
        return "chassis " + std::to_string(a_pInfo->m_Number);
    }
    // A number is shown bare, as in chassis 2, and any other name in quotes, as in chassis "abc".
    return cChassisCatalog::parseNumber(a_Name, l_Number) ? "chassis " + a_Name : "chassis \"" + a_Name + "\"";
}

bool cTriggerService::begin(const tCommand& a_Command, size_t a_FirstLine, tChassisRequest& a_rRequest,
                            tOutcome& a_rOutcome)
{
    // The command needs at least one argument, the chassis; a_FirstLine is the index of the first
    // BUS.LINE word after it.
    a_rRequest.m_Name = a_Command.m_Arguments[0];
    a_rRequest.m_Label = a_Command.m_Label;
    a_rRequest.m_Persistent = a_Command.m_Persistent;
    std::string l_Bad;
    // The words are checked before the chassis is opened, so a mistyped line changes nothing and
    // does not wait for a busy chassis.
    if (!parseLines(a_Command.m_Arguments, a_FirstLine, a_rRequest.m_Buses, a_rRequest.m_Lines, l_Bad)) {
        a_rOutcome = usage("'" + l_Bad + "' is not BUS.LINE");
        return false;
    }
    a_rRequest.m_pInfo = lookUp(a_rRequest.m_Name);
    a_rRequest.m_Shown = chassisName(a_rRequest.m_Name, a_rRequest.m_pInfo);
    const int32_t l_Code = open(a_rRequest);
    // open() has already told the user about the failure, so only the outcome is filled in. A
    // positive code is a warning and the command goes on with the open chassis.
    if (l_Code < 0) {
        a_rOutcome = tOutcome{kExitCallFailed, l_Code};
        return false;
    }
    return true;
}

int32_t cTriggerService::openOnce(const tChassisRequest& a_Request, uint32_t& a_rHandle)
{
    // Reset for each attempt, so no handle of an earlier one is left over.
    a_rHandle = 0;
    uint32_t l_Number = 0;
    // The plain open takes only a number and has no options, so a persistent request goes through
    // the open by key even when a number was typed.
    if (!a_Request.m_Persistent && cChassisCatalog::parseNumber(a_Request.m_Name, l_Number)) {
        return m_Library.OpenChassis(l_Number, a_Request.m_Label.c_str(), &a_rHandle);
    }
    // The extension open takes the chassis key; a number that no present
    // chassis has is passed as it stands, and the library refuses it.
    const std::string l_Key = a_Request.m_pInfo != nullptr ? a_Request.m_pInfo->m_Key : a_Request.m_Name;
    return m_Library.OpenChassisById(l_Key.c_str(), a_Request.m_Label.c_str(), &a_rHandle,
                                     a_Request.m_Persistent ? uint32_t(kQorPxiTrm_OpenPersistent) : uint32_t(kQorPxiTrm_OpenStandard));
}

int32_t cTriggerService::waitWhileBusy(const tChassisRequest& a_Request, uint32_t& a_rHandle)
{
    const std::string& l_Chassis = a_Request.m_Shown;
    // The task's own times, from the public header; the tool waits past
    // its limit by a margin for the task's last attempt.
    const uint64_t l_Deadline = m_StartedMs + kQorPxiTrm_StoredSettingsTaskGivesUpMs + kBusyMarginMs;
    // A person at a terminal sees one line that shows the wait; a pipe or a
    // file gets one note before and one after.
    const bool l_Live = !json() && m_Columns > 0;
    tFields l_Fields = cExplanationTable::commonFields();
    l_Fields["chassis"] = l_Chassis;
    // If the table lacks the rule, a short text of the tool's own takes its place, so the wait is
    // explained in any case.
    const tRule* const l_pBusy = cExplanationTable::builtIn().find("vendor-busy");
    const std::string l_Why = l_pBusy != nullptr ? cExplanationTable::format(l_pBusy->m_Text, l_Fields)
                                                 : l_Chassis + " is busy";
    if (!l_Live) {
        note(l_Why + "; waiting for it (--no-wait refuses at once)");
    }
    const uint64_t l_Begin = nowMs();
    std::string l_Shown;
    size_t l_Width = 0;
    // Starts as busy, so that a loop that ends before its first attempt is reported as given up or
    // interrupted and the caller gets a failure.
    int32_t l_Code = kQorPxiTrm_ErrorNotInitialized;
    for (;;) {
        const uint64_t l_Now = nowMs();
        // Checked before each pause, so the last attempt can come up to one pause after the
        // deadline, and an interruption is noticed between attempts.
        if (l_Now >= l_Deadline || interrupted()) {
            break;
        }
        if (l_Live) {
            const std::string l_Text =
                busyCountdown(l_Chassis, l_Now - l_Begin, l_Now - m_StartedMs, kQorPxiTrm_StoredSettingsTaskFirstAttemptMs,
                              kQorPxiTrm_StoredSettingsTaskGivesUpMs, m_Columns);
            // The text changes at most with the seconds, while the attempts may come faster; an
            // unchanged line is not drawn again.
            if (l_Text != l_Shown) {
                l_Shown = l_Text;
                // The widest text so far sets the width, and a shorter one is padded to cover what
                // it replaces: after 60 characters, a text of 55 gets 5 spaces.
                l_Width = std::max(l_Width, l_Text.size());
                m_Err << "\r" << l_Text << std::string(l_Width - l_Text.size(), ' ');
                m_Err.flush();
            }
        }
        nQORAPAL000::sleepFor(kQorPxiTrm_StoredSettingsTaskRetryMs);
        l_Code = openOnce(a_Request, a_rHandle);
        // Success, a warning or a different failure all end the wait; only the busy code leads to
        // another attempt.
        if (l_Code != kQorPxiTrm_ErrorNotInitialized) {
            break;
        }
    }
    // Wipes the live line and returns to its start, so that the note below does not run into it.
    if (l_Live && l_Width > 0) {
        m_Err << "\r" << std::string(l_Width, ' ') << "\r";
        m_Err.flush();
    }
    if (l_Code == kQorPxiTrm_ErrorNotInitialized && interrupted()) {
        note("interrupted while waiting for " + l_Chassis + " after " + minutesAndSeconds(nowMs() - l_Begin));
    } else if (l_Code == kQorPxiTrm_ErrorNotInitialized) {
        note("gave up waiting for " + l_Chassis + " after " + minutesAndSeconds(nowMs() - l_Begin));
    } else if (l_Live) {
        // Rounded to the nearest second: 2499 ms reads as 2 s and 2500 ms as 3 s.
        note(l_Chassis + " was busy for " + std::to_string((nowMs() - l_Begin + 500) / 1000) +
             " s: its background task has finished");
    } else {
        note(l_Chassis + " is no longer busy: its background task has finished");
    }
    return l_Code;
}

int32_t cTriggerService::open(tChassisRequest& a_rRequest)
{
    uint32_t l_Handle = 0;
    int32_t l_Code = openOnce(a_rRequest, l_Handle);
    // Busy (-52003 while the service runs): the chassis' stored-settings
    // task has not finished yet.
    const bool l_Busy = l_Code == kQorPxiTrm_ErrorNotInitialized && m_Started;
    const bool l_Waited = l_Busy && m_WaitWhenBusy;
    if (l_Waited) {
        l_Code = waitWhileBusy(a_rRequest, l_Handle);
    }
    // Warnings count as opened too, so the handle is handed to the request here, before anything
    // is reported; from then on m_Chassis holds it.
    if (l_Code >= 0) {
        a_rRequest.m_Chassis.adopt(l_Handle);
    }
    uint32_t l_Number = 0;
    // The same test as in openOnce(), so that the explanation is looked up for the open call that
    // was really made. Keep the two alike.
    const bool l_Standard = !a_rRequest.m_Persistent && cChassisCatalog::parseNumber(a_rRequest.m_Name, l_Number);
    const std::string l_What = "open " + a_rRequest.m_Shown + " for \"" + a_rRequest.m_Label + "\"";
    if (l_Code > 0 || (l_Code < 0 && l_Waited)) {
        // The wait's notes told why it was busy.
        report(l_What, l_Code);
    } else if (l_Code < 0) {
        // A failure without a wait is explained by the table from the facts of the request; this
        // includes a busy chassis when waiting is switched off.
        refuse(l_What, l_Code, openRefusal(l_Standard ? "open" : "openById", a_rRequest, m_Catalog));
    }
    return l_Code;
}

tOutcome cTriggerService::execute(const tCommand& a_Command)
{
    // Taken over before anything is written, since it decides the form of this command's messages
    // and results.
    m_JsonCommand = a_Command.m_Json;
    const std::string l_Name = a_Command.m_pEntry->m_pName;
    // Help is answered before the checks below, so it works without a running service.
    if (a_Command.m_Help) {
        m_Out << commandHelp(*a_Command.m_pEntry);
        return tOutcome{kExitSuccess, 0};
    }
    const tCommandRunner l_Runner = findRunner(l_Name);
    if (l_Runner == nullptr) {
        return usage(l_Name + " cannot be used here");
    }
    // Answered by the tool itself with the code for a service that is not initialised; the runner
    // is not called.
    if (needsService(l_Name) && !m_Started) {
        return report(a_Command.m_Text, kQorPxiTrm_ErrorNotInitialized);
    }
    return l_Runner(*this, a_Command);
}

tOutcome cTriggerService::runScript(std::istream& a_Script, const std::string& a_Name)
{
    tOutcome l_Result{kExitSuccess, 0};
    std::string l_Line;
    unsigned l_Number = 0;
    bool l_TooLong = false;
    unsigned long long l_Total = 0;
    // While m_Script is set, messages in JSON name the script and the line, and emit() keeps
    // results for the line's object. It is cleared at the end for that reason.
    m_Script = a_Name;
    while (!interrupted() &&
           readBoundedLine(a_Script, kMaxScriptLineBytes, kMaxScriptBytes, l_Total, l_Line, l_TooLong)) {
        ++l_Number;
        m_ScriptLine = l_Number;
        m_Context = a_Name + ":" + std::to_string(l_Number);
        // One line's choice of JSON must not carry over to the next, not even when the next fails
        // before execute() sets it.
        m_JsonCommand = false;
        // Drops what the line before left behind. Pointers moved into that line's object were set
        // to null, and deleting null does nothing.
        cJSON_Delete(m_pLineResult);
        cJSON_Delete(m_pLineError);
        m_pLineResult = nullptr;
        m_pLineError = nullptr;
        std::vector<std::string> l_Words;
        std::string l_Error;
        tOutcome l_Outcome{kExitSuccess, 0};
        tCommand l_Command;
        std::string l_Text = l_Line;
        // Scripts with Windows line ends leave a carriage return, which would spoil the echo and
        // the JSON command text.
        if (!l_Text.empty() && l_Text.back() == '\r') {
            l_Text.pop_back();
        }
        // The echo: in JSON Lines the command is a member of the line's
        // object instead.
        const bool l_Echo = !m_JsonAlways;
        // Only the start of such a line was stored, so it is neither run nor shown as a command.
        if (l_TooLong) {
            l_Text.clear();
            l_Outcome = usage("line " + std::to_string(l_Number) + " is longer than " +
                              std::to_string(kMaxScriptLineBytes) + " bytes, the longest line a script may have");
        } else if (!splitLine(l_Line, l_Words, l_Error)) {
            l_Outcome = usage(l_Error);
        } else if (l_Words.empty()) {
            // A line without words gives no echo and no JSON object, but it was counted, so later
            // messages name the right line.
            continue;
        } else if (!parseCommand(l_Words, l_Command, l_Error)) {
            // Without a parsed command the line is echoed as it was written; a parsed one is
            // echoed from its own text.
            if (l_Echo) {
                m_Out << "> " << l_Text << "\n";
            }
            l_Outcome = usage(l_Error);
        } else {
            l_Text = l_Command.m_Text;
            if (l_Echo) {
                m_Out << "> " << l_Command.m_Text << "\n";
            }
            // The command is valid by itself but its table entry keeps it out of scripts; the
            // script goes on with the next line.
            if (!l_Command.m_pEntry->m_InScript) {
                l_Outcome = usage(l_Command.m_Text + ": not a command of a script");
            } else {
                l_Outcome = execute(l_Command);
            }
        }
        if (m_JsonAlways) {
            cJSON* const l_pLine = cJSON_CreateObject();
            cJSON_AddNumberToObject(l_pLine, "format", kJsonFormat);
            cJSON_AddStringToObject(l_pLine, "script", a_Name.c_str());
            cJSON_AddNumberToObject(l_pLine, "line", l_Number);
            cJSON_AddStringToObject(l_pLine, "command", l_Text.c_str());
            cJSON_AddNumberToObject(l_pLine, "exit", l_Outcome.m_Exit);
            cJSON_AddNumberToObject(l_pLine, "code", l_Outcome.m_Code);
            if (m_pLineResult != nullptr) {
                // The line's object owns the result from here on and frees it below. The pointer
                // is set to null so that it is not freed a second time; the same goes for the
                // error.
                cJSON_AddItemToObject(l_pLine, "result", m_pLineResult);
                m_pLineResult = nullptr;
            }
            if (m_pLineError != nullptr) {
                cJSON_AddItemToObject(l_pLine, "error", m_pLineError);
                m_pLineError = nullptr;
            }
            m_Out << printJson(l_pLine, false) << "\n";
            cJSON_Delete(l_pLine);
        }
        // A failed line does not end the script. The script's exit is the highest of its lines.
        if (l_Outcome.m_Exit > l_Result.m_Exit) {
            l_Result.m_Exit = l_Outcome.m_Exit;
        }
        // The first code other than 0 is kept: lines answering 0, -52003 and -52008 give -52003.
        // It can therefore come from another line than the exit.
        if (l_Result.m_Code == 0) {
            l_Result.m_Code = l_Outcome.m_Code;
        }
    }
    // Only the reader's stop at the limit leaves the total above it; a script of exactly the limit
    // ends normally. The line in which the limit was passed is not run.
    if (l_Total > kMaxScriptBytes) {
        // The standard input has no size to check first (a device, an
        // endless pipe): the script ends where the limit is passed.
        m_Context = a_Name + ":" + std::to_string(l_Number + 1);
        // This exit replaces the one gathered from the lines, while the code of the first failed
        // line stays.
        l_Result.m_Exit = usage("the script is longer than " + std::to_string(kMaxScriptBytes) +
                                " bytes, the most a script may have; the rest is not read")
                              .m_Exit;
    }
    // Messages after the script must not name its last line any more, and results are printed
    // directly again.
    m_Context.clear();
    m_Script.clear();
    m_ScriptLine = 0;
    m_JsonCommand = false;
    m_Out.flush();
    return l_Result;
}

} // namespace nPxiTrig_1_0
