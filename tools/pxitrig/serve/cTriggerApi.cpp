// Carrying out the requests of pxitrig serve through the tool's commands.
// pxitrig tool.
#include "tools/pxitrig/serve/cTriggerApi.h"

#include <cjson/cJSON.h>

#include <iostream>
#include <sstream>

#include "qorapal/tTime.h"
#include "tools/pxitrig/cLineMatrix.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/serve/tPageFiles.h"
#include "tools/pxitrig/tCommand.h"

namespace nPxiTrig_1_0 {

namespace {

uint64_t nowMs()
{
    return nQORAPAL000::currentTime(nQORAPAL000::kMillisecond);
}

std::string printJson(const cJSON* a_pItem)
{
    char* l_pText = cJSON_Print(a_pItem);
    std::string l_Text = l_pText != nullptr ? std::string(l_pText) + "\n" : std::string("null\n");
    cJSON_free(l_pText);
    return l_Text;
}

// The standard streams, to which the commands write, held in memory while a
// command runs (one request at a time: the server has one thread).
class tCapturedOutput {
public:
    tCapturedOutput() : m_pOut(std::cout.rdbuf(m_Out.rdbuf())), m_pErr(std::cerr.rdbuf(m_Err.rdbuf())) {}
    ~tCapturedOutput()
    {
        std::cout.rdbuf(m_pOut);
        std::cerr.rdbuf(m_pErr);
    }
    tCapturedOutput(const tCapturedOutput&) = delete;
    tCapturedOutput& operator=(const tCapturedOutput&) = delete;

    std::string out() const { return m_Out.str(); }
    std::string err() const { return m_Err.str(); }

private:
    std::ostringstream m_Out;
    std::ostringstream m_Err;
    std::streambuf* m_pOut;
    std::streambuf* m_pErr;
};

std::string lineWord(const tLinePoint& a_Point)
{
    return std::to_string(a_Point.m_Bus) + "." + std::to_string(a_Point.m_Line);
}

// The trigger bus segments of a chassis with the slots on each.
cJSON* segmentsJson(const tChassisInfo& a_Chassis)
{
    cJSON* l_pSegments = cJSON_CreateArray();
    for (const int32_t l_Bus : a_Chassis.m_Buses) {
        cJSON* l_pSegment = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pSegment, "bus", l_Bus);
        cJSON* l_pSlots = cJSON_AddArrayToObject(l_pSegment, "slots");
        for (size_t l_Slot = 0; l_Slot < a_Chassis.m_SlotBuses.size(); ++l_Slot) {
            if (a_Chassis.m_SlotBuses[l_Slot] == l_Bus) {
                cJSON_AddItemToArray(l_pSlots, cJSON_CreateNumber(static_cast<double>(l_Slot + 1)));
            }
        }
        cJSON_AddItemToArray(l_pSegments, l_pSegment);
    }
    return l_pSegments;
}

tHttpResponse jsonAnswer(int a_Status, cJSON* a_pDocument)
{
    tHttpResponse l_Answer;
    l_Answer.m_Status = a_Status;
    l_Answer.m_Body = printJson(a_pDocument);
    cJSON_Delete(a_pDocument);
    return l_Answer;
}

} // namespace

tHttpResponse refusal(int a_Status, const std::string& a_Kind, const std::string& a_Message)
{
    cJSON* l_pDocument = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pDocument, "format", kApiFormat);
    cJSON* l_pError = cJSON_AddObjectToObject(l_pDocument, "error");
    cJSON_AddStringToObject(l_pError, "kind", a_Kind.c_str());
    cJSON_AddStringToObject(l_pError, "message", a_Message.c_str());
    return jsonAnswer(a_Status, l_pDocument);
}

cTriggerApi::cTriggerApi(cTriggerService& a_Service, const tAccessPolicy& a_Policy)
    : m_Service(a_Service), m_Policy(a_Policy), m_StartedMs(nowMs())
{
}

uint64_t cTriggerApi::busyWaitedMs() const
{
    const uint64_t l_Now = nowMs();
    return l_Now > m_StartedMs ? l_Now - m_StartedMs : 0;
}

