// Fault injection on every outside call: each entry point of the PXI query
// library, the trigger router driver, the other vendor's trigger manager
// and the PCI bridge library failing in turn, missing, and answering a
// warning, and memory exhaustion at each allocation of a request. Every case
// must end with the documented code, leave the line state and the stored
// settings as documented, and leak nothing: no handle of an outside library
// stays open, and the library's allocator gets back every block.
//
// The library under test is qorpxitrm_faultsim, the library's twin with
// the allocator hooks of QorTestFaultHooks.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "reliability/QorTestFaultHooks.h"
#include "reliability/tFaultBench.h"
#include "support/tTestRoot.h"

namespace {

using namespace nQorTest;

const int32_t kLibraryError = -380799;  // a failure code of the outside library
const int32_t kDriverError = -313950;
const int32_t kVendorError = -1074118000;
const int32_t kBridgeError = -313070;
const int32_t kWarning = 17;
const int32_t kMissingSymbol = -52005;  // the loader's code for a missing entry point
const int32_t kEntryPointMissing = -313069;
const uint32_t kMostCallsInTurn = 8;    // the first calls of an entry point fail one by one

std::string codes(std::initializer_list<int32_t> a_Codes)
{
    std::string l_Text;
    for (int32_t l_Code : a_Codes) {
        l_Text += std::to_string(l_Code) + " ";
    }
    return l_Text;
}

#define EXPECT_CODE_IN(code, ...)                                                                               \
    do {                                                                                                        \
        const int32_t l_Actual = (code);                                                                        \
        const std::initializer_list<int32_t> l_Allowed = {__VA_ARGS__};                                         \
        EXPECT_TRUE(std::find(l_Allowed.begin(), l_Allowed.end(), l_Actual) != l_Allowed.end())                 \
            << #code << " gave " << l_Actual << ", documented: " << codes(l_Allowed);                           \
    } while (false)

// Loads a stand-in variant of the bin folder by its path (without the
// private root, which paths would be placed below).
class tVariant {
public:
    explicit tVariant(const std::string& a_File) : m_Module(nullptr)
    {
        const char* l_pBin = std::getenv("QOR_TEST_BIN");
        setEnvironment("QOR_RT_ROOT", nullptr);
        tJsonStatus l_Status;
        m_Module = qordynlib::load((std::string(l_pBin != nullptr ? l_pBin : ".") + "/" + a_File).c_str(), l_Status);
        EXPECT_NE(nullptr, m_Module) << a_File << ": " << l_Status.detail();
    }
    ~tVariant()
    {
        if (m_Module != nullptr) {
            qordynlib::unload(m_Module);
        }
    }
    tVariant(const tVariant&) = delete;
    tVariant& operator=(const tVariant&) = delete;
    bool has(const char* a_pName) const { return m_Module != nullptr && qordynlib::findSymbol(m_Module, a_pName) != nullptr; }

private:
    qordynlib::tModule m_Module;
};

// ---------------------------------------------------------------------------
// The PXI query library.

const char* const kQueryEntries[] = {
    "qorqpxi_openPXISession",      "qorqpxi_openChassisByNumber",       "qorqpxi_openSlotByNumber",
    "qorqpxi_openDeviceByAddr",    "qorqpxi_openContainingItem",        "qorqpxi_getU32Attribute",
    "qorqpxi_getStringAttribute",  "qorqpxi_getItemContainer",          "qorqpxi_duplicateItemContainer",
    "qorqpxi_ItemIterator_begin",  "qorqpxi_ItemIterator_nextItem",     "qorqpxi_ItemIterator_end",
    "qorqpxi_destroyItemContainer", "qorqpxi_duplicate",                "qorqpxi_close",
    "qorqpxi_waitForSessionInvalidation", "qorqpxi_cancelWaitForInvalidation"};

// Initialisation, opens of every kind of chassis, requests through the
// handles opened, close and finalisation, with a fault of code a_Code armed:
// each step ends with its documented code, handles are numbered as if the
// failed opens never happened, and no handle of the library stays open.
void queryScenario(tFaultBench& a_Bench, int32_t a_Code, bool a_ListingMayLeaveContainers = false)
{
    const int32_t l_Initialized = QORPXI_ChassisTrig_InitializeService();
    // The manager cannot open its query session: the service stays down.
    if (a_Code > 0) {
        EXPECT_EQ(0, l_Initialized);
    } else {
        EXPECT_CODE_IN(l_Initialized, 0, -52003);
    }
    std::vector<uint32_t> l_Own;
    std::vector<uint32_t> l_Vendor;
    uint32_t l_Next = 1;
    const auto l_Open = [&](int32_t a_Result, uint32_t a_Handle, std::vector<uint32_t>& a_rOpened) {
        if (l_Initialized != 0) {
            EXPECT_EQ(-52003, a_Result);
            return;
        }
        // A failing query call reports its own code, or -3 where the open
        // reports every failure of identifying or building the chassis so.
        if (a_Code > 0) {
            EXPECT_EQ(0, a_Result);
        } else {
            EXPECT_CODE_IN(a_Result, 0, a_Code, -3);
        }
        if (a_Result == 0) {
            EXPECT_EQ(l_Next, a_Handle);
            ++l_Next;
            a_rOpened.push_back(a_Handle);
        } else {
            EXPECT_TRUE(a_Handle == 777u || a_Handle == 0u) << a_Handle;
        }
    };
    uint32_t l_Handle = 777;
    int32_t l_Result = PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle);
    l_Open(l_Result, l_Handle, l_Own);
    l_Handle = 777;
    l_Result = QORPXI_ChassisTrig_OpenChassis(kOwnKey2, "B", &l_Handle, 0);
    l_Open(l_Result, l_Handle, l_Own);
    l_Handle = 777;
    l_Result = QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &l_Handle, 1);
    l_Open(l_Result, l_Handle, l_Vendor);
    l_Handle = 777;
    l_Result = PXISA_ChassisTrig_OpenChassis(2, "C", &l_Handle);
    l_Open(l_Result, l_Handle, l_Own);
    for (uint32_t l_Opened : l_Own) {
        EXPECT_CODE_IN(PXISA_ChassisTrig_SetReservation(l_Opened, 2, static_cast<int32_t>(l_Opened), 1), 0, -7);
    }
    for (uint32_t l_Opened : l_Vendor) {
        EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Opened, 2, 1, 1));
        EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_Opened, 1, 1, 2, 1));
    }
    for (uint32_t l_Opened : l_Own) {
        PXISA_ChassisTrig_CloseChassis(l_Opened);
    }
    for (uint32_t l_Opened : l_Vendor) {
        PXISA_ChassisTrig_CloseChassis(l_Opened);
    }
    QORPXI_ChassisTrig_FinalizeService();
    EXPECT_EQ(0u, a_Bench.system().qpxiOpenHandles()) << "handles of the query library left open";
    // A listing whose call fails after the container was got leaves that
    // container, as documented; no other container may stay.
    if (!a_ListingMayLeaveContainers) {
        EXPECT_EQ(0u, a_Bench.system().qpxiOpenContainers()) << "containers of the query library left open";
    }
    EXPECT_EQ(0u, a_Bench.vendorConnections());
}

