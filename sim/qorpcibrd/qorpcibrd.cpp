// Stand-in for the PCI bridge service library "qorpcibrd.dll": root buses
// and bridges of the "pciBridge" section of the simulated system file named
// by QOR_SIM_SYSTEM (read at every session open), answered with the
// library's two-call pattern for lists, with injected faults, call counters
// and a call log for tests. Built also without QorPciBrd_EepromUpdate.
// Shares no code with the library under test.
#include "qorpcibrd/QorSimPciBrd.h"

#include <cjson/cJSON.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/tSimCommon.h"

#define QORSIM_PCIBRD_ENTRY extern "C" QORSIM_PCIBRD_EXPORT

// These entry points have C linkage, so a definition below whose parameters differ from its
// declaration here is a compile error and not a silent overload.
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_OpenSession(uint32_t, uint32_t*);
QORSIM_PCIBRD_ENTRY void QORSIM_PCIBRD_CALL QorPciBrd_CloseSession(uint32_t);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindBridgesByPciIds(uint32_t, const uint32_t*, const uint32_t*,
                                                                         const uint32_t*, const uint32_t*, uint32_t*,
                                                                         uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindBridgeByAddress(uint32_t, uint32_t, uint32_t, uint32_t,
                                                                         uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindBridgeBySlotPath(uint32_t, const char*, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindParentBridgeForBus(uint32_t, uint32_t, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeParent(uint32_t, uint32_t, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeChildren(uint32_t, uint32_t, uint32_t*, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBusChildren(uint32_t, uint32_t, uint32_t*, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetRootBuses(uint32_t, uint8_t*, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeAddress(uint32_t, uint32_t, uint32_t*, uint32_t*,
                                                                      uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeSlotPath(uint32_t, uint32_t, char*, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeIds(uint32_t, uint32_t, uint32_t*, uint32_t*,
                                                                  uint32_t*, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_SetAttributeU32(uint32_t, uint32_t, uint32_t, uint32_t);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetAttributeU32(uint32_t, uint32_t, uint32_t, uint32_t*);
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_OpenBridge(uint32_t, uint32_t);
QORSIM_PCIBRD_ENTRY void QORSIM_PCIBRD_CALL QorPciBrd_CloseBridge(uint32_t, uint32_t);
#if !defined(QORSIM_PCIBRD_WITHOUT_EEPROM_UPDATE)
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_EepromUpdate(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                                                  uint32_t, uint32_t, const uint8_t*);
#endif

namespace {

using nQorSim::optionalNumber;
using nQorSim::parseNumber;

// Tells the caller to come back with more room; the count or size it passed has by then been
// replaced by the one needed.
const int32_t kBufferTooSmall = -313002;
// Written as the bridge reference when "notFound" is configured as 0, where the return code alone
// cannot tell that nothing was found.
const uint32_t kNoBridge = 0xFFFFFFFFu;

// One bridge as described in the file. Calls name it by m_Ref, and bridges point to their parent
// by that number too, so the tree is a flat list searched by reference.
struct tBridge {
    uint32_t m_Ref = 0;
    std::string m_SlotPath;
    uint32_t m_Bus = 0;
    uint32_t m_Device = 0;
    uint32_t m_Function = 0;
    // Kept wider than a bus number so that -1 cannot equal a bus passed as uint32_t.
    int64_t m_SecondaryBus = -1; // the bus behind the bridge, -1 for none
    uint32_t m_Parent = 0;       // reference of the parent bridge, 0 for none
    uint32_t m_Ids[4] = {0, 0, 0, 0}; // vendor, product, subsystem vendor, subsystem product
    std::map<uint32_t, uint32_t> m_Attributes;
};

// The simulated machine as one session sees it. Each successful session open builds its own, so
// attributes set in one session are not seen in another.
struct tBusSystem {
    std::vector<uint8_t> m_RootBuses;
    std::vector<tBridge> m_Bridges;
    // The answer of the bridge searches when nothing matches; the "notFound" member of the section
    // replaces it.
    int32_t m_NotFound = QORSIM_PCIBRD_NOT_FOUND;
};

// One rule for answering a call differently. The entry, slot path and bridge select the calls it
// concerns, skip and times select which of those it hits, and the code says what is answered.
struct tFault {
    std::string m_Entry;      // QorPciBrd_* name, or "*"
    std::string m_SlotPath;   // only FindBridgeBySlotPath with this text (any case); empty for any
    int64_t m_Bridge = -1;    // only calls on this bridge reference; -1 for any
    int32_t m_Code = 0;       // negative: fail; 0: answer 0 and do nothing; positive: warning, call works
    bool m_AnswerOnly = false; // answer the code, positive too, without doing the call
    // Matching calls to let through before the fault starts to act.
    uint32_t m_Skip = 0;
    uint32_t m_Times = 0;     // 0 for all
    // Matching calls met so far, the skipped ones included; compared with m_Skip.
    uint32_t m_Seen = 0;
    // Calls this fault has answered or given a warning; compared with m_Times.
    uint32_t m_Hit = 0;
};

// Everything the module remembers between calls. The bridge entry points reach it through tCall,
// which holds m_Lock for the whole call; the control calls take the lock themselves.
struct tState {
    std::mutex m_Lock;
    uint32_t m_NextSession = 1;
    std::map<uint32_t, std::shared_ptr<tBusSystem>> m_Sessions;
    std::map<std::string, uint32_t> m_CallCounts;
    uint32_t m_TotalCalls = 0;
    std::vector<tFault> m_Faults; // added through QorSimPciBrd_AddFault
    std::vector<tFault> m_FileFaults; // of the file, read at the last session open
    std::string m_Log;
};

// Appends "unloaded" to the journal when the module is unloaded, whether
// or not it was ever called.
struct tUnloadJournal {
    ~tUnloadJournal()
    {
        // Uses nothing but the environment and the file, not the module's state, which may already
        // be destroyed at this point.
        const char* l_pJournal = std::getenv("QORSIM_PCIBRD_JOURNAL");
        if (l_pJournal != nullptr && l_pJournal[0] != '\0') {
            FILE* l_pFile = std::fopen(l_pJournal, "ab");
            if (l_pFile != nullptr) {
                std::fputs("unloaded\n", l_pFile);
                std::fclose(l_pFile);
            }
        }
    }
} g_UnloadJournal;

tState& state()
{
    // Built at the first call rather than at load, so a module that is loaded and never called
    // does not set it up.
    static tState s_State;
    return s_State;
}

std::string upper(const char* a_pText)
{
    std::string l_Text(a_pText != nullptr ? a_pText : "");
    for (char& l_Char : l_Text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which plain char may hold for bytes above 127.
        l_Char = static_cast<char>(std::toupper(static_cast<unsigned char>(l_Char)));
    }
    return l_Text;
}

// Fills a_rFault from one JSON object; "entry" and "code" are required and the rest is optional.
// On false a_rFault may be partly filled, so callers throw it away.
bool parseFault(const cJSON* a_pObject, tFault& a_rFault)
{
    if (!cJSON_IsObject(a_pObject)) {
        return false;
    }
    const cJSON* l_pEntry = cJSON_GetObjectItemCaseSensitive(a_pObject, "entry");
    const cJSON* l_pCode = cJSON_GetObjectItemCaseSensitive(a_pObject, "code");
    if (!cJSON_IsString(l_pEntry) || l_pCode == nullptr) {
        return false;
    }
    a_rFault.m_Entry = l_pEntry->valuestring;
    int64_t l_Code = 0;
    int64_t l_Skip = 0;
    int64_t l_Times = 0;
    // "bridge" goes straight into the member, whose preset -1 survives when the object has none.
    // The others pass through 64-bit locals because parseNumber writes an int64_t.
    if (!parseNumber(l_pCode, l_Code) || !optionalNumber(a_pObject, "skip", l_Skip) ||
        !optionalNumber(a_pObject, "times", l_Times) || !optionalNumber(a_pObject, "bridge", a_rFault.m_Bridge)) {
        return false;
    }
    a_rFault.m_Code = static_cast<int32_t>(l_Code);
    a_rFault.m_Skip = static_cast<uint32_t>(l_Skip);
    a_rFault.m_Times = static_cast<uint32_t>(l_Times);
    const cJSON* l_pAnswerOnly = cJSON_GetObjectItemCaseSensitive(a_pObject, "answerOnly");
    if (l_pAnswerOnly != nullptr) {
        // Must be a JSON true or false; a number such as 1 makes the whole fault invalid.
        if (!cJSON_IsBool(l_pAnswerOnly)) {
            return false;
        }
        a_rFault.m_AnswerOnly = cJSON_IsTrue(l_pAnswerOnly);
    }
    const cJSON* l_pSlotPath = cJSON_GetObjectItemCaseSensitive(a_pObject, "slotPath");
    if (l_pSlotPath != nullptr) {
        if (!cJSON_IsString(l_pSlotPath)) {
            return false;
        }
        // Stored in upper case once here, so that matching has to convert just the path of the
        // call.
        a_rFault.m_SlotPath = upper(l_pSlotPath->valuestring);
    }
    return true;
}

// Fills a_rBridge from one entry of "bridges". Absent members keep their defaults, while a member
// of the wrong type rejects the entry and with it the whole file.
bool parseBridge(const cJSON* a_pObject, size_t a_Index, tBridge& a_rBridge)
{
    if (!cJSON_IsObject(a_pObject)) {
        return false;
    }
    // Without "ref" a bridge is numbered by its place in the list, starting at 1: the third entry
    // gets 3. Starting at 1 keeps 0 free to mean no parent.
    int64_t l_Ref = static_cast<int64_t>(a_Index) + 1;
    int64_t l_Bus = 0;
    int64_t l_Device = 0;
    int64_t l_Function = 0;
    int64_t l_Parent = 0;
    if (!optionalNumber(a_pObject, "ref", l_Ref) || !optionalNumber(a_pObject, "bus", l_Bus) ||
        !optionalNumber(a_pObject, "device", l_Device) || !optionalNumber(a_pObject, "function", l_Function) ||
        !optionalNumber(a_pObject, "secondaryBus", a_rBridge.m_SecondaryBus) ||
        !optionalNumber(a_pObject, "parent", l_Parent)) {
        return false;
    }
    a_rBridge.m_Ref = static_cast<uint32_t>(l_Ref);
    a_rBridge.m_Bus = static_cast<uint32_t>(l_Bus);
    a_rBridge.m_Device = static_cast<uint32_t>(l_Device);
    a_rBridge.m_Function = static_cast<uint32_t>(l_Function);
    a_rBridge.m_Parent = static_cast<uint32_t>(l_Parent);
    const cJSON* l_pSlotPath = cJSON_GetObjectItemCaseSensitive(a_pObject, "slotPath");
    if (l_pSlotPath != nullptr) {
        if (!cJSON_IsString(l_pSlotPath)) {
            return false;
        }
        a_rBridge.m_SlotPath = l_pSlotPath->valuestring;
    }
    // The order fixes the meaning of the slots in m_Ids; the search by ids and
    // QorPciBrd_GetBridgeIds list their pointers in the same order.
    const char* const l_IdNames[] = {"vendorId", "productId", "subsystemVendorId", "subsystemProductId"};
    for (int l_Index = 0; l_Index < 4; ++l_Index) {
        int64_t l_Id = 0;
        if (!optionalNumber(a_pObject, l_IdNames[l_Index], l_Id)) {
            return false;
        }
        a_rBridge.m_Ids[l_Index] = static_cast<uint32_t>(l_Id);
    }
    const cJSON* l_pAttributes = cJSON_GetObjectItemCaseSensitive(a_pObject, "attributes");
    if (l_pAttributes != nullptr) {
        if (!cJSON_IsObject(l_pAttributes)) {
            return false;
        }
        const cJSON* l_pEntry = nullptr;
        cJSON_ArrayForEach(l_pEntry, l_pAttributes)
        {
            char* l_pEnd = nullptr;
            // Base 0 accepts C notation in the member names, so "0x10" and "16" name the same
            // attribute; when both are present the later one wins.
            const unsigned long l_Id = std::strtoul(l_pEntry->string, &l_pEnd, 0);
            int64_t l_Value = 0;
            // Text left over after the number makes the name invalid: "16x" rejects the bridge.
            if (l_pEnd == nullptr || *l_pEnd != '\0' || !parseNumber(l_pEntry, l_Value)) {
                return false;
            }
            a_rBridge.m_Attributes[static_cast<uint32_t>(l_Id)] = static_cast<uint32_t>(l_Value);
        }
    }
    return true;
}

// Reads the "pciBridge" section; a file without one describes a machine
// without PCI bridges.
bool parseSystem(const cJSON* a_pRoot, tBusSystem& a_rSystem, std::vector<tFault>& a_rFaults)
{
    if (!cJSON_IsObject(a_pRoot)) {
        return false;
    }
    const cJSON* l_pSection = cJSON_GetObjectItemCaseSensitive(a_pRoot, "pciBridge");
    // Other sections of the file are not looked at, so one file can also describe other parts of
    // the simulated system.
    if (l_pSection == nullptr) {
        return true;
    }
    if (!cJSON_IsObject(l_pSection)) {
        return false;
    }
    const cJSON* l_pRoots = cJSON_GetObjectItemCaseSensitive(l_pSection, "rootBuses");
    if (l_pRoots != nullptr) {
        if (!cJSON_IsArray(l_pRoots)) {
            return false;
        }
        const cJSON* l_pRoot = nullptr;
        cJSON_ArrayForEach(l_pRoot, l_pRoots)
        {
            int64_t l_Bus = 0;
            if (!parseNumber(l_pRoot, l_Bus)) {
                return false;
            }
            // Kept as bytes because QorPciBrd_GetRootBuses hands out an array of bytes in file
            // order.
            a_rSystem.m_RootBuses.push_back(static_cast<uint8_t>(l_Bus));
        }
    }
    const cJSON* l_pBridges = cJSON_GetObjectItemCaseSensitive(l_pSection, "bridges");
    if (l_pBridges != nullptr) {
        if (!cJSON_IsArray(l_pBridges)) {
            return false;
        }
        size_t l_Index = 0;
        const cJSON* l_pBridge = nullptr;
        cJSON_ArrayForEach(l_pBridge, l_pBridges)
        {
            tBridge l_New;
            // The index goes up for each entry, those with a "ref" of their own included, so a
            // default reference is the position in the list and not the number of unnumbered
            // bridges before it.
            if (!parseBridge(l_pBridge, l_Index++, l_New)) {
                return false;
            }
            a_rSystem.m_Bridges.push_back(l_New);
        }
    }
    // Preset with the built-in code, so a section without "notFound" leaves it as it was.
    int64_t l_NotFound = a_rSystem.m_NotFound;
    if (!optionalNumber(l_pSection, "notFound", l_NotFound)) {
        return false;
    }
    a_rSystem.m_NotFound = static_cast<int32_t>(l_NotFound);
    const cJSON* l_pFaults = cJSON_GetObjectItemCaseSensitive(l_pSection, "faults");
    if (l_pFaults != nullptr) {
        if (!cJSON_IsArray(l_pFaults)) {
            return false;
        }
        const cJSON* l_pFault = nullptr;
        cJSON_ArrayForEach(l_pFault, l_pFaults)
        {
            tFault l_New;
            if (!parseFault(l_pFault, l_New)) {
                return false;
            }
            // File order is kept, and it matters: when several faults fit a call, the first one
            // due to act decides.
            a_rFaults.push_back(l_New);
        }
    }
    return true;
}

// Reads the file anew and builds a fresh system, or returns null when it cannot be read, is not
// JSON or does not fit. The reason is not kept; the caller sees one code for all of these. On null
// a_rFaults may hold some entries and must not be used.
std::shared_ptr<tBusSystem> loadSystem(std::vector<tFault>& a_rFaults)
{
    std::string l_Text;
    std::string l_Path;
    std::string l_Error;
    if (!nQorSim::readSystemFile(l_Text, l_Path, l_Error)) {
        return nullptr;
    }
    cJSON* l_pRoot = cJSON_Parse(l_Text.c_str());
    std::shared_ptr<tBusSystem> l_pSystem = std::make_shared<tBusSystem>();
    const bool l_Parsed = l_pRoot != nullptr && parseSystem(l_pRoot, *l_pSystem, a_rFaults);
    // The tree can go because parsing copied the texts and numbers it needed. cJSON_Delete accepts
    // the null of a failed parse.
    cJSON_Delete(l_pRoot);
    return l_Parsed ? l_pSystem : nullptr;
}

// One call: counted, logged when it ends, and matched against the faults.
class tCall {
public:
    // Every entry point opens with its call: the module's state, locked
    // until the call has been logged.
    explicit tCall(const char* a_pEntry) : m_rState(state()), m_Guard(m_rState.m_Lock), m_pEntry(a_pEntry)
    {
        // Counted on entry, so calls that fail, are refused or get an injected answer count too.
        ++m_rState.m_CallCounts[a_pEntry];
        ++m_rState.m_TotalCalls;
        // The log line grows as the entry point reports its arguments. It reaches the log only
        // through result() or done(), so every way out of an entry point has to pass through
        // exactly one of them.
        m_Line = std::string(a_pEntry) + "(";
    }

    tState& lockedState() const { return m_rState; }
    void argument(uint32_t a_Value) { separate(std::to_string(a_Value)); }
    // Logs the value pointed at, not the address. A count passed for input and output therefore
    // has to be reported before the work overwrites it.
    void argument(const uint32_t* a_pValue) { separate(a_pValue != nullptr ? std::to_string(*a_pValue) : "null"); }
    void text(const char* a_pText) { separate(a_pText != nullptr ? a_pText : "null"); }

    // The injected answer for this call, if any: true with a_rCode set and
    // a_rAlone telling whether the code is answered without doing the call
    // (a negative or zero code, or "answerOnly"). Otherwise the code is a
    // warning: the call is carried out and answers the warning unless it
    // fails by itself.
    bool injected(const char* a_pSlotPath, int64_t a_Bridge, int32_t& a_rCode, bool& a_rAlone)
    {
        // Faults added by a test come before those of the file. When one of them acts, the file's
        // faults are not consulted and their counters do not move.
        return apply(m_rState.m_Faults, a_pSlotPath, a_Bridge, a_rCode, a_rAlone) ||
               apply(m_rState.m_FileFaults, a_pSlotPath, a_Bridge, a_rCode, a_rAlone);
    }

    // Closes the log line and hands the code back, so an entry point can log and return in one
    // statement.
    int32_t result(int32_t a_Code)
    {
        finish("=" + std::to_string(a_Code));
        return a_Code;
    }

    void done() { finish(std::string()); }

private:
    void separate(const std::string& a_Text)
    {
        // An opening parenthesis at the end means that no argument has been written yet, so no
        // comma is due.
        if (m_Line.back() != '(') {
            m_Line += ',';
        }
        m_Line += a_Text;
    }

    void finish(const std::string& a_Result)
    {
        // Session 3 closed gives "QorPciBrd_CloseSession(3)" and a line feed; a call with a result
        // ends in "=0" or its code before the line feed.
        const std::string l_Line = m_Line + ")" + a_Result + "\n";
        m_rState.m_Log += l_Line;
        const char* l_pJournal = std::getenv("QORSIM_PCIBRD_JOURNAL");
        if (l_pJournal != nullptr && l_pJournal[0] != '\0') {
            // Opened and closed for each line, so the journal is up to date after every call and
            // other writers can append between calls. Binary mode keeps the bare line feed on
            // Windows.
            FILE* l_pFile = std::fopen(l_pJournal, "ab");
            if (l_pFile != nullptr) {
                std::fputs(l_Line.c_str(), l_pFile);
                std::fclose(l_pFile);
            }
        }
    }

    // Finds the first fault of one list that acts on this call. Faults ahead of it that match but
    // are still skipping, or are used up, have this call counted as seen; faults after it do not
    // notice the call.
    bool apply(std::vector<tFault>& a_rFaults, const char* a_pSlotPath, int64_t a_Bridge, int32_t& a_rCode,
               bool& a_rAlone)
    {
        for (tFault& l_Fault : a_rFaults) {
            if (l_Fault.m_Entry != "*" && l_Fault.m_Entry != m_pEntry) {
                continue;
            }
            // Entry points without a slot path pass null, so a fault that names a path passes them
            // over even when its entry is "*".
            if (!l_Fault.m_SlotPath.empty() && (a_pSlotPath == nullptr || upper(a_pSlotPath) != l_Fault.m_SlotPath)) {
                continue;
            }
            // Calls that name no bridge pass -1 and so never match a fault tied to one, not even
            // when their search would find that bridge.
            if (l_Fault.m_Bridge >= 0 && l_Fault.m_Bridge != a_Bridge) {
                continue;
            }
            // The counter moves after the comparison. With skip 2 and times 1, the first two
            // matching calls see 0 and 1 and pass, the third sees 2 and is hit, and the fourth is
            // past the times limit.
            if (l_Fault.m_Seen++ < l_Fault.m_Skip) {
                continue;
            }
            if (l_Fault.m_Times != 0 && l_Fault.m_Hit >= l_Fault.m_Times) {
                continue;
            }
            ++l_Fault.m_Hit;
            a_rCode = l_Fault.m_Code;
            // A code of 0 or below always replaces the call. A positive one does so just with
            // "answerOnly"; otherwise the call is carried out first.
            a_rAlone = l_Fault.m_AnswerOnly || l_Fault.m_Code <= 0;
            return true;
        }
        return false;
    }

    // Must stay ahead of m_Guard: members are initialized in the order of their declaration, and
    // the guard locks the mutex found through this reference.
    tState& m_rState;
    std::lock_guard<std::mutex> m_Guard; // released after the destructor's log
    const char* m_pEntry;
    std::string m_Line;
};

// The system of an open session, or null.
tBusSystem* sessionSystem(tState& a_rState, uint32_t a_Session)
{
    const auto l_Found = a_rState.m_Sessions.find(a_Session);
    // The pointer is borrowed from the session table and good until that session is closed, which
    // cannot happen while the caller holds the lock.
    return l_Found != a_rState.m_Sessions.end() ? l_Found->second.get() : nullptr;
}

// Returns the first bridge with this reference, so of two entries sharing one the later cannot be
// reached by reference. The result is not const because setting an attribute changes the bridge in
// place.
tBridge* findBridge(tBusSystem& a_rSystem, uint32_t a_Ref)
{
    for (tBridge& l_Bridge : a_rSystem.m_Bridges) {
        if (l_Bridge.m_Ref == a_Ref) {
            return &l_Bridge;
        }
    }
    return nullptr;
}

// The two-call pattern: with no array, or one too small, the count needed
// and -313002 (0 when nothing is there to give); otherwise the elements.
template <class tElement>
int32_t answerList(const std::vector<tElement>& a_Elements, tElement* a_pArray, uint32_t* a_pCount)
{
    if (a_pCount == nullptr) {
        return QORSIM_PCIBRD_NULL_ARGUMENT;
    }
    const uint32_t l_Needed = static_cast<uint32_t>(a_Elements.size());
    // With 3 elements and room for 2, nothing is copied, the count becomes 3 and -313002 is
    // returned. With no elements and no array, the count becomes 0 and the answer is 0, so the
    // caller needs no second call.
    if (a_pArray == nullptr || *a_pCount < l_Needed) {
        *a_pCount = l_Needed;
        return l_Needed == 0 ? 0 : kBufferTooSmall;
    }
    for (uint32_t l_Index = 0; l_Index < l_Needed; ++l_Index) {
        // Reached just when the array holds all elements, so a list is handed out whole or not at
        // all.
        a_pArray[l_Index] = a_Elements[l_Index];
    }
    *a_pCount = l_Needed;
    return 0;
}

// A found bridge, or the configured answer for none.
int32_t answerBridge(const tBusSystem& a_System, const tBridge* a_pBridge, uint32_t* a_pBridgeRef)
{
    if (a_pBridge != nullptr) {
        *a_pBridgeRef = a_pBridge->m_Ref;
        return 0;
    }
    // With a nonzero "notFound" code the caller's reference is left untouched and the code tells
    // the story. With 0 the call looks successful, and the reference has to carry the mark for
    // none.
    if (a_System.m_NotFound == 0) {
        *a_pBridgeRef = kNoBridge;
    }
    return a_System.m_NotFound;
}

// Runs a_Work(system) for an open session, after the faults: a code to be
// answered alone answers at once, a warning is answered when the work
// succeeded.
template <class tWork>
int32_t run(tCall& a_rCall, tState& a_rState, uint32_t a_Session, const char* a_pSlotPath, int64_t a_Bridge,
            tWork a_Work)
{
    int32_t l_Injected = 0;
    bool l_Alone = false;
    // Faults come before the session check, so an injected answer is given even for a session that
    // was never opened. A warning falls through, with its code kept in l_Injected.
    if (a_rCall.injected(a_pSlotPath, a_Bridge, l_Injected, l_Alone) && l_Alone) {
        return a_rCall.result(l_Injected);
    }
    tBusSystem* l_pSystem = sessionSystem(a_rState, a_Session);
    if (l_pSystem == nullptr) {
        return a_rCall.result(QORSIM_PCIBRD_BAD_SESSION);
    }
    const int32_t l_Code = a_Work(*l_pSystem);
    // Without a fault l_Injected is 0, so success answers 0. With a warning of 7, success answers
    // 7, but a failure such as -313013 keeps its own code. The warning is used up either way: with
    // times 1, a size query that ends in -313002 consumes it.
    return a_rCall.result(l_Code == 0 ? l_Injected : l_Code);
}

} // namespace

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_OpenSession(uint32_t a_Flags, uint32_t* a_pSession)
{
    tCall l_Call("QorPciBrd_OpenSession");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Flags);
    std::vector<tFault> l_FileFaults;
    // The file is read before the faults are asked, so that a fault written in it can already act
    // on this very call.
    std::shared_ptr<tBusSystem> l_pSystem = loadSystem(l_FileFaults);
    if (l_pSystem) {
        // Replaces the file's faults for all sessions, with their counters starting at 0 again.
        // When the file cannot be used, the faults of the last good read stay in force.
        l_State.m_FileFaults = l_FileFaults;
    }
    int32_t l_Injected = 0;
    bool l_Alone = false;
    // An injected answer goes before the checks below, so it is given even without a session
    // pointer or a usable file. No session is created then and *a_pSession is not written.
    if (l_Call.injected(nullptr, -1, l_Injected, l_Alone) && l_Alone) {
        return l_Call.result(l_Injected);
    }
    if (a_pSession == nullptr) {
        return l_Call.result(QORSIM_PCIBRD_NULL_ARGUMENT);
    }
    if (!l_pSystem) {
        return l_Call.result(QORSIM_PCIBRD_SYSTEM_FILE);
    }
    // Numbers count up from 1 and closing does not give them back, so the number of a closed
    // session is not handed to the next one.
    const uint32_t l_Session = l_State.m_NextSession++;
    l_State.m_Sessions[l_Session] = l_pSystem;
    *a_pSession = l_Session;
    // Adds the new number to the log line as the last argument: the first successful open with
    // flags 0 reads "QorPciBrd_OpenSession(0,1)=0". A failed open shows the flags alone.
    l_Call.argument(l_Session);
    return l_Call.result(l_Injected);
}

QORSIM_PCIBRD_ENTRY void QORSIM_PCIBRD_CALL QorPciBrd_CloseSession(uint32_t a_Session)
{
    tCall l_Call("QorPciBrd_CloseSession");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    // Drops the session with its bridges and the attributes set in it. An unknown number is
    // ignored. Faults are not consulted, as there is no result to inject.
    l_State.m_Sessions.erase(a_Session);
    l_Call.done();
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindBridgesByPciIds(uint32_t a_Session, const uint32_t* a_pVid,
                                                                         const uint32_t* a_pPid,
                                                                         const uint32_t* a_pSsVid,
                                                                         const uint32_t* a_pSsPid,
                                                                         uint32_t* a_pBridges, uint32_t* a_pCount)
{
    tCall l_Call("QorPciBrd_FindBridgesByPciIds");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_pVid);
    l_Call.argument(a_pPid);
    l_Call.argument(a_pSsVid);
    l_Call.argument(a_pSsPid);
    // The log tells whether an array was passed, as "array" or "null"; an address would differ
    // from run to run.
    l_Call.text(a_pBridges != nullptr ? "array" : nullptr);
    l_Call.argument(a_pCount);
    // The work is passed as a lambda that run() calls at once, before it returns, so capturing the
    // arguments by reference is fine. Its return statements must agree on one type, since none is
    // declared.
    return run(l_Call, l_State, a_Session, nullptr, -1, [&](tBusSystem& a_rSystem) {
        // An absent id matches every bridge.
        const uint32_t* const l_pWanted[4] = {a_pVid, a_pPid, a_pSsVid, a_pSsPid};
        std::vector<uint32_t> l_Found;
        for (const tBridge& l_Bridge : a_rSystem.m_Bridges) {
            bool l_Matches = true;
            for (int l_Index = 0; l_Index < 4; ++l_Index) {
                // The ids given must all agree. With vendor 5 and null for the rest, every bridge
                // of vendor 5 is found; with four nulls the whole list is.
                l_Matches = l_Matches && (l_pWanted[l_Index] == nullptr || *l_pWanted[l_Index] == l_Bridge.m_Ids[l_Index]);
            }
            if (l_Matches) {
                l_Found.push_back(l_Bridge.m_Ref);
            }
        }
        return answerList(l_Found, a_pBridges, a_pCount);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindBridgeByAddress(uint32_t a_Session, uint32_t a_Bus,
                                                                         uint32_t a_Dev, uint32_t a_Func,
                                                                         uint32_t* a_pBridgeRef)
{
    tCall l_Call("QorPciBrd_FindBridgeByAddress");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Bus);
    l_Call.argument(a_Dev);
    l_Call.argument(a_Func);
    return run(l_Call, l_State, a_Session, nullptr, -1, [&](tBusSystem& a_rSystem) {
        // Checked here because answerBridge writes through the pointer without testing it.
        if (a_pBridgeRef == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        for (const tBridge& l_Bridge : a_rSystem.m_Bridges) {
            // Bus, device and function must all match; the first bridge in file order wins when
            // two share an address.
            if (l_Bridge.m_Bus == a_Bus && l_Bridge.m_Device == a_Dev && l_Bridge.m_Function == a_Func) {
                return answerBridge(a_rSystem, &l_Bridge, a_pBridgeRef);
            }
        }
        return answerBridge(a_rSystem, nullptr, a_pBridgeRef);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindBridgeBySlotPath(uint32_t a_Session,
                                                                              const char* a_pSlotPath,
                                                                              uint32_t* a_pBridgeRef)
{
    tCall l_Call("QorPciBrd_FindBridgeBySlotPath");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.text(a_pSlotPath);
    // The one call that passes a slot path to the faults, so faults naming a path can act on it
    // and on no other entry point.
    return run(l_Call, l_State, a_Session, a_pSlotPath, -1, [&](tBusSystem& a_rSystem) {
        if (a_pBridgeRef == nullptr || a_pSlotPath == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        const std::string l_Wanted = upper(a_pSlotPath);
        for (const tBridge& l_Bridge : a_rSystem.m_Bridges) {
            // Both sides are put in upper case for the comparison. The stored path keeps its
            // spelling, which QorPciBrd_GetBridgeSlotPath returns.
            if (upper(l_Bridge.m_SlotPath.c_str()) == l_Wanted) {
                return answerBridge(a_rSystem, &l_Bridge, a_pBridgeRef);
            }
        }
        return answerBridge(a_rSystem, nullptr, a_pBridgeRef);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_FindParentBridgeForBus(uint32_t a_Session, uint32_t a_Bus,
                                                                            uint32_t* a_pBridgeRef)
{
    tCall l_Call("QorPciBrd_FindParentBridgeForBus");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Bus);
    return run(l_Call, l_State, a_Session, nullptr, -1, [&](tBusSystem& a_rSystem) {
        if (a_pBridgeRef == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        for (const tBridge& l_Bridge : a_rSystem.m_Bridges) {
            // Compared as 64-bit values: narrowed to uint32_t, the -1 of a bridge without
            // secondary bus would match bus 4294967295.
            if (l_Bridge.m_SecondaryBus == static_cast<int64_t>(a_Bus)) {
                return answerBridge(a_rSystem, &l_Bridge, a_pBridgeRef);
            }
        }
        return answerBridge(a_rSystem, nullptr, a_pBridgeRef);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeParent(uint32_t a_Session, uint32_t a_Child,
                                                                     uint32_t* a_pBridgeRef)
{
    tCall l_Call("QorPciBrd_GetBridgeParent");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Child);
    return run(l_Call, l_State, a_Session, nullptr, a_Child, [&](tBusSystem& a_rSystem) {
        const tBridge* l_pChild = findBridge(a_rSystem, a_Child);
        // The child is checked before the out pointer, so an unknown reference with a null pointer
        // answers -313013.
        if (l_pChild == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        if (a_pBridgeRef == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        // A parent of 0, or one that no entry carries, finds no bridge and gives the configured
        // "notFound" answer, the same as a search without a match.
        return answerBridge(a_rSystem, findBridge(a_rSystem, l_pChild->m_Parent), a_pBridgeRef);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeChildren(uint32_t a_Session, uint32_t a_Parent,
                                                                       uint32_t* a_pChildren, uint32_t* a_pCount)
{
    tCall l_Call("QorPciBrd_GetBridgeChildren");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Parent);
    l_Call.text(a_pChildren != nullptr ? "array" : nullptr);
    l_Call.argument(a_pCount);
    return run(l_Call, l_State, a_Session, nullptr, a_Parent, [&](tBusSystem& a_rSystem) {
        // Separates an unknown parent, which is an error, from a known bridge without children,
        // which gives a count of 0 and success.
        if (findBridge(a_rSystem, a_Parent) == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        std::vector<uint32_t> l_Children;
        for (const tBridge& l_Bridge : a_rSystem.m_Bridges) {
            // Direct children only; bridges further down are reached by asking again with each
            // child.
            if (l_Bridge.m_Parent == a_Parent) {
                l_Children.push_back(l_Bridge.m_Ref);
            }
        }
        return answerList(l_Children, a_pChildren, a_pCount);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBusChildren(uint32_t a_Session, uint32_t a_Bus,
                                                                    uint32_t* a_pChildren, uint32_t* a_pCount)
{
    tCall l_Call("QorPciBrd_GetBusChildren");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Bus);
    l_Call.text(a_pChildren != nullptr ? "array" : nullptr);
    l_Call.argument(a_pCount);
    return run(l_Call, l_State, a_Session, nullptr, -1, [&](tBusSystem& a_rSystem) {
        std::vector<uint32_t> l_Children;
        for (const tBridge& l_Bridge : a_rSystem.m_Bridges) {
            // Looks at the bus a bridge sits on, not the one behind it. The bus number itself is
            // not checked, so a bus that appears nowhere gives an empty list and success.
            if (l_Bridge.m_Bus == a_Bus) {
                l_Children.push_back(l_Bridge.m_Ref);
            }
        }
        return answerList(l_Children, a_pChildren, a_pCount);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetRootBuses(uint32_t a_Session, uint8_t* a_pBuses,
                                                                  uint32_t* a_pCount)
{
    tCall l_Call("QorPciBrd_GetRootBuses");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.text(a_pBuses != nullptr ? "array" : nullptr);
    l_Call.argument(a_pCount);
    return run(l_Call, l_State, a_Session, nullptr, -1, [&](tBusSystem& a_rSystem) {
        // The element type follows from the vector, so here the array is filled with bytes while
        // the count is still in elements.
        return answerList(a_rSystem.m_RootBuses, a_pBuses, a_pCount);
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeAddress(uint32_t a_Session, uint32_t a_BridgeRef,
                                                                      uint32_t* a_pBus, uint32_t* a_pDev,
                                                                      uint32_t* a_pFunc)
{
    tCall l_Call("QorPciBrd_GetBridgeAddress");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_BridgeRef);
    return run(l_Call, l_State, a_Session, nullptr, a_BridgeRef, [&](tBusSystem& a_rSystem) {
        const tBridge* l_pBridge = findBridge(a_rSystem, a_BridgeRef);
        if (l_pBridge == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        // The three pointers are checked together before the first write, so a refused call leaves
        // all outputs as they were.
        if (a_pBus == nullptr || a_pDev == nullptr || a_pFunc == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        *a_pBus = l_pBridge->m_Bus;
        *a_pDev = l_pBridge->m_Device;
        *a_pFunc = l_pBridge->m_Function;
        return 0;
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeSlotPath(uint32_t a_Session, uint32_t a_BridgeRef,
                                                                       char* a_pBuffer, uint32_t* a_pSize)
{
    tCall l_Call("QorPciBrd_GetBridgeSlotPath");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_BridgeRef);
    l_Call.text(a_pBuffer != nullptr ? "buffer" : nullptr);
    l_Call.argument(a_pSize);
    return run(l_Call, l_State, a_Session, nullptr, a_BridgeRef, [&](tBusSystem& a_rSystem) {
        const tBridge* l_pBridge = findBridge(a_rSystem, a_BridgeRef);
        if (l_pBridge == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        if (a_pSize == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        // The size counts the NUL: a path of 5 characters needs 6.
        const uint32_t l_Needed = static_cast<uint32_t>(l_pBridge->m_SlotPath.size() + 1);
        // Unlike the lists, a query without a buffer always ends in -313002, as even an empty path
        // needs 1 byte for its NUL.
        if (a_pBuffer == nullptr || *a_pSize < l_Needed) {
            *a_pSize = l_Needed;
            return kBufferTooSmall;
        }
        std::memcpy(a_pBuffer, l_pBridge->m_SlotPath.c_str(), l_Needed);
        *a_pSize = l_Needed;
        return 0;
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetBridgeIds(uint32_t a_Session, uint32_t a_BridgeRef,
                                                                  uint32_t* a_pVid, uint32_t* a_pPid,
                                                                  uint32_t* a_pSsVid, uint32_t* a_pSsPid)
{
    tCall l_Call("QorPciBrd_GetBridgeIds");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_BridgeRef);
    return run(l_Call, l_State, a_Session, nullptr, a_BridgeRef, [&](tBusSystem& a_rSystem) {
        const tBridge* l_pBridge = findBridge(a_rSystem, a_BridgeRef);
        if (l_pBridge == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        uint32_t* const l_pOut[4] = {a_pVid, a_pPid, a_pSsVid, a_pSsPid};
        for (int l_Index = 0; l_Index < 4; ++l_Index) {
            // Here a null pointer is no error: the caller gets the ids it asks for and the rest
            // are passed over.
            if (l_pOut[l_Index] != nullptr) {
                *l_pOut[l_Index] = l_pBridge->m_Ids[l_Index];
            }
        }
        return 0;
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_SetAttributeU32(uint32_t a_Session, uint32_t a_BridgeRef,
                                                                     uint32_t a_AttributeId, uint32_t a_Value)
{
    tCall l_Call("QorPciBrd_SetAttributeU32");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_BridgeRef);
    l_Call.argument(a_AttributeId);
    l_Call.argument(a_Value);
    return run(l_Call, l_State, a_Session, nullptr, a_BridgeRef, [&](tBusSystem& a_rSystem) {
        tBridge* l_pBridge = findBridge(a_rSystem, a_BridgeRef);
        if (l_pBridge == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        // Creates the attribute when the file did not list it, otherwise overwrites it. The change
        // lives in this session's system and is gone when the session closes; the file is not
        // written.
        l_pBridge->m_Attributes[a_AttributeId] = a_Value;
        return 0;
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_GetAttributeU32(uint32_t a_Session, uint32_t a_BridgeRef,
                                                                     uint32_t a_AttributeId, uint32_t* a_pValue)
{
    tCall l_Call("QorPciBrd_GetAttributeU32");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_BridgeRef);
    l_Call.argument(a_AttributeId);
    return run(l_Call, l_State, a_Session, nullptr, a_BridgeRef, [&](tBusSystem& a_rSystem) {
        const tBridge* l_pBridge = findBridge(a_rSystem, a_BridgeRef);
        if (l_pBridge == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        const auto l_Found = l_pBridge->m_Attributes.find(a_AttributeId);
        if (l_Found == l_pBridge->m_Attributes.end()) {
            // A missing attribute answers the fixed -313010; the configured "notFound" code
            // applies to bridges and is not used here.
            return QORSIM_PCIBRD_NOT_FOUND;
        }
        // Tested after the lookup, so a null pointer matters just when the attribute exists.
        if (a_pValue == nullptr) {
            return QORSIM_PCIBRD_NULL_ARGUMENT;
        }
        *a_pValue = l_Found->second;
        return 0;
    });
}

QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_OpenBridge(uint32_t a_Session, uint32_t a_BridgeRef)
{
    tCall l_Call("QorPciBrd_OpenBridge");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_BridgeRef);
    return run(l_Call, l_State, a_Session, nullptr, a_BridgeRef, [&](tBusSystem& a_rSystem) {
        // Checks that the bridge exists and keeps no record of it being open, so a bridge may be
        // opened repeatedly and the other calls work without opening it.
        return findBridge(a_rSystem, a_BridgeRef) != nullptr ? 0 : QORSIM_PCIBRD_BAD_BRIDGE;
    });
}

QORSIM_PCIBRD_ENTRY void QORSIM_PCIBRD_CALL QorPciBrd_CloseBridge(uint32_t a_Session, uint32_t a_Bridge)
{
    tCall l_Call("QorPciBrd_CloseBridge");
    l_Call.argument(a_Session);
    l_Call.argument(a_Bridge);
    // Nothing was recorded at the open, so closing just leaves its line in the log. Neither the
    // session nor the bridge is checked.
    l_Call.done();
}

#if !defined(QORSIM_PCIBRD_WITHOUT_EEPROM_UPDATE)
// When QORSIM_PCIBRD_WITHOUT_EEPROM_UPDATE is defined this symbol does not exist in the module, so
// a lookup by name finds nothing, as with a library that lacks the call.
QORSIM_PCIBRD_ENTRY int32_t QORSIM_PCIBRD_CALL QorPciBrd_EepromUpdate(uint32_t a_Session, uint32_t a_Bridge,
                                                                  uint32_t a_Vid, uint32_t a_Pid,
                                                                  uint32_t a_AlwaysOverwrite,
                                                                  uint32_t a_UpdateMethod, uint32_t a_ByteCount,
                                                                  const uint8_t* a_pBuffer)
{
    tCall l_Call("QorPciBrd_EepromUpdate");
    tState& l_State = l_Call.lockedState();
    l_Call.argument(a_Session);
    l_Call.argument(a_Bridge);
    l_Call.argument(a_Vid);
    l_Call.argument(a_Pid);
    l_Call.argument(a_AlwaysOverwrite);
    l_Call.argument(a_UpdateMethod);
    l_Call.argument(a_ByteCount);
    return run(l_Call, l_State, a_Session, nullptr, a_Bridge, [&](tBusSystem& a_rSystem) {
        if (findBridge(a_rSystem, a_Bridge) == nullptr) {
            return QORSIM_PCIBRD_BAD_BRIDGE;
        }
        // Nothing is programmed and the bytes are not read; the arguments are checked and logged.
        // A null buffer is accepted when the byte count is 0.
        return a_ByteCount != 0 && a_pBuffer == nullptr ? QORSIM_PCIBRD_NULL_ARGUMENT : 0;
    });
}
#endif

// The control functions take their C linkage from the declarations in the header, which are there
// when QORSIM_PCIBRD_COMPILE is defined. Session numbering goes on after a reset, so numbers from
// before it are not handed out again.
QORSIM_PCIBRD_EXPORT void QORSIM_PCIBRD_CALL QorSimPciBrd_Reset(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    l_State.m_CallCounts.clear();
    l_State.m_TotalCalls = 0;
    l_State.m_Faults.clear();
    l_State.m_Log.clear();
}

QORSIM_PCIBRD_EXPORT int32_t QORSIM_PCIBRD_CALL QorSimPciBrd_AddFault(const char* a_FaultJson)
{
    if (a_FaultJson == nullptr) {
        return -1;
    }
    cJSON* l_pRoot = cJSON_Parse(a_FaultJson);
    tFault l_Fault;
    // The text is parsed before the lock is taken, so a bad one leaves the state untouched and the
    // calls of other threads are not held up.
    const bool l_Parsed = l_pRoot != nullptr && parseFault(l_pRoot, l_Fault);
    cJSON_Delete(l_pRoot);
    if (!l_Parsed) {
        return -1;
    }
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // Goes to the end of the list, so a fault added earlier that fits the same call acts first
    // until its times are used up.
    l_State.m_Faults.push_back(l_Fault);
    return 0;
}

QORSIM_PCIBRD_EXPORT uint32_t QORSIM_PCIBRD_CALL QorSimPciBrd_CallCount(const char* a_EntryPoint)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    if (a_EntryPoint == nullptr || std::strcmp(a_EntryPoint, "*") == 0) {
        return l_State.m_TotalCalls;
    }
    // find() is used because the index operator would insert an entry for a name that was never
    // called. The name must match exactly, upper and lower case included.
    const auto l_Found = l_State.m_CallCounts.find(a_EntryPoint);
    return l_Found != l_State.m_CallCounts.end() ? l_Found->second : 0;
}

QORSIM_PCIBRD_EXPORT uint32_t QORSIM_PCIBRD_CALL QorSimPciBrd_OpenSessionCount(void)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    return static_cast<uint32_t>(l_State.m_Sessions.size());
}

QORSIM_PCIBRD_EXPORT uint32_t QORSIM_PCIBRD_CALL QorSimPciBrd_GetCallLog(char* a_pBuffer, uint32_t a_Size)
{
    tState& l_State = state();
    std::lock_guard<std::mutex> l_Guard(l_State.m_Lock);
    // The control calls do not log themselves, so asking for the length first and then for the
    // text with length plus 1 gives the whole log, provided no bridge call comes in between.
    return nQorSim::copyLog(l_State.m_Log, a_pBuffer, a_Size);
}
