// Carrying out the tool's commands through the loaded library. pxitrig tool.
#include "tools/pxitrig/cTriggerService.h"

#include "tools/pxitrig/cStartDiagnosis.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

#include "qorapal/tConsole.h"
#include "qorapal/tFileLock.h"
#include "qorapal/tTime.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "tools/pxitrig/cLineMatrix.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/tCodeTable.h"

namespace nPxiTrig_1_0 {

namespace {

// Carries out parsed commands through the loaded library and writes the answers as text or JSON.
// execute picks the handler; runScript feeds it line by line. Handlers that work on a chassis look
// it up, open it, make their calls, close it, then emit a result or report a refusal with an
// explanation. start must succeed before such a handler runs, stop undoes it, and reboot does
// both. The script members and the two kept JSON items tie report, usage and emit to the current
// script line, while m_Explained limits how often the disk is diagnosed.
const char kStoredNote[] = "; stored for the next boot";
// How often a busy chassis is asked again, as often as the background task
// tries; and how long past the task's 3 minutes the tool still waits, for
// the task's last attempt.
const uint32_t kBusyPollMs = 100;
const uint32_t kBusyMarginMs = 2000;

uint64_t nowMs()
{
    return nQORAPAL000::currentTime(nQORAPAL000::kMillisecond);
}

// "1", "1 and 2", "1, 2 and 3".
template <class tItem>
std::string andList(const std::vector<tItem>& a_Items)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Items.size(); ++l_Index) {
        if (l_Index > 0) {
            // The last item gets " and ", the others a comma: of three items, index 1 gets ", "
            // and index 2 gets " and ". An empty list gives an empty text.
            l_Text += l_Index + 1 == a_Items.size() ? " and " : ", ";
        }
        l_Text += std::to_string(a_Items[l_Index]);
    }
    return l_Text;
}

std::string minutesAndSeconds(uint64_t a_Milliseconds)
{
    // Rounds up, so a started second counts whole: 61001 ms becomes 62 s and prints as 1:02, and
    // only 0 ms prints as 0:00.
    const uint64_t l_Seconds = (a_Milliseconds + 999) / 1000;
    const std::string l_Rest = std::to_string(l_Seconds % 60);
    return std::to_string(l_Seconds / 60) + ":" + (l_Rest.size() < 2 ? "0" : "") + l_Rest;
}

// The caller owns the returned object until it is added to a parent.
cJSON* pointJson(int32_t a_Bus, int32_t a_Line)
{
    cJSON* l_pPoint = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pPoint, "bus", a_Bus);
    cJSON_AddNumberToObject(l_pPoint, "line", a_Line);
    return l_pPoint;
}

cJSON* linesJson(const std::vector<int32_t>& a_Buses, const std::vector<int32_t>& a_Lines)
{
    cJSON* l_pList = cJSON_CreateArray();
    // Pairs the two lists by index and stops at the end of the shorter one.
    for (size_t l_Index = 0; l_Index < a_Buses.size() && l_Index < a_Lines.size(); ++l_Index) {
        cJSON_AddItemToArray(l_pList, pointJson(a_Buses[l_Index], a_Lines[l_Index]));
    }
    return l_pList;
}

// The members every request's result has: the chassis, the client, the
// persistence.
cJSON* requestJson(const char* a_pCommand, const std::string& a_Name, const tChassisInfo* a_pInfo,
                   const std::string& a_Label, bool a_Persistent)
{
    cJSON* l_pResult = cJSON_CreateObject();
    cJSON_AddStringToObject(l_pResult, "command", a_pCommand);
    if (a_pInfo != nullptr) {
        cJSON_AddNumberToObject(l_pResult, "chassis", a_pInfo->m_Number);
        cJSON_AddStringToObject(l_pResult, "key", a_pInfo->m_Key.c_str());
    } else {
        // Without a catalog entry "chassis" is the user's word as a string instead of a number,
        // and there is no "key" member.
        cJSON_AddStringToObject(l_pResult, "chassis", a_Name.c_str());
    }
    cJSON_AddStringToObject(l_pResult, "label", a_Label.c_str());
    cJSON_AddBoolToObject(l_pResult, "persistent", a_Persistent ? 1 : 0);
    return l_pResult;
}

std::string printJson(const cJSON* a_pItem, bool a_Formatted)
{
    // cJSON allocates the text, so it is copied and released here; a failed print gives the word
    // null. a_pItem stays with the caller.
    char* l_pText = a_Formatted ? cJSON_Print(a_pItem) : cJSON_PrintUnformatted(a_pItem);
    std::string l_Text = l_pText != nullptr ? l_pText : "null";
    cJSON_free(l_pText);
    return l_Text;
}

// For messages only: quotes inside a_Text are not escaped. In JSON output cJSON escapes the
// strings itself.
std::string quoted(const std::string& a_Text)
{
    return "\"" + a_Text + "\"";
}

std::string lineName(int32_t a_Bus, int32_t a_Line)
{
    return std::to_string(a_Bus) + "." + std::to_string(a_Line);
}

std::string busList(const std::vector<int32_t>& a_Buses)
{
    std::string l_Text;
    for (const int32_t l_Bus : a_Buses) {
        l_Text += (l_Text.empty() ? "" : ", ") + std::to_string(l_Bus);
    }
    return l_Text.empty() ? "none" : l_Text;
}

// Who carries out the requests of a chassis, as the library decides it.
std::string managedBy(const tChassisInfo& a_Chassis)
{
    // The first test that holds decides, so the vendor fields matter only for a chassis that is
    // not the maker's. The vendor name "None" counts like an empty one.
    if (a_Chassis.m_IsMakers) {
        return "the maker's chassis: this trigger manager keeps its lines";
    }
    if (a_Chassis.m_VendorName.empty() || a_Chassis.m_VendorName == "None") {
        return "another vendor's chassis without a trigger manager: not supported";
    }
    return "another vendor's chassis: forwarded to " + a_Chassis.m_VendorName + "'s trigger manager " +
           (a_Chassis.m_VendorLibrary.empty() ? std::string("(no library named)") : a_Chassis.m_VendorLibrary);
}

// Parses BUS.LINE words from a_First on; false with the bad word.
bool parseLines(const std::vector<std::string>& a_Words, size_t a_First, std::vector<int32_t>& a_rBuses,
                std::vector<int32_t>& a_rLines, std::string& a_rBad)
{
    // Callers pass 1 for a_First because word 0 is the chassis. Bus and line of one word land at
    // the same index of the two lists; after false the lists hold the words before the bad one.
    for (size_t l_Index = a_First; l_Index < a_Words.size(); ++l_Index) {
        int32_t l_Bus = 0;
        int32_t l_Line = 0;
        if (!parseLine(a_Words[l_Index], l_Bus, l_Line)) {
            a_rBad = a_Words[l_Index];
            return false;
        }
        a_rBuses.push_back(l_Bus);
        a_rLines.push_back(l_Line);
    }
    return true;
}