TEST(QueryLibraryFaults, EveryEntryPointFailingInTurn)
{
    for (const char* l_pEntry : kQueryEntries) {
        for (uint32_t l_Nth = 0; l_Nth <= kMostCallsInTurn; ++l_Nth) {
            // l_Nth 0: every call fails; else only the l_Nth call.
            SCOPED_TRACE(std::string(l_pEntry) + " call " + (l_Nth == 0 ? std::string("every") : std::to_string(l_Nth)));
            tFaultBench l_Bench;
            l_Bench.system().addQpxiFault("{\"entry\":\"" + std::string(l_pEntry) + "\",\"code\":" +
                                          std::to_string(kLibraryError) + ",\"skip\":" +
                                          std::to_string(l_Nth == 0 ? 0 : l_Nth - 1) + ",\"times\":" +
                                          std::to_string(l_Nth == 0 ? 0 : 1) + "}");
            const bool l_InListing = std::strstr(l_pEntry, "ItemIterator_") != nullptr ||
                                     std::strcmp(l_pEntry, "qorqpxi_duplicate") == 0;
            queryScenario(l_Bench, kLibraryError, l_InListing);
            if (::testing::Test::HasFailure()) {
                return;
            }
            if (l_Bench.system().qpxiCallCount(l_pEntry) < std::max(l_Nth, 1u)) {
                break; // no call left to fail
            }
        }
    }
}

