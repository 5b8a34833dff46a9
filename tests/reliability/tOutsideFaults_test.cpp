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
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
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
const int32_t kDriverError = -313950;      // a failure code of the router driver
const int32_t kVendorError = -1074118000;  // a failure code of the other vendor's library
const int32_t kBridgeError = -313070;      // a failure code of the PCI bridge library
const int32_t kWarning = 17;
const int32_t kMissingSymbol = kQorPxiTrm_ErrorInvalidParameter;  // the loader's code for a missing entry point
const int32_t kEntryPointMissing = kQorPxiTrm_ErrorRouterEntryPointMissing;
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

// Prints (and records for the test report) how many fault cases a test ran.
class tCaseCount {
public:
    explicit tCaseCount(const char* a_pWhat) : m_pWhat(a_pWhat), m_Start(tFaultBench::built()) {}
    ~tCaseCount()
    {
        const uint32_t l_Cases = tFaultBench::built() - m_Start;
        ::testing::Test::RecordProperty("fault_cases", static_cast<int>(l_Cases));
        std::printf("%s: %u cases\n", m_pWhat, l_Cases);
    }
    tCaseCount(const tCaseCount&) = delete;
    tCaseCount& operator=(const tCaseCount&) = delete;

private:
    const char* m_pWhat;
    uint32_t m_Start;
};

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
        EXPECT_CODE_IN(l_Initialized, 0, kQorPxiTrm_ErrorNotInitialized);
    }
    std::vector<uint32_t> l_Own;
    std::vector<uint32_t> l_Vendor;
    uint32_t l_Next = 1;
    const auto l_Open = [&](int32_t a_Result, uint32_t a_Handle, std::vector<uint32_t>& a_rOpened) {
        if (l_Initialized != 0) {
            EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, a_Result);
            return;
        }
        // A failing query call reports its own code, or -3 where the open
        // reports every failure of identifying or building the chassis so.
        if (a_Code > 0) {
            EXPECT_EQ(0, a_Result);
        } else {
            EXPECT_CODE_IN(a_Result, 0, a_Code, kPXISA_ErrorInvalidParameter);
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
        EXPECT_CODE_IN(PXISA_ChassisTrig_SetReservation(l_Opened, 2, static_cast<int32_t>(l_Opened), 1), 0, kPXISA_ErrorLineReservedByOther);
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
    const tCaseCount l_Count("query library, failing");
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
    const tCaseCount l_Count("query library, warning");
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

TEST(QueryLibraryFaults, EveryEntryPointMissing)
{
    const tCaseCount l_Count("query library, missing");
    for (const char* l_pEntry : kQueryEntries) {
        SCOPED_TRACE(l_pEntry);
        // The failed initialisation gave its load of the library back: the
        // variant of the case before is gone.
        ASSERT_EQ(nullptr, qordynlib::findLoaded("qorqpxi.dll")) << "the library is still loaded";
        // The variant carries the library's module name: on Linux its soname,
        // on Windows its file name, in a folder of its own.
#if defined(_WIN32)
        tVariant l_Variant(std::string("qorqpxi_without_") + l_pEntry + "/qorqpxi.dll");
#else
        tVariant l_Variant(std::string("qorqpxi_without_") + l_pEntry + ".dll");
#endif
        EXPECT_FALSE(l_Variant.has(l_pEntry));
        EXPECT_TRUE(l_Variant.has("QorSimQpxi_Reset"));
        tFaultBench l_Bench; // finds the variant, which is loaded under the library's name
        // The manager binds all seventeen entry points and cannot be built:
        // the service stays down (the loader's code is recorded on the way).
        EXPECT_CODE_IN(QORPXI_ChassisTrig_InitializeService(), kQorPxiTrm_ErrorNotInitialized, kMissingSymbol);
        uint32_t l_Handle = 777;
        EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
        EXPECT_EQ(777u, l_Handle);
        QORPXI_ChassisTrig_FinalizeService();
        EXPECT_EQ(0u, l_Bench.system().qpxiOpenHandles());
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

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
        EXPECT_CODE_IN(PXISA_ChassisTrig_ClearRoute(l_Handle, 2, 2), 0, a_Code, kPXISA_ErrorInvalidParameter);
        l_Agrees("clear 2.2");
        EXPECT_CODE_IN(QORPXI_ChassisTrig_ClearRoute(l_Handle, 1, 1, 2, 1), 0, a_Code, kPXISA_ErrorInvalidParameter);
        l_Agrees("clear 1.1>2.1");
        expectDriverResult(PXISA_ChassisTrig_SetRoute(l_Handle, 2, 3, 3, 3), a_Code, "route 2.3>3.3");
        l_Agrees("route 2.3>3.3");
        // A route that cannot be cleared keeps every line of the client and
        // answers -8, which detaches the chassis from the handle; a warning
        // is passed on.
        const int32_t l_Cleared = PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle);
        EXPECT_CODE_IN(l_Cleared, 0, kPXISA_ErrorSessionLost, a_Code > 0 ? a_Code : 0);
        if (l_Cleared == kPXISA_ErrorSessionLost) {
            EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 1, nullptr, nullptr, nullptr, nullptr));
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
    const tCaseCount l_Count("router driver, failing");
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
    const tCaseCount l_Count("router driver, warning");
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

TEST(RouterDriverFaults, EveryEntryPointMissing)
{
    const tCaseCount l_Count("router driver, missing");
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
            tFaultBench::setMember(a_pRoot, "routerDrivers", l_pDrivers);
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
                EXPECT_EQ(l_Case.m_Clear == 0 ? 0 : kPXISA_ErrorSessionLost, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle));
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

// ---------------------------------------------------------------------------
// Another vendor's trigger manager.

const char* const kVendorEntries[] = {
    "PXISA_ChassisTrig_OpenChassis",        "PXISA_ChassisTrig_CloseChassis",
    "PXISA_ChassisTrig_SetReservation",     "PXISA_ChassisTrig_SetReservationMultiple",
    "PXISA_ChassisTrig_SetRoute",           "PXISA_ChassisTrig_ClearRoute",
    "PXISA_ChassisTrig_GetLineInformation", "PXISA_ChassisTrig_ClearAllRoutesAndReservations"};

const size_t kVendorSteps = 6;

// A persistent client of a vendor chassis, then requests on lines of their
// own, so that each step's outcome does not depend on the others. The fault
// (a_pEntry's a_Nth call from then on answering a_Code) is armed after the
// set-up. Returns each step's code, whether it changed the storage file, and
// in a_rFaultedStep the step that made the a_Nth call (kVendorSteps: none).
std::vector<int32_t> vendorSteps(tFaultBench& a_Bench, const char* a_pEntry, int32_t a_Code, uint32_t a_Nth,
                                 size_t& a_rFaultedStep, std::vector<bool>& a_rStoredChanged)
{
    std::vector<int32_t> l_Codes;
    a_rFaultedStep = kVendorSteps;
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    EXPECT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &l_Handle, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 0, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 4, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_Handle, 1, 4, 2, 4));
    const uint32_t l_CallsBefore = a_pEntry != nullptr ? a_Bench.vendorCalls(a_pEntry) : 0;
    if (a_pEntry != nullptr) {
        a_Bench.vendorSetResultOnCall(a_pEntry, a_Code, a_Nth);
    }
    const std::function<int32_t()> l_Steps[kVendorSteps] = {
        [&] { return PXISA_ChassisTrig_SetReservation(l_Handle, 2, 1, 1); },
        [&] {
            const int32_t l_Buses[] = {2, 2};
            const int32_t l_Lines[] = {2, 3};
            int32_t l_Failed = 0;
            return PXISA_ChassisTrig_SetReservationMultiple(l_Handle, 2, l_Buses, l_Lines, &l_Failed);
        },
        [&] { return PXISA_ChassisTrig_SetRoute(l_Handle, 1, 0, 2, 0); },
        [&] {
            int32_t l_State = -1;
            return PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 0, &l_State, nullptr, nullptr, nullptr);
        },
        [&] { return PXISA_ChassisTrig_ClearRoute(l_Handle, 2, 4); },
        [&] { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle); },
    };
    for (size_t l_Step = 0; l_Step < kVendorSteps; ++l_Step) {
        const std::string l_Before = a_Bench.storedSettings();
        l_Codes.push_back(l_Steps[l_Step]());
        a_rStoredChanged.push_back(a_Bench.storedSettings() != l_Before);
        if (a_pEntry != nullptr && a_rFaultedStep == kVendorSteps &&
            a_Bench.vendorCalls(a_pEntry) - l_CallsBefore >= a_Nth) {
            a_rFaultedStep = l_Step;
        }
    }
    PXISA_ChassisTrig_CloseChassis(l_Handle);
    QORPXI_ChassisTrig_FinalizeService();
    return l_Codes;
}

