// Carrying out the requests of pxitrig serve through the tool's commands.
// pxitrig tool.
#include "tools/pxitrig/serve/cTriggerApi.h"

#include <cjson/cJSON.h>

#include <ostream>
#include <sstream>

#include "qorapal/tTime.h"
#include "tools/pxitrig/cLineMatrix.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/serve/tPageFiles.h"
#include "tools/pxitrig/tCodeTable.h"
#include "tools/pxitrig/tCommand.h"
#include "tools/pxitrig/tExplanationTable.h"
#include "tools/pxitrig/tJsonOutput.h"
#include "tools/pxitrig/tRefusalFacts.h"

namespace nPxiTrig_1_0 {

namespace {

// True for the media type application/json, in any letter case, with or
// without parameters ("; charset=utf-8"); not for another type that merely
// begins with those letters.
bool isJsonType(const std::string& a_Type)
{
    // The type is matched by hand rather than through the C library, so the result does not depend
    // on the locale: only A to Z are folded to lower case before the comparison.
    const std::string kJson = "application/json";
    // A shorter text cannot match, and the loop below reads a_Type at every index of kJson, so
    // this test also keeps those reads inside the string.
    if (a_Type.size() < kJson.size()) {
        return false;
    }
    for (size_t l_Index = 0; l_Index < kJson.size(); ++l_Index) {
        const char l_Char = a_Type[l_Index];
        const char l_Lower = l_Char >= 'A' && l_Char <= 'Z' ? static_cast<char>(l_Char - 'A' + 'a') : l_Char;
        if (l_Lower != kJson[l_Index]) {
            return false;
        }
    }
    // What follows the 16 matched characters decides. In "application/json; charset=utf-8" the
    // next character that is not a blank is ';', so the type is accepted; in
    // "application/json-patch" it is '-', so it is refused. Nothing at all, or blanks only, is
    // accepted too.
    const size_t l_Rest = a_Type.find_first_not_of(" \t", kJson.size());
    return l_Rest == std::string::npos || a_Type[l_Rest] == ';';
}

uint64_t nowMs()
{
    return nQORAPAL000::currentTime(nQORAPAL000::kMillisecond);
}

// The session's output and error streams, to which the commands write,
// held in memory while a command runs (one request at a time: the server
// has one thread).
class tCapturedOutput {
public:
    // Swaps the buffers in the initialiser list. The members are initialised in the order they are
    // declared, so m_Out and m_Err must stay declared before m_pOut and m_pErr: their buffers have
    // to exist before they are handed to the session's streams.
    tCapturedOutput(std::ostream& a_Out, std::ostream& a_Err)
        : m_rOut(a_Out), m_rErr(a_Err), m_pOut(a_Out.rdbuf(m_Out.rdbuf())), m_pErr(a_Err.rdbuf(m_Err.rdbuf()))
    {
    }
    // Puts the original buffers back before the string streams are destroyed. Without that the
    // session's streams would go on writing into freed buffers. As a destructor it also runs when
    // a command leaves by an exception.
    ~tCapturedOutput()
    {
        m_rOut.rdbuf(m_pOut);
        m_rErr.rdbuf(m_pErr);
    }
    tCapturedOutput(const tCapturedOutput&) = delete;
    tCapturedOutput& operator=(const tCapturedOutput&) = delete;