std::string lineList(const std::vector<int32_t>& a_Buses, const std::vector<int32_t>& a_Lines)
{
    std::string l_Text;
    // Needs a_Lines to be at least as long as a_Buses, which parseLines ensures by adding to both
    // together.
    for (size_t l_Index = 0; l_Index < a_Buses.size(); ++l_Index) {
        l_Text += (l_Index == 0 ? "" : " ") + lineName(a_Buses[l_Index], a_Lines[l_Index]);
    }
    return l_Text;
}

} // namespace

// Starts nothing: until start succeeds m_Started is false and execute refuses the commands that
// need the service.
cTriggerService::cTriggerService(const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk, std::ostream& a_Out,
                                 std::ostream& a_Err)
    : m_Library(a_Library), m_pDisk(a_pDisk), m_Out(a_Out), m_Err(a_Err), m_Started(false), m_WaitWhenBusy(true),
      m_Explained(false), m_JsonAlways(false), m_JsonCommand(false), m_StartedMs(0), m_ScriptLine(0), m_pLineResult(nullptr),
      m_pLineError(nullptr)
{
}

// Ends the service if it still runs, then frees the JSON items a last script line may have left;
// cJSON_Delete accepts null.
cTriggerService::~cTriggerService()
{
    stop();
    cJSON_Delete(m_pLineResult);
    cJSON_Delete(m_pLineError);
}

const char* const kAnotherServiceOnDisk =
    "another process runs the trigger manager on this controller disk; on a live controller, stop the host service "
    "first";

bool anotherServiceHoldsTheDisk()
{
    // The library refuses a second service with the code it also gives for
    // other failures of its start; the lock file tells them apart.
    nQORAPAL000::tFileLock l_Probe;
    // Only a lock held elsewhere counts as yes. Getting the lock or failing in another way means
    // no, and start then goes on with its general failure branch.
    return l_Probe.acquire(nQORPXITRM_4_0_1::cBootPersistentStorage::LockFilePath()) ==
           nQORAPAL000::tFileLock::kHeldElsewhere;
}

// Initialises and starts the service. A negative code gives false after it was reported; a
// positive one is shown as a warning and the start goes on, so a_rCode can be above zero on true.
bool cTriggerService::start(int32_t& a_rCode)
{
    a_rCode = m_Library.InitializeService();
    // The background tasks started by the initialisation count their time
    // from about now.
    m_StartedMs = nowMs();
    // Asked first, because the branch below would take the same code for a failed start and look
    // for faults in the files instead.
    if (a_rCode == kQorPxiTrm_ErrorNotInitialized && anotherServiceHoldsTheDisk()) {
        report("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode, kAnotherServiceOnDisk);
        return false;
    }
    if (a_rCode < 0) {
        // Explained from the disk before report() would explain it as a
        // request's refusal.
        const int32_t l_Code = a_rCode;
        // With the flag set, the explain call inside report returns at once. Clearing it lets the
        // call below run with the export's name, which explain needs to recognise a start and look
        // up its log record. The refusal is thus printed before its causes.
        m_Explained = true;
        report("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode);
        m_Explained = false;
        explain("QORPXI_ChassisTrig_InitializeService", l_Code);
        // A failed initialisation leaves nothing to finalise; finalising is
        // harmless all the same.
        m_Library.FinalizeService();
        return false;
    }
    if (a_rCode > 0) {
        report("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode);
    }
    m_Library.StartService();
    // From here on open reads -52003 as a busy chassis, and stop has something to undo.
    m_Started = true;
    return true;
}

// Undoes start in reverse order. A second call does nothing, so the destructor can follow a stop
// made by reboot.
void cTriggerService::stop()
{
    if (m_Started) {
        m_Library.StopService();
        m_Library.FinalizeService();
        m_Started = false;
    }
}

// Writes a refusal (negative code) or a warning (positive code) to the error stream and turns it
// into the command's outcome. Only a negative code gives kExitCallFailed and is passed on; a
// warning ends as success with code 0. A given explanation leads the message, with the library's
// code named behind it; otherwise describeCode supplies the text.
tOutcome cTriggerService::report(const std::string& a_What, int32_t a_Code, const std::string& a_Explanation)
{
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
    // Pending normal output goes out first, so the message appears after it when both streams end
    // in the same place.
    m_Out.flush();
    if (json()) {
        cJSON* l_pError = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pError, "kind", a_Code > 0 ? "warning" : "refusal");
        cJSON_AddStringToObject(l_pError, "message", l_Message.c_str());
        cJSON_AddStringToObject(l_pError, "request", a_What.c_str());
        if (!a_Explanation.empty()) {
            cJSON_AddStringToObject(l_pError, "explanation", a_Explanation.c_str());
        }
        cJSON_AddNumberToObject(l_pError, "code", a_Code);
        if (l_pCode != nullptr) {
            cJSON_AddStringToObject(l_pError, "constant", l_pCode->m_pName);
            cJSON_AddStringToObject(l_pError, "meaning", l_pCode->m_pMeaning);
        }
        // The script's name and line are separate members here; the text form puts the same place
        // in front through m_Context.
        if (!m_Script.empty()) {
            cJSON_AddStringToObject(l_pError, "script", m_Script.c_str());
            cJSON_AddNumberToObject(l_pError, "line", m_ScriptLine);
        }
        cJSON* l_pLine = cJSON_CreateObject();
        cJSON_AddItemToObject(l_pLine, a_Code > 0 ? "warning" : "error", l_pError);
        // Printed unformatted so that each message takes exactly one line of the error stream.
        m_Err << printJson(l_pLine, false) << "\n";
        // Keeps the line's first error for runScript, which adds it to the line's object; warnings
        // are not kept. A copy is needed because l_pError belongs to l_pLine and is deleted with
        // it.
        if (m_pLineError == nullptr && a_Code < 0) {
            m_pLineError = cJSON_Duplicate(l_pError, 1);
        }
        cJSON_Delete(l_pLine);
    } else {
        m_Err << "pxitrig: " << (a_Code > 0 ? "warning: " : "") << (m_Context.empty() ? "" : m_Context + ": ")
              << l_Message << "\n";
    }
    m_Err.flush();
    if (a_Code < 0) {
        // The empty call name marks a refused request rather than a failed start. It runs after
        // the message is written, so causes follow the refusal they belong to.
        explain(std::string(), a_Code);
    }
    return tOutcome{a_Code < 0 ? kExitCallFailed : kExitSuccess, a_Code < 0 ? a_Code : 0};
}

// Prints what the controller disk shows as the cause of a refusal. The flag is set even when
// nothing is found, so later refusals get no diagnosis until a failed start clears it.
void cTriggerService::explain(const std::string& a_Call, int32_t a_Code)
{
    if (m_Explained) {
        return;
    }
    m_Explained = true;
    const cStartDiagnosis l_Diagnosis(m_LogPath);
    const bool l_Start = a_Call == "QORPXI_ChassisTrig_InitializeService";
    int32_t l_Record = 0;
    // The log is asked only for a start, and its code is worth a note only when it says more than
    // the call did. If the start returned -52003 and the record holds -52005, the note names
    // -52005. The record goes to the diagnosis below either way.
    if (l_Start && l_Diagnosis.loggedRecordCode(a_Call, l_Record) && l_Record != a_Code && l_Record < 0) {
        note("the library's diagnostic log holds the start's status record: " + describeCode(l_Record));
    }
    const std::vector<tFinding> l_Findings = l_Diagnosis.explain(a_Call, a_Code, l_Record);
    m_Out.flush();
    for (const tFinding& l_Finding : l_Findings) {
        // Each finding gets a line of its own, as an object with cause and next step or as two
        // text lines.
        if (json()) {
            cJSON* l_pDiagnosis = cJSON_CreateObject();
            cJSON_AddStringToObject(l_pDiagnosis, "cause", l_Finding.m_Cause.c_str());
            cJSON_AddStringToObject(l_pDiagnosis, "nextStep", l_Finding.m_NextStep.c_str());
            cJSON* l_pLine = cJSON_CreateObject();
            cJSON_AddItemToObject(l_pLine, "diagnosis", l_pDiagnosis);
            m_Err << printJson(l_pLine, false) << "\n";
            cJSON_Delete(l_pLine);
        } else {
            m_Err << "pxitrig: cause: " << l_Finding.m_Cause << "\n"
                  << "pxitrig: next step: " << l_Finding.m_NextStep << "\n";
        }
    }
    m_Err.flush();
    // The hint to use the log appears only for a start that the disk does not explain and that ran
    // without a log.
    if (l_Start && l_Findings.empty() && m_LogPath.empty()) {
        note("nothing on the controller disk explains it; 'pxitrig --log FILE ...' has the library record the "
             "status of each failed call in FILE");
    }
}

// Adds information without touching the outcome: it returns nothing, and unlike an error it is not
// kept for the script line's object.
void cTriggerService::note(const std::string& a_Text)
{
    m_Out.flush();
    if (json()) {
        cJSON* l_pNote = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pNote, "note", a_Text.c_str());
        m_Err << printJson(l_pNote, false) << "\n";
        cJSON_Delete(l_pNote);
    } else {
        m_Err << "pxitrig: note: " << a_Text << "\n";
    }
    m_Err.flush();
}

// Reports a fault in the command's own words. Its outcome is kExitUsage with code 0, as no library
// code belongs to it, and the disk is not diagnosed.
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
        cJSON* l_pLine = cJSON_CreateObject();
        cJSON_AddItemToObject(l_pLine, "error", l_pError);
        m_Err << printJson(l_pLine, false) << "\n";
        // Kept only when the script line has no error yet, as in report, so the first one reaches
        // the line's object.
        if (m_pLineError == nullptr) {
            m_pLineError = cJSON_Duplicate(l_pError, 1);
        }
        cJSON_Delete(l_pLine);
    } else {
        m_Err << "pxitrig: " << (m_Context.empty() ? "" : m_Context + ": ") << a_Text << "\n";
    }
    m_Err.flush();
    return tOutcome{kExitUsage, 0};
}

