// Stand-in for the PXI query library "qorqpxi.dll": serves the chassis,
// slots, devices and trigger bridges of the simulated PXI system described
// by the JSON file named by QOR_SIM_SYSTEM (read at every session open),
// with injected faults, call counters and a call log for tests. Shares no
// code with the library under test. The quiet variant for the benchmarks
// (QORSIM_QPXI_QUIET) keeps no log and no count per entry point, only the
// count of all calls, and parses the file again only when its text changed.
#include "qorqpxi/QorSimQpxi.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/tSimCommon.h"

// The caller's status record, laid out as the library under test declares
// it: the stand-in writes its code (by the recording rule) and a JSON
// detail through the record's own reallocation function.
struct tSimJsonStatus {
    // Zero means nothing recorded, a positive value a warning, a negative one an error. answer()
    // lets an error replace a warning, but leaves a recorded error as it is.
    int32_t code;
    // Bytes at json. answer() reads it again after calling reallocate, since that function is what
    // changes it.
    uint32_t capacity;
    // Supplied by the caller and called with the record itself and the byte count needed. When it
    // is null or returns false, the code is still recorded but no detail is written.
    bool (*reallocate)(tSimJsonStatus*, uint32_t);
    char* json;
};

// Callers pass this by pointer, so the order and width of the four words are part of the binary
// interface. m_Reserved is not read here; the other three are compared with the device attributes
// 0x3000, 0x3001 and 0x3002.
struct tSimDeviceAddress {
    uint32_t m_Reserved;
    uint32_t m_Bus;
    uint32_t m_Device;
    uint32_t m_Function;
};

// C linkage keeps the exported names unmangled, so that a lookup by the plain name finds them.
#define QORSIM_QPXI_ENTRY extern "C" QORSIM_QPXI_EXPORT

namespace {
// The first line of a call log whose oldest calls were dropped.
const std::string kDroppedCalls = "(earlier calls dropped)\n";
} // namespace