TEST(VendorLibraryFaults, EveryEntryPointFailingInTurnLosingTheSessionOrAnsweringAWarning)
{
    const tCaseCount l_Count("vendor library, failing, losing the session or warning");
    std::vector<int32_t> l_Reference;
    std::vector<bool> l_ReferenceStored;
    {
        tFaultBench l_Bench;
        size_t l_None = 0;
        l_Reference = vendorSteps(l_Bench, nullptr, 0, 0, l_None, l_ReferenceStored);
        ASSERT_EQ(std::vector<int32_t>(kVendorSteps, 0), l_Reference);
    }
    for (const int32_t l_Code : std::initializer_list<int32_t>{kVendorError, kPXISA_ErrorSessionLost, kWarning}) {
        for (const char* l_pEntry : kVendorEntries) {
            for (uint32_t l_Nth = 1; l_Nth <= kMostCallsInTurn; ++l_Nth) {
                SCOPED_TRACE(std::string(l_pEntry) + " call " + std::to_string(l_Nth) + " answering " +
                             std::to_string(l_Code));
                tFaultBench l_Bench;
                size_t l_Faulted = kVendorSteps;
                std::vector<bool> l_StoredChanged;
                const std::vector<int32_t> l_Codes =
                    vendorSteps(l_Bench, l_pEntry, l_Code, l_Nth, l_Faulted, l_StoredChanged);
                for (size_t l_Step = 0; l_Step < l_Codes.size(); ++l_Step) {
                    SCOPED_TRACE("step " + std::to_string(l_Step));
                    if (l_Step != l_Faulted) {
                        EXPECT_EQ(l_Reference[l_Step], l_Codes[l_Step]);
                        EXPECT_EQ(l_ReferenceStored[l_Step], l_StoredChanged[l_Step]);
                    } else if (l_Code == kPXISA_ErrorSessionLost) {
                        // A lost session is recovered once: the vendor chassis
                        // is opened again with the stored settings and the
                        // request repeated. Reading a line is not repeated.
                        EXPECT_EQ(l_Step == 3 ? kPXISA_ErrorSessionLost : l_Reference[l_Step], l_Codes[l_Step]);
                    } else if (l_Code > 0) {
                        EXPECT_EQ(l_Code, l_Codes[l_Step]);
                        EXPECT_EQ(l_ReferenceStored[l_Step], l_StoredChanged[l_Step]);
                    } else {
                        // The vendor refused: its code, and nothing stored.
                        EXPECT_EQ(l_Code, l_Codes[l_Step]);
                        EXPECT_FALSE(l_StoredChanged[l_Step]);
                    }
                }
                EXPECT_EQ(0u, l_Bench.vendorConnections()) << "vendor connections left open";
                if (::testing::Test::HasFailure()) {
                    return;
                }
                if (l_Faulted == kVendorSteps) {
                    break;
                }
            }
        }
    }
}

