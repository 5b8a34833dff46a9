// The simulated controller of the fault-injection and stress tests. Test
// support.
#include "reliability/tFaultBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "qorpxitrm.h"
#include "triggerrouter/QorSimRouter.h"
#include "vendortrigman/QorSimVendor.h"

namespace nQorTest {

const char* const kOwnKey1 = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kOwnKey2 = "PXIeChassis(QC18-000456, Qor, QorChassis-18)";
const char* const kVendorKey3 = "PXIeChassis(AC4-0077, Acme Instruments, PXIe-4000)";
const char* const kVendorKey4 = "PXIeChassis(AC4-0078, Acme Instruments, PXIe-4000)";
const char* const kOwnResource1 = "MR00:08,1C,00";
const char* const kOwnResource2 = "MR01:08,1C,00";

namespace {

// Names the same file that the constructor looks for under the simulated root as
// qor-rt/system/pxi/drivers/qorsimrouter.dll, so the two spellings must change together.
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll";

// Counts constructions only. The destructor leaves it alone, so it is a running total and not the
// number of benches alive.
uint32_t s_Built = 0;

std::string readText(const std::string& a_Path)
{
    // Binary mode keeps the bytes as stored. An unreadable file records a test failure but does
    // not stop the caller, which goes on with an empty string.
    std::ifstream l_Stream(a_Path, std::ios::binary);
    EXPECT_TRUE(l_Stream.good()) << "cannot read " << a_Path;
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

// The vendor library named by the first chassis that names one.
std::string vendorLibraryOf(const std::string& a_System)
{
    // Stays the answer when no chassis names a library, and also when the text does not parse,
    // because the cJSON lookups and the loop accept a null root.
    std::string l_Name = "vendortrigman.dll";
    cJSON* l_pRoot = cJSON_Parse(a_System.c_str());
    const cJSON* l_pChassis = nullptr;
    cJSON_ArrayForEach(l_pChassis, cJSON_GetObjectItemCaseSensitive(l_pRoot, "chassis"))
    {
        // A chassis without a "strings" object gives null here, which fails the string check
        // below, so the search moves on to the next chassis.
        const cJSON* l_pName =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(l_pChassis, "strings"), "0x1003");
        if (cJSON_IsString(l_pName)) {
            // Copied out now, because the text belongs to the tree that is deleted after the loop.
            l_Name = l_pName->valuestring;
            break;
        }
    }
    cJSON_Delete(l_pRoot);
    return l_Name;
}

} // namespace

std::string tFaultBench::systemText(const std::function<void(cJSON*)>& a_Patch)
{
    const char* l_pSource = std::getenv("QOR_SOURCE_DIR");
    const std::string l_Text =
        readText(std::string(l_pSource != nullptr ? l_pSource : ".") + "/tests/reliability/data/four-chassis.json");
    // Without a patch the file's text is returned byte for byte. With one it is parsed and printed
    // again, so its layout may differ even if the patch changes nothing.
    if (!a_Patch) {
        return l_Text;
    }
    cJSON* l_pRoot = cJSON_Parse(l_Text.c_str());
    // The patch edits the tree in place and must leave the root itself alive, since it is printed
    // and deleted here afterwards.
    a_Patch(l_pRoot);
    char* l_pPrinted = cJSON_Print(l_pRoot);
    const std::string l_Patched(l_pPrinted);
    cJSON_free(l_pPrinted);
    cJSON_Delete(l_pRoot);
    return l_Patched;
}

void tFaultBench::setString(cJSON* a_pObject, const char* a_pName, const char* a_pValue)
{
    // cJSON appends without looking for an equal name, so the old member must go first or lookups
    // would still find it. The new member lands at the end of the object. a_pValue must not point
    // into the old member, whose text is freed here.
    cJSON_DeleteItemFromObjectCaseSensitive(a_pObject, a_pName);
    cJSON_AddStringToObject(a_pObject, a_pName, a_pValue);
}

void tFaultBench::setMember(cJSON* a_pObject, const char* a_pName, cJSON* a_pItem)
{
    // Frees the old member before a_pItem is attached, so a_pItem must be a detached item and not
    // the member being replaced.
    cJSON_DeleteItemFromObjectCaseSensitive(a_pObject, a_pName);
    cJSON_AddItemToObject(a_pObject, a_pName, a_pItem);
}

uint32_t tFaultBench::built()
{
    return s_Built;
}

tFaultBench::tFaultBench(const std::function<void(cJSON*)>& a_Patch) : m_Router(nullptr), m_Vendor(nullptr)
{
    ++s_Built;
    const std::string l_System = systemText(a_Patch);
    m_System.reset(new tSimulatedSystem(l_System));
    m_System->root().makeFolder("qor-rt/system/pxi");
    m_VendorLibrary = vendorLibraryOf(l_System);
    tJsonStatus l_Status;
    // A system without the router driver is a valid variant: m_Router stays null, and the router
    // controls then do nothing or return zero or an empty list.
    if (m_System->root().exists("qor-rt/system/pxi/drivers/qorsimrouter.dll")) {
        m_Router = qordynlib::load(kRouterPath, l_Status);
        EXPECT_NE(nullptr, m_Router) << l_Status.detail();
        // The lookup goes by name alone, so the cast must match the exported function's real
        // signature; nothing checks it at run time.
        const tQorSimRouter_Reset l_pReset = reinterpret_cast<tQorSimRouter_Reset>(routerSymbol("QorSimRouter_Reset"));
        if (l_pReset != nullptr) {
            l_pReset();
        }
    }
    tJsonStatus l_VendorStatus;
    m_Vendor = qordynlib::load(m_VendorLibrary.c_str(), l_VendorStatus);
    EXPECT_NE(nullptr, m_Vendor) << l_VendorStatus.detail();
    const tQorSimVendor_Reset l_pReset = reinterpret_cast<tQorSimVendor_Reset>(vendorSymbol("QorSimVendor_Reset"));
    if (l_pReset != nullptr) {
        l_pReset();
    }
}

tFaultBench::~tFaultBench()
{
    QORPXI_ChassisTrig_FinalizeService();
    if (m_Vendor != nullptr) {
        qordynlib::unload(m_Vendor);
    }
    if (m_Router != nullptr) {
        qordynlib::unload(m_Router);
    }
    m_System.reset();
}

qordynlib::tSymbol tFaultBench::routerSymbol(const char* a_pName)
{
    // A router that is not loaded gives null quietly, whereas a loaded one that lacks the symbol
    // fails the test below.
    if (m_Router == nullptr) {
        return nullptr;
    }
    tJsonStatus l_Status;
    const qordynlib::tSymbol l_Symbol = qordynlib::symbol(m_Router, a_pName, l_Status);
    EXPECT_NE(nullptr, l_Symbol) << a_pName;
    return l_Symbol;
}

qordynlib::tSymbol tFaultBench::vendorSymbol(const char* a_pName)
{
    if (m_Vendor == nullptr) {
        return nullptr;
    }
    tJsonStatus l_Status;
    const qordynlib::tSymbol l_Symbol = qordynlib::symbol(m_Vendor, a_pName, l_Status);
    EXPECT_NE(nullptr, l_Symbol) << a_pName;
    return l_Symbol;
}

void tFaultBench::routerSetResult(const char* a_Entry, int32_t a_Code)
{
    const tQorSimRouter_SetResult l_p = reinterpret_cast<tQorSimRouter_SetResult>(routerSymbol("QorSimRouter_SetResult"));
    if (l_p != nullptr) {
        l_p(a_Entry, a_Code);
    }
}

void tFaultBench::routerSetResultOnCall(const char* a_Entry, int32_t a_Code, uint32_t a_Nth)
{
    const tQorSimRouter_SetResultOnCall l_p =
        reinterpret_cast<tQorSimRouter_SetResultOnCall>(routerSymbol("QorSimRouter_SetResultOnCall"));
    if (l_p != nullptr) {
        l_p(a_Entry, a_Code, a_Nth);
    }
}

uint32_t tFaultBench::routerCalls(const char* a_Entry)
{
    const tQorSimRouter_CallCount l_p = reinterpret_cast<tQorSimRouter_CallCount>(routerSymbol("QorSimRouter_CallCount"));
    // Zero can mean that the entry was not called or that there is no router to ask.
    return l_p != nullptr ? l_p(a_Entry) : 0u;
}

uint32_t tFaultBench::routerOpenHandles()
{
    const tQorSimRouter_OpenHandleCount l_p =
        reinterpret_cast<tQorSimRouter_OpenHandleCount>(routerSymbol("QorSimRouter_OpenHandleCount"));
    return l_p != nullptr ? l_p() : 0u;
}

std::vector<tModelRoute> tFaultBench::hardware(const char* a_Resource)
{
    std::vector<tModelRoute> l_Routes;
    const tQorSimRouter_GetConnections l_p =
        reinterpret_cast<tQorSimRouter_GetConnections>(routerSymbol("QorSimRouter_GetConnections"));
    if (l_p == nullptr) {
        return l_Routes;
    }
    // Room for 64 routes of five values each: source bus, source line, destination bus,
    // destination line and mode.
    int32_t l_Values[5 * 64];
    const int32_t l_Count = l_p(a_Resource, l_Values, 64);
    // The second bound keeps the reads inside the array should the count exceed 64. Route 2, for
    // example, is copied from l_Values[10] onwards.
    for (int32_t l_Index = 0; l_Index < l_Count && l_Index < 64; ++l_Index) {
        tModelRoute l_Route;
        std::memcpy(l_Route.m_Values, &l_Values[5 * l_Index], sizeof(l_Route.m_Values));
        l_Routes.push_back(l_Route);
    }
    // A fixed order lets two snapshots be compared whatever order the driver lists its routes in.
    std::sort(l_Routes.begin(), l_Routes.end());
    return l_Routes;
}

void tFaultBench::vendorReset()
{
    const tQorSimVendor_Reset l_p = reinterpret_cast<tQorSimVendor_Reset>(vendorSymbol("QorSimVendor_Reset"));
    if (l_p != nullptr) {
        l_p();
    }
}

void tFaultBench::vendorSetResultOnCall(const char* a_Entry, int32_t a_Code, uint32_t a_Nth)
{
    const tQorSimVendor_SetResultOnCall l_p =
        reinterpret_cast<tQorSimVendor_SetResultOnCall>(vendorSymbol("QorSimVendor_SetResultOnCall"));
    if (l_p != nullptr) {
        l_p(a_Entry, a_Code, a_Nth);
    }
}

void tFaultBench::vendorSetResult(const char* a_Entry, int32_t a_Code)
{
    const tQorSimVendor_SetResult l_p = reinterpret_cast<tQorSimVendor_SetResult>(vendorSymbol("QorSimVendor_SetResult"));
    if (l_p != nullptr) {
        l_p(a_Entry, a_Code);
    }
}

uint32_t tFaultBench::vendorCalls(const char* a_Entry)
{
    const tQorSimVendor_CallCount l_p = reinterpret_cast<tQorSimVendor_CallCount>(vendorSymbol("QorSimVendor_CallCount"));
    return l_p != nullptr ? l_p(a_Entry) : 0u;
}

uint32_t tFaultBench::vendorConnections()
{
    const tQorSimVendor_ConnectionCount l_p =
        reinterpret_cast<tQorSimVendor_ConnectionCount>(vendorSymbol("QorSimVendor_ConnectionCount"));
    return l_p != nullptr ? l_p() : 0u;
}

std::string tFaultBench::vendorCallLog()
{
    const tQorSimVendor_GetCallLog l_p = reinterpret_cast<tQorSimVendor_GetCallLog>(vendorSymbol("QorSimVendor_GetCallLog"));
    if (l_p == nullptr) {
        return std::string();
    }
    // The first call, with no buffer, only asks for the size. A reported 10 gives 11 zeroed bytes,
    // so the buffer is never empty and there is a spare byte for the terminator.
    std::vector<char> l_Buffer(l_p(nullptr, 0) + 1u);
    l_p(l_Buffer.data(), static_cast<uint32_t>(l_Buffer.size()));
    return std::string(l_Buffer.data());
}

std::string tFaultBench::storedSettings() const
{
    return m_System->root().readFile("qor-rt/system/pxi/pxitriggers.json");
}

std::string linesAgreeWithHardware(uint32_t a_Handle, const std::vector<tModelRoute>& a_Hardware)
{
    std::ostringstream l_Problems;
    for (int32_t l_Bus = 1; l_Bus <= 3; ++l_Bus) {
        for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
            // The -9 values match neither the driven state nor a real bus or line, so an output
            // the call leaves unwritten cannot pass as a driven line or a matching source.
            int32_t l_State = -9;
            int32_t l_SourceBus = -9;
            int32_t l_SourceLine = -9;
            const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(a_Handle, l_Bus, l_Line, &l_State,
                                                                        &l_SourceBus, &l_SourceLine, nullptr);
            if (l_Code != 0) {
                l_Problems << "line " << l_Bus << "." << l_Line << " cannot be read: " << l_Code << "; ";
                continue;
            }
            // Gathers what the hardware says of this line: how many routes end in it, whether all
            // of them are of mode 1, and whether one starts at the reported source.
            int l_Into = 0;
            bool l_AllModeOne = true;
            bool l_FromReported = false;
            for (const tModelRoute& l_Route : a_Hardware) {
                if (l_Route.m_Values[2] == l_Bus && l_Route.m_Values[3] == l_Line) {
                    ++l_Into;
                    l_AllModeOne = l_AllModeOne && l_Route.m_Values[4] == 1;
                    // One match is enough, because the call reports a single source even for a
                    // line with two. With 1.0 and 3.0 both routed into 2.0, reporting either one
                    // passes.
                    l_FromReported = l_FromReported ||
                                     (l_Route.m_Values[0] == l_SourceBus && l_Route.m_Values[1] == l_SourceLine);
                }
            }
            // Catches both mismatches: state 2 with no route into the line, and any other state
            // with at least one.
            if ((l_State == 2) != (l_Into > 0)) {
                l_Problems << "line " << l_Bus << "." << l_Line << " reads state " << l_State << " with " << l_Into
                           << " routes into it; ";
            } else if (l_State == 2 && !l_FromReported) {
                l_Problems << "line " << l_Bus << "." << l_Line << " is not driven from " << l_SourceBus << "."
                           << l_SourceLine << "; ";
            }
            // Checked apart from the state, so one line can add two problems. Three routes are
            // refused in any mode, two pass only if both are of mode 1, and a single route passes
            // in any mode.
            if (l_Into > 2 || (l_Into == 2 && !l_AllModeOne)) {
                l_Problems << "line " << l_Bus << "." << l_Line << " has " << l_Into << " sources; ";
            }
        }
    }
    return l_Problems.str();
}

} // namespace nQorTest