tHttpResponse cTriggerApi::handle(const tHttpRequest& a_Request)
{
    bool l_Twice = false;
    const std::string* l_pHost = a_Request.header("host", l_Twice);
    const char* const kSingle[] = {"host", "origin", "authorization", "content-type"};
    for (const char* l_pName : kSingle) {
        a_Request.header(l_pName, l_Twice);
        if (l_Twice) {
            return refusal(400, "request", std::string("the header ") + l_pName + " is given more than once");
        }
    }
    const std::string* l_pOrigin = a_Request.header("origin", l_Twice);
    const std::string* l_pAuthorization = a_Request.header("authorization", l_Twice);
    tApiRoute l_Route;
    tApiFailure l_Failure;
    const bool l_Found = routeRequest(a_Request.m_Method, a_Request.m_Target, l_Route, l_Failure);
    const bool l_IsPage = l_Route.m_Resource == tResource::kPage || l_Route.m_Resource == tResource::kAsset;
    // Host and Origin before anything else, a 404 included: a foreign site
    // learns nothing of this server.
    switch (m_Policy.check(l_pHost, l_pOrigin, l_pAuthorization, l_IsPage && l_Found)) {
    case tAccess::kForeignHost:
        return refusal(403, "access",
                       "the Host header does not name this server; open it as http://" + m_Policy.hosts().front() +
                           "/");
    case tAccess::kForeignOrigin:
        return refusal(403, "access", "a request from another site (Origin " + *l_pOrigin + ") is refused");
    case tAccess::kNoToken:
        return refusal(401, "access",
                       "this server needs its access token: the header \"Authorization: Bearer TOKEN\" (the page "
                       "takes it from the #token=TOKEN of the address it was opened with)");
    case tAccess::kAllowed:
        break;
    }
    if (!l_Found) {
        tHttpResponse l_Answer = refusal(l_Failure.m_Status, "request", l_Failure.m_Reason);
        if (!l_Failure.m_Allow.empty()) {
            l_Answer.m_Headers.emplace_back("Allow", l_Failure.m_Allow);
        }
        return l_Answer;
    }
    if (a_Request.m_Method == "POST") {
        // A changing request carries JSON: a form of another site cannot
        // send that without the browser asking this server first.
        const std::string* l_pType = a_Request.header("content-type", l_Twice);
        if (l_pType == nullptr || l_pType->compare(0, 16, "application/json") != 0) {
            return refusal(415, "request", "a changing request has the body type application/json");
        }
    }
    switch (l_Route.m_Resource) {
    case tResource::kPage:
    case tResource::kAsset:
        return serveFile(l_Route);
    case tResource::kApiIndex:
        return apiIndex();
    case tResource::kChassisList:
        return chassisList();
    case tResource::kChassisLines:
        return chassisLines(l_Route.m_Chassis);
    case tResource::kStored:
        return stored(l_Route.m_Chassis);
    case tResource::kAction:
        return action(l_Route, a_Request.m_Body);
    case tResource::kReboot:
        return reboot(a_Request.m_Body);
    }
    return refusal(404, "request", "no such resource");
}

tHttpResponse cTriggerApi::serveFile(const tApiRoute& a_Route) const
{
    tHttpResponse l_Answer;
    if (a_Route.m_Resource == tResource::kPage) {
        l_Answer.m_ContentType = "text/html; charset=utf-8";
        l_Answer.m_Body = kPageHtml;
    } else if (a_Route.m_Asset == "app.js") {
        l_Answer.m_ContentType = "text/javascript; charset=utf-8";
        l_Answer.m_Body = kPageScript;
    } else {
        l_Answer.m_ContentType = "text/css; charset=utf-8";
        l_Answer.m_Body = kPageStyle;
    }
    // Everything the page uses comes from this server; it is never framed
    // by another site and sends no address of its own onward.
    l_Answer.m_Headers.emplace_back("Content-Security-Policy",
                                    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                                    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    l_Answer.m_Headers.emplace_back("Referrer-Policy", "no-referrer");
    l_Answer.m_Headers.emplace_back("X-Frame-Options", "DENY");
    return l_Answer;
}

tHttpResponse cTriggerApi::apiIndex() const
{
    cJSON* l_pDocument = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pDocument, "format", kApiFormat);
    cJSON_AddStringToObject(l_pDocument, "tool", "pxitrig");
    cJSON_AddNumberToObject(l_pDocument, "serviceStartedMsAgo", static_cast<double>(busyWaitedMs()));
    cJSON* l_pResources = cJSON_AddArrayToObject(l_pDocument, "resources");
    const char* const kResources[] = {"GET /api/chassis",
                                      "GET /api/chassis/N",
                                      "GET /api/chassis/N/stored",
                                      "POST /api/chassis/N/reserve",
                                      "POST /api/chassis/N/release",
                                      "POST /api/chassis/N/route",
                                      "POST /api/chassis/N/unroute",
                                      "POST /api/chassis/N/clear",
                                      "POST /api/reboot"};
    for (const char* l_pResource : kResources) {
        cJSON_AddItemToArray(l_pResources, cJSON_CreateString(l_pResource));
    }
    return jsonAnswer(200, l_pDocument);
}