TEST(VendorLibraryFaults, OpeningFailsWithTheVendorsCodeAndKeepsNoConnection)
{
    const tCaseCount l_Count("vendor library, open and close failing");
    for (const int32_t l_Code : std::initializer_list<int32_t>{kVendorError, kPXISA_ErrorSessionLost, kWarning}) {
        SCOPED_TRACE(l_Code);
        tFaultBench l_Bench;
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        l_Bench.vendorSetResultOnCall("PXISA_ChassisTrig_OpenChassis", l_Code, 1);
        uint32_t l_Handle = 777;
        EXPECT_EQ(l_Code, QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &l_Handle, 1));
        if (l_Code < 0) {
            EXPECT_TRUE(l_Handle == 777u || l_Handle == 0u) << l_Handle;
            EXPECT_EQ(0u, l_Bench.vendorConnections());
            EXPECT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &l_Handle, 1));
        }
        EXPECT_EQ(1u, l_Handle);
        EXPECT_EQ(1u, l_Bench.vendorConnections());
        // A failing close: the connection is given up all the same.
        l_Bench.vendorSetResultOnCall("PXISA_ChassisTrig_CloseChassis", l_Code, 1);
        PXISA_ChassisTrig_CloseChassis(l_Handle);
        QORPXI_ChassisTrig_FinalizeService();
        EXPECT_CODE_IN(static_cast<int32_t>(l_Bench.vendorConnections()), 0, l_Code < 0 ? 1 : 0);
    }
}