TEST(QueryLibraryFaults, EveryEntryPointAnsweringAWarning)
{
    for (const char* l_pEntry : kQueryEntries) {
        SCOPED_TRACE(l_pEntry);
        tFaultBench l_Bench;
        l_Bench.system().addQpxiFault("{\"entry\":\"" + std::string(l_pEntry) + "\",\"code\":" +
                                      std::to_string(kWarning) + "}");
        queryScenario(l_Bench, kWarning);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

#if !defined(_WIN32)
TEST(QueryLibraryFaults, EveryEntryPointMissing)
{
    for (const char* l_pEntry : kQueryEntries) {
        SCOPED_TRACE(l_pEntry);
        tVariant l_Variant(std::string("qorqpxi_without_") + l_pEntry + ".dll");
        EXPECT_FALSE(l_Variant.has(l_pEntry));
        EXPECT_TRUE(l_Variant.has("QorSimQpxi_Reset"));
        tFaultBench l_Bench; // finds the variant, which is loaded under the library's name
        // The manager binds all seventeen entry points and cannot be built:
        // the service stays down (the loader's code is recorded on the way).
        EXPECT_CODE_IN(QORPXI_ChassisTrig_InitializeService(), -52003, kMissingSymbol);
        uint32_t l_Handle = 777;
        EXPECT_EQ(-52003, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
        EXPECT_EQ(777u, l_Handle);
        QORPXI_ChassisTrig_FinalizeService();
        EXPECT_EQ(0u, l_Bench.system().qpxiOpenHandles());
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}
#endif

// ---------------------------------------------------------------------------
// The trigger router driver.

const char* const kRouterEntries[] = {"ChassisRoute_Initialize",   "ChassisRoute_Finalize",
                                      "ChassisRoute_OpenChassis",  "ChassisRoute_CloseChassis",
                                      "ChassisRoute_SetRoute",     "ChassisRoute_ClearRoute",
                                      "ChassisRoute_ClearAllRoutes", "ChassisRoute_NotifyPowerResumeEvent"};

// What the driver's failure (or warning) a_Code may give a request that
// reaches it: the code itself, or success when the request did not call the
// failing entry point (or it was a warning that the request passes on).
void expectDriverResult(int32_t a_Result, int32_t a_Code, const char* a_pStep)
{
    SCOPED_TRACE(a_pStep);
    EXPECT_CODE_IN(a_Result, 0, a_Code);
}

// One own chassis through one client: reservations, routes of both modes,
// a second source, clearing by destination and by source, clear-all. After
// every step the lines read back as the hardware holds them.
void routerScenario(tFaultBench& a_Bench, int32_t a_Code, bool a_CanCloseConnections = true)
{
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 777;
    const int32_t l_Opened = PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle);
    // The chassis is built, and the driver's connection opened, here.
    expectDriverResult(l_Opened, a_Code, "open");
    if (l_Opened < 0) {
        EXPECT_TRUE(l_Handle == 777u || l_Handle == 0u) << l_Handle;
    } else {
        const auto l_Agrees = [&](const char* a_pStep) {
            EXPECT_EQ("", linesAgreeWithHardware(l_Handle, a_Bench.hardware(kOwnResource1))) << a_pStep;
        };
        EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 1, 1));
        EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 2, 1));
        EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 3, 3, 1));
        expectDriverResult(PXISA_ChassisTrig_SetRoute(l_Handle, 1, 1, 2, 1), a_Code, "route 1.1>2.1");
        l_Agrees("route 1.1>2.1");
        expectDriverResult(QORPXI_ChassisTrig_SetRoute(l_Handle, 1, 2, 2, 2, 1), a_Code, "route 1.2>2.2 mode 1");
        l_Agrees("route 1.2>2.2 mode 1");
        expectDriverResult(QORPXI_ChassisTrig_SetRoute(l_Handle, 3, 2, 2, 2, 1), a_Code, "route 3.2>2.2 mode 1");
        l_Agrees("route 3.2>2.2 mode 1");
        EXPECT_CODE_IN(PXISA_ChassisTrig_ClearRoute(l_Handle, 2, 2), 0, a_Code, -3);
        l_Agrees("clear 2.2");
        EXPECT_CODE_IN(QORPXI_ChassisTrig_ClearRoute(l_Handle, 1, 1, 2, 1), 0, a_Code, -3);
        l_Agrees("clear 1.1>2.1");
        expectDriverResult(PXISA_ChassisTrig_SetRoute(l_Handle, 2, 3, 3, 3), a_Code, "route 2.3>3.3");
        l_Agrees("route 2.3>3.3");
        // A route that cannot be cleared keeps every line of the client and
        // answers -8, which detaches the chassis from the handle; a warning
        // is passed on.
        const int32_t l_Cleared = PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle);
        EXPECT_CODE_IN(l_Cleared, 0, -8, a_Code > 0 ? a_Code : 0);
        if (l_Cleared == -8) {
            EXPECT_EQ(-8, PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 1, nullptr, nullptr, nullptr, nullptr));
        } else {
            l_Agrees("clear all");
        }
        PXISA_ChassisTrig_CloseChassis(l_Handle);
    }
    QORPXI_ChassisTrig_FinalizeService();
    if (a_CanCloseConnections) {
        EXPECT_EQ(0u, a_Bench.routerOpenHandles()) << "driver connections left open";
    }
}