// With C linkage a definition further down whose parameters differ from its prototype here is a
// compile error instead of a silent overload. Change both together.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openPXISession(uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openChassisByNumber(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openSlotByNumber(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openDeviceByAddr(uint32_t, const tSimDeviceAddress*,
                                                                   tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openContainingItem(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_getU32Attribute(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY const char* QORSIM_QPXI_CALL qorqpxi_getStringAttribute(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_getItemContainer(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_duplicateItemContainer(uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_ItemIterator_begin(uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_ItemIterator_nextItem(uint32_t, uint32_t*, tSimJsonStatus*);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_ItemIterator_end(uint32_t, tSimJsonStatus*);
// This call, qorqpxi_close and qorqpxi_cancelWaitForInvalidation take no status record, so they
// cannot report a failure to the caller. The first two count unknown handles in m_UnknownCloses
// instead.
QORSIM_QPXI_ENTRY void QORSIM_QPXI_CALL qorqpxi_destroyItemContainer(uint32_t);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_duplicate(uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY void QORSIM_QPXI_CALL qorqpxi_close(uint32_t);
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_waitForSessionInvalidation(uint32_t, uint32_t, tSimJsonStatus*);
QORSIM_QPXI_ENTRY void QORSIM_QPXI_CALL qorqpxi_cancelWaitForInvalidation(uint32_t);

namespace {

using nQorSim::parseKey;
using nQorSim::parseNumber;

// ---------------------------------------------------------------------------
// The simulated system, as read from the file.

struct tAttributes {
    // Texts and numbers are looked up apart, so one id may stand in both maps.
    // qorqpxi_getStringAttribute hands out pointers into these strings: once a session is open on
    // the system, this map must not be altered.
    std::map<uint32_t, std::string> m_Strings;
    std::map<uint32_t, uint32_t> m_U32;
};

// m_Number is the number callers ask for, not the position in the vector. Numbers may have gaps,
// and of two slots with the same number a lookup by number finds the first.
struct tSimSlot {
    uint32_t m_Number;
    tAttributes m_Attributes;
    std::vector<tAttributes> m_Devices;
};

// Bridges hang directly on the chassis, beside the slots. A reference to a bridge therefore has no
// slot index and uses m_Sub as its index into m_Bridges.
struct tSimChassis {
    uint32_t m_Number;
    tAttributes m_Attributes;
    std::vector<tSimSlot> m_Slots;
    std::vector<tAttributes> m_Bridges;
};

// The values index kKindNames, and parseFault stores such an index as the kind, so both lists must
// keep the same order. No value may be -1, which means "any kind" in a fault.
enum tKind { kSession, kChassis, kSlot, kDevice, kBridge };

// An injected fault: which calls it matches, and what it does to them.
struct tFault {
    std::string m_Entry;       // qorqpxi_* name, or "*"
    int m_Kind = -1;           // tKind of the item called, or -1 for any
    int64_t m_Chassis = -1;    // chassis number, or -1 for any
    int64_t m_Slot = -1;       // slot number, or -1 for any
    int64_t m_Attribute = -1;  // attribute id, or -1 for any
    int64_t m_Container = -1;  // container id, or -1 for any
    int32_t m_Code = 0;        // negative: fail; positive: warning, call works
    bool m_Invalidate = false; // action "invalidateSession"
    uint32_t m_Skip = 0;       // matching calls let through first
    uint32_t m_Times = 0;      // matching calls hit, 0 for all
    // m_Seen counts matching calls, the skipped ones included, and m_Hit counts those acted on.
    // With skip 1 and times 2, the first matching call passes, the second and third are hit, and
    // the fourth and later ones pass again.
    uint32_t m_Seen = 0;
    uint32_t m_Hit = 0;
};

// Held through shared pointers by the items and containers of a session. After loading, the
// chassis tree stays as it is, which keeps the indices in tItemRef valid; the counters inside
// m_Faults do move.
struct tSimSystem {
    std::vector<tSimChassis> m_Chassis;
    std::vector<tFault> m_Faults; // of the file: counted per session opened on it
};

// What a handle or a listed element refers to.
struct tItemRef {
    // Tells which indices below count: none for a session, m_Chassis for a chassis, also m_Slot
    // for a slot, also m_Sub for a device. A bridge uses m_Chassis and m_Sub and leaves m_Slot at
    // -1.
    tKind m_Kind = kSession;
    // Keeps the system alive for as long as some item or container refers to it, even after the
    // session handle itself is closed.
    std::shared_ptr<tSimSystem> m_System;
    // Copied from parent to child with the rest of the reference, so items opened below a session
    // can be traced back to it by Reset.
    uint32_t m_Session = 0; // session id
    int m_Chassis = -1;     // indices into the system
    int m_Slot = -1;
    int m_Sub = -1;         // device (in the slot) or trigger bridge (in the chassis)
};

// A snapshot of the children of one item. The owner is copied in, so the container outlives the
// handle it was got from and its calls can still be matched against faults.
struct tContainer {
    tItemRef m_Owner;
    uint32_t m_Id = 0;
    // References, not handles: a handle comes into being when qorqpxi_ItemIterator_nextItem
    // returns the element, and the caller then has to close it.
    std::vector<tItemRef> m_Items;
};

// What a call is aimed at, for fault matching.
struct tTarget {
    // Here -1 means that the call has no such property. A fault that asks for slot 3 therefore
    // does not match a call on a chassis, whose m_Slot is -1.
    int m_Kind = -1;
    int64_t m_Chassis = -1;
    int64_t m_Slot = -1;
    int64_t m_Attribute = -1;
    int64_t m_Container = -1;
    // Null when the system file could not be loaded; then only the faults added by the control
    // call are consulted.
    std::shared_ptr<tSimSystem> m_System;
};

// The state of the whole module, shared by entry points and control calls. Hold m_Lock for each
// access; entry points do so through tCall, control calls with a guard of their own.
struct tState {
    std::mutex m_Lock;
    // One counter serves items and containers, so the handle of one kind is not found in the map
    // of the other. Numbering starts above 0, the value failed calls return, and Reset does not
    // restart it, so handles closed before a Reset stay unknown after it.
    uint32_t m_NextHandle = 0x100;
    uint32_t m_NextSession = 1;
    std::map<uint32_t, tItemRef> m_Items;
    std::map<uint32_t, tContainer> m_Containers;
    std::map<uint32_t, bool> m_SessionValid; // session id -> valid
    // Stays empty in the quiet variant, where only m_TotalCalls is kept.
    std::map<std::string, uint32_t> m_CallCounts;
    uint32_t m_TotalCalls = 0;
    uint32_t m_UnknownCloses = 0;
    std::vector<tFault> m_Faults; // added through QorSimQpxi_AddFault
    std::string m_Log;
};

// Built on first use, which the language makes thread-safe, and destroyed with the module. The
// reference alone gives no right to touch the members: m_Lock comes first.
tState& state()
{
    static tState s_State;
    return s_State;
}

// ---------------------------------------------------------------------------
// Reading the file.

bool parseAttributes(const cJSON* a_pObject, tAttributes& a_rAttributes)
{
    // Both sections, "strings" and "u32", are optional. On false the attributes may be partly
    // filled, so the caller has to discard the object it was building.
    const cJSON* l_pStrings = cJSON_GetObjectItemCaseSensitive(a_pObject, "strings");
    if (l_pStrings != nullptr) {
        if (!cJSON_IsObject(l_pStrings)) {
            return false;
        }
        const cJSON* l_pEntry = nullptr;
        cJSON_ArrayForEach(l_pEntry, l_pStrings)
        {
            uint32_t l_Id = 0;
            // Keys are compared as numbers after parsing: "0x1000" and "4096" are the same
            // attribute, and the later entry replaces the earlier one.
            if (!parseKey(l_pEntry->string, l_Id) || !cJSON_IsString(l_pEntry)) {
                return false;
            }
            a_rAttributes.m_Strings[l_Id] = l_pEntry->valuestring;
        }
    }
    const cJSON* l_pU32 = cJSON_GetObjectItemCaseSensitive(a_pObject, "u32");
    if (l_pU32 != nullptr) {
        if (!cJSON_IsObject(l_pU32)) {
            return false;
        }
        const cJSON* l_pEntry = nullptr;
        cJSON_ArrayForEach(l_pEntry, l_pU32)
        {
            uint32_t l_Id = 0;
            int64_t l_Value = 0;
            if (!parseKey(l_pEntry->string, l_Id) || !parseNumber(l_pEntry, l_Value)) {
                return false;
            }
            // Keeps the low 32 bits, so a value of -1 in the file is served as 4294967295.
            a_rAttributes.m_U32[l_Id] = static_cast<uint32_t>(l_Value);
        }
    }
    return true;
}

// Indexed by tKind. The loop in parseFault runs over exactly these five names, so a new kind needs
// a change there too.
const char* const kKindNames[] = {"session", "chassis", "slot", "device", "bridge"};

// Fills a_rFault from one JSON object. Members that are absent leave the defaults, where -1
// matches anything; a member that is present but malformed makes the result false. a_rFault may
// then be half written, and the callers drop it.
bool parseFault(const cJSON* a_pObject, tFault& a_rFault)
{
    if (!cJSON_IsObject(a_pObject)) {
        return false;
    }
    const cJSON* l_pEntry = cJSON_GetObjectItemCaseSensitive(a_pObject, "entry");
    if (!cJSON_IsString(l_pEntry)) {
        return false;
    }
    a_rFault.m_Entry = l_pEntry->valuestring;
    const cJSON* l_pKind = cJSON_GetObjectItemCaseSensitive(a_pObject, "item");
    if (l_pKind != nullptr) {
        if (!cJSON_IsString(l_pKind)) {
            return false;
        }
        for (int l_Index = 0; l_Index < 5; ++l_Index) {
            if (std::strcmp(l_pKind->valuestring, kKindNames[l_Index]) == 0) {
                a_rFault.m_Kind = l_Index;
            }
        }
        // An unknown kind name leaves m_Kind at -1, which would mean "any item". Rejecting it
        // keeps a misspelt name from widening the fault.
        if (a_rFault.m_Kind < 0) {
            return false;
        }
    }
    // Pairs each optional number member with the place it is stored in. The first four go straight
    // into the fault; code, skip and times pass through 64-bit locals because their fields are 32
    // bits wide.
    struct tField {
        const char* m_Name;
        int64_t* m_pValue;
    };
    int64_t l_Code = 0;
    int64_t l_Skip = 0;
    int64_t l_Times = 0;
    const tField l_Fields[] = {{"chassis", &a_rFault.m_Chassis}, {"slot", &a_rFault.m_Slot},
                               {"attribute", &a_rFault.m_Attribute}, {"container", &a_rFault.m_Container},
                               {"code", &l_Code}, {"skip", &l_Skip}, {"times", &l_Times}};
    for (const tField& l_Field : l_Fields) {
        const cJSON* l_pValue = cJSON_GetObjectItemCaseSensitive(a_pObject, l_Field.m_Name);
        if (l_pValue != nullptr && !parseNumber(l_pValue, *l_Field.m_pValue)) {
            return false;
        }
    }
    a_rFault.m_Code = static_cast<int32_t>(l_Code);
    a_rFault.m_Skip = static_cast<uint32_t>(l_Skip);
    a_rFault.m_Times = static_cast<uint32_t>(l_Times);
    const cJSON* l_pAction = cJSON_GetObjectItemCaseSensitive(a_pObject, "action");
    if (l_pAction != nullptr) {
        if (!cJSON_IsString(l_pAction)) {
            return false;
        }
        if (std::strcmp(l_pAction->valuestring, "invalidateSession") == 0) {
            a_rFault.m_Invalidate = true;
        } else if (std::strcmp(l_pAction->valuestring, "fail") != 0) {
            return false;
        }
    }
    // A fault with neither effect would match calls and do nothing, so it is refused.
    // {"entry":"*","action":"fail"} fails here for want of a code, while "invalidateSession" needs
    // none and then lets the call itself work.
    return a_rFault.m_Invalidate || a_rFault.m_Code != 0;
}

// Collects the objects of an optional array; an absent one counts as empty. The pointers are
// borrowed from the cJSON tree and must not be used after cJSON_Delete.
bool parseList(const cJSON* a_pObject, const char* a_pName, std::vector<const cJSON*>& a_rItems)
{
    const cJSON* l_pList = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
    if (l_pList == nullptr) {
        return true;
    }
    if (!cJSON_IsArray(l_pList)) {
        return false;
    }
    const cJSON* l_pItem = nullptr;
    cJSON_ArrayForEach(l_pItem, l_pList)
    {
        if (!cJSON_IsObject(l_pItem)) {
            return false;
        }
        a_rItems.push_back(l_pItem);
    }
    return true;
}

bool parseDevice(const cJSON* a_pObject, tAttributes& a_rDevice)
{
    if (!parseAttributes(a_pObject, a_rDevice)) {
        return false;
    }
    // "bus", "device" and "function" stand for the attributes 0x3000 to 0x3002.
    const char* const l_Names[] = {"bus", "device", "function"};
    for (uint32_t l_Index = 0; l_Index < 3; ++l_Index) {
        const cJSON* l_pValue = cJSON_GetObjectItemCaseSensitive(a_pObject, l_Names[l_Index]);
        int64_t l_Value = 0;
        if (l_pValue != nullptr) {
            if (!parseNumber(l_pValue, l_Value)) {
                return false;
            }
            // Written after parseAttributes, so "bus": 3 wins over an "0x3000" entry in "u32". A
            // member that is absent leaves the attribute unset, and qorqpxi_openDeviceByAddr
            // cannot find the device unless "u32" supplies it.
            a_rDevice.m_U32[0x3000 + l_Index] = static_cast<uint32_t>(l_Value);
        }
    }
    return true;
}

// Builds the tree from the top down, adding each chassis and slot to its parent once it is
// complete. One bad entry makes the whole description fail; the caller then throws away the partly
// filled a_rSystem.
bool parseSystem(const cJSON* a_pRoot, tSimSystem& a_rSystem)
{
    if (!cJSON_IsObject(a_pRoot)) {
        return false;
    }
    std::vector<const cJSON*> l_Chassis;
    if (!parseList(a_pRoot, "chassis", l_Chassis)) {
        return false;
    }
    for (size_t l_Index = 0; l_Index < l_Chassis.size(); ++l_Index) {
        tSimChassis l_New;
        // Without "number" a chassis is numbered by its position from 1. An explicit number does
        // not shift the ones after it: a first chassis with number 5 followed by one without gives
        // 5 and 2.
        int64_t l_Number = static_cast<int64_t>(l_Index) + 1;
        const cJSON* l_pNumber = cJSON_GetObjectItemCaseSensitive(l_Chassis[l_Index], "number");
        if ((l_pNumber != nullptr && !parseNumber(l_pNumber, l_Number)) ||
            !parseAttributes(l_Chassis[l_Index], l_New.m_Attributes)) {
            return false;
        }
        l_New.m_Number = static_cast<uint32_t>(l_Number);
        // The chassis number is also its U32 attribute 0x1000 unless given.
        l_New.m_Attributes.m_U32.emplace(0x1000u, l_New.m_Number);
        std::vector<const cJSON*> l_Slots;
        std::vector<const cJSON*> l_Bridges;
        if (!parseList(l_Chassis[l_Index], "slots", l_Slots) ||
            !parseList(l_Chassis[l_Index], "triggerBridges", l_Bridges)) {
            return false;
        }
        for (size_t l_SlotIndex = 0; l_SlotIndex < l_Slots.size(); ++l_SlotIndex) {
            tSimSlot l_Slot;
            // Same default as for the chassis, counted anew within each chassis. Unlike the
            // chassis number, the slot number is not copied into an attribute.
            int64_t l_SlotNumber = static_cast<int64_t>(l_SlotIndex) + 1;
            const cJSON* l_pSlotNumber = cJSON_GetObjectItemCaseSensitive(l_Slots[l_SlotIndex], "number");
            if ((l_pSlotNumber != nullptr && !parseNumber(l_pSlotNumber, l_SlotNumber)) ||
                !parseAttributes(l_Slots[l_SlotIndex], l_Slot.m_Attributes)) {
                return false;
            }
            l_Slot.m_Number = static_cast<uint32_t>(l_SlotNumber);
            std::vector<const cJSON*> l_Devices;
            if (!parseList(l_Slots[l_SlotIndex], "devices", l_Devices)) {
                return false;
            }
            for (const cJSON* l_pDevice : l_Devices) {
                tAttributes l_Device;
                if (!parseDevice(l_pDevice, l_Device)) {
                    return false;
                }
                l_Slot.m_Devices.push_back(l_Device);
            }
            l_New.m_Slots.push_back(l_Slot);
        }
        for (const cJSON* l_pBridge : l_Bridges) {
            tAttributes l_Bridge;
            if (!parseAttributes(l_pBridge, l_Bridge)) {
                return false;
            }
            l_New.m_Bridges.push_back(l_Bridge);
        }
        a_rSystem.m_Chassis.push_back(l_New);
    }
    // Faults keep the order of the file, which is the order applyFaults tries them in.
    const cJSON* l_pFaults = cJSON_GetObjectItemCaseSensitive(a_pRoot, "faults");
    if (l_pFaults != nullptr) {
        if (!cJSON_IsArray(l_pFaults)) {
            return false;
        }
        const cJSON* l_pFault = nullptr;
        cJSON_ArrayForEach(l_pFault, l_pFaults)
        {
            tFault l_Fault;
            if (!parseFault(l_pFault, l_Fault)) {
                return false;
            }
            a_rSystem.m_Faults.push_back(l_Fault);
        }
    }
    return true;
}

// Reads the file again at each call, so an edited file shows up in the sessions opened afterwards,
// while open ones keep the system they have. Returns null with the reason in a_rError. Called with
// the state locked, which also guards the statics of the quiet variant.
std::shared_ptr<tSimSystem> loadSystem(std::string& a_rError)
{
    std::string l_Text;
    std::string l_Path;
    if (!nQorSim::readSystemFile(l_Text, l_Path, a_rError)) {
        return nullptr;
    }
#if defined(QORSIM_QPXI_QUIET)
    // Every session still gets a system of its own (its faults count per
    // session), copied from the one parsed last time the text was the same.
    static std::string s_LastText;
    static std::shared_ptr<const tSimSystem> s_pLastSystem;
    // The copy is what gives the new session fault counters at zero; the cached system itself is
    // not handed out, so its counters do not move.
    if (s_pLastSystem && l_Text == s_LastText) {
        return std::make_shared<tSimSystem>(*s_pLastSystem);
    }
#endif
    cJSON* l_pRoot = cJSON_Parse(l_Text.c_str());
    if (l_pRoot == nullptr) {
        a_rError = "not JSON: " + l_Path;
        return nullptr;
    }
    std::shared_ptr<tSimSystem> l_pSystem = std::make_shared<tSimSystem>();
    const bool l_Parsed = parseSystem(l_pRoot, *l_pSystem);
    // The parsed system holds copies of the texts and numbers, so the tree can go before the
    // result is looked at, and it is released on both outcomes.
    cJSON_Delete(l_pRoot);
    if (!l_Parsed) {
        a_rError = "not a simulated system description: " + l_Path;
        return nullptr;
    }
#if defined(QORSIM_QPXI_QUIET)
    // Reached only after a successful parse, so a faulty text is parsed, and reported, again at
    // the next session. The cache takes a copy of its own because the counters in l_pSystem will
    // change.
    s_LastText = l_Text;
    s_pLastSystem = std::make_shared<tSimSystem>(*l_pSystem);
#endif
    return l_pSystem;
}

// ---------------------------------------------------------------------------
// Answers into the caller's status.

void escapeInto(std::string& a_rOut, const std::string& a_Text)
{
    for (const char l_Char : a_Text) {
        if (l_Char == '"' || l_Char == '\\') {
            a_rOut += '\\';
            a_rOut += l_Char;
        } else if (static_cast<unsigned char>(l_Char) < 0x20) {
            char l_Escape[8];
            std::snprintf(l_Escape, sizeof(l_Escape), "\\u%04x", static_cast<unsigned>(l_Char));
            a_rOut += l_Escape;
        } else {
            a_rOut += l_Char;
        }
    }
}

// Records a_Code by the caller's recording rule and, when recorded, the
// detail {"component":"qorqpxi","entry":...,"message":...}.
void answer(tSimJsonStatus* a_pStatus, int32_t a_Code, const char* a_pEntry, const std::string& a_Message)
{
    // Code 0 is not an answer: a success leaves whatever the caller had recorded earlier.
    if (a_pStatus == nullptr || a_Code == 0) {
        return;
    }
    const int32_t l_Current = a_pStatus->code;
    // The first code is kept, except that an error replaces a warning. From 0, code 5 is recorded;
    // from 5, -1 is recorded but 7 is not; from -1 nothing is recorded.
    if (!((l_Current == 0) || (l_Current > 0 && a_Code < 0))) {
        return;
    }
    // Set before any memory is asked for, so the caller sees the code even when no room for the
    // detail can be had.
    a_pStatus->code = a_Code;
    std::string l_Detail = "{\"component\":\"qorqpxi\",\"entry\":\"";
    escapeInto(l_Detail, a_pEntry);
    l_Detail += "\",\"message\":\"";
    escapeInto(l_Detail, a_Message);
    l_Detail += "\"}";
    // One byte more for the NUL and one for the sentinel. A detail of 60 characters needs 62
    // bytes: text in 0 to 59, the NUL at 60 and the sentinel at 61.
    const uint32_t l_Needed = static_cast<uint32_t>(l_Detail.size() + 2);
    // The success of the caller's function is not taken on its word: the buffer and the capacity
    // are checked as well before the writes below rely on them.
    if (a_pStatus->reallocate == nullptr || !a_pStatus->reallocate(a_pStatus, l_Needed) ||
        a_pStatus->json == nullptr || a_pStatus->capacity < l_Needed) {
        return;
    }
    // Text, zero bytes, and the sentinel 'J' in the last byte.
    std::memset(a_pStatus->json, 0, a_pStatus->capacity);
    // The sentinel goes at the end of the full capacity, not right behind the text. With a larger
    // buffer, the gap between them stays zero from the memset.
    std::memcpy(a_pStatus->json, l_Detail.data(), l_Detail.size());
    a_pStatus->json[a_pStatus->capacity - 1] = 'J';
}

// ---------------------------------------------------------------------------
// Calls: counting, logging, fault injection.

class tCall {
public:
    // Every entry point opens with its call: the module's state, locked
    // until the call has been logged.
    tCall(const char* a_pEntry, tSimJsonStatus* a_pStatus)
        : m_rState(state()), m_Guard(m_rState.m_Lock), m_pEntry(a_pEntry), m_pStatus(a_pStatus), m_Failed(0)
    {
        // The count of all calls is one increment under the lock already
        // held; the benchmarks compare it with their floor's.
        ++m_rState.m_TotalCalls;
#if !defined(QORSIM_QPXI_QUIET)
        ++m_rState.m_CallCounts[a_pEntry];
        // The log line grows in step with the call: argument() adds the values and finish() closes
        // it. Lines reach the log only there, so a call is logged after its work is done.
        m_Line = std::string(a_pEntry) + "(";
#endif
    }

    // The reference is good for as long as this tCall lives, since its guard holds the lock.
    tState& lockedState() const { return m_rState; }

    void argument(uint32_t a_Value)
    {
#if defined(QORSIM_QPXI_QUIET)
        (void)a_Value;
#else
        // An opening parenthesis at the end means that this is the first argument. Values 256 and
        // 1 give "(256,1".
        if (m_Line.back() != '(') {
            m_Line += ',';
        }
        m_Line += std::to_string(a_Value);
#endif
    }

    // Fails the call with a_Code (negative) and a message.
    void fail(int32_t a_Code, const std::string& a_Message)
    {
        // The call's own failure is kept apart from the caller's status. If the status already
        // held an error, answer() leaves it, yet the call still returns 0 and the log shows
        // a_Code.
        m_Failed = a_Code;
        answer(m_pStatus, a_Code, m_pEntry, a_Message);
    }

    // Applies the faults matching the target; true when the call must fail.
    bool injected(const tTarget& a_Target)
    {
        // Faults from the control call come first. If one of them fails the call, those of the
        // system file are not tried and their counters do not advance; after a mere warning both
        // lists are applied.
        bool l_Failed = applyFaults(m_rState.m_Faults, a_Target);
        if (!l_Failed && a_Target.m_System) {
            l_Failed = applyFaults(a_Target.m_System->m_Faults, a_Target);
        }
        return l_Failed;
    }

    // Ends a call that returns a number. Each path of such an entry point has to return through
    // here once, or its log line would be missing. A failed call returns 0 and logs its code, for
    // example "qorqpxi_duplicate(999)=-380700".
    uint32_t result(uint32_t a_Value)
    {
#if !defined(QORSIM_QPXI_QUIET)
        finish(m_Failed != 0 ? std::to_string(m_Failed) : std::to_string(a_Value));
#endif
        return m_Failed != 0 ? 0 : a_Value;
    }

    // Ends a call that has no number to return. Success is logged without "=", so the text
    // returned by qorqpxi_getStringAttribute does not appear in the log; a failure shows its code.
    void done()
    {
#if !defined(QORSIM_QPXI_QUIET)
        finish(m_Failed != 0 ? std::to_string(m_Failed) : std::string());
#endif
    }

private:
    void finish(const std::string& a_Result)
    {
        std::string& l_rLog = m_rState.m_Log;
        l_rLog += m_Line + ")";
        if (!a_Result.empty()) {
            l_rLog += "=" + a_Result;
        }
        l_rLog += "\n";
        // A long session (a script of many lines) keeps the newest calls:
        // the oldest half goes at once, so that dropping costs little per
        // call, and the log says that calls were dropped.
        if (l_rLog.size() > QORSIM_QPXI_LOG_MOST_BYTES) {
            // The search starts in the middle of the bound counted from the end. For a log of
            // 1048577 bytes that is offset 524289, and the text after the next line feed is kept,
            // so no line is cut in two. An earlier dropped-calls line sits at the front and goes
            // with the old half, so it does not pile up.
            const size_t l_Cut = l_rLog.find('\n', l_rLog.size() - QORSIM_QPXI_LOG_MOST_BYTES / 2);
            l_rLog = kDroppedCalls + (l_Cut == std::string::npos ? std::string() : l_rLog.substr(l_Cut + 1));
        }
    }

    // Tries the faults in order and stops at the first that fails the call, so those after it do
    // not count the call. Warnings and invalidations do not stop the walk, and several can act on
    // one call.
    bool applyFaults(std::vector<tFault>& a_rFaults, const tTarget& a_Target)
    {
        for (tFault& l_Fault : a_rFaults) {
            if (!matches(l_Fault, a_Target)) {
                continue;
            }
            // The count goes up whether or not the call is let through. With skip 2 the tests are
            // 0 < 2 and 1 < 2, both let through, then 2 < 2, which goes on to the hit.
            if (l_Fault.m_Seen++ < l_Fault.m_Skip) {
                continue;
            }
            if (l_Fault.m_Times != 0 && l_Fault.m_Hit >= l_Fault.m_Times) {
                continue;
            }
            ++l_Fault.m_Hit;
            // Invalidates all sessions, not just the one the call is aimed at. It is done before
            // the code is looked at, so one fault can both invalidate and fail the call.
            if (l_Fault.m_Invalidate) {
                for (auto& l_Session : m_rState.m_SessionValid) {
                    l_Session.second = false;
                }
            }
            if (l_Fault.m_Code < 0) {
                fail(l_Fault.m_Code, "injected fault");
                return true;
            }
            if (l_Fault.m_Code > 0) {
                // Goes through answer() and not fail(), so m_Failed stays 0 and the call delivers
                // its normal result. If several warnings match, the caller's status keeps the
                // first.
                answer(m_pStatus, l_Fault.m_Code, m_pEntry, "injected warning");
            }
        }
        return false;
    }

    // All conditions of the fault must hold together. The entry name is compared by its text, and
    // a field below 0 in the fault places no condition.
    bool matches(const tFault& a_Fault, const tTarget& a_Target) const
    {
        if (a_Fault.m_Entry != "*" && a_Fault.m_Entry != m_pEntry) {
            return false;
        }
        return (a_Fault.m_Kind < 0 || a_Fault.m_Kind == a_Target.m_Kind) &&
               (a_Fault.m_Chassis < 0 || a_Fault.m_Chassis == a_Target.m_Chassis) &&
               (a_Fault.m_Slot < 0 || a_Fault.m_Slot == a_Target.m_Slot) &&
               (a_Fault.m_Attribute < 0 || a_Fault.m_Attribute == a_Target.m_Attribute) &&
               (a_Fault.m_Container < 0 || a_Fault.m_Container == a_Target.m_Container);
    }

    // Must be declared before m_Guard, which is initialised through it: members are built in the
    // order of declaration, whatever the order of the initialiser list.
    tState& m_rState;
    std::lock_guard<std::mutex> m_Guard; // released after the destructor's log
    // Kept as a pointer, not a copy; the entry points pass string literals, which outlast the
    // call.
    const char* m_pEntry;
    tSimJsonStatus* m_pStatus;
    int32_t m_Failed; // the code the call failed with, 0 while it has not
    std::string m_Line;
};

// Translates the indices of the reference into the chassis and slot numbers faults are written
// with. A device is described by its chassis and slot, so a fault cannot tell two devices of one
// slot apart. Looks at m_Slot whatever the kind, which is why references to a chassis must have it
// at -1.
tTarget targetOf(const tItemRef& a_Ref)
{
    tTarget l_Target;
    l_Target.m_Kind = a_Ref.m_Kind;
    l_Target.m_System = a_Ref.m_System;
    if (a_Ref.m_Chassis >= 0) {
        const tSimChassis& l_Chassis = a_Ref.m_System->m_Chassis[a_Ref.m_Chassis];
        l_Target.m_Chassis = l_Chassis.m_Number;
        if (a_Ref.m_Slot >= 0) {
            l_Target.m_Slot = l_Chassis.m_Slots[a_Ref.m_Slot].m_Number;
        }
    }
    return l_Target;
}

// Null for a session, which has no attributes of its own in the file. The pointer leads into the
// system and holds while some reference keeps that system alive. Each case relies on the indices
// its kind requires being set.
const tAttributes* attributesOf(const tItemRef& a_Ref)
{
    if (a_Ref.m_Chassis < 0) {
        return nullptr;
    }
    const tSimChassis& l_Chassis = a_Ref.m_System->m_Chassis[a_Ref.m_Chassis];
    switch (a_Ref.m_Kind) {
    case kChassis:
        return &l_Chassis.m_Attributes;
    case kSlot:
        return &l_Chassis.m_Slots[a_Ref.m_Slot].m_Attributes;
    case kDevice:
        return &l_Chassis.m_Slots[a_Ref.m_Slot].m_Devices[a_Ref.m_Sub];
    case kBridge:
        return &l_Chassis.m_Bridges[a_Ref.m_Sub];
    default:
        return nullptr;
    }
}

// Registers a reference under a fresh number. Each handle is a separate entry, even for the same
// item, and has to be closed separately.
uint32_t newHandle(tState& a_rState, const tItemRef& a_Ref)
{
    const uint32_t l_Handle = a_rState.m_NextHandle++;
    a_rState.m_Items[l_Handle] = a_Ref;
    return l_Handle;
}

// The item of a_Handle, or null after failing the call.
const tItemRef* findItem(tState& a_rState, tCall& a_rCall, uint32_t a_Handle)
{
    // The pointer returned goes into the map node. Adding further handles does not move it, so
    // callers may go on using it while they create a new one; erasing this handle would end it.
    const auto l_Found = a_rState.m_Items.find(a_Handle);
    if (l_Found == a_rState.m_Items.end()) {
        a_rCall.fail(QORSIM_QPXI_BAD_HANDLE, "unknown item handle " + std::to_string(a_Handle));
        return nullptr;
    }
    return &l_Found->second;
}

// The container counterpart of findItem, with the same failure code. An item handle given here is
// unknown, because the two kinds share one numbering but not one map.
tContainer* findContainer(tState& a_rState, tCall& a_rCall, uint32_t a_Handle)
{
    const auto l_Found = a_rState.m_Containers.find(a_Handle);
    if (l_Found == a_rState.m_Containers.end()) {
        a_rCall.fail(QORSIM_QPXI_BAD_HANDLE, "unknown container handle " + std::to_string(a_Handle));
        return nullptr;
    }
    return &l_Found->second;
}

// Describes the owner, not the elements: for the slot list of chassis 2 the kind is chassis, the
// chassis number 2 and the container id 0x1000, with no slot.
tTarget containerTarget(const tContainer& a_Container)
{
    tTarget l_Target = targetOf(a_Container.m_Owner);
    l_Target.m_Container = a_Container.m_Id;
    return l_Target;
}

} // namespace

// ---------------------------------------------------------------------------
// Entry points.

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openPXISession(uint32_t a_Reserved, tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_openPXISession", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Reserved);
    std::string l_Error;
    // Loaded before the faults are tried, so that faults in the file can already hit the call that
    // opens a session on it.
    std::shared_ptr<tSimSystem> l_pSystem = loadSystem(l_Error);
    tTarget l_Target;
    l_Target.m_Kind = kSession;
    l_Target.m_System = l_pSystem;
    // An injected fault takes precedence over a file that cannot be read: the caller then gets the
    // injected code and not QORSIM_QPXI_SYSTEM_FILE.
    if (l_Call.injected(l_Target)) {
        return l_Call.result(0);
    }
    if (!l_pSystem) {
        l_Call.fail(QORSIM_QPXI_SYSTEM_FILE, l_Error);
        return l_Call.result(0);
    }
    tItemRef l_Ref;
    l_Ref.m_Kind = kSession;
    l_Ref.m_System = l_pSystem;
    // The session id is separate from the handle. Duplicates of the session and the items below it
    // have handles of their own but share this id, and with it the validity.
    l_Ref.m_Session = l_State.m_NextSession++;
    l_State.m_SessionValid[l_Ref.m_Session] = true;
    return l_Call.result(newHandle(l_State, l_Ref));
}

// Searches by number and gives a new handle for the first match. The order of the checks decides
// which error the caller sees: unknown handle, then injected fault, then wrong kind, then no such
// chassis.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openChassisByNumber(uint32_t a_Session, uint32_t a_Number,
                                                                      tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_openChassisByNumber", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Number);
    const tItemRef* l_pSession = findItem(l_State, l_Call, a_Session);
    if (l_pSession == nullptr) {
        return l_Call.result(0);
    }
    tTarget l_Target = targetOf(*l_pSession);
    // The number asked for goes into the target before the search, so a fault can be aimed at a
    // chassis that the file does not contain.
    l_Target.m_Chassis = a_Number;
    if (l_Call.injected(l_Target)) {
        return l_Call.result(0);
    }
    if (l_pSession->m_Kind != kSession) {
        l_Call.fail(QORSIM_QPXI_BAD_HANDLE, "not a session");
        return l_Call.result(0);
    }
    const std::vector<tSimChassis>& l_Chassis = l_pSession->m_System->m_Chassis;
    for (size_t l_Index = 0; l_Index < l_Chassis.size(); ++l_Index) {
        if (l_Chassis[l_Index].m_Number == a_Number) {
            // Starting from the session's reference carries over the shared system and the session
            // id; only the kind and the index change.
            tItemRef l_Ref = *l_pSession;
            l_Ref.m_Kind = kChassis;
            l_Ref.m_Chassis = static_cast<int>(l_Index);
            return l_Call.result(newHandle(l_State, l_Ref));
        }
    }
    l_Call.fail(QORSIM_QPXI_NOT_FOUND, "no chassis number " + std::to_string(a_Number));
    return l_Call.result(0);
}

// The same steps as opening a chassis, one level down: a_Chassis must be a chassis handle, and the
// slot number is searched within that chassis alone.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openSlotByNumber(uint32_t a_Chassis, uint32_t a_Number,
                                                                   tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_openSlotByNumber", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Chassis);
    l_Call.argument(a_Number);
    const tItemRef* l_pChassis = findItem(l_State, l_Call, a_Chassis);
    if (l_pChassis == nullptr) {
        return l_Call.result(0);
    }
    tTarget l_Target = targetOf(*l_pChassis);
    l_Target.m_Slot = a_Number;
    if (l_Call.injected(l_Target)) {
        return l_Call.result(0);
    }
    if (l_pChassis->m_Kind != kChassis) {
        l_Call.fail(QORSIM_QPXI_BAD_HANDLE, "not a chassis");
        return l_Call.result(0);
    }
    // The index is used unchecked because the kind test above has established that this is a
    // chassis, and chassis references are created with a valid index.
    const std::vector<tSimSlot>& l_Slots = l_pChassis->m_System->m_Chassis[l_pChassis->m_Chassis].m_Slots;
    for (size_t l_Index = 0; l_Index < l_Slots.size(); ++l_Index) {
        if (l_Slots[l_Index].m_Number == a_Number) {
            tItemRef l_Ref = *l_pChassis;
            l_Ref.m_Kind = kSlot;
            l_Ref.m_Slot = static_cast<int>(l_Index);
            return l_Call.result(newHandle(l_State, l_Ref));
        }
    }
    l_Call.fail(QORSIM_QPXI_NOT_FOUND, "no slot number " + std::to_string(a_Number));
    return l_Call.result(0);
}

// Walks chassis, slots and devices in the order of the file and opens the first device whose three
// address attributes match. The reserved word of the address is neither compared nor logged.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openDeviceByAddr(uint32_t a_Session,
                                                                   const tSimDeviceAddress* a_pAddress,
                                                                   tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_openDeviceByAddr", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    // A missing address is logged with the session alone; the error for it comes later, after the
    // handle, the faults and the kind have been checked.
    if (a_pAddress != nullptr) {
        l_Call.argument(a_pAddress->m_Bus);
        l_Call.argument(a_pAddress->m_Device);
        l_Call.argument(a_pAddress->m_Function);
    }
    const tItemRef* l_pSession = findItem(l_State, l_Call, a_Session);
    // The target is the session as such. The address is not part of it, so a fault hits this call
    // for whichever device is asked.
    if (l_pSession == nullptr || l_Call.injected(targetOf(*l_pSession))) {
        return l_Call.result(0);
    }
    if (l_pSession->m_Kind != kSession) {
        l_Call.fail(QORSIM_QPXI_BAD_HANDLE, "not a session");
        return l_Call.result(0);
    }
    if (a_pAddress == nullptr) {
        l_Call.fail(QORSIM_QPXI_NULL_ARGUMENT, "no address");
        return l_Call.result(0);
    }
    const std::vector<tSimChassis>& l_Chassis = l_pSession->m_System->m_Chassis;
    for (size_t l_ChassisIndex = 0; l_ChassisIndex < l_Chassis.size(); ++l_ChassisIndex) {
        const std::vector<tSimSlot>& l_Slots = l_Chassis[l_ChassisIndex].m_Slots;
        for (size_t l_SlotIndex = 0; l_SlotIndex < l_Slots.size(); ++l_SlotIndex) {
            const std::vector<tAttributes>& l_Devices = l_Slots[l_SlotIndex].m_Devices;
            for (size_t l_DeviceIndex = 0; l_DeviceIndex < l_Devices.size(); ++l_DeviceIndex) {
                const std::map<uint32_t, uint32_t>& l_U32 = l_Devices[l_DeviceIndex].m_U32;
                const auto l_Value = [&](uint32_t a_Id) {
                    const auto l_Found = l_U32.find(a_Id);
                    // -1 in 64 bits equals no 32-bit address value, so a device lacking one of the
                    // three attributes does not pass for one with bus, device or function 0.
                    return l_Found != l_U32.end() ? static_cast<int64_t>(l_Found->second) : int64_t(-1);
                };
                if (l_Value(0x3000) == a_pAddress->m_Bus && l_Value(0x3001) == a_pAddress->m_Device &&
                    l_Value(0x3002) == a_pAddress->m_Function) {
                    tItemRef l_Ref = *l_pSession;
                    l_Ref.m_Kind = kDevice;
                    l_Ref.m_Chassis = static_cast<int>(l_ChassisIndex);
                    l_Ref.m_Slot = static_cast<int>(l_SlotIndex);
                    l_Ref.m_Sub = static_cast<int>(l_DeviceIndex);
                    return l_Call.result(newHandle(l_State, l_Ref));
                }
            }
        }
    }
    l_Call.fail(QORSIM_QPXI_NOT_FOUND, "no device at that address");
    return l_Call.result(0);
}

// a_Kind 1 asks for the chassis of a slot, device or bridge, and 2 for the slot of a device. Other
// pairs fail, among them a chassis asking for kind 1. Each success is a new handle the caller must
// close.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_openContainingItem(uint32_t a_Item, uint32_t a_Kind,
                                                                     tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_openContainingItem", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Item);
    l_Call.argument(a_Kind);
    const tItemRef* l_pItem = findItem(l_State, l_Call, a_Item);
    if (l_pItem == nullptr || l_Call.injected(targetOf(*l_pItem))) {
        return l_Call.result(0);
    }
    tItemRef l_Ref = *l_pItem;
    if (a_Kind == 1 && (l_pItem->m_Kind == kSlot || l_pItem->m_Kind == kDevice || l_pItem->m_Kind == kBridge)) {
        l_Ref.m_Kind = kChassis;
        // Both lower indices are cleared, not just the kind changed: targetOf would otherwise
        // report the old slot number, and faults would take later calls on this chassis for calls
        // on the slot.
        l_Ref.m_Slot = -1;
        l_Ref.m_Sub = -1;
        return l_Call.result(newHandle(l_State, l_Ref));
    }
    if (a_Kind == 2 && l_pItem->m_Kind == kDevice) {
        l_Ref.m_Kind = kSlot;
        l_Ref.m_Sub = -1;
        return l_Call.result(newHandle(l_State, l_Ref));
    }
    l_Call.fail(QORSIM_QPXI_NO_CONTAINING, "no containing item of kind " + std::to_string(a_Kind));
    return l_Call.result(0);
}

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_getU32Attribute(uint32_t a_Item, uint32_t a_Id,
                                                                  tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_getU32Attribute", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Item);
    l_Call.argument(a_Id);
    const tItemRef* l_pItem = findItem(l_State, l_Call, a_Item);
    if (l_pItem == nullptr) {
        return l_Call.result(0);
    }
    tTarget l_Target = targetOf(*l_pItem);
    l_Target.m_Attribute = a_Id;
    if (l_Call.injected(l_Target)) {
        return l_Call.result(0);
    }
    // The validity flag comes from the module's state and not from the file. Other attributes are
    // served without looking at it, so items of an invalidated session go on answering.
    if (l_pItem->m_Kind == kSession && a_Id == 0) {
        return l_Call.result(l_State.m_SessionValid[l_pItem->m_Session] ? 1 : 0);
    }
    const tAttributes* l_pAttributes = attributesOf(*l_pItem);
    if (l_pAttributes != nullptr) {
        const auto l_Found = l_pAttributes->m_U32.find(a_Id);
        if (l_Found != l_pAttributes->m_U32.end()) {
            // A stored value of 0 looks the same as a failed call to the caller; the status record
            // tells them apart.
            return l_Call.result(l_Found->second);
        }
    }
    l_Call.fail(QORSIM_QPXI_NO_ATTRIBUTE, "no U32 attribute " + std::to_string(a_Id));
    return l_Call.result(0);
}

// Looks up a text like its U32 counterpart does a number, but returns null on failure and ends
// through done(), since there is no number to log.
QORSIM_QPXI_ENTRY const char* QORSIM_QPXI_CALL qorqpxi_getStringAttribute(uint32_t a_Item, uint32_t a_Id,
                                                                        tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_getStringAttribute", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Item);
    l_Call.argument(a_Id);
    const tItemRef* l_pItem = findItem(l_State, l_Call, a_Item);
    if (l_pItem == nullptr) {
        l_Call.done();
        return nullptr;
    }
    tTarget l_Target = targetOf(*l_pItem);
    l_Target.m_Attribute = a_Id;
    if (l_Call.injected(l_Target)) {
        l_Call.done();
        return nullptr;
    }
    const tAttributes* l_pAttributes = attributesOf(*l_pItem);
    if (l_pAttributes != nullptr) {
        const auto l_Found = l_pAttributes->m_Strings.find(a_Id);
        if (l_Found != l_pAttributes->m_Strings.end()) {
            l_Call.done();
            // Owned by the system read from the file; it lives as long as
            // any item of that system is open.
            return l_Found->second.c_str();
        }
    }
    l_Call.fail(QORSIM_QPXI_NO_ATTRIBUTE, "no string attribute " + std::to_string(a_Id));
    l_Call.done();
    return nullptr;
}

// Lists the children of an item at this moment into a new container, which the caller must release
// with qorqpxi_destroyItemContainer.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_getItemContainer(uint32_t a_Item, uint32_t a_Id,
                                                                   tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_getItemContainer", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Item);
    l_Call.argument(a_Id);
    const tItemRef* l_pItem = findItem(l_State, l_Call, a_Item);
    if (l_pItem == nullptr) {
        return l_Call.result(0);
    }
    tTarget l_Target = targetOf(*l_pItem);
    l_Target.m_Container = a_Id;
    if (l_Call.injected(l_Target)) {
        return l_Call.result(0);
    }
    tContainer l_Container;
    l_Container.m_Owner = *l_pItem;
    l_Container.m_Id = a_Id;
    const tItemRef& l_Owner = *l_pItem;
    // Four pairs are accepted: a session with id 0 lists its chassis, a chassis with 0x1000 its
    // slots and with 0x1001 its trigger bridges, a slot with 0x2000 its devices. An empty list is
    // still a valid container; any other pair fails.
    if (l_Owner.m_Kind == kSession && a_Id == 0) {
        for (size_t l_Index = 0; l_Index < l_Owner.m_System->m_Chassis.size(); ++l_Index) {
            tItemRef l_Ref = l_Owner;
            l_Ref.m_Kind = kChassis;
            l_Ref.m_Chassis = static_cast<int>(l_Index);
            l_Container.m_Items.push_back(l_Ref);
        }
    } else if (l_Owner.m_Kind == kChassis && a_Id == 0x1000) {
        for (size_t l_Index = 0; l_Index < l_Owner.m_System->m_Chassis[l_Owner.m_Chassis].m_Slots.size();
             ++l_Index) {
            tItemRef l_Ref = l_Owner;
            l_Ref.m_Kind = kSlot;
            l_Ref.m_Slot = static_cast<int>(l_Index);
            l_Container.m_Items.push_back(l_Ref);
        }
    } else if (l_Owner.m_Kind == kChassis && a_Id == 0x1001) {
        for (size_t l_Index = 0; l_Index < l_Owner.m_System->m_Chassis[l_Owner.m_Chassis].m_Bridges.size();
             ++l_Index) {
            tItemRef l_Ref = l_Owner;
            l_Ref.m_Kind = kBridge;
            // m_Slot stays at the owner's -1, so a bridge is not taken for something in a slot.
            l_Ref.m_Sub = static_cast<int>(l_Index);
            l_Container.m_Items.push_back(l_Ref);
        }
    } else if (l_Owner.m_Kind == kSlot && a_Id == 0x2000) {
        const tSimSlot& l_Slot = l_Owner.m_System->m_Chassis[l_Owner.m_Chassis].m_Slots[l_Owner.m_Slot];
        for (size_t l_Index = 0; l_Index < l_Slot.m_Devices.size(); ++l_Index) {
            tItemRef l_Ref = l_Owner;
            l_Ref.m_Kind = kDevice;
            l_Ref.m_Sub = static_cast<int>(l_Index);
            l_Container.m_Items.push_back(l_Ref);
        }
    } else {
        l_Call.fail(QORSIM_QPXI_BAD_CONTAINER, "no container " + std::to_string(a_Id) + " on that item");
        return l_Call.result(0);
    }
    // Drawn from the same counter as item handles, see tState.
    const uint32_t l_Handle = l_State.m_NextHandle++;
    l_State.m_Containers[l_Handle] = l_Container;
    return l_Call.result(l_Handle);
}

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_duplicateItemContainer(uint32_t a_Container,
                                                                         tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_duplicateItemContainer", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Container);
    tContainer* l_pContainer = findContainer(l_State, l_Call, a_Container);
    if (l_pContainer == nullptr || l_Call.injected(containerTarget(*l_pContainer))) {
        return l_Call.result(0);
    }
    // The list is copied, so destroying the original leaves the duplicate usable. Each of the two
    // needs its own destroy.
    const tContainer l_Copy = *l_pContainer;
    const uint32_t l_Handle = l_State.m_NextHandle++;
    l_State.m_Containers[l_Handle] = l_Copy;
    return l_Call.result(l_Handle);
}

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_ItemIterator_begin(uint32_t a_Container, tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_ItemIterator_begin", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Container);
    tContainer* l_pContainer = findContainer(l_State, l_Call, a_Container);
    if (l_pContainer == nullptr || l_Call.injected(containerTarget(*l_pContainer))) {
        return l_Call.result(0);
    }
    // Iterators are plain positions, and the first is 0. The failure path returns 0 as well, so a
    // caller has to read the status to notice an unknown container.
    return l_Call.result(0);
}

// Opens the element at the caller's position and moves the position on by one. With two elements,
// positions 0 and 1 give handles and leave 1 and 2; a further call at 2 fails with
// QORSIM_QPXI_ITERATOR_END.
QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_ItemIterator_nextItem(uint32_t a_Container, uint32_t* a_pIterator,
                                                                        tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_ItemIterator_nextItem", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Container);
    if (a_pIterator != nullptr) {
        // Logged before the step, so the line shows the position the caller passed in.
        l_Call.argument(*a_pIterator);
    }
    tContainer* l_pContainer = findContainer(l_State, l_Call, a_Container);
    if (l_pContainer == nullptr || l_Call.injected(containerTarget(*l_pContainer))) {
        return l_Call.result(0);
    }
    if (a_pIterator == nullptr) {
        l_Call.fail(QORSIM_QPXI_NULL_ARGUMENT, "no iterator");
        return l_Call.result(0);
    }
    if (*a_pIterator >= l_pContainer->m_Items.size()) {
        l_Call.fail(QORSIM_QPXI_ITERATOR_END, "iterator at the end");
        return l_Call.result(0);
    }
    const tItemRef l_Ref = l_pContainer->m_Items[*a_pIterator];
    // Reached only when an element is handed out; a failed call leaves the caller's position
    // unchanged.
    ++*a_pIterator;
    return l_Call.result(newHandle(l_State, l_Ref));
}

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_ItemIterator_end(uint32_t a_Container, tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_ItemIterator_end", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Container);
    tContainer* l_pContainer = findContainer(l_State, l_Call, a_Container);
    if (l_pContainer == nullptr || l_Call.injected(containerTarget(*l_pContainer))) {
        return l_Call.result(0);
    }
    // The end is the number of elements, one past the last position. For an empty container it
    // equals the result of begin, and a loop that compares the two does not run.
    return l_Call.result(static_cast<uint32_t>(l_pContainer->m_Items.size()));
}

QORSIM_QPXI_ENTRY void QORSIM_QPXI_CALL qorqpxi_destroyItemContainer(uint32_t a_Container)
{
    tCall l_Call("qorqpxi_destroyItemContainer", nullptr);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Container);
    // Removes the list alone. Item handles already handed out by the iterator are entries of their
    // own and stay open. Faults are not consulted here, so this call cannot be made to fail.
    if (l_State.m_Containers.erase(a_Container) == 0) {
        ++l_State.m_UnknownCloses;
    }
    l_Call.done();
}

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_duplicate(uint32_t a_Item, tSimJsonStatus* a_pStatus)
{
    tCall l_Call("qorqpxi_duplicate", a_pStatus);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Item);
    const tItemRef* l_pItem = findItem(l_State, l_Call, a_Item);
    if (l_pItem == nullptr || l_Call.injected(targetOf(*l_pItem))) {
        return l_Call.result(0);
    }
    // The new handle shares the system and the session id with the old one, and either can be
    // closed first.
    const tItemRef l_Copy = *l_pItem;
    return l_Call.result(newHandle(l_State, l_Copy));
}