TEST(VendorLibraryFaults, EveryStandardEntryPointMissing)
{
    const tCaseCount l_Count("vendor library, missing");
    for (const char* l_pEntry : kVendorEntries) {
        SCOPED_TRACE(l_pEntry);
        const std::string l_Variant = std::string("vendortrigman_without_") + l_pEntry + ".dll";
        tFaultBench l_Bench([&](cJSON* a_pRoot) {
            const cJSON* l_pChassis = nullptr;
            cJSON_ArrayForEach(l_pChassis, cJSON_GetObjectItemCaseSensitive(a_pRoot, "chassis"))
            {
                cJSON* l_pStrings = cJSON_GetObjectItemCaseSensitive(l_pChassis, "strings");
                if (cJSON_GetObjectItemCaseSensitive(l_pStrings, "0x1003") != nullptr) {
                    tFaultBench::setString(l_pStrings, "0x1003", l_Variant.c_str());
                }
            }
        });
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        uint32_t l_Handle = 777;
        // The vendor library is bound when the chassis is opened.
        EXPECT_EQ(kMissingSymbol, QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &l_Handle, 1));
        EXPECT_TRUE(l_Handle == 777u || l_Handle == 0u) << l_Handle;
        EXPECT_EQ(0u, l_Bench.vendorConnections());
        EXPECT_EQ("", l_Bench.storedSettings());
        QORPXI_ChassisTrig_FinalizeService();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The PCI bridge library, during the conversion of the identification file.

const char* const kBridgeEntries[] = {
    "QorPciBrd_OpenSession",         "QorPciBrd_CloseSession",          "QorPciBrd_FindBridgesByPciIds",
    "QorPciBrd_FindBridgeByAddress", "QorPciBrd_FindBridgeBySlotPath",  "QorPciBrd_FindParentBridgeForBus",
    "QorPciBrd_GetBridgeParent",     "QorPciBrd_GetBridgeChildren",     "QorPciBrd_GetBusChildren",
    "QorPciBrd_GetRootBuses",        "QorPciBrd_GetBridgeAddress",      "QorPciBrd_GetBridgeSlotPath",
    "QorPciBrd_GetBridgeIds",        "QorPciBrd_SetAttributeU32",       "QorPciBrd_GetAttributeU32",
    "QorPciBrd_OpenBridge",          "QorPciBrd_CloseBridge",           "QorPciBrd_EepromUpdate"};

const char* const kIdentificationFile = "qor-rt/system/pxi/pxiident.ini";
const char* const kIdentificationCompanion = "qor-rt/system/pxi/qorpxicfa.loc";

// The four-chassis system with the identification file of the example
// legacy-ident.json (a chassis found by its entry bridge under root bus 2),
// a second chassis section with a serial number, and that example's buses.
std::function<void(cJSON*)> withIdentificationFile(const std::string& a_BridgeLibrary)
{
    return [a_BridgeLibrary](cJSON* a_pRoot) {
        const std::string l_Text = tSimulatedSystem::examplePath("legacy-ident.json");
        std::ifstream l_Stream(l_Text, std::ios::binary);
        std::ostringstream l_Content;
        l_Content << l_Stream.rdbuf();
        cJSON* l_pExample = cJSON_Parse(l_Content.str().c_str());
        cJSON* l_pFiles = cJSON_DetachItemFromObjectCaseSensitive(l_pExample, "files");
        cJSON* l_pIdentification = cJSON_GetArrayItem(l_pFiles, 0);
        cJSON* l_pLines = cJSON_GetObjectItemCaseSensitive(l_pIdentification, "lines");
        for (const char* l_pLine : {"[Chassis2]", "Vendor=Acme", "Model=X", "SerialNumber=9", "TriggerBusList=1",
                                    "[Chassis2TriggerBus1Reservations]", "PXI_Trig0=reserved", "PXI_Trig1=dynamic",
                                    "PXI_Trig2=dynamic", "PXI_Trig3=dynamic", "PXI_Trig4=dynamic", "PXI_Trig5=dynamic",
                                    "PXI_Trig6=dynamic", "PXI_Trig7=dynamic"}) {
            cJSON_AddItemToArray(l_pLines, cJSON_CreateString(l_pLine));
        }
        tFaultBench::setMember(a_pRoot, "files", l_pFiles);
        cJSON* l_pBridges = cJSON_DetachItemFromObjectCaseSensitive(l_pExample, "pciBridge");
        tFaultBench::setString(l_pBridges, "library", a_BridgeLibrary.c_str());
        tFaultBench::setMember(a_pRoot, "pciBridge", l_pBridges);
        cJSON_Delete(l_pExample);
    };
}

// The chassis entries of a storage file, by chassis key, each as its
// printed JSON; false when the file does not parse.
bool entriesOf(const std::string& a_Stored, std::map<std::string, std::string>& a_rEntries)
{
    cJSON* l_pRoot = cJSON_Parse(a_Stored.c_str());
    if (l_pRoot == nullptr) {
        return false;
    }
    const cJSON* l_pEntry = nullptr;
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "ChassisTriggerEntry"))
    {
        const cJSON* l_pKey = cJSON_GetObjectItemCaseSensitive(l_pEntry, "ChassisID");
        char* l_pPrinted = cJSON_PrintUnformatted(l_pEntry);
        a_rEntries[cJSON_IsString(l_pKey) ? l_pKey->valuestring : "?"] = l_pPrinted;
        cJSON_free(l_pPrinted);
    }
    cJSON_Delete(l_pRoot);
    return true;
}