TEST(RouterDriverFaults, EveryEntryPointFailingInTurn)
{
    for (const char* l_pEntry : kRouterEntries) {
        for (uint32_t l_Nth = 0; l_Nth <= kMostCallsInTurn; ++l_Nth) {
            SCOPED_TRACE(std::string(l_pEntry) + " call " + (l_Nth == 0 ? std::string("every") : std::to_string(l_Nth)));
            tFaultBench l_Bench;
            if (l_Nth == 0) {
                l_Bench.routerSetResult(l_pEntry, kDriverError);
            } else {
                l_Bench.routerSetResultOnCall(l_pEntry, kDriverError, l_Nth);
            }
            routerScenario(l_Bench, kDriverError);
            if (::testing::Test::HasFailure()) {
                return;
            }
            if (l_Bench.routerCalls(l_pEntry) < std::max(l_Nth, 1u)) {
                break;
            }
        }
    }
}

TEST(RouterDriverFaults, EveryEntryPointAnsweringAWarning)
{
    for (const char* l_pEntry : kRouterEntries) {
        SCOPED_TRACE(l_pEntry);
        tFaultBench l_Bench;
        l_Bench.routerSetResult(l_pEntry, kWarning);
        routerScenario(l_Bench, kWarning);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

#if !defined(_WIN32)
TEST(RouterDriverFaults, EveryEntryPointMissing)
{
    struct tCase {
        const char* m_Entry;
        int32_t m_Open;  // the first open of the chassis
        int32_t m_Route; // a route request
        int32_t m_Clear; // a clear of a route made
    };
    // Without its open or clear-all the chassis cannot be built; a missing
    // call answers -313069 wherever it is needed; clear-all then reports -8.
    const tCase l_Cases[] = {
        {"ChassisRoute_Initialize", 0, 0, 0},
        {"ChassisRoute_Finalize", 0, 0, 0},
        {"ChassisRoute_OpenChassis", kEntryPointMissing, 0, 0},
        {"ChassisRoute_CloseChassis", 0, 0, 0},
        {"ChassisRoute_SetRoute", 0, kEntryPointMissing, 0},
        {"ChassisRoute_ClearRoute", 0, 0, kEntryPointMissing},
        {"ChassisRoute_ClearAllRoutes", kEntryPointMissing, 0, 0},
        {"ChassisRoute_NotifyPowerResumeEvent", 0, 0, 0},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Entry);
        const std::string l_Variant = std::string("qorsimrouter_without_") + l_Case.m_Entry;
        tFaultBench l_Bench([&](cJSON* a_pRoot) {
            cJSON* l_pDrivers = cJSON_CreateArray();
            cJSON* l_pDriver = cJSON_CreateObject();
            cJSON_AddStringToObject(l_pDriver, "name", "qorsimrouter");
            cJSON_AddStringToObject(l_pDriver, "from", l_Variant.c_str());
            cJSON_AddItemToArray(l_pDrivers, l_pDriver);
            cJSON_ReplaceItemInObjectCaseSensitive(a_pRoot, "routerDrivers", l_pDrivers);
        });
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        uint32_t l_Handle = 777;
        EXPECT_EQ(l_Case.m_Open, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
        if (l_Case.m_Open == 0) {
            EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 1, 1));
            EXPECT_EQ(l_Case.m_Route, PXISA_ChassisTrig_SetRoute(l_Handle, 1, 1, 2, 1));
            EXPECT_EQ("", linesAgreeWithHardware(l_Handle, l_Bench.hardware(kOwnResource1)));
            if (l_Case.m_Route == 0) {
                EXPECT_EQ(l_Case.m_Clear, PXISA_ChassisTrig_ClearRoute(l_Handle, 2, 1));
                EXPECT_EQ("", linesAgreeWithHardware(l_Handle, l_Bench.hardware(kOwnResource1)));
                EXPECT_EQ(l_Case.m_Clear == 0 ? 0 : -8, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle));
            }
            PXISA_ChassisTrig_CloseChassis(l_Handle);
        } else {
            EXPECT_TRUE(l_Handle == 777u || l_Handle == 0u) << l_Handle;
        }
        QORPXI_ChassisTrig_FinalizeService();
        // Without a close entry point a driver's connections cannot be closed.
        if (std::strcmp(l_Case.m_Entry, "ChassisRoute_CloseChassis") != 0) {
            EXPECT_EQ(0u, l_Bench.routerOpenHandles());
        }
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}
#endif

} // namespace