QORSIM_QPXI_ENTRY void QORSIM_QPXI_CALL qorqpxi_close(uint32_t a_Item)
{
    tCall l_Call("qorqpxi_close", nullptr);
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Item);
    // Closing does not reach the children: items opened from this one stay open. When the last
    // item or container of a system goes, the system goes too, and with it the texts returned
    // earlier.
    if (l_State.m_Items.erase(a_Item) == 0) {
        ++l_State.m_UnknownCloses;
    }
    l_Call.done();
}

QORSIM_QPXI_ENTRY uint32_t QORSIM_QPXI_CALL qorqpxi_waitForSessionInvalidation(uint32_t a_Session, uint32_t a_Value,
                                                                             tSimJsonStatus* a_pStatus)
{
    // Never blocks: answers at once whether the session is already invalid.
    tCall l_Call("qorqpxi_waitForSessionInvalidation", a_pStatus);
    // a_Value has no effect on the answer; it is just logged.
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Value);
    const tItemRef* l_pSession = findItem(l_State, l_Call, a_Session);
    if (l_pSession == nullptr || l_Call.injected(targetOf(*l_pSession))) {
        return l_Call.result(0);
    }
    if (l_pSession->m_Kind != kSession) {
        l_Call.fail(QORSIM_QPXI_BAD_HANDLE, "not a session");
        return l_Call.result(0);
    }
    // Note the sense: 1 while the session is still valid, 0 once it has been invalidated. A failed
    // call returns 0 too and differs by its status.
    return l_Call.result(l_State.m_SessionValid[l_pSession->m_Session] ? 0 : 1);
}