// Takes over a_pResult on every path: it is deleted in text mode, printed, or kept for runScript.
// Callers can therefore pass both forms and must not use the item afterwards.
void cTriggerService::emit(const std::string& a_Text, cJSON* a_pResult)
{
    if (!json()) {
        cJSON_Delete(a_pResult);
        m_Out << a_Text;
        return;
    }
    // Null can come from show, whose text is parsed back into JSON; nothing is printed then.
    if (a_pResult == nullptr) {
        return;
    }
    if (m_JsonAlways && !m_Script.empty()) {
        // One line per line of the script: runScript prints it.
        cJSON_Delete(m_pLineResult);
        // The item now belongs to the member, which is why it is not deleted here. A second result
        // on the same script line replaces the first.
        m_pLineResult = a_pResult;
        return;
    }
    m_Out << printJson(a_pResult, true) << "\n";
    cJSON_Delete(a_pResult);
}

// Null means either that the catalog could not be read or that it has no such chassis. The callers
// go on to open by name and let the library refuse; listChassis and show read the catalog
// themselves to report a failed read.
const tChassisInfo* cTriggerService::lookUp(const std::string& a_Name)
{
    int32_t l_Code = 0;
    std::string l_Detail;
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
    // A word that parses as a number is shown plain, as in chassis 2; other words are put in
    // quotes.
    return cChassisCatalog::parseNumber(a_Name, l_Number) ? "chassis " + a_Name : "chassis " + quoted(a_Name);
}

// Makes one attempt to open, without waiting or reporting. A number without persistence goes
// through the standard open; a key, or a persistent request, goes through the extension open, with
// option 1 for persistence.
int32_t cTriggerService::openOnce(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                                  bool a_Persistent, uint32_t& a_rHandle)
{
    a_rHandle = 0;
    uint32_t l_Number = 0;
    if (!a_Persistent && cChassisCatalog::parseNumber(a_Name, l_Number)) {
        return m_Library.OpenChassis(l_Number, a_Label.c_str(), &a_rHandle);
    }
    // The extension open takes the chassis key; a number that no present
    // chassis has is passed as it stands, and the library refuses it.
    const std::string l_Key = a_pInfo != nullptr ? a_pInfo->m_Key : a_Name;
    return m_Library.OpenChassisById(l_Key.c_str(), a_Label.c_str(), &a_rHandle, a_Persistent ? 1u : 0u);
}

// Repeats the open until it gives something other than -52003 or the background task's time is
// over. Returns the last code; a_rHandle is the one set by the last attempt.
int32_t cTriggerService::waitWhileBusy(const std::string& a_Name, const tChassisInfo* a_pInfo,
                                       const std::string& a_Label, bool a_Persistent, uint32_t& a_rHandle)
{
    const std::string l_Chassis = chassisName(a_Name, a_pInfo);
    // Counted from the service's start and not from now, so a later request waits less. With the
    // task's limit of 3 minutes, a wait that begins 40 s after the start ends at most 142 s later,
    // margin included.
    const uint64_t l_TaskEnd = m_StartedMs + kTaskGivesUpMs;
    const uint64_t l_Deadline = l_TaskEnd + kBusyMarginMs;
    // A person at a terminal sees the time left counting down on one line;
    // a pipe or a file gets one note before and one after.
    const bool l_Live = !json() && nQORAPAL000::isTerminal(nQORAPAL000::kStandardError);
    const std::string l_Why = l_Chassis + " is busy: a background task applies its stored settings from 30 s "
                                          "after the service started and gives up after 3 min";
    if (!l_Live) {
        note(l_Why + "; waiting for it (--no-wait refuses at once)");
    }
    const uint64_t l_Begin = nowMs();
    // No real count of seconds has this value, so the first pass always draws the line.
    uint64_t l_Shown = ~0ull;
    size_t l_Width = 0;
    // Preset to busy: if the deadline has already passed, the loop makes no attempt and the caller
    // still gets the busy code.
    int32_t l_Code = kQorPxiTrm_ErrorNotInitialized;
    for (;;) {
        const uint64_t l_Now = nowMs();
        if (l_Now >= l_Deadline) {
            break;
        }
        if (l_Live) {
            // Stops at zero during the margin after the task's end, where the unsigned difference
            // would wrap to a huge number.
            const uint64_t l_Left = l_TaskEnd > l_Now ? l_TaskEnd - l_Now : 0;
            // Redraws only when the shown second changes, although the loop runs about every 100
            // ms.
            if ((l_Left + 999) / 1000 != l_Shown) {
                l_Shown = (l_Left + 999) / 1000;
                const std::string l_Text = "pxitrig: " + l_Why + "; waiting, " + minutesAndSeconds(l_Left) +
                                           " left (--no-wait refuses at once)";
                // The widest text so far sets the width. Blanks up to it cover what a longer
                // earlier text left on the line, and the subtraction below cannot go under zero.
                l_Width = std::max(l_Width, l_Text.size());
                m_Err << "\r" << l_Text << std::string(l_Width - l_Text.size(), ' ');
                m_Err.flush();
            }
        }
        // Sleeps before asking, because open has tried just before calling this method.
        nQORAPAL000::sleepFor(kBusyPollMs);
        l_Code = openOnce(a_Name, a_pInfo, a_Label, a_Persistent, a_rHandle);
        // Any other code ends the wait, be it a success or a different refusal; open then handles
        // it.
        if (l_Code != kQorPxiTrm_ErrorNotInitialized) {
            break;
        }
    }
    if (l_Live) {
        // Wipes the countdown so that the note below starts on an empty line.
        m_Err << "\r" << std::string(l_Width, ' ') << "\r";
        m_Err.flush();
    }
    if (l_Code == kQorPxiTrm_ErrorNotInitialized) {
        note("gave up waiting for " + l_Chassis + " after " + minutesAndSeconds(nowMs() - l_Begin));
    } else if (l_Live) {
        // Rounds to the nearest second: 1499 ms is shown as 1 s and 1500 ms as 2 s.
        note(l_Chassis + " was busy for " + std::to_string((nowMs() - l_Begin + 500) / 1000) +
             " s: its background task has finished");
    } else {
        note(l_Chassis + " is no longer busy: its background task has finished");
    }
    return l_Code;
}

