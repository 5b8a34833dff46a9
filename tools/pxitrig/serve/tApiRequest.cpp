// Routing of request targets and decoding of action bodies for pxitrig
// serve. pxitrig tool.
#include "tools/pxitrig/serve/tApiRequest.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>


namespace nPxiTrig_1_0 {

namespace {

// Turns the text of a request into checked values in two steps: the method and target become a
// route, and the JSON body becomes an action for one chassis. Every check reports through the same
// tApiFailure, which carries the HTTP status, a reason and, where one applies, a rule with its
// fields, and the first failed check ends the decoding. Bodies go through one strict parser before
// their members are read, so the readers can rely on unique, known names. An encoder writes an
// action back into the body form that the decoder reads. Nothing here keeps state between calls.
struct tJsonDeleter {
    void operator()(cJSON* a_pItem) const { cJSON_Delete(a_pItem); }
};
// Owns a parsed body, so that the many early returns of the decoder free it. Pointers to its
// members are valid only as long as this one lives.
typedef std::unique_ptr<cJSON, tJsonDeleter> tJsonPointer;

// The only file names served beside the page. The comparison is with whole names, so no part of a
// request target is ever used as a path.
const char* const kAssets[] = {"app.js", "style.css"};

// Replaces the whole failure and returns false, so a check can end with return fail(...). Because
// the old content is wiped, a rule, fields or allowed method must be set after this call, as
// wrongMethod and readPoint do.
bool fail(tApiFailure& a_rFailure, int a_Status, const std::string& a_Reason)
{
    a_rFailure = tApiFailure();
    a_rFailure.m_Status = a_Status;
    a_rFailure.m_Reason = a_Reason;
    return false;
}

bool wrongMethod(tApiFailure& a_rFailure, const char* a_pAllow, const std::string& a_Target)
{
    fail(a_rFailure, 405, a_Target + " takes " + a_pAllow + " only");
    a_rFailure.m_Allow = a_pAllow;
    return false;
}

// Accepts decimal digits only, so a sign, a blank or a hexadecimal prefix is refused. The limit of
// ten digits keeps std::stoull from overflowing and throwing: the largest text, 9999999999, fits
// in 64 bits and is then refused for exceeding 4294967295. Leading zeros are accepted, so 007 is
// chassis 7.
bool parseChassisNumber(const std::string& a_Text, uint32_t& a_rNumber)
{
    if (a_Text.empty() || a_Text.size() > 10 || a_Text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long l_Value = std::stoull(a_Text);
    if (l_Value > 0xffffffffull) {
        return false;
    }
    a_rNumber = static_cast<uint32_t>(l_Value);
    return true;
}

// A JSON text that holds a NUL character, escaped (\u0000) or raw, would
// reach the library cut short: such a body is refused whole.
bool holdsNul(const std::string& a_Body)
{
    if (a_Body.find('\0') != std::string::npos) {
        return true;
    }
    bool l_InString = false;
    for (size_t l_Index = 0; l_Index < a_Body.size(); ++l_Index) {
        const char l_Char = a_Body[l_Index];
        if (!l_InString) {
            l_InString = l_Char == '"';
        } else if (l_Char == '"') {
            l_InString = false;
        } else if (l_Char == '\\' && l_Index + 1 < a_Body.size()) {
            if (a_Body[l_Index + 1] == 'u' && a_Body.compare(l_Index + 2, 4, "0000") == 0) {
                return true;
            }
            ++l_Index; // the escaped character
        }
    }
    return false;
}

// Parses a_Body as one JSON object, nothing after it; every member name
// once, and each one of a_Allowed.
bool parseObject(const std::string& a_Body, const std::set<std::string>& a_Allowed, tJsonPointer& a_rObject,
                 tApiFailure& a_rFailure)
{
    if (holdsNul(a_Body)) {
        return fail(a_rFailure, 400, "the body holds a NUL character, which no text of the library can hold");
    }
    const char* l_pEnd = nullptr;
    // The last argument, 0, lets the parser stop after the first value instead of failing on what
    // follows it. l_pEnd then tells where it stopped, and on a failure where the error is, which
    // gives the byte number in the message.
    a_rObject.reset(cJSON_ParseWithLengthOpts(a_Body.c_str(), a_Body.size(), &l_pEnd, 0));
    if (a_rObject == nullptr) {
        const size_t l_Offset = l_pEnd != nullptr && l_pEnd >= a_Body.c_str() ? l_pEnd - a_Body.c_str() : 0;
        return fail(a_rFailure, 400, "the body is not JSON (at byte " + std::to_string(l_Offset) + ")");
    }
    // Blanks and line ends after the value are allowed, anything else is not. For the body {} {}
    // the parser stops at byte 2 and the search finds the second brace at byte 3, so the body is
    // refused.
    if (l_pEnd != nullptr && static_cast<size_t>(l_pEnd - a_Body.c_str()) < a_Body.size() &&
        a_Body.find_first_not_of(" \t\r\n", l_pEnd - a_Body.c_str()) != std::string::npos) {
        return fail(a_rFailure, 400,
                    "the body holds more than one JSON value (at byte " + std::to_string(l_pEnd - a_Body.c_str()) + ")");
    }
    if (!cJSON_IsObject(a_rObject.get())) {
        return fail(a_rFailure, 400, "the body is a JSON object, not another JSON value");
    }
    // cJSON keeps repeated members and a lookup by name returns the first. Refusing repeats here
    // means that the value checked is the only one the sender gave.
    std::set<std::string> l_Seen;
    for (const cJSON* l_pMember = a_rObject->child; l_pMember != nullptr; l_pMember = l_pMember->next) {
        const std::string l_Name = l_pMember->string != nullptr ? l_pMember->string : "";
        if (a_Allowed.count(l_Name) == 0) {
            return fail(a_rFailure, 400, "unknown member \"" + l_Name + "\"" +
                                             (a_Allowed.empty() ? std::string("; this request takes none") : ""));
        }
        if (!l_Seen.insert(l_Name).second) {
            return fail(a_rFailure, 400, "the member \"" + l_Name + "\" is given twice");
        }
    }
    return true;
}

// Reads valuedouble and not valueint, because cJSON has already cut valueint to the range of an
// int and a value that is too large would pass unnoticed. 3 and 3.0 are accepted; 3.5, 2147483648
// and a number too large for a double are refused. The range test must come before the cast, which
// is undefined for values outside it.
bool readInteger(const cJSON* a_pItem, const std::string& a_Name, int32_t& a_rValue, tApiFailure& a_rFailure)
{
    if (!cJSON_IsNumber(a_pItem)) {
        return fail(a_rFailure, 400, a_Name + " is a number");
    }
    const double l_Value = a_pItem->valuedouble;
    if (!std::isfinite(l_Value) || std::floor(l_Value) != l_Value || l_Value < -2147483648.0 || l_Value > 2147483647.0) {
        return fail(a_rFailure, 400, a_Name + " is a whole number of 32 bits");
    }
    a_rValue = static_cast<int32_t>(l_Value);
    return true;
}

// {"bus": B, "line": L}, a line of a_Chassis.
bool readPoint(const cJSON* a_pItem, const std::string& a_Name, const tChassisShape& a_Chassis, tLinePoint& a_rPoint,
               tApiFailure& a_rFailure)
{
    if (!cJSON_IsObject(a_pItem)) {
        return fail(a_rFailure, 400, a_Name + " is an object {\"bus\": BUS, \"line\": LINE}");
    }
    // parseObject checks only the outermost members, so unknown and repeated names inside a point
    // have to be looked for again here.
    std::set<std::string> l_Seen;
    for (const cJSON* l_pMember = a_pItem->child; l_pMember != nullptr; l_pMember = l_pMember->next) {
        const std::string l_Member = l_pMember->string != nullptr ? l_pMember->string : "";
        if (l_Member != "bus" && l_Member != "line") {
            return fail(a_rFailure, 400, "unknown member \"" + l_Member + "\" in " + a_Name);
        }
        if (!l_Seen.insert(l_Member).second) {
            return fail(a_rFailure, 400, "the member \"" + l_Member + "\" is given twice in " + a_Name);
        }
    }
    const cJSON* l_pBus = cJSON_GetObjectItemCaseSensitive(a_pItem, "bus");
    const cJSON* l_pLine = cJSON_GetObjectItemCaseSensitive(a_pItem, "line");
    if (l_pBus == nullptr || l_pLine == nullptr) {
        return fail(a_rFailure, 400, a_Name + " needs both \"bus\" and \"line\"");
    }
    if (!readInteger(l_pBus, a_Name + ".bus", a_rPoint.m_Bus, a_rFailure) ||
        !readInteger(l_pLine, a_Name + ".line", a_rPoint.m_Line, a_rFailure)) {
        return false;
    }
    // The rules pxitrig explains the library's refusal of such a line by.
    const bool l_NoBus =
        std::find(a_Chassis.m_Buses.begin(), a_Chassis.m_Buses.end(), a_rPoint.m_Bus) == a_Chassis.m_Buses.end();
    if (l_NoBus || a_rPoint.m_Line < 0 || a_rPoint.m_Line > 7) {
        fail(a_rFailure, 400, a_Name + " is not a line of chassis " + std::to_string(a_Chassis.m_Number));
        a_rFailure.m_Rule = l_NoBus ? "no-such-bus" : "no-such-line";
        a_rFailure.m_Fields = {{"chassis", "chassis " + std::to_string(a_Chassis.m_Number)},
                               {"bus", std::to_string(a_rPoint.m_Bus)},
                               {"line", std::to_string(a_rPoint.m_Line)}};
        return false;
    }
    return true;
}

// A missing label is no error: it leaves a_rLabel as it was, and the caller records the absence in
// m_HasLabel. An empty string is a label that was given. The length is counted in bytes, so a
// character that takes several in UTF-8 counts several times.
bool readLabel(const cJSON* a_pItem, std::string& a_rLabel, tApiFailure& a_rFailure)
{
    if (a_pItem == nullptr) {
        return true;
    }
    if (!cJSON_IsString(a_pItem) || a_pItem->valuestring == nullptr) {
        return fail(a_rFailure, 400, "label is a string");
    }
    a_rLabel = a_pItem->valuestring;
    if (a_rLabel.size() > kMaxLabelBytes) {
        fail(a_rFailure, 400, "label is longer than the library takes");
        a_rFailure.m_Rule = "label-too-long";
        a_rFailure.m_Fields = {{"labelLength", std::to_string(a_rLabel.size())}};
        return false;
    }
    return true;
}

} // namespace

// These words serve twice: routeRequest compares them with the last part of the path, and
// cTriggerApi::action passes them as the first word of the command. Changing one changes the
// address and the command together.
const char* actionName(tActionKind a_Kind)
{
    switch (a_Kind) {
    case tActionKind::kReserve:
        return "reserve";
    case tActionKind::kRelease:
        return "release";
    case tActionKind::kRoute:
        return "route";
    case tActionKind::kUnroute:
        return "unroute";
    case tActionKind::kClear:
        return "clear";
    }
    return "";
}

// Finds the resource by comparing the path, with anything from '?' on ignored. The path is settled
// before the method, so a known path with the wrong method gives 405 and an unknown path 404. On a
// 405 the resource is already set in a_rRoute although false is returned, so a caller must look at
// the result as well.
bool routeRequest(const std::string& a_Method, const std::string& a_Target, tApiRoute& a_rRoute,
                  tApiFailure& a_rFailure)
{
    a_rRoute = tApiRoute();
    const std::string l_Path = a_Target.substr(0, a_Target.find('?'));
    const bool l_Get = a_Method == "GET";
    const bool l_Post = a_Method == "POST";
    if (l_Path == "/" || l_Path == "/index.html") {
        a_rRoute.m_Resource = tResource::kPage;
        return l_Get || wrongMethod(a_rFailure, "GET", l_Path);
    }
    for (const char* l_pAsset : kAssets) {
        if (l_Path == std::string("/") + l_pAsset) {
            a_rRoute.m_Resource = tResource::kAsset;
            a_rRoute.m_Asset = l_pAsset;
            return l_Get || wrongMethod(a_rFailure, "GET", l_Path);
        }
    }
    if (l_Path == "/api" || l_Path == "/api/") {
        a_rRoute.m_Resource = tResource::kApiIndex;
        return l_Get || wrongMethod(a_rFailure, "GET", l_Path);
    }
    if (l_Path == "/api/reboot") {
        a_rRoute.m_Resource = tResource::kReboot;
        return l_Post || wrongMethod(a_rFailure, "POST", l_Path);
    }
    if (l_Path == "/api/chassis" || l_Path == "/api/chassis/") {
        a_rRoute.m_Resource = tResource::kChassisList;
        return l_Get || wrongMethod(a_rFailure, "GET", l_Path);
    }
    const std::string kChassis = "/api/chassis/";
    if (l_Path.compare(0, kChassis.size(), kChassis) == 0) {
        // Splits the rest at its first slash into number and tail. "3/stored" gives 3 and
        // "stored"; "3" and "3/" both give an empty tail, which means the lines of the chassis.
        // "3/stored/x" gives the tail "stored/x", which matches nothing and ends in the 404 below.
        const std::string l_Rest = l_Path.substr(kChassis.size());
        const size_t l_Slash = l_Rest.find('/');
        const std::string l_Number = l_Rest.substr(0, l_Slash);
        const std::string l_Tail = l_Slash == std::string::npos ? std::string() : l_Rest.substr(l_Slash + 1);
        if (!parseChassisNumber(l_Number, a_rRoute.m_Chassis)) {
            return fail(a_rFailure, 404, "no resource " + l_Path + ": a chassis is named by its number, /api/chassis/1");
        }
        if (l_Tail.empty()) {
            a_rRoute.m_Resource = tResource::kChassisLines;
            return l_Get || wrongMethod(a_rFailure, "GET", l_Path);
        }
        if (l_Tail == "stored") {
            a_rRoute.m_Resource = tResource::kStored;
            return l_Get || wrongMethod(a_rFailure, "GET", l_Path);
        }
        const tActionKind kActions[] = {tActionKind::kReserve, tActionKind::kRelease, tActionKind::kRoute,
                                        tActionKind::kUnroute, tActionKind::kClear};
        for (const tActionKind l_Action : kActions) {
            if (l_Tail == actionName(l_Action)) {
                a_rRoute.m_Resource = tResource::kAction;
                a_rRoute.m_Action = l_Action;
                return l_Post || wrongMethod(a_rFailure, "POST", l_Path);
            }
        }
    }
    return fail(a_rFailure, 404, "no resource " + l_Path + " (GET /api/ lists them)");
}

// Checks the body in full before returning true, so a caller never acts on half a request. On
// false a_rAction may be partly filled and must not be used.
bool decodeAction(tActionKind a_Kind, const std::string& a_Body, const tChassisShape& a_Chassis,
                  tApiAction& a_rAction, tApiFailure& a_rFailure)
{
    a_rAction = tApiAction();
    a_rAction.m_Kind = a_Kind;
    // Each kind extends this list with its own members, and parseObject refuses the rest. A mode
    // sent with unroute, or lines sent with clear, is therefore an error and not silently ignored.
    std::set<std::string> l_Allowed = {"label", "persistent"};
    switch (a_Kind) {
    case tActionKind::kReserve:
    case tActionKind::kRelease:
        l_Allowed.insert("lines");
        break;
    case tActionKind::kRoute:
        l_Allowed.insert({"source", "destination", "mode"});
        break;
    case tActionKind::kUnroute:
        l_Allowed.insert({"source", "destination"});
        break;
    case tActionKind::kClear:
        break;
    }
    tJsonPointer l_pBody;
    if (!parseObject(a_Body, l_Allowed, l_pBody, a_rFailure)) {
        return false;
    }
    const cJSON* l_pLabel = cJSON_GetObjectItemCaseSensitive(l_pBody.get(), "label");
    if (!readLabel(l_pLabel, a_rAction.m_Label, a_rFailure)) {
        return false;
    }
    a_rAction.m_HasLabel = l_pLabel != nullptr;
    const cJSON* l_pPersistent = cJSON_GetObjectItemCaseSensitive(l_pBody.get(), "persistent");
    if (l_pPersistent != nullptr && !cJSON_IsBool(l_pPersistent)) {
        return fail(a_rFailure, 400, "persistent is true or false");
    }
    // cJSON_IsTrue gives false for a null pointer, so a request without this member is not
    // persistent.
    a_rAction.m_Persistent = cJSON_IsTrue(l_pPersistent);
    if (a_Kind == tActionKind::kReserve || a_Kind == tActionKind::kRelease) {
        const cJSON* l_pLines = cJSON_GetObjectItemCaseSensitive(l_pBody.get(), "lines");
        // The test also fails for a null pointer, so missing lines and lines of another type get
        // the same message.
        if (!cJSON_IsArray(l_pLines)) {
            return fail(a_rFailure, 400, "lines is an array of {\"bus\": BUS, \"line\": LINE}");
        }
        const int l_Count = cJSON_GetArraySize(l_pLines);
        if (l_Count < 1 || static_cast<size_t>(l_Count) > kMaxLinesPerRequest) {
            return fail(a_rFailure, 400, "lines holds 1 to " + std::to_string(kMaxLinesPerRequest) + " lines, not " +
                                             std::to_string(l_Count));
        }
        int l_Index = 0;
        // Walks the child list directly, since fetching array items by index makes cJSON start
        // from the first one each time. l_Index serves only the messages, such as lines[2].bus is
        // a number.
        for (const cJSON* l_pLine = l_pLines->child; l_pLine != nullptr; l_pLine = l_pLine->next, ++l_Index) {
            tLinePoint l_Point;
            if (!readPoint(l_pLine, "lines[" + std::to_string(l_Index) + "]", a_Chassis, l_Point, a_rFailure)) {
                return false;
            }
            a_rAction.m_Lines.push_back(l_Point);
        }
    }
    if (a_Kind == tActionKind::kRoute || a_Kind == tActionKind::kUnroute) {
        const cJSON* l_pSource = cJSON_GetObjectItemCaseSensitive(l_pBody.get(), "source");
        const cJSON* l_pDestination = cJSON_GetObjectItemCaseSensitive(l_pBody.get(), "destination");
        if (l_pDestination == nullptr || (a_Kind == tActionKind::kRoute && l_pSource == nullptr)) {
            return fail(a_rFailure, 400,
                        a_Kind == tActionKind::kRoute ? "a route needs \"source\" and \"destination\""
                                                      : "unroute needs \"destination\" (and may name its \"source\")");
        }
        a_rAction.m_HasSource = l_pSource != nullptr;
        // The source is read only when it was given, which for a route the test above has ensured.
        // It comes first, so if both points are wrong the source is the one reported.
        if ((l_pSource != nullptr && !readPoint(l_pSource, "source", a_Chassis, a_rAction.m_Source, a_rFailure)) ||
            !readPoint(l_pDestination, "destination", a_Chassis, a_rAction.m_Destination, a_rFailure)) {
            return false;
        }
    }
    if (a_Kind == tActionKind::kRoute) {
        const cJSON* l_pMode = cJSON_GetObjectItemCaseSensitive(l_pBody.get(), "mode");
        if (l_pMode != nullptr) {
            if (!readInteger(l_pMode, "mode", a_rAction.m_Mode, a_rFailure)) {
                return false;
            }
            if (a_rAction.m_Mode != 0 && a_rAction.m_Mode != 1) {
                return fail(a_rFailure, 400,
                            "mode is 0 or 1, not " + std::to_string(a_rAction.m_Mode) +
                                " (0: one source; 1: a second source that also uses mode 1 is allowed)");
            }
            // Set only when the member was given, so that cTriggerApi::action adds --mode only
            // then and otherwise leaves the choice to the command.
            a_rAction.m_HasMode = true;
        }
    }
    return true;
}

// A reboot needs no data, so an empty or blank body is accepted along with {}. Any member is
// refused, because the set of allowed names is empty.
bool decodeReboot(const std::string& a_Body, tApiFailure& a_rFailure)
{
    if (a_Body.find_first_not_of(" \t\r\n") == std::string::npos) {
        return true;
    }
    tJsonPointer l_pBody;
    return parseObject(a_Body, std::set<std::string>(), l_pBody, a_rFailure);
}

std::string encodeAction(const tApiAction& a_Action)
{
    cJSON* l_pBody = cJSON_CreateObject();
    if (a_Action.m_HasLabel) {
        cJSON_AddStringToObject(l_pBody, "label", a_Action.m_Label.c_str());
    }
    cJSON_AddBoolToObject(l_pBody, "persistent", a_Action.m_Persistent ? 1 : 0);
    // Returns a new object that the caller must attach to the body, which then frees it with the
    // rest.
    const auto l_Point = [](const tLinePoint& a_Point) {
        cJSON* l_pPoint = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pPoint, "bus", a_Point.m_Bus);
        cJSON_AddNumberToObject(l_pPoint, "line", a_Point.m_Line);
        return l_pPoint;
    };
    if (a_Action.m_Kind == tActionKind::kReserve || a_Action.m_Kind == tActionKind::kRelease) {
        cJSON* l_pLines = cJSON_AddArrayToObject(l_pBody, "lines");
        for (const tLinePoint& l_Line : a_Action.m_Lines) {
            cJSON_AddItemToArray(l_pLines, l_Point(l_Line));
        }
    }
    if (a_Action.m_HasSource) {
        cJSON_AddItemToObject(l_pBody, "source", l_Point(a_Action.m_Source));
    }
    if (a_Action.m_Kind == tActionKind::kRoute || a_Action.m_Kind == tActionKind::kUnroute) {
        cJSON_AddItemToObject(l_pBody, "destination", l_Point(a_Action.m_Destination));
    }
    if (a_Action.m_HasMode) {
        cJSON_AddNumberToObject(l_pBody, "mode", a_Action.m_Mode);
    }
    char* l_pText = cJSON_PrintUnformatted(l_pBody);
    // Printing returns null when memory runs out, and the text falls back to an empty object. The
    // printed text is a separate allocation from the tree, so both are freed once it has been
    // copied.
    std::string l_Text = l_pText != nullptr ? l_pText : "{}";
    cJSON_free(l_pText);
    cJSON_Delete(l_pBody);
    return l_Text;
}

} // namespace nPxiTrig_1_0