// Initialisation with the identification file: it is deleted in every case,
// the service starts, no bridge session stays open, and the storage file is
// either not written or holds complete chassis entries of the conversion
// without faults (a_Reference), never a part of one.
void conversionScenario(tFaultBench& a_Bench, const std::map<std::string, std::string>* a_pReference,
                        std::map<std::string, std::string>* a_pEntries = nullptr)
{
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    EXPECT_FALSE(a_Bench.system().root().exists(kIdentificationFile));
    EXPECT_FALSE(a_Bench.system().root().exists(kIdentificationCompanion));
    EXPECT_EQ(0u, a_Bench.system().pciBrdOpenSessions()) << "bridge sessions left open";
    const std::string l_Stored = a_Bench.storedSettings();
    std::map<std::string, std::string> l_Entries;
    if (!l_Stored.empty()) {
        EXPECT_TRUE(entriesOf(l_Stored, l_Entries)) << l_Stored;
        for (const std::map<std::string, std::string>::value_type& l_Entry : l_Entries) {
            if (a_pReference == nullptr) {
                break;
            }
            const std::map<std::string, std::string>::const_iterator l_Expected = a_pReference->find(l_Entry.first);
            EXPECT_TRUE(l_Expected != a_pReference->end()) << "entry " << l_Entry.first << " not converted without faults";
            if (l_Expected != a_pReference->end()) {
                EXPECT_EQ(l_Expected->second, l_Entry.second);
            }
        }
    }
    QORPXI_ChassisTrig_FinalizeService();
    if (a_pEntries != nullptr) {
        *a_pEntries = l_Entries;
    }
}

std::map<std::string, std::string> referenceConversion()
{
    std::map<std::string, std::string> l_Reference;
    tFaultBench l_Bench(withIdentificationFile("qorpcibrd"));
    conversionScenario(l_Bench, nullptr, &l_Reference);
    EXPECT_EQ(2u, l_Reference.size()) << "both chassis sections are converted without faults";
    return l_Reference;
}

TEST(PciBridgeFaults, EveryEntryPointFailingInTurnOrAnsweringAWarning)
{
    const tCaseCount l_Count("PCI bridge library, failing or warning");
    const std::map<std::string, std::string> l_Reference = referenceConversion();
    for (const int32_t l_Code : {kBridgeError, kWarning}) {
        for (const char* l_pEntry : kBridgeEntries) {
            for (uint32_t l_Nth = 0; l_Nth <= kMostCallsInTurn; ++l_Nth) {
                SCOPED_TRACE(std::string(l_pEntry) + " call " + (l_Nth == 0 ? std::string("every") : std::to_string(l_Nth)) +
                             " answering " + std::to_string(l_Code));
                tFaultBench l_Bench(withIdentificationFile("qorpcibrd"));
                l_Bench.system().addPciBrdFault("{\"entry\":\"" + std::string(l_pEntry) + "\",\"code\":" +
                                                std::to_string(l_Code) + ",\"skip\":" +
                                                std::to_string(l_Nth == 0 ? 0 : l_Nth - 1) + ",\"times\":" +
                                                std::to_string(l_Nth == 0 ? 0 : 1) + "}");
                std::map<std::string, std::string> l_Entries;
                conversionScenario(l_Bench, &l_Reference, &l_Entries);
                if (l_Code > 0) {
                    // A warning stops nothing but the search for a root bus.
                    const bool l_SearchWarned = std::strcmp(l_pEntry, "QorPciBrd_GetRootBuses") == 0 ||
                                                std::strcmp(l_pEntry, "QorPciBrd_FindBridgeBySlotPath") == 0;
                    if (!l_SearchWarned) {
                        EXPECT_EQ(l_Reference, l_Entries);
                    }
                }
                if (::testing::Test::HasFailure()) {
                    return;
                }
                if (l_Bench.system().pciBrdCallCount(l_pEntry) < std::max(l_Nth, 1u)) {
                    break;
                }
            }
        }
    }
}