// Opens a chassis for a handler, waits while it is busy if allowed, and reports any code other
// than 0. Handlers therefore return on a negative code without reporting it again; a positive code
// is a warning and the handle is usable.
int32_t cTriggerService::open(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                              bool a_Persistent, tOpenedChassis& a_rChassis)
{
    uint32_t l_Handle = 0;
    int32_t l_Code = openOnce(a_Name, a_pInfo, a_Label, a_Persistent, l_Handle);
    // Busy (-52003 while the service runs): the chassis' stored-settings
    // task has not finished yet.
    const bool l_Busy = l_Code == kQorPxiTrm_ErrorNotInitialized && m_Started;
    if (l_Busy && m_WaitWhenBusy) {
        l_Code = waitWhileBusy(a_Name, a_pInfo, a_Label, a_Persistent, l_Handle);
    }
    if (l_Code >= 0) {
        // Handed over only when the open succeeded; after a refusal a_rChassis adopts nothing.
        a_rChassis.adopt(l_Handle);
    }
    if (l_Code != 0) {
        report("open " + chassisName(a_Name, a_pInfo) + " for " + quoted(a_Label), l_Code,
               explainOpen(a_Name, a_pInfo, a_Label, l_Code));
    }
    // Further hints for another vendor's chassis, given after the refusal itself: one points to
    // --persistent, the other explains the busy state when waiting is switched off.
    if (l_Code < 0 && a_pInfo != nullptr && !a_pInfo->m_IsMakers) {
        if (l_Code == kPXISA_ErrorUnsupported && !a_Persistent) {
            note(chassisName(a_Name, a_pInfo) + " is another vendor's chassis: it opens only with --persistent, "
                                                "and every request there is stored for the next boot");
        } else if (l_Code == kQorPxiTrm_ErrorNotInitialized && !m_WaitWhenBusy) {
            note("the stored settings of another vendor's chassis are applied by a background task from 30 s "
                 "after the start; the chassis is busy until then");
        }
    }
    return l_Code;
}

std::string cTriggerService::explainOpen(const std::string& a_Name, const tChassisInfo* a_pInfo,
                                         const std::string& a_Label, int32_t a_Code) const
{
    // Only this code is explained here. An empty text makes report fall back to the code's general
    // description.
    if (a_Code != kPXISA_ErrorInvalidParameter) {
        return std::string();
    }
    // The label screening of the standard open, in the library's order.
    if (a_Label == " ") {
        return "the client label \" \" (one blank) is refused";
    }
    if (a_Label.size() >= 256) {
        return "a client label has at most 255 characters, this one " + std::to_string(a_Label.size());
    }
    if (a_Label.find('"') != std::string::npos) {
        return "a client label may not contain a double quote (\")";
    }
    if (a_Label.empty()) {
        return "the client label is empty";
    }
    // Reached only when no label fault was found. Both texts for an absent chassis depend on
    // a_pInfo being null; with chassis in the catalog their numbers are listed as a help.
    if (a_pInfo == nullptr && m_Catalog.chassis().size() > 0) {
        std::vector<uint32_t> l_Numbers;
        for (const tChassisInfo& l_Chassis : m_Catalog.chassis()) {
            l_Numbers.push_back(l_Chassis.m_Number);
        }
        return "no " + chassisName(a_Name, a_pInfo) + " is present; the present chassis " +
               (l_Numbers.size() == 1 ? "is " : "are ") + andList(l_Numbers) + " ('pxitrig chassis' lists them)";
    }
    if (a_pInfo == nullptr) {
        return "no " + chassisName(a_Name, a_pInfo) + " is present: the PXI query library reports no chassis";
    }
    return std::string();
}

// Finds the fault in the request's own points for an invalid-parameter refusal. Empty means that
// the points show none, and the caller goes on to other causes. Without a catalog entry the buses
// are unknown, so nothing is claimed.
std::string cTriggerService::explainLines(const tChassisInfo* a_pInfo, const std::vector<int32_t>& a_Buses,
                                          const std::vector<int32_t>& a_Lines, int32_t a_Code) const
{
    if (a_Code != kPXISA_ErrorInvalidParameter || a_pInfo == nullptr) {
        return std::string();
    }
    for (size_t l_Index = 0; l_Index < a_Buses.size(); ++l_Index) {
        const int32_t l_Bus = a_Buses[l_Index];
        const int32_t l_Line = a_Lines[l_Index];
        if (std::find(a_pInfo->m_Buses.begin(), a_pInfo->m_Buses.end(), l_Bus) == a_pInfo->m_Buses.end()) {
            return "chassis " + std::to_string(a_pInfo->m_Number) + " has no trigger bus " + std::to_string(l_Bus) +
                   "; its buses are " + andList(a_pInfo->m_Buses) + ", each with lines 0 to 7";
        }
        if (l_Line < 0 || l_Line > 7) {
            return "there is no line " + std::to_string(l_Line) + " on bus " + std::to_string(l_Bus) +
                   "; a trigger bus has lines 0 to 7";
        }
    }
    for (size_t l_Index = 1; l_Index < a_Buses.size(); ++l_Index) {
        // Compares neighbours only: 1.0 1.0 is found, 1.0 1.1 1.0 is not. For a route it also
        // catches a source equal to its destination.
        if (a_Buses[l_Index] == a_Buses[l_Index - 1] && a_Lines[l_Index] == a_Lines[l_Index - 1]) {
            return "line " + lineName(a_Buses[l_Index], a_Lines[l_Index]) +
                   " is given twice in a row; name each line once";
        }
    }
    return std::string();
}