QORSIM_QPXI_ENTRY void QORSIM_QPXI_CALL qorqpxi_cancelWaitForInvalidation(uint32_t a_Session)
{
    // Counted and logged, nothing more: there is no waiting call to cancel. The handle is not
    // looked up, so an unknown one passes without a trace in m_UnknownCloses.
    tCall l_Call("qorqpxi_cancelWaitForInvalidation", nullptr);
    l_Call.argument(a_Session);
    l_Call.done();
}

// ---------------------------------------------------------------------------
// Control interface.

QORSIM_QPXI_EXPORT void QORSIM_QPXI_CALL QorSimQpxi_Reset(void)
{
    // Control calls lock the state themselves and do not use tCall, so they appear neither in the
    // counters nor in the log. Left as they are: the handle numbering, the open items and
    // containers, and the counters of faults that came from a system file.
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    l_State.m_CallCounts.clear();
    l_State.m_TotalCalls = 0;
    l_State.m_UnknownCloses = 0;
    l_State.m_Faults.clear();
    l_State.m_Log.clear();
    // Sessions that no open item or container refers to any more are
    // forgotten; the others become valid again.
    for (auto l_It = l_State.m_SessionValid.begin(); l_It != l_State.m_SessionValid.end();) {
        bool l_InUse = false;
        for (const auto& l_Item : l_State.m_Items) {
            l_InUse = l_InUse || l_Item.second.m_Session == l_It->first;
        }
        for (const auto& l_Container : l_State.m_Containers) {
            // Looking at the owner is enough, since the elements of a container carry the same
            // session id as their owner.
            l_InUse = l_InUse || l_Container.second.m_Owner.m_Session == l_It->first;
        }
        if (l_InUse) {
            // Undoes an earlier invalidation, whether it came from the control call or from a
            // fault.
            l_It->second = true;
            ++l_It;
        } else {
            // erase returns the next entry, so the loop goes on without using the iterator that
            // has just been made invalid.
            l_It = l_State.m_SessionValid.erase(l_It);
        }
    }
}

