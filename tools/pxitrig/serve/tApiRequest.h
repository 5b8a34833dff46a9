// The request decoder of pxitrig serve: which resource a method and target
// name, and the action a JSON body asks for, checked completely before
// anything reaches the library (types, unknown members, lines of the
// chassis, the label's limit). Pure: no socket, no library. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_SERVE_TAPIREQUEST_H
#define QORPXITRM_TOOLS_PXITRIG_SERVE_TAPIREQUEST_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qorpxitrm.h"

namespace nPxiTrig_1_0 {

enum class tResource {
    kPage,         // GET /: the page
    kAsset,        // GET of a file of the page
    kApiIndex,     // GET /api/
    kChassisList,  // GET /api/chassis
    kChassisLines, // GET /api/chassis/N
    kStored,       // GET /api/chassis/N/stored
    kAction,       // POST /api/chassis/N/ACTION
    kReboot        // POST /api/reboot
};

enum class tActionKind { kReserve, kRelease, kRoute, kUnroute, kClear };

struct tApiRoute {
    tResource m_Resource = tResource::kPage;
    std::string m_Asset;      // kAsset: the file's name
    uint32_t m_Chassis = 0;   // the chassis number of a chassis resource
    tActionKind m_Action = tActionKind::kReserve;
};

// A request refused by the decoder: the HTTP status and why. Where the
// request breaks a rule of pxitrig's table of refusals (a line the chassis
// lacks, a label over the library's limit), the rule's id and fields, so
// that the words are the ones pxitrig prints; m_Reason then names the
// member at fault.
struct tApiFailure {
    int m_Status = 400;
    std::string m_Reason;
    std::string m_Allow; // 405: the method the resource takes
    std::string m_Rule;  // a rule of refusal-explanations.json, or empty
    std::map<std::string, std::string> m_Fields;
};

// The facts about a chassis that the decoder checks lines against.
struct tChassisShape {
    uint32_t m_Number = 0;
    std::vector<int32_t> m_Buses; // ascending
};

struct tLinePoint {
    int32_t m_Bus = 0;
    int32_t m_Line = 0;
    bool operator==(const tLinePoint& a_Other) const { return m_Bus == a_Other.m_Bus && m_Line == a_Other.m_Line; }
};

// The longest client label the library takes, and the most lines of one
// reserve or release (as pxitrig reserve takes).
const size_t kMaxLabelBytes = static_cast<size_t>(kQorPxiTrm_ClientLabelMaxLength);
const size_t kMaxLinesPerRequest = 64;

struct tApiAction {
    tActionKind m_Kind = tActionKind::kReserve;
    bool m_HasLabel = false;           // false: the tool's default label
    std::string m_Label;
    bool m_Persistent = false;
    std::vector<tLinePoint> m_Lines;   // reserve, release
    bool m_HasSource = false;          // route (always), unroute (optional)
    tLinePoint m_Source;
    tLinePoint m_Destination;          // route, unroute
    bool m_HasMode = false;            // route
    int32_t m_Mode = 0;
};

// The name of an action as the API and the tool's commands spell it.
const char* actionName(tActionKind a_Kind);

// Finds the resource of a_Method and a_Target (a query part is ignored).
// False with 404 (no such resource) or 405 (another method expected).
bool routeRequest(const std::string& a_Method, const std::string& a_Target, tApiRoute& a_rRoute,
                  tApiFailure& a_rFailure);

// Decodes the JSON body of an action on a_Chassis. False with 400 and the
// reason: not a JSON object, malformed JSON, a member unknown or given
// twice, a wrong type, a number that is not a whole 32-bit one, a line
// outside the chassis, a mode other than 0 or 1, a label over the
// library's limit or holding a NUL character, no lines or too many.
bool decodeAction(tActionKind a_Kind, const std::string& a_Body, const tChassisShape& a_Chassis,
                  tApiAction& a_rAction, tApiFailure& a_rFailure);

// The body of POST /api/reboot: an empty JSON object (or no body).
bool decodeReboot(const std::string& a_Body, tApiFailure& a_rFailure);

// The action as a JSON body that decodeAction reads back to the same action.
std::string encodeAction(const tApiAction& a_Action);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_SERVE_TAPIREQUEST_H