// Runs one parsed command and returns its outcome. Help and the code table come before the test of
// m_Started because they need no service; every handler below that test can count on a running
// one.
tOutcome cTriggerService::execute(const tCommand& a_Command)
{
    // Set before anything is written, so that the output of this command already follows its own
    // choice of form.
    m_JsonCommand = a_Command.m_Json;
    const std::string l_Name = a_Command.m_pEntry->m_pName;
    if (a_Command.m_Help) {
        m_Out << commandHelp(*a_Command.m_pEntry);
        return tOutcome{kExitSuccess, 0};
    }
    if (l_Name == "help") {
        if (a_Command.m_Arguments.empty()) {
            m_Out << generalHelp();
            return tOutcome{kExitSuccess, 0};
        }
        const tCommandEntry* l_pEntry = findCommandEntry(a_Command.m_Arguments[0]);
        if (l_pEntry == nullptr) {
            return usage("unknown command '" + a_Command.m_Arguments[0] + "'");
        }
        m_Out << commandHelp(*l_pEntry);
        return tOutcome{kExitSuccess, 0};
    }
    if (l_Name == "codes") {
        return listCodes();
    }
    if (!m_Started) {
        // The library is not called at all; the refusal uses the code it has for a service that is
        // not initialised.
        return report(a_Command.m_Text, kQorPxiTrm_ErrorNotInitialized);
    }
    if (l_Name == "route" && a_Command.m_HasMode && a_Command.m_Mode != 0 && a_Command.m_Mode != 1) {
        // Refused before a chassis is opened, so a bad mode ends as a usage error and not as a
        // library refusal.
        return usage("--mode is 0 or 1, not " + std::to_string(a_Command.m_Mode) +
                     " (0: one source; 1: a second source that also uses mode 1 is allowed)");
    }
    if (l_Name == "chassis") {
        return listChassis(a_Command);
    }
    if (l_Name == "show") {
        return show(a_Command);
    }
    if (l_Name == "reserve") {
        return reserve(a_Command);
    }
    if (l_Name == "release") {
        return release(a_Command);
    }
    if (l_Name == "route") {
        return route(a_Command);
    }
    if (l_Name == "unroute") {
        return unroute(a_Command);
    }
    if (l_Name == "clear") {
        return clear(a_Command);
    }
    if (l_Name == "reboot") {
        return reboot();
    }
    // Reached by a command that has an entry in the command table but no branch above.
    return usage(l_Name + " cannot be used here");
}

tOutcome cTriggerService::listCodes()
{
    size_t l_Count = 0;
    const tCodeInfo* l_pCodes = codeTable(l_Count);
    if (json()) {
        cJSON* l_pList = cJSON_CreateArray();
        for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            cJSON* l_pCode = cJSON_CreateObject();
            cJSON_AddNumberToObject(l_pCode, "value", l_pCodes[l_Index].m_Value);
            cJSON_AddStringToObject(l_pCode, "constant", l_pCodes[l_Index].m_pName);
            cJSON_AddStringToObject(l_pCode, "meaning", l_pCodes[l_Index].m_pMeaning);
            cJSON_AddItemToArray(l_pList, l_pCode);
        }
        emit(std::string(), l_pList);
        return tOutcome{kExitSuccess, 0};
    }
    // A first pass finds the widest constant name so that the second can line up the meanings
    // behind it.
    size_t l_Width = 0;
    for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
        l_Width = std::max(l_Width, std::string(l_pCodes[l_Index].m_pName).size());
    }
    for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
        std::string l_Value = std::to_string(l_pCodes[l_Index].m_Value);
        std::string l_Name = l_pCodes[l_Index].m_pName;
        // Values are set to the right in seven columns: -52008 has six characters and gets one
        // blank, -313069 fills the width. The size test keeps the unsigned difference from
        // wrapping for longer values.
        m_Out << std::string(l_Value.size() < 7 ? 7 - l_Value.size() : 0, ' ') << l_Value << "  " << l_Name
              << std::string(l_Width - l_Name.size(), ' ') << "  " << l_pCodes[l_Index].m_pMeaning << "\n";
    }
    return tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::listChassis(const tCommand& a_Command)
{
    (void)a_Command;
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        // Unlike lookUp, a failed read is the command's own failure here, so its code is reported.
        return report("read the present chassis through the PXI query library", l_Code);
    }
    if (json()) {
        cJSON* l_pList = cJSON_CreateArray();
        for (const tChassisInfo& l_Chassis : m_Catalog.chassis()) {
            cJSON* l_pChassis = cJSON_CreateObject();
            cJSON_AddNumberToObject(l_pChassis, "number", l_Chassis.m_Number);
            cJSON_AddStringToObject(l_pChassis, "key", l_Chassis.m_Key.c_str());
            cJSON_AddStringToObject(l_pChassis, "manufacturer", l_Chassis.m_Manufacturer.c_str());
            cJSON_AddStringToObject(l_pChassis, "model", l_Chassis.m_Model.c_str());
            cJSON* l_pBuses = cJSON_AddArrayToObject(l_pChassis, "triggerBuses");
            for (const int32_t l_Bus : l_Chassis.m_Buses) {
                cJSON_AddItemToArray(l_pBuses, cJSON_CreateNumber(l_Bus));
            }
            cJSON_AddBoolToObject(l_pChassis, "forwarded", l_Chassis.m_IsMakers ? 0 : 1);
            // The vendor members exist only for a forwarded chassis; a reader of the JSON has to
            // look at "forwarded" first.
            if (!l_Chassis.m_IsMakers) {
                cJSON_AddStringToObject(l_pChassis, "vendor", l_Chassis.m_VendorName.c_str());
                cJSON_AddStringToObject(l_pChassis, "vendorLibrary", l_Chassis.m_VendorLibrary.c_str());
            }
            cJSON_AddItemToArray(l_pList, l_pChassis);
        }
        // With no chassis present this is an empty array, where the text form says so in words.
        emit(std::string(), l_pList);
        return tOutcome{kExitSuccess, 0};
    }
    if (m_Catalog.chassis().empty()) {
        m_Out << "no chassis present\n";
    }
    for (const tChassisInfo& l_Chassis : m_Catalog.chassis()) {
        m_Out << "chassis " << l_Chassis.m_Number << "  " << l_Chassis.m_Key << "\n"
              << "  manufacturer   " << l_Chassis.m_Manufacturer << "\n"
              << "  model          " << l_Chassis.m_Model << "\n"
              << "  trigger buses  " << busList(l_Chassis.m_Buses) << "\n"
              << "  managed as     " << managedBy(l_Chassis) << "\n";
    }
    return tOutcome{kExitSuccess, 0};
}