    std::string out() const { return m_Out.str(); }
    std::string err() const { return m_Err.str(); }

private:
    std::ostream& m_rOut;
    std::ostream& m_rErr;
    std::ostringstream m_Out;
    std::ostringstream m_Err;
    std::streambuf* m_pOut;
    std::streambuf* m_pErr;
};

std::string lineWord(const tLinePoint& a_Point)
{
    return lineName(a_Point.m_Bus, a_Point.m_Line);
}

// Takes over a_pDocument: it is printed and then freed here, so a caller must not touch or delete
// it afterwards. The content type is left at the default of tHttpResponse; only serveFile sets
// another.
tHttpResponse jsonAnswer(int a_Status, cJSON* a_pDocument)
{
    tHttpResponse l_Answer;
    l_Answer.m_Status = a_Status;
    l_Answer.m_Body = printJson(a_pDocument, true) + "\n";
    cJSON_Delete(a_pDocument);
    return l_Answer;
}

// A member of the tool's documents, once: format leads every one of them.
void addFormat(cJSON* a_pDocument)
{
    // cJSON appends a member without looking for one of the same name, so without this test a
    // document that already has its format would carry it twice.
    if (cJSON_GetObjectItemCaseSensitive(a_pDocument, "format") == nullptr) {
        cJSON_AddNumberToObject(a_pDocument, "format", kJsonFormat);
    }
}

// The words of a refusal of the decoder: those of pxitrig's table for the
// rule it names, else its own reason.
std::string reasonOf(const tApiFailure& a_Failure)
{
    const tRule* const l_pRule = a_Failure.m_Rule.empty() ? nullptr : cExplanationTable::builtIn().find(a_Failure.m_Rule);
    if (l_pRule == nullptr) {
        return a_Failure.m_Reason;
    }
    // The common fields go in first and those of the failure after them, so where both hold the
    // same name the value of the failure is the one that fills the text.
    tFields l_Fields = cExplanationTable::commonFields();
    for (const auto& l_Field : a_Failure.m_Fields) {
        l_Fields[l_Field.first] = l_Field.second;
    }
    return cExplanationTable::format(l_pRule->m_Text, l_Fields);
}

} // namespace

// Builds the error object and wraps it as a stream line of kind "error", the same shape that
// answerCommand takes apart. The rule is left out when it is empty, so a client can test for the
// presence of the member.
tHttpResponse refusal(int a_Status, const std::string& a_Kind, const std::string& a_Message, const std::string& a_Rule)
{
    cJSON* l_pError = cJSON_CreateObject();
    cJSON_AddStringToObject(l_pError, "kind", a_Kind.c_str());
    cJSON_AddStringToObject(l_pError, "message", a_Message.c_str());
    if (!a_Rule.empty()) {
        cJSON_AddStringToObject(l_pError, "rule", a_Rule.c_str());
    }
    return jsonAnswer(a_Status, newStreamLine("error", l_pError));
}

// Uses the kind "request" for whatever the decoder or the routing refuses. m_Allow is filled only
// for a wrong method, where HTTP requires a 405 to name the methods that are allowed.
tHttpResponse refusal(const tApiFailure& a_Failure)
{
    tHttpResponse l_Answer = refusal(a_Failure.m_Status, "request", reasonOf(a_Failure), a_Failure.m_Rule);
    if (!a_Failure.m_Allow.empty()) {
        l_Answer.m_Headers.emplace_back("Allow", a_Failure.m_Allow);
    }
    return l_Answer;
}

cTriggerApi::cTriggerApi(cTriggerService& a_Service, const tAccessPolicy& a_Policy)
    : m_Service(a_Service), m_Policy(a_Policy), m_StartedMs(nowMs())
{
}

// Milliseconds since m_StartedMs, which the constructor and reboot() set. The subtraction is
// unsigned, so a clock reading at or before the start gives 0 instead of wrapping to a huge
// number.
uint64_t cTriggerApi::busyWaitedMs() const
{
    const uint64_t l_Now = nowMs();
    return l_Now > m_StartedMs ? l_Now - m_StartedMs : 0;
}

// Takes a request through fixed stages: repeated headers, routing, access, the routing failure,
// the body type, then the resource's own method. The first stage that refuses gives the answer. A
// new check that reveals anything about the resources belongs after the access check.
tHttpResponse cTriggerApi::handle(const tHttpRequest& a_Request)
{
    bool l_Twice = false;
    const std::string* l_pHost = a_Request.header("host", l_Twice);
    // Each of these headers decides whether the request is accepted. With two different values it
    // would be unclear which one was checked, so a repeated one is refused with 400 before its
    // value is used.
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
    // Routing runs before the access check only because the check must know whether the page is
    // asked for. Its failure is held in l_Failure and answered after access has been allowed.
    const bool l_Found = routeRequest(a_Request.m_Method, a_Request.m_Target, l_Route, l_Failure);
    // routeRequest sets the resource even when it then refuses the method, so l_IsPage alone is
    // not enough. A POST to "/" has kPage but l_Found false; it therefore gets no exemption from
    // the token, and a caller without one sees 401 rather than 405.
    const bool l_IsPage = l_Route.m_Resource == tResource::kPage || l_Route.m_Resource == tResource::kAsset;
    // Host and Origin before anything else, a 404 included: a foreign site
    // learns nothing of this server.
    switch (m_Policy.check(l_pHost, l_pOrigin, l_pAuthorization, l_IsPage && l_Found)) {
    case tAccess::kForeignHost:
        // front() is valid here because the constructor of tAccessPolicy adds at least one host
        // for every address: the address itself when it is not a wildcard, and localhost when it
        // is.
        return refusal(403, "access",
                       "the Host header does not name this server; open it as http://" + m_Policy.hosts().front() +
                           "/");
    case tAccess::kForeignOrigin:
        // The pointer can be followed without a test, since check() returns kForeignOrigin only
        // when an Origin header was given.
        return refusal(403, "access", "a request from another site (Origin " + *l_pOrigin + ") is refused");
    case tAccess::kNoToken:
        return refusal(401, "access",
                       "this server needs its access token: the header \"Authorization: Bearer TOKEN\" (the page "
                       "takes it from the #token=TOKEN of the address it was opened with)");
    case tAccess::kAllowed:
        break;
    }
    if (!l_Found) {
        return refusal(l_Failure);
    }
    // routeRequest accepts no methods other than GET and POST, so this branch covers all the
    // requests that carry an action or a reboot.
    if (a_Request.m_Method == "POST") {
        // A changing request carries JSON: a form of another site cannot
        // send that without the browser asking this server first.
        const std::string* l_pType = a_Request.header("content-type", l_Twice);
        if (l_pType == nullptr || !isJsonType(*l_pType)) {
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
    // The cases above all return, so this is reached only by a resource that none of them names,
    // such as one newly added to the enumeration.
    return refusal(404, "request", "no such resource");
}

// Picks the text by resource and asset name. The last branch serves the style sheet for any asset
// that is not app.js, which holds because routeRequest admits only the two names in kAssets; a
// third name there needs its own branch here.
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
    cJSON_AddNumberToObject(l_pDocument, "format", kJsonFormat);
    cJSON_AddStringToObject(l_pDocument, "tool", "pxitrig");
    cJSON_AddNumberToObject(l_pDocument, "serviceStartedMsAgo", static_cast<double>(busyWaitedMs()));
    cJSON* l_pResources = cJSON_AddArrayToObject(l_pDocument, "resources");
    // This list is written out by hand and not derived from routeRequest, so a route added or
    // renamed there has to be changed here as well. N stands for the chassis number.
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

// Runs one command line of the tool inside the process. The words are parsed as the tool's own
// arguments, the command is executed on the shared service, and what it wrote is split into the
// result document (output stream) and the message lines (error stream) for answerCommand.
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
        const tCapturedOutput l_Capture(m_Service.out(), m_Service.errors());
        l_Run.m_Outcome = m_Service.execute(l_Command);
        // Flushed while the capture is still in place, so that nothing the command wrote reaches
        // the real streams after the buffers are put back. Both texts are copied out before
        // l_Capture goes out of scope, because its string streams end with it.
        m_Service.out().flush();
        m_Service.errors().flush();
        l_Run.m_Result = l_Capture.out();
        l_Err = l_Capture.err();
    }
    // The error stream holds one JSON object per line. Blank lines are dropped so that m_Lines has
    // only texts worth parsing.
    std::istringstream l_Lines(l_Err);
    std::string l_Line;
    while (std::getline(l_Lines, l_Line)) {
        if (!l_Line.empty()) {
            l_Run.m_Lines.push_back(l_Line);
        }
    }
    return l_Run;
}

// Turns a finished command into one JSON answer. With a_Envelope false a successful result
// document is itself the answer; otherwise the result sits under "result" beside the command, its
// exit status and its code. The messages are then sorted into the same document, and the HTTP
// status is derived from the outcome.
tHttpResponse cTriggerApi::answerCommand(const tCommandRun& a_Run, const std::string& a_Command, bool a_Envelope)
{
    cJSON* l_pResult = a_Run.m_Result.empty() ? nullptr : cJSON_Parse(a_Run.m_Result.c_str());
    const bool l_Success = a_Run.m_Outcome.m_Exit == kExitSuccess;
    cJSON* l_pDocument = nullptr;
    // A failed command gets the envelope even when a_Envelope is false, so that its exit status
    // and code reach the client. The same goes for a result that is empty or is not a JSON object,
    // because messages could not be added to it as members.
    if (!a_Envelope && l_Success && cJSON_IsObject(l_pResult)) {
        l_pDocument = l_pResult;
        // The document now owns this tree. Clearing the pointer keeps the cJSON_Delete below from
        // freeing it a second time.
        l_pResult = nullptr;
        addFormat(l_pDocument);
    } else {
        // One line of 'pxitrig run --json': the command, its exit status and
        // code, its result and its failure.
        l_pDocument = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pDocument, "format", kJsonFormat);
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
        // {"format": 1, KIND: VALUE}
        cJSON* l_pLine = cJSON_Parse(l_Text.c_str());
        // Looks for the first member that is not "format". In {"format": 1, "warning": W} it skips
        // format and stops at warning, which makes "warning" the kind and W the item. A line that
        // does not parse, or holds nothing but format, is dropped.
        cJSON* l_pMember = l_pLine != nullptr ? l_pLine->child : nullptr;
        while (l_pMember != nullptr && (l_pMember->string == nullptr || std::string(l_pMember->string) == "format")) {
            l_pMember = l_pMember->next;
        }
        if (l_pMember == nullptr) {
            cJSON_Delete(l_pLine);
            continue;
        }
        // The name is copied and the item detached before the line is deleted, since both belong
        // to that tree. From here the item has to be either added to the document or deleted,
        // which each of the three branches below does.
        const std::string l_Kind = l_pMember->string;
        cJSON* l_pItem = cJSON_DetachItemViaPointer(l_pLine, l_pMember);
        cJSON_Delete(l_pLine);
        cJSON** l_ppList = l_Kind == "note" ? &l_pNotes : l_Kind == "warning" ? &l_pWarnings
                                                      : l_Kind == "diagnosis" ? &l_pDiagnoses
                                                                              : nullptr;
        // Only the first error is kept, as "error" is a single member and not a list. A later one
        // matches neither this test nor a list, so it falls through to the delete, as does an item
        // of an unknown kind.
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
    // Each list is created on its first item, so a kind without messages leaves no empty array in
    // the answer. A client has to treat a missing member as an empty list.
    if (l_pWarnings != nullptr) {
        cJSON_AddItemToObject(l_pDocument, "warnings", l_pWarnings);
    }
    if (l_pNotes != nullptr) {
        cJSON_AddItemToObject(l_pDocument, "notes", l_pNotes);
    }
    if (l_pDiagnoses != nullptr) {
        cJSON_AddItemToObject(l_pDocument, "diagnoses", l_pDiagnoses);
    }
    // -52003 from a started service: a chassis still busy; from a service
    // whose reboot failed: a refusal like any other.
    const bool l_Busy = a_Run.m_Outcome.m_Code == kQorPxiTrm_ErrorNotInitialized && m_Service.started();
    if (l_Busy) {
        // Another vendor's chassis whose stored settings a background task
        // applies: how long since the service started, and the task's times.
        cJSON* l_pBusy = cJSON_AddObjectToObject(l_pDocument, "busy");
        cJSON_AddNumberToObject(l_pBusy, "waitedMs", static_cast<double>(busyWaitedMs()));
        cJSON_AddNumberToObject(l_pBusy, "firstAttemptMs", kQorPxiTrm_StoredSettingsTaskFirstAttemptMs);
        cJSON_AddNumberToObject(l_pBusy, "givesUpMs", kQorPxiTrm_StoredSettingsTaskGivesUpMs);
    }
    // Tested in this order: success is 200, a busy chassis 503, a library call that failed 409,
    // and whatever is left, such as the usage outcome from runCommand, 500. Busy must come before
    // 409, or a client could not tell a chassis worth retrying from a refusal that stands.
    const int l_Status = l_Success                                  ? 200
                         : l_Busy                                   ? 503
                         : a_Run.m_Outcome.m_Exit == kExitCallFailed ? 409
                                                                    : 500;
    tHttpResponse l_Answer = jsonAnswer(l_Status, l_pDocument);
    if (l_Busy) {
        // Retry-After counts in seconds, so the client is asked to try again after one second.
        l_Answer.m_Headers.emplace_back("Retry-After", "1");
    }
    return l_Answer;
}

// Reads the catalog anew for each request, so the answer reflects the chassis present now. Null
// means that a_rAnswer is filled: 409 when the catalog cannot be read, 404 when it has no such
// chassis. Callers return that answer unchanged.
const tChassisInfo* cTriggerApi::findChassis(uint32_t a_Number, tHttpResponse& a_rAnswer)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        a_rAnswer = refusal(409, "refusal",
                            "read the present chassis through the PXI query library: " + describeCode(l_Code));
        return nullptr;
    }
    const tChassisInfo* l_pInfo = m_Catalog.find(std::to_string(a_Number));
    if (l_pInfo == nullptr) {
        // In the words pxitrig gives when the open of such a chassis fails.
        tApiFailure l_Failure;
        l_Failure.m_Status = 404;
        // With no chassis present at all the rule is "no-chassis"; with others present it is
        // "chassis-missing", whose words can then list them. The verb follows the count, so one
        // number takes "is", and none or several take "are".
        l_Failure.m_Rule = m_Catalog.chassis().empty() ? "no-chassis" : "chassis-missing";
        std::vector<int32_t> l_Numbers;
        for (const tChassisInfo& l_Chassis : m_Catalog.chassis()) {
            l_Numbers.push_back(static_cast<int32_t>(l_Chassis.m_Number));
        }
        l_Failure.m_Fields = {{"chassis", "chassis " + std::to_string(a_Number)},
                              {"present", andList(l_Numbers)},
                              {"presentVerb", l_Numbers.size() == 1 ? "is" : "are"}};
        l_Failure.m_Reason = "no chassis " + std::to_string(a_Number);
        a_rAnswer = refusal(l_Failure);
    }
    return l_pInfo;
}