cTriggerApi::tCommandRun cTriggerApi::runCommand(const std::vector<std::string>& a_Words)
{
    tCommandRun l_Run;
    tCommand l_Command;
    std::string l_Error;
    if (!parseCommand(a_Words, l_Command, l_Error)) {
        // The decoder admits only requests that make a valid command.
        l_Run.m_Outcome = tOutcome{kExitUsage, 0};
        l_Run.m_Lines.push_back("{\"error\":{\"kind\":\"usage\",\"message\":\"internal: " + l_Error + "\"}}");
        return l_Run;
    }
    std::string l_Err;
    {
        const tCapturedOutput l_Capture;
        l_Run.m_Outcome = m_Service.execute(l_Command);
        std::cout.flush();
        std::cerr.flush();
        l_Run.m_Result = l_Capture.out();
        l_Err = l_Capture.err();
    }
    std::istringstream l_Lines(l_Err);
    std::string l_Line;
    while (std::getline(l_Lines, l_Line)) {
        if (!l_Line.empty()) {
            l_Run.m_Lines.push_back(l_Line);
        }
    }
    return l_Run;
}

tHttpResponse cTriggerApi::answerCommand(const tCommandRun& a_Run, const std::string& a_Command, bool a_Envelope)
{
    cJSON* l_pResult = a_Run.m_Result.empty() ? nullptr : cJSON_Parse(a_Run.m_Result.c_str());
    const bool l_Success = a_Run.m_Outcome.m_Exit == kExitSuccess;
    cJSON* l_pDocument = nullptr;
    if (!a_Envelope && l_Success && cJSON_IsObject(l_pResult)) {
        l_pDocument = l_pResult;
        l_pResult = nullptr;
        cJSON_AddNumberToObject(l_pDocument, "format", kApiFormat);
    } else {
        // One line of 'pxitrig run --json': the command, its exit status and
        // code, its result and its failure.
        l_pDocument = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pDocument, "format", kApiFormat);
        cJSON_AddStringToObject(l_pDocument, "command", a_Command.c_str());
        cJSON_AddNumberToObject(l_pDocument, "exit", a_Run.m_Outcome.m_Exit);
        cJSON_AddNumberToObject(l_pDocument, "code", a_Run.m_Outcome.m_Code);
        if (l_pResult != nullptr) {
            cJSON_AddItemToObject(l_pDocument, "result", l_pResult);
            l_pResult = nullptr;
        }
    }
    cJSON_Delete(l_pResult);
    cJSON* l_pNotes = nullptr;
    cJSON* l_pWarnings = nullptr;
    cJSON* l_pDiagnoses = nullptr;
    for (const std::string& l_Text : a_Run.m_Lines) {
        cJSON* l_pLine = cJSON_Parse(l_Text.c_str());
        if (l_pLine == nullptr || l_pLine->child == nullptr || l_pLine->child->string == nullptr) {
            cJSON_Delete(l_pLine);
            continue;
        }
        const std::string l_Kind = l_pLine->child->string;
        cJSON* l_pItem = cJSON_DetachItemViaPointer(l_pLine, l_pLine->child);
        cJSON_Delete(l_pLine);
        cJSON** l_ppList = l_Kind == "note" ? &l_pNotes : l_Kind == "warning" ? &l_pWarnings
                                                      : l_Kind == "diagnosis" ? &l_pDiagnoses
                                                                              : nullptr;
        if (l_Kind == "error" && cJSON_GetObjectItemCaseSensitive(l_pDocument, "error") == nullptr) {
            cJSON_AddItemToObject(l_pDocument, "error", l_pItem);
        } else if (l_ppList != nullptr) {
            if (*l_ppList == nullptr) {
                *l_ppList = cJSON_CreateArray();
            }
            cJSON_AddItemToArray(*l_ppList, l_pItem);
        } else {
            cJSON_Delete(l_pItem);
        }
    }
    if (l_pWarnings != nullptr) {
        cJSON_AddItemToObject(l_pDocument, "warnings", l_pWarnings);
    }
    if (l_pNotes != nullptr) {
        cJSON_AddItemToObject(l_pDocument, "notes", l_pNotes);
    }
    if (l_pDiagnoses != nullptr) {
        cJSON_AddItemToObject(l_pDocument, "diagnoses", l_pDiagnoses);
    }
    const bool l_Busy = a_Run.m_Outcome.m_Code == kQorPxiTrm_ErrorNotInitialized;
    if (l_Busy) {
        // Another vendor's chassis whose stored settings a background task
        // applies: how long since the service started, and the task's times.
        cJSON* l_pBusy = cJSON_AddObjectToObject(l_pDocument, "busy");
        cJSON_AddNumberToObject(l_pBusy, "waitedMs", static_cast<double>(busyWaitedMs()));
        cJSON_AddNumberToObject(l_pBusy, "firstAttemptMs", kTaskFirstAttemptMs);
        cJSON_AddNumberToObject(l_pBusy, "givesUpMs", kTaskGivesUpMs);
    }
    const int l_Status = l_Success                                  ? 200
                         : l_Busy                                   ? 503
                         : a_Run.m_Outcome.m_Exit == kExitCallFailed ? 409
                                                                    : 500;
    tHttpResponse l_Answer = jsonAnswer(l_Status, l_pDocument);
    if (l_Busy) {
        l_Answer.m_Headers.emplace_back("Retry-After", "1");
    }
    return l_Answer;
}