TEST(PciBridgeFaults, EveryEntryPointMissing)
{
    const tCaseCount l_Count("PCI bridge library, missing");
    const std::map<std::string, std::string> l_Reference = referenceConversion();
    for (const char* l_pEntry : kBridgeEntries) {
        SCOPED_TRACE(l_pEntry);
        tFaultBench l_Bench(withIdentificationFile(std::string("qorpcibrd_without_") + l_pEntry));
        std::map<std::string, std::string> l_Entries;
        conversionScenario(l_Bench, &l_Reference, &l_Entries);
        // The binding refuses a library without all eighteen entry points
        // (-313008): nothing is converted.
        EXPECT_TRUE(l_Entries.empty());
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Memory exhaustion at each allocation of a request.

const char* const kStoredSettings =
    "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"PXIeChassis(QC18-000123, Qor, QorChassis-18)\","
    "\"Reservations\":[{\"ClientLabel\":\"S\",\"Bus\":2,\"Line\":7},{\"ClientLabel\":\"S\",\"Bus\":3,\"Line\":7}],"
    "\"Routes\":[{\"Source\":{\"Bus\":1,\"Line\":7},\"Destination\":{\"Bus\":2,\"Line\":7},\"Flag\":0}]}]}";

// The handles a request case works with, opened before the fault is armed.
struct tClients {
    uint32_t m_Standard = 0;   // own chassis 1, label "A", standard open
    uint32_t m_Persistent = 0; // own chassis 1, label "P", persistent
    uint32_t m_Vendor = 0;     // vendor chassis 3, label "V" (always persistent)
};

enum tSetUp {
    kNothing,     // the request finds the service not initialised
    kInitialised, // initialised, no client
    kClients      // initialised, with the clients of tClients
};

struct tMemoryCase {
    const char* m_Name;
    tSetUp m_SetUp;
    std::function<void(tClients&)> m_Prepare;           // before the fault is armed; may be empty
    std::function<int32_t(tClients&)> m_Request;
    std::vector<int32_t> m_Documented;                  // codes besides 0 and -52000
    bool m_KeepsStateOnFailure;                         // a failure leaves lines and storage file unchanged
    bool m_ClearsStoredSettings = false;                // the request itself removes every stored setting
    bool m_EndsService = false;                         // the request finalises the service
};

// The state a failed request must leave: every line of own chassis 1 as
// read through a_Handle, the hardware, and the storage file.
std::string stateOf(tFaultBench& a_Bench, uint32_t a_Handle)
{
    std::string l_State;
    for (int32_t l_Bus = 1; l_Bus <= 3; ++l_Bus) {
        for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
            int32_t l_Value = -1;
            char l_Label[256] = "";
            PXISA_ChassisTrig_GetLineInformation(a_Handle, l_Bus, l_Line, &l_Value, nullptr, nullptr, l_Label);
            l_State += std::to_string(l_Value) + l_Label + " ";
        }
    }
    for (const tModelRoute& l_Route : a_Bench.hardware(kOwnResource1)) {
        l_State += l_Route.text() + " ";
    }
    return l_State + "\n" + a_Bench.storedSettings();
}

// Service set up with stored settings and three clients, each request made
// with its n-th allocation failing, for n = 1, 2, ... until the request
// needs fewer allocations. Each run ends with a documented code, the state
// unchanged where documented, the lines agreeing with the hardware, and,
// once the service is finalised, every block of the allocator given back.
void exhaustEveryAllocation(const tMemoryCase& a_Case, uint32_t& a_rFaults)
{
    SCOPED_TRACE(a_Case.m_Name);
    tFaultBench l_Bench;
    uint64_t l_Baseline = 0;
    for (uint32_t l_Nth = 0;; ++l_Nth) {
        // l_Nth 0: the run without fault, which also warms every lazy
        // first-use of the process up before the baseline is taken.
        SCOPED_TRACE("allocation " + std::to_string(l_Nth));
        l_Bench.system().root().writeFile("qor-rt/system/pxi/pxitriggers.json", kStoredSettings);
        l_Bench.vendorReset();
        if (a_Case.m_SetUp != kNothing) {
            EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        }
        const bool l_WithClients = a_Case.m_SetUp == kClients;
        tClients l_Clients;
        if (l_WithClients) {
            EXPECT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Clients.m_Standard));
            EXPECT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "P", &l_Clients.m_Persistent, 1));
            EXPECT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &l_Clients.m_Vendor, 1));
            EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Clients.m_Persistent, 2, 1, 1));
            EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Clients.m_Standard, 2, 2, 1));
            EXPECT_EQ(0, QORPXI_ChassisTrig_SetRoute(l_Clients.m_Standard, 1, 2, 2, 2, 1));
        }
        if (a_Case.m_Prepare) {
            a_Case.m_Prepare(l_Clients);
        }
        const std::string l_Before = l_WithClients ? stateOf(l_Bench, l_Clients.m_Standard) : std::string();
        QorTest_FailAllocationAfter(l_Nth);
        const int32_t l_Code = a_Case.m_Request(l_Clients);
        const bool l_Fired = l_Nth != 0 && QorTest_PendingAllocationFailure() == 0;
        QorTest_FailAllocationAfter(0);
        if (l_Nth != 0 && !l_Fired) {
            QORPXI_ChassisTrig_FinalizeService();
            break; // the request needs fewer allocations
        }
        if (l_Fired) {
            ++a_rFaults;
            std::vector<int32_t> l_Allowed = a_Case.m_Documented;
            l_Allowed.push_back(0);
            l_Allowed.push_back(kQorPxiTrm_ErrorUnexpected);
            EXPECT_TRUE(std::find(l_Allowed.begin(), l_Allowed.end(), l_Code) != l_Allowed.end())
                << "gave " << l_Code;
            if (l_WithClients && l_Code < 0 && a_Case.m_KeepsStateOnFailure) {
                EXPECT_EQ(l_Before, stateOf(l_Bench, l_Clients.m_Standard));
            }
        } else {
            EXPECT_LE(0, l_Code) << "the request fails without a fault";
        }
        if (l_WithClients && l_Code != kPXISA_ErrorSessionLost && !a_Case.m_EndsService) {
            EXPECT_EQ("", linesAgreeWithHardware(l_Clients.m_Standard, l_Bench.hardware(kOwnResource1)));
        }
        // The service still works, and it still knows the stored settings: a
        // persistent request stores them again with its own. (A router
        // driver whose loading ran out of memory stays without entry points
        // for the service's life, as a driver that cannot be loaded does:
        // the chassis then answers -313069.)
        uint32_t l_Handle = 0;
        const int32_t l_Opened = QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "Z", &l_Handle, 1);
        EXPECT_CODE_IN(l_Opened, 0, kQorPxiTrm_ErrorNotInitialized, kEntryPointMissing);
        if (l_Opened == 0 && !a_Case.m_ClearsStoredSettings && PXISA_ChassisTrig_SetReservation(l_Handle, 1, 5, 1) == 0) {
            const std::string l_Stored = l_Bench.storedSettings();
            EXPECT_NE(std::string::npos, l_Stored.find("\"Line\":\t7")) << "stored settings lost:\n" << l_Stored;
        }
        QORPXI_ChassisTrig_FinalizeService();
        if (l_Nth == 0) {
            l_Baseline = QorTest_LiveBlocks();
        }
        EXPECT_EQ(l_Baseline, QorTest_LiveBlocks()) << "blocks not given back";
        if (::testing::Test::HasFailure() || l_Nth > 5000) {
            return;
        }
    }
}