// Shows the live state of the lines next to what is stored for the next boot. The live part comes
// through an open handle, the stored part from the file, found by the chassis' key.
tOutcome cTriggerService::show(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        return report("read the present chassis through the PXI query library", l_Code);
    }
    // May be null; the open is tried all the same, so that the library's own refusal is reported.
    const tChassisInfo* l_pInfo = m_Catalog.find(l_Name);
    // Another vendor's chassis opens only through the extension open with
    // option 1; reading lines stores nothing.
    const bool l_Persistent = l_pInfo != nullptr && !l_pInfo->m_IsMakers;
    tOpenedChassis l_Chassis(m_Library);
    l_Code = open(l_Name, l_pInfo, kDefaultLabel, l_Persistent, l_Chassis);
    const uint32_t l_Handle = l_Chassis.handle();
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    // The library opened the chassis but the catalog does not list it. Without an entry there are
    // no buses to read, so the tool refuses by itself after closing.
    if (l_pInfo == nullptr) {
        l_Chassis.close();
        return report("find " + chassisName(l_Name, l_pInfo) + " among the present chassis",
                      kPXISA_ErrorInvalidParameter);
    }
    cStoredSettings l_Stored;
    l_Stored.read(l_pInfo->m_Key);
    cLineMatrix l_Matrix;
    // Needs the open handle; the rendering below works from what was read, so the chassis is
    // closed first.
    l_Matrix.read(m_Library, l_Handle, l_pInfo->m_Buses, l_Stored);
    l_Chassis.close();
    if (json()) {
        // The matrix gives JSON as text. Parsing it back lets emit print it or add it to a script
        // line like any other result, and emit also frees it.
        emit(std::string(), cJSON_Parse(l_Matrix.renderJson(*l_pInfo, l_Stored).c_str()));
    } else {
        m_Out << l_Matrix.renderText(*l_pInfo, l_Stored);
    }
    // The matrix is printed even when lines could not be read; the first error then follows and
    // decides the exit.
    if (l_Matrix.firstError() < 0) {
        return report("read the lines of " + chassisName(l_Name, l_pInfo) + " (PXISA_ChassisTrig_GetLineInformation)",
                      l_Matrix.firstError());
    }
    return tOutcome{kExitSuccess, 0};
}

// Reserves the given lines under the label. The words are parsed before the library is called, so
// a malformed one leaves the chassis untouched.
tOutcome cTriggerService::reserve(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    tOpenedChassis l_Chassis(m_Library);
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Chassis);
    const uint32_t l_Handle = l_Chassis.handle();
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    // Stays at -1 when the library names no position, and then no refused line is added to the
    // message.
    int32_t l_FailedIndex = -1;
    // A single line uses the simple call. Several go in one call and not in a loop, and that call
    // names the position it refused.
    if (l_Buses.size() == 1) {
        l_Code = m_Library.SetReservation(l_Handle, l_Buses[0], l_Lines[0], 1);
    } else {
        l_Code = m_Library.SetReservationMultiple(l_Handle, static_cast<int32_t>(l_Buses.size()), l_Buses.data(),
                                                  l_Lines.data(), &l_FailedIndex);
    }
    l_Chassis.close();
    const std::string l_Where =
        lineList(l_Buses, l_Lines) + " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label);
    if (l_Code < 0) {
        std::string l_At;
        // The index comes from the library, so it is checked against the list before it is used as
        // a subscript.
        if (l_Buses.size() > 1 && l_FailedIndex >= 0 && static_cast<size_t>(l_FailedIndex) < l_Buses.size()) {
            l_At = " (refused at " + lineName(l_Buses[l_FailedIndex], l_Lines[l_FailedIndex]) + ")";
        }
        return report("reserve " + l_Where + l_At, l_Code, explainLines(l_pInfo, l_Buses, l_Lines, l_Code));
    }
    cJSON* l_pResult = requestJson("reserve", l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent);
    cJSON_AddItemToObject(l_pResult, "reserved", linesJson(l_Buses, l_Lines));
    emit("reserved " + l_Where + (a_Command.m_Persistent ? kStoredNote : "") + "\n", l_pResult);
    // A positive code follows the result as a warning; report turns it into a successful outcome.
    return l_Code > 0 ? report("reserve " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

// Releases the lines one by one and stops at the first refusal. Lines released before it stay
// released and are shown as done, so one command can give both a result and an error.
tOutcome cTriggerService::release(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    tOpenedChassis l_Chassis(m_Library);
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Chassis);
    const uint32_t l_Handle = l_Chassis.handle();
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    size_t l_Done = 0;
    // l_Done counts the released lines and, after a break, is the index of the refused one. For
    // 1.0 1.1 1.2 with 1.1 refused it is 1: 1.0 is released, 1.1 is reported and 1.2 is not tried.
    for (; l_Done < l_Buses.size(); ++l_Done) {
        l_Code = m_Library.SetReservation(l_Handle, l_Buses[l_Done], l_Lines[l_Done], 0);
        if (l_Code < 0) {
            break;
        }
    }
    l_Chassis.close();
    const std::string l_Suffix = " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label);
    const std::vector<int32_t> l_DoneBuses(l_Buses.begin(), l_Buses.begin() + l_Done);
    const std::vector<int32_t> l_DoneLines(l_Lines.begin(), l_Lines.begin() + l_Done);
    // In text nothing is said when no line was released; JSON still gets its object, with an empty
    // list.
    if (l_Done > 0 || json()) {
        cJSON* l_pResult = requestJson("release", l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent);
        cJSON_AddItemToObject(l_pResult, "released", linesJson(l_DoneBuses, l_DoneLines));
        emit("released " + lineList(l_DoneBuses, l_DoneLines) + l_Suffix +
                 (a_Command.m_Persistent ? "; removed from the stored settings" : "") + "\n",
             l_pResult);
    }
    if (l_Code < 0) {
        // A negative code can only come from the break above, so l_Done is a valid index here.
        const std::vector<int32_t> l_Bus(1, l_Buses[l_Done]);
        const std::vector<int32_t> l_Line(1, l_Lines[l_Done]);
        std::string l_Explanation = explainLines(l_pInfo, l_Bus, l_Line, l_Code);
        if (l_Explanation.empty() && l_Code == kPXISA_ErrorLineDriven) {
            // Used only when the line itself exists, since explainLines had nothing to say.
            l_Explanation = lineName(l_Buses[l_Done], l_Lines[l_Done]) +
                            " is still driven by a route; remove the route first (unroute)";
        }
        return report("release " + lineName(l_Buses[l_Done], l_Lines[l_Done]) + l_Suffix, l_Code, l_Explanation);
    }
    return tOutcome{kExitSuccess, 0};
}