const tChassisInfo* cTriggerApi::findChassis(uint32_t a_Number, tHttpResponse& a_rAnswer)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        a_rAnswer = refusal(409, "refusal",
                            "read the present chassis through the PXI query library: code " + std::to_string(l_Code));
        return nullptr;
    }
    const tChassisInfo* l_pInfo = m_Catalog.find(std::to_string(a_Number));
    if (l_pInfo == nullptr) {
        std::string l_Present;
        const std::vector<tChassisInfo>& l_All = m_Catalog.chassis();
        for (size_t l_Index = 0; l_Index < l_All.size(); ++l_Index) {
            l_Present += (l_Index == 0 ? "" : l_Index + 1 == l_All.size() ? " and " : ", ") +
                         std::to_string(l_All[l_Index].m_Number);
        }
        a_rAnswer = refusal(404, "request",
                            "no chassis " + std::to_string(a_Number) + " is present; " +
                                (l_All.empty() ? std::string("the PXI query library reports no chassis")
                                               : "the present chassis " + std::string(l_All.size() == 1 ? "is " : "are ") +
                                                     l_Present));
    }
    return l_pInfo;
}

tHttpResponse cTriggerApi::chassisList()
{
    const tCommandRun l_Run = runCommand({"chassis", "--json"});
    if (l_Run.m_Outcome.m_Exit != kExitSuccess) {
        return answerCommand(l_Run, "chassis", true);
    }
    cJSON* l_pList = cJSON_Parse(l_Run.m_Result.c_str());
    int32_t l_Code = 0;
    std::string l_Detail;
    m_Catalog.read(l_Code, l_Detail);
    // The slots of each segment, which the page shows beside the lines.
    for (cJSON* l_pChassis = l_pList != nullptr ? l_pList->child : nullptr; l_pChassis != nullptr;
         l_pChassis = l_pChassis->next) {
        const cJSON* l_pNumber = cJSON_GetObjectItemCaseSensitive(l_pChassis, "number");
        const tChassisInfo* l_pInfo =
            cJSON_IsNumber(l_pNumber) ? m_Catalog.find(std::to_string(static_cast<uint32_t>(l_pNumber->valuedouble)))
                                      : nullptr;
        if (l_pInfo != nullptr) {
            cJSON_AddItemToObject(l_pChassis, "segments", segmentsJson(*l_pInfo));
        }
    }
    cJSON* l_pDocument = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pDocument, "format", kApiFormat);
    cJSON_AddItemToObject(l_pDocument, "chassis", l_pList != nullptr ? l_pList : cJSON_CreateArray());
    return jsonAnswer(200, l_pDocument);
}