tHttpResponse cTriggerApi::chassisList()
{
    return answerCommand(runCommand({"chassis", "--json"}), "chassis", false);
}

// The chassis is looked up first so that a missing one is answered with 404. The command alone
// would report it as a failed command, for which answerCommand has no 404.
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
    // An empty matrix is rendered only to get the chassis members and the stored settings in the
    // tool's usual shape. Its "buses" member is removed afterwards because no line was read, and
    // leaving it in would present lines that nobody asked the library about.
    const cLineMatrix l_NoLines;
    cJSON* l_pDocument = l_NoLines.renderJson(*l_pInfo, l_Stored);
    cJSON_DeleteItemFromObjectCaseSensitive(l_pDocument, "buses");
    addFormat(l_pDocument);
    return jsonAnswer(200, l_pDocument);
}

// Decodes the body against the buses of the present chassis, rebuilds the request as a command
// line and runs that. Nothing is executed until the whole body has been accepted.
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
        // The decoder fills in the chassis, bus and line of a refused point but not the buses that
        // exist, so they are added here for a rule whose text names them.
        l_Failure.m_Fields["buses"] = andList(l_pInfo->m_Buses);
        return refusal(l_Failure);
    }
    // The order of the words is the command's own: action, chassis, lines or source and
    // destination, then the options. A route on chassis 3 becomes route, 3, the source, the
    // destination, --label with its text, and --json. An unroute without a source leaves that word
    // out.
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
    // This has to stay the last word, since the loop below stops one short of the end to keep it
    // out of the command shown to the client.
    l_Words.push_back("--json");
    std::string l_Text;
    for (size_t l_Index = 0; l_Index + 1 < l_Words.size(); ++l_Index) {
        const std::string& l_Word = l_Words[l_Index];
        // Words that are empty or hold a space are quoted, so a label bench a appears as "bench
        // a". This text is only reported in the answer; the command itself runs from l_Words,
        // where no quoting is needed.
        l_Text += (l_Index == 0 ? "" : " ") +
                  (l_Word.find(' ') != std::string::npos || l_Word.empty() ? "\"" + l_Word + "\"" : l_Word);
    }
    return answerCommand(runCommand(l_Words), l_Text, true);
}

// Refuses any body with content other than an empty object before the service is restarted.
tHttpResponse cTriggerApi::reboot(const std::string& a_Body)
{
    tApiFailure l_Failure;
    if (!decodeReboot(a_Body, l_Failure)) {
        return refusal(l_Failure);
    }
    const tCommandRun l_Run = runCommand({"reboot", "--json"});
    // Set whatever the outcome of the reboot, and before answerCommand, which may report a busy
    // chassis with the time waited. With the old start time that figure would include the time
    // before the reboot.
    m_StartedMs = nowMs();
    return answerCommand(l_Run, "reboot", true);
}

} // namespace nPxiTrig_1_0