// Connects a source line to a destination line. It relies on the parser for exactly two points:
// index 0 is the source and index 1 the destination.
tOutcome cTriggerService::route(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    tOpenedChassis l_Chassis(m_Library);
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Chassis);
    const uint32_t l_Handle = l_Chassis.handle();
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    // Only the extended call takes a mode, so the standard one is used when no --mode was given.
    if (a_Command.m_HasMode) {
        l_Code = m_Library.SetRouteExtended(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1],
                                            a_Command.m_Mode);
    } else {
        l_Code = m_Library.SetRoute(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1]);
    }
    std::string l_Explanation;
    // The cause is worked out while the chassis is still open, because one of the cases below asks
    // the library for a line's state. The first case that fits is used, so the narrower ones stand
    // before the general ones with the same code.
    if (l_Code < 0) {
        l_Explanation = explainLines(l_pInfo, l_Buses, l_Lines, l_Code);
        const std::string l_Source = lineName(l_Buses[0], l_Lines[0]);
        const std::string l_Destination = lineName(l_Buses[1], l_Lines[1]);
        if (!l_Explanation.empty()) {
            // The request itself shows the fault (a bus or line out of range).
        } else if (l_Code == kPXISA_ErrorUnsupported && l_pInfo != nullptr && l_pInfo->m_IsMakers &&
                   l_pInfo->m_Buses.size() < 2) {
            // Stands before the same-bus case: on a chassis with one segment any two valid points
            // share the bus, and the missing second segment is the real obstacle.
            l_Explanation = chassisName(l_Name, l_pInfo) + " has a single trigger bus segment, so it cannot route";
        } else if (l_Code == kPXISA_ErrorUnsupported && l_Buses[0] == l_Buses[1]) {
            l_Explanation = "source " + l_Source + " and destination " + l_Destination + " are on the same bus " +
                            std::to_string(l_Buses[0]) + "; a route joins lines of two bus segments";
        } else if (l_Code == kPXISA_ErrorUnsupported) {
            // The reverse route: the source bus' line with the destination's
            // number driven from the destination.
            int32_t l_State = 0;
            int32_t l_FromBus = -1;
            int32_t l_FromLine = -1;
            if (m_Library.GetLineInformation(l_Handle, l_Buses[0], l_Lines[1], &l_State, &l_FromBus, &l_FromLine,
                                             nullptr) == 0 &&
                l_State == 2 && l_FromBus == l_Buses[1] && l_FromLine == l_Lines[1]) {
                l_Explanation = "the route " + l_Destination + " -> " + lineName(l_Buses[0], l_Lines[1]) +
                                " runs the other way between these buses; this route would close a loop";
            }
        } else if (l_Code == kPXISA_ErrorInvalidParameter && a_Command.m_Persistent && a_Command.m_HasMode &&
                   a_Command.m_Mode == 1) {
            // Checked before the missing reservation below, which shares the code and the
            // --persistent flag and would otherwise be named as the cause.
            l_Explanation = "a route stored for the next boot always has mode 0; a mode-1 route cannot be "
                            "--persistent";
        } else if (l_Code == kPXISA_ErrorInvalidParameter && a_Command.m_Persistent) {
            l_Explanation = "a persistent route needs a persistent reservation of its destination " + l_Destination +
                            " by " + quoted(a_Command.m_Label);
        } else if (l_Code == kPXISA_ErrorLineNotReserved) {
            l_Explanation = "the destination " + l_Destination + " is not reserved by " + quoted(a_Command.m_Label) +
                            "; reserve it first (the source needs no reservation)";
        } else if (l_Code == kPXISA_ErrorLineDriven && a_Command.m_HasMode && a_Command.m_Mode == 1) {
            // The user already asked for mode 1, so this text explains why that was not enough;
            // the next one tells a user without it what mode 1 would allow.
            l_Explanation = l_Destination + " is driven already and takes no further source: a second source needs "
                                            "the first route in mode 1 too, and a line takes two at most";
        } else if (l_Code == kPXISA_ErrorLineDriven) {
            l_Explanation = l_Destination + " is driven already; only a route in mode 1 adds a second source, to a "
                                            "line whose first route is in mode 1";
        }
    }
    l_Chassis.close();
    const std::string l_Where = lineName(l_Buses[0], l_Lines[0]) + " -> " + lineName(l_Buses[1], l_Lines[1]) +
                                " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label) +
                                (a_Command.m_HasMode ? " in mode " + std::to_string(a_Command.m_Mode) : "");
    if (l_Code < 0) {
        return report("route " + l_Where, l_Code, l_Explanation);
    }
    cJSON* l_pResult = requestJson("route", l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent);
    cJSON_AddItemToObject(l_pResult, "source", pointJson(l_Buses[0], l_Lines[0]));
    cJSON_AddItemToObject(l_pResult, "destination", pointJson(l_Buses[1], l_Lines[1]));
    // Without --mode the result shows 0, while the text leaves the mode out.
    cJSON_AddNumberToObject(l_pResult, "mode", a_Command.m_HasMode ? a_Command.m_Mode : 0);
    emit("routed " + l_Where + (a_Command.m_Persistent ? kStoredNote : "") + "\n", l_pResult);
    // The route exists at this point; a positive code only adds a warning behind the result.
    return l_Code > 0 ? report("route " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

// Removes routes into a line. One point is the destination and removes whatever drives it; two
// points are source and destination and remove only that route.
tOutcome cTriggerService::unroute(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    tOpenedChassis l_Chassis(m_Library);
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Chassis);
    const uint32_t l_Handle = l_Chassis.handle();
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    std::string l_Where;
    const bool l_SourceGiven = l_Buses.size() == 2;
    // The destination is the last point in both forms, so the code below need not tell them apart.
    const int32_t l_DestinationBus = l_Buses.back();
    const int32_t l_DestinationLine = l_Lines.back();
    const std::string l_Destination = lineName(l_DestinationBus, l_DestinationLine);
    if (l_SourceGiven) {
        l_Code = m_Library.ClearRouteExtended(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1]);
        l_Where = lineName(l_Buses[0], l_Lines[0]) + " -> " + l_Destination;
    } else {
        // With a single point, index 0 is the destination.
        l_Code = m_Library.ClearRoute(l_Handle, l_Buses[0], l_Lines[0]);
        l_Where = "every route into " + l_Destination;
    }
    std::string l_Explanation;
    if (l_Code < 0) {
        l_Explanation = explainLines(l_pInfo, l_Buses, l_Lines, l_Code);
        int32_t l_State = 0;
        int32_t l_FromBus = -1;
        int32_t l_FromLine = -1;
        // Looks at the destination after the refusal, while the handle is open. l_Read matters
        // because l_State is preset to 0: without it a failed read would look like a line that
        // nothing drives.
        const bool l_Read = m_Library.GetLineInformation(l_Handle, l_DestinationBus, l_DestinationLine, &l_State,
                                                         &l_FromBus, &l_FromLine, nullptr) == 0;
        if (!l_Explanation.empty()) {
            // The request itself shows the fault (a bus or line out of range).
        } else if (l_Code == kPXISA_ErrorInvalidParameter && a_Command.m_Persistent && l_SourceGiven) {
            // Comes first among the invalid-parameter cases because it depends on the form of the
            // request alone, whatever the line's state is.
            l_Explanation = "a persistent handle removes a route only by its destination: 'unroute " + l_Name + " " +
                            l_Destination + " --persistent'";
        } else if (l_Code == kPXISA_ErrorInvalidParameter && l_Read && l_State != 2) {
            l_Explanation = "nothing drives " + l_Destination;
        } else if (l_Code == kPXISA_ErrorInvalidParameter && l_Read && l_SourceGiven) {
            // Here the destination is driven, but the library refused the named source, so the
            // pair is what does not fit.
            l_Explanation = lineName(l_Buses[0], l_Lines[0]) + " does not drive " + l_Destination;
        } else if (l_Code == kPXISA_ErrorUnsupported && l_pInfo != nullptr && l_pInfo->m_IsMakers &&
                   l_pInfo->m_Buses.size() < 2) {
            l_Explanation = chassisName(l_Name, l_pInfo) + " has a single trigger bus segment, so it has no routes";
        }
    }
    l_Chassis.close();
    l_Where += " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label);
    if (l_Code < 0) {
        return report("unroute " + l_Where, l_Code, l_Explanation);
    }
    cJSON* l_pResult = requestJson("unroute", l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent);
    if (l_SourceGiven) {
        cJSON_AddItemToObject(l_pResult, "source", pointJson(l_Buses[0], l_Lines[0]));
    }
    cJSON_AddItemToObject(l_pResult, "destination", pointJson(l_DestinationBus, l_DestinationLine));
    emit("unrouted " + l_Where + (a_Command.m_Persistent ? "; removed from the stored settings" : "") + "\n",
         l_pResult);
    return l_Code > 0 ? report("unroute " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

// Removes what the label holds on the chassis in one library call. With --persistent the message
// also says that the chassis' stored settings are cleared.
tOutcome cTriggerService::clear(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    tOpenedChassis l_Chassis(m_Library);
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Chassis);
    const uint32_t l_Handle = l_Chassis.handle();
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    l_Code = m_Library.ClearAllRoutesAndReservations(l_Handle);
    l_Chassis.close();
    const std::string l_Where =
        "every route and reservation of " + quoted(a_Command.m_Label) + " on " + chassisName(l_Name, l_pInfo);
    if (l_Code < 0) {
        return report("clear " + l_Where, l_Code);
    }
    // The JSON object is built in text mode too; emit frees it there.
    emit("cleared " + l_Where + (a_Command.m_Persistent ? "; the chassis' stored settings are cleared" : "") + "\n",
         requestJson("clear", l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent));
    return l_Code > 0 ? report("clear " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

// Plays a restart of the controller within the running tool: the service is ended, the simulated
// disk, if there is one, is reloaded, and the service starts again.
tOutcome cTriggerService::reboot()
{
    // Has to come before the reload, so that the service does not run while its disk is being
    // changed.
    stop();
    if (m_pDisk != nullptr) {
        std::string l_Error;
        if (!m_pDisk->reloadStandIns(l_Error)) {
            m_Out.flush();
            m_Err << "pxitrig: " << l_Error << "\n";
            // The service stays stopped after this, so later commands that need it are refused by
            // execute.
            return tOutcome{kExitCallFailed, kQorPxiTrm_ErrorInvalidParameter};
        }
    }
    int32_t l_Code = 0;
    // start has already reported the failure, so only the outcome is built here. On success the
    // time for busy chassis counts anew from this start.
    if (!start(l_Code)) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    cJSON* l_pResult = cJSON_CreateObject();
    cJSON_AddStringToObject(l_pResult, "command", "reboot");
    emit("rebooted: the service was finalised and initialised again\n", l_pResult);
    return tOutcome{kExitSuccess, 0};
}

// Runs the script line by line and goes on after a failed line. The result has the highest exit
// seen and the first code that is not 0: lines ending with 0, -52008 and -313069 give -52008.
tOutcome cTriggerService::runScript(std::istream& a_Script, const std::string& a_Name)
{
    tOutcome l_Result{kExitSuccess, 0};
    std::string l_Line;
    unsigned l_Number = 0;
    // A name here makes report and usage add the script's place and makes emit keep results for
    // the line's object.
    m_Script = a_Name;
    while (std::getline(a_Script, l_Line)) {
        ++l_Number;
        m_ScriptLine = l_Number;
        m_Context = a_Name + ":" + std::to_string(l_Number);
        // Each line starts afresh: without this reset, one line's JSON choice, result or error
        // would show up in the next.
        m_JsonCommand = false;
        cJSON_Delete(m_pLineResult);
        cJSON_Delete(m_pLineError);
        m_pLineResult = nullptr;
        m_pLineError = nullptr;
        std::vector<std::string> l_Words;
        std::string l_Error;
        tOutcome l_Outcome{kExitSuccess, 0};
        tCommand l_Command;
        std::string l_Text = l_Line;
        if (!l_Text.empty() && l_Text.back() == '\r') {
            // getline leaves the carriage return of a file with CRLF line ends, which would spoil
            // the echo.
            l_Text.pop_back();
        }
        // The echo: in JSON Lines the command is a member of the line's
        // object instead.
        const bool l_Echo = !m_JsonAlways;
        if (!splitLine(l_Line, l_Words, l_Error)) {
            l_Outcome = usage(l_Error);
        } else if (l_Words.empty()) {
            // A line without words gives no echo and, in JSON Lines, no object, but it still
            // counts in the numbering.
            continue;
        } else if (!parseCommand(l_Words, l_Command, l_Error)) {
            if (l_Echo) {
                m_Out << "> " << l_Text << "\n";
            }
            l_Outcome = usage(l_Error);
        } else {
            // From here the parsed command's own text is used for echo and object in place of the
            // raw line.
            l_Text = l_Command.m_Text;
            if (l_Echo) {
                m_Out << "> " << l_Command.m_Text << "\n";
            }
            if (!l_Command.m_pEntry->m_InScript) {
                // The command is known but its table entry bars it from scripts, so it is refused
                // before execute.
                l_Outcome = usage(l_Command.m_Text + ": not a command of a script");
            } else {
                l_Outcome = execute(l_Command);
            }
        }
        if (m_JsonAlways) {
            // One object for each line that has words, failed or not, so a reader can match
            // outcomes to script lines by "line".
            cJSON* l_pLine = cJSON_CreateObject();
            cJSON_AddStringToObject(l_pLine, "script", a_Name.c_str());
            cJSON_AddNumberToObject(l_pLine, "line", l_Number);
            cJSON_AddStringToObject(l_pLine, "command", l_Text.c_str());
            cJSON_AddNumberToObject(l_pLine, "exit", l_Outcome.m_Exit);
            cJSON_AddNumberToObject(l_pLine, "code", l_Outcome.m_Code);
            if (m_pLineResult != nullptr) {
                // The line's object now owns the item. The member is set to null so that neither
                // the next line's reset nor the destructor deletes it a second time.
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
        // Relies on the exit constants being ordered so that a larger value is the one to return.
        if (l_Outcome.m_Exit > l_Result.m_Exit) {
            l_Result.m_Exit = l_Outcome.m_Exit;
        }
        if (l_Result.m_Code == 0) {
            l_Result.m_Code = l_Outcome.m_Code;
        }
    }
    // Leaves script mode, so that later messages carry no place and emit prints results directly
    // again.
    m_Context.clear();
    m_Script.clear();
    m_ScriptLine = 0;
    m_JsonCommand = false;
    m_Out.flush();
    return l_Result;
}

} // namespace nPxiTrig_1_0