QORSIM_QPXI_EXPORT int32_t QORSIM_QPXI_CALL QorSimQpxi_AddFault(const char* a_FaultJson)
{
    if (a_FaultJson == nullptr) {
        return -1;
    }
    // Parsing needs nothing from the module's state, so it is done before the lock is taken.
    cJSON* l_pRoot = cJSON_Parse(a_FaultJson);
    tFault l_Fault;
    const bool l_Parsed = l_pRoot != nullptr && parseFault(l_pRoot, l_Fault);
    // Also reached when the text was not JSON; cJSON_Delete accepts a null pointer.
    cJSON_Delete(l_pRoot);
    if (!l_Parsed) {
        return -1;
    }
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // Appended at the end, so faults added earlier are tried earlier. Its counters start at zero
    // and count the calls from now on.
    l_State.m_Faults.push_back(l_Fault);
    return 0;
}

QORSIM_QPXI_EXPORT void QORSIM_QPXI_CALL QorSimQpxi_InvalidateSessions(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // Handles stay open and usable. The change shows in U32 attribute 0 of a session and in
    // qorqpxi_waitForSessionInvalidation.
    for (auto& l_Session : l_State.m_SessionValid) {
        l_Session.second = false;
    }
}

QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_CallCount(const char* a_EntryPoint)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    if (a_EntryPoint == nullptr || std::strcmp(a_EntryPoint, "*") == 0) {
        return l_State.m_TotalCalls;
    }
    // Looked up with find so that asking about a name does not create an entry for it. A name
    // without calls, misspelt ones included, reads 0.
    const auto l_Found = l_State.m_CallCounts.find(a_EntryPoint);
    return l_Found != l_State.m_CallCounts.end() ? l_Found->second : 0;
}

QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_OpenHandleCount(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // Sessions, chassis, slots, devices and bridges count alike, and duplicates count once each. A
    // test that closed all it opened reads 0.
    return static_cast<uint32_t>(l_State.m_Items.size());
}

QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_OpenContainerCount(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // Containers are counted apart from item handles, so a check for leftovers needs both numbers.
    return static_cast<uint32_t>(l_State.m_Containers.size());
}

QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_UnknownCloseCount(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // A handle closed twice is counted at the second close, since the first has already removed
    // it.
    return l_State.m_UnknownCloses;
}

QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_GetCallLog(char* a_pBuffer, uint32_t a_Size)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // A null buffer yields just the length, so a caller can ask first and then pass length + 1
    // bytes. Calls made in between by other threads can make the log longer, and the copy is then
    // cut.
    return nQorSim::copyLog(l_State.m_Log, a_pBuffer, a_Size);
}