tHttpResponse cTriggerApi::chassisLines(uint32_t a_Chassis)
{
    tHttpResponse l_Answer;
    if (findChassis(a_Chassis, l_Answer) == nullptr) {
        return l_Answer;
    }
    const std::string l_Number = std::to_string(a_Chassis);
    return answerCommand(runCommand({"show", l_Number, "--json"}), "show " + l_Number, false);
}

tHttpResponse cTriggerApi::stored(uint32_t a_Chassis)
{
    tHttpResponse l_Answer;
    const tChassisInfo* l_pInfo = findChassis(a_Chassis, l_Answer);
    if (l_pInfo == nullptr) {
        return l_Answer;
    }
    // Read from the storage file without opening the chassis, so that a
    // busy chassis shows what its task applies.
    cStoredSettings l_Stored;
    l_Stored.read(l_pInfo->m_Key);
    const cLineMatrix l_NoLines;
    cJSON* l_pShow = cJSON_Parse(l_NoLines.renderJson(*l_pInfo, l_Stored).c_str());
    cJSON* l_pDocument = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pDocument, "format", kApiFormat);
    cJSON_AddItemToObject(l_pDocument, "chassis", cJSON_DetachItemFromObjectCaseSensitive(l_pShow, "chassis"));
    cJSON_AddItemToObject(l_pDocument, "stored", cJSON_DetachItemFromObjectCaseSensitive(l_pShow, "stored"));
    cJSON_Delete(l_pShow);
    return jsonAnswer(200, l_pDocument);
}

tHttpResponse cTriggerApi::action(const tApiRoute& a_Route, const std::string& a_Body)
{
    tHttpResponse l_Answer;
    const tChassisInfo* l_pInfo = findChassis(a_Route.m_Chassis, l_Answer);
    if (l_pInfo == nullptr) {
        return l_Answer;
    }
    tChassisShape l_Shape;
    l_Shape.m_Number = l_pInfo->m_Number;
    l_Shape.m_Buses = l_pInfo->m_Buses;
    tApiAction l_Action;
    tApiFailure l_Failure;
    if (!decodeAction(a_Route.m_Action, a_Body, l_Shape, l_Action, l_Failure)) {
        return refusal(l_Failure.m_Status, "request", l_Failure.m_Reason);
    }
    std::vector<std::string> l_Words = {actionName(l_Action.m_Kind), std::to_string(a_Route.m_Chassis)};
    for (const tLinePoint& l_Line : l_Action.m_Lines) {
        l_Words.push_back(lineWord(l_Line));
    }
    if (l_Action.m_HasSource) {
        l_Words.push_back(lineWord(l_Action.m_Source));
    }
    if (l_Action.m_Kind == tActionKind::kRoute || l_Action.m_Kind == tActionKind::kUnroute) {
        l_Words.push_back(lineWord(l_Action.m_Destination));
    }
    if (l_Action.m_HasMode) {
        l_Words.insert(l_Words.end(), {"--mode", std::to_string(l_Action.m_Mode)});
    }
    // The label as one word after its option, whatever it holds.
    l_Words.insert(l_Words.end(), {"--label", l_Action.m_HasLabel ? l_Action.m_Label : std::string(kDefaultLabel)});
    if (l_Action.m_Persistent) {
        l_Words.push_back("--persistent");
    }
    l_Words.push_back("--json");
    std::string l_Text;
    for (size_t l_Index = 0; l_Index + 1 < l_Words.size(); ++l_Index) {
        const std::string& l_Word = l_Words[l_Index];
        l_Text += (l_Index == 0 ? "" : " ") +
                  (l_Word.find(' ') != std::string::npos || l_Word.empty() ? "\"" + l_Word + "\"" : l_Word);
    }
    return answerCommand(runCommand(l_Words), l_Text, true);
}

tHttpResponse cTriggerApi::reboot(const std::string& a_Body)
{
    tApiFailure l_Failure;
    if (!decodeReboot(a_Body, l_Failure)) {
        return refusal(l_Failure.m_Status, "request", l_Failure.m_Reason);
    }
    const tCommandRun l_Run = runCommand({"reboot", "--json"});
    m_StartedMs = nowMs();
    return answerCommand(l_Run, "reboot", true);
}

} // namespace nPxiTrig_1_0
