// Fuzz target: the request decoder of pxitrig serve. The input's first line
// is "METHOD TARGET", the rest the body. Whatever it holds, a request is
// either refused with a reason and a status, or admitted with only lines of
// the chassis, a label the library takes as given, a mode of 0 or 1; an
// admitted action, encoded again, decodes to the same action.
#include "tests/fuzz/tFuzzTargets.h"

#include <string>

#include "tools/pxitrig/serve/tApiRequest.h"

namespace nQorFuzz {

namespace {

using namespace nPxiTrig_1_0;

// The source is compared only when present, since its value means nothing without the flag.
// Destination and mode are compared regardless, so an action lacking them must decode to the same
// defaults both times.
bool sameAction(const tApiAction& a_Left, const tApiAction& a_Right)
{
    return a_Left.m_Kind == a_Right.m_Kind && a_Left.m_HasLabel == a_Right.m_HasLabel &&
           a_Left.m_Label == a_Right.m_Label && a_Left.m_Persistent == a_Right.m_Persistent &&
           a_Left.m_Lines == a_Right.m_Lines && a_Left.m_HasSource == a_Right.m_HasSource &&
           (!a_Left.m_HasSource || a_Left.m_Source == a_Right.m_Source) &&
           a_Left.m_Destination == a_Right.m_Destination && a_Left.m_HasMode == a_Right.m_HasMode &&
           a_Left.m_Mode == a_Right.m_Mode;
}

bool onChassis(const tLinePoint& a_Point, const tChassisShape& a_Chassis)
{
    bool l_Bus = false;
    for (const int32_t l_Each : a_Chassis.m_Buses) {
        l_Bus = l_Bus || l_Each == a_Point.m_Bus;
    }
    return l_Bus && a_Point.m_Line >= 0 && a_Point.m_Line <= 7;
}

} // namespace

// Returns an empty string when the input kept the rules, otherwise a sentence naming the broken
// one. A refusal by the decoder is a normal end, provided it is a complete one.
std::string fuzzApiRequest(const uint8_t* a_pData, size_t a_Size)
{
    const std::string l_Input(reinterpret_cast<const char*>(a_pData), a_Size);
    const size_t l_LineEnd = l_Input.find('\n');
    const std::string l_First = l_Input.substr(0, l_LineEnd);
    // Without a line end, adding 1 to npos would wrap to 0 and make the whole input the body,
    // hence the separate case. "GET /a b" followed by a line "x" gives method "GET", target "/a b"
    // and body "x".
    const std::string l_Body = l_LineEnd == std::string::npos ? std::string() : l_Input.substr(l_LineEnd + 1);
    const size_t l_Blank = l_First.find(' ');
    const std::string l_Method = l_First.substr(0, l_Blank);
    const std::string l_Target = l_Blank == std::string::npos ? std::string() : l_First.substr(l_Blank + 1);

    tApiRoute l_Route;
    tApiFailure l_Failure;
    if (!routeRequest(l_Method, l_Target, l_Route, l_Failure)) {
        // The last comparison ties Allow to the status in both directions: a 405 must name the
        // allowed methods, and a 404 must not.
        if ((l_Failure.m_Status != 404 && l_Failure.m_Status != 405) || l_Failure.m_Reason.empty() ||
            (l_Failure.m_Status == 405) == l_Failure.m_Allow.empty()) {
            return "a refused route without its status, reason or Allow";
        }
        return std::string();
    }
    if (l_Route.m_Resource == tResource::kReboot) {
        tApiFailure l_RebootFailure;
        if (!decodeReboot(l_Body, l_RebootFailure) && (l_RebootFailure.m_Status != 400 || l_RebootFailure.m_Reason.empty())) {
            return "a refused reboot without its status or reason";
        }
        return std::string();
    }
    if (l_Route.m_Resource != tResource::kAction) {
        return std::string();
    }
    // The buses are fixed so that the line checks below know the answer; the number follows the
    // route.
    tChassisShape l_Chassis;
    l_Chassis.m_Number = l_Route.m_Chassis;
    l_Chassis.m_Buses = {1, 2, 3};
    tApiAction l_Action;
    if (!decodeAction(l_Route.m_Action, l_Body, l_Chassis, l_Action, l_Failure)) {
        if (l_Failure.m_Status != 400 || l_Failure.m_Reason.empty()) {
            return "a refused body without status 400 and a reason";
        }
        return std::string();
    }
    // A zero byte would end the label early once it is passed on as a C string.
    if (l_Action.m_Label.size() > kMaxLabelBytes || l_Action.m_Label.find('\0') != std::string::npos) {
        return "an admitted label the library would not take as given";
    }
    const bool l_HasLines = l_Action.m_Kind == tActionKind::kReserve || l_Action.m_Kind == tActionKind::kRelease;
    // Reserve and release need at least one line and at most kMaxLinesPerRequest; the other kinds
    // must have none.
    if (l_HasLines != !l_Action.m_Lines.empty() || l_Action.m_Lines.size() > kMaxLinesPerRequest) {
        return "an admitted action with a wrong number of lines";
    }
    for (const tLinePoint& l_Line : l_Action.m_Lines) {
        if (!onChassis(l_Line, l_Chassis)) {
            return "an admitted line outside the chassis";
        }
    }
    const bool l_HasDestination = l_Action.m_Kind == tActionKind::kRoute || l_Action.m_Kind == tActionKind::kUnroute;
    // An unroute may come without a source, a route may not. A source that is present is checked
    // whatever the kind.
    if ((l_HasDestination && !onChassis(l_Action.m_Destination, l_Chassis)) ||
        (l_Action.m_HasSource && !onChassis(l_Action.m_Source, l_Chassis)) ||
        (l_Action.m_Kind == tActionKind::kRoute && !l_Action.m_HasSource)) {
        return "an admitted route with a line outside the chassis or without its source";
    }
    if (l_Action.m_HasMode && l_Action.m_Mode != 0 && l_Action.m_Mode != 1) {
        return "an admitted mode other than 0 or 1";
    }
    // Decoded into a fresh object, so a field the encoder drops shows up as a difference instead
    // of keeping its old value.
    tApiAction l_Again;
    if (!decodeAction(l_Action.m_Kind, encodeAction(l_Action), l_Chassis, l_Again, l_Failure)) {
        return "an admitted action, encoded again, is refused: " + l_Failure.m_Reason;
    }
    if (!sameAction(l_Action, l_Again)) {
        return "an admitted action, encoded again, decodes to another action";
    }
    return std::string();
}

} // namespace nQorFuzz