TEST(MemoryExhaustion, AtEachAllocationOfEveryRequest)
{
    const int32_t l_Buses[] = {3, 3};
    const int32_t l_Lines[] = {1, 2};
    // The service's own handle for the stored label is handle 1.
    const tMemoryCase l_Cases[] = {
        {"InitializeService with stored settings", kNothing, nullptr,
         [](tClients&) { return QORPXI_ChassisTrig_InitializeService(); },
         {kQorPxiTrm_ErrorNotInitialized}, false},
        {"PXISA_ChassisTrig_OpenChassis", kInitialised, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_OpenChassis(1, "A", &a_rClients.m_Standard); }, {kPXISA_ErrorInvalidParameter}, false},
        {"QORPXI_ChassisTrig_OpenChassis persistent", kInitialised, nullptr,
         [](tClients& a_rClients) { return QORPXI_ChassisTrig_OpenChassis(kOwnKey1, "P", &a_rClients.m_Persistent, 1); },
         {kPXISA_ErrorInvalidParameter}, false},
        {"QORPXI_ChassisTrig_OpenChassis vendor", kInitialised, nullptr,
         [](tClients& a_rClients) { return QORPXI_ChassisTrig_OpenChassis(kVendorKey3, "V", &a_rClients.m_Vendor, 1); },
         {kPXISA_ErrorInvalidParameter}, false},
        {"SetReservation persistent", kClients, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_SetReservation(a_rClients.m_Persistent, 3, 1, 1); }, {}, true},
        {"SetReservation release persistent", kClients, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_SetReservation(a_rClients.m_Persistent, 2, 1, 0); }, {}, true},
        {"SetReservationMultiple persistent", kClients, nullptr,
         [&](tClients& a_rClients) {
             int32_t l_Failed = 0;
             return PXISA_ChassisTrig_SetReservationMultiple(a_rClients.m_Persistent, 2, l_Buses, l_Lines, &l_Failed);
         },
         {}, true},
        {"SetRoute persistent", kClients, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_SetRoute(a_rClients.m_Persistent, 1, 1, 2, 1); }, {}, true},
        {"QORPXI_ChassisTrig_SetRoute second source", kClients, nullptr,
         [](tClients& a_rClients) { return QORPXI_ChassisTrig_SetRoute(a_rClients.m_Standard, 3, 2, 2, 2, 1); }, {}, true},
        {"ClearRoute persistent", kClients,
         [](tClients& a_rClients) { EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(a_rClients.m_Persistent, 1, 1, 2, 1)); },
         [](tClients& a_rClients) { return PXISA_ChassisTrig_ClearRoute(a_rClients.m_Persistent, 2, 1); },
         {}, false},
        {"QORPXI_ChassisTrig_ClearRoute", kClients, nullptr,
         [](tClients& a_rClients) { return QORPXI_ChassisTrig_ClearRoute(a_rClients.m_Standard, 1, 2, 2, 2); }, {}, true},
        {"GetLineInformation", kClients, nullptr,
         [](tClients& a_rClients) {
             int32_t l_State = 0;
             char l_Label[256];
             return PXISA_ChassisTrig_GetLineInformation(a_rClients.m_Standard, 2, 2, &l_State, nullptr, nullptr, l_Label);
         },
         {}, true},
        {"ClearAllRoutesAndReservations persistent", kClients, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_rClients.m_Persistent); },
         {kPXISA_ErrorSessionLost}, false, true},
        {"ClearAllRoutesAndReservations", kClients, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_rClients.m_Standard); },
         {kPXISA_ErrorSessionLost}, false},
        {"SetReservation on the vendor chassis", kClients, nullptr,
         [](tClients& a_rClients) { return PXISA_ChassisTrig_SetReservation(a_rClients.m_Vendor, 2, 5, 1); }, {}, false},
        {"SetRoute on the vendor chassis", kClients,
         [](tClients& a_rClients) { EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(a_rClients.m_Vendor, 2, 6, 1)); },
         [](tClients& a_rClients) { return PXISA_ChassisTrig_SetRoute(a_rClients.m_Vendor, 1, 6, 2, 6); },
         {}, false},
        {"CloseChassis", kClients, nullptr,
         [](tClients& a_rClients) {
             PXISA_ChassisTrig_CloseChassis(a_rClients.m_Vendor);
             PXISA_ChassisTrig_CloseChassis(a_rClients.m_Persistent);
             return 0;
         },
         {}, false},
        {"FinalizeService", kClients, nullptr,
         [](tClients&) {
             QORPXI_ChassisTrig_FinalizeService();
             return 0;
         },
         {}, false, false, true},
    };
    uint32_t l_Faults = 0;
    for (const tMemoryCase& l_Case : l_Cases) {
        exhaustEveryAllocation(l_Case, l_Faults);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    ::testing::Test::RecordProperty("allocation_faults", static_cast<int>(l_Faults));
    std::printf("allocation faults injected: %u\n", l_Faults);
}

} // namespace
