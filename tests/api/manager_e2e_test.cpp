// The trigger manager end to end, through the fifteen exported calls only,
// against the simulated PXI system: opens and handles, reservations and
// routes, persistent settings across a reboot, the legacy conversion and
// other vendors' chassis.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "support/tSimulatedSystem.h"
#include "triggerrouter/QorSimRouter.h"
#include "vendortrigman/QorSimVendor.h"

namespace {

using nQorTest::tSimulatedSystem;

// The key is serial number, vendor and model in that order, as the conversion test below shows. It
// has to match the simulated chassis letter for letter, since the tests open by it and look for it
// in the stored document.
const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kVendorKey = "PXIeChassis(AC4-0077, Acme Instruments, PXIe-4000)";
// The loader takes the full path with its drive, while the simulated disk is asked with paths
// relative to its root, as for the storage file below. Both forms name the same folder tree.
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
const char* const kOwnResource = "MR00:08,1C,00";

// One answer of GetLineInformation, copied out so that a test can compare its parts after the
// call.
struct tLine {
    int32_t m_Code;
    int32_t m_State;
    int32_t m_SourceBus;
    int32_t m_SourceLine;
    std::string m_Label;
};

tLine lineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line)
{
    // The -9 values are no bus, line or state, so an output that the call left alone shows up in a
    // failed comparison.
    tLine l_Line{0, -9, -9, -9, std::string()};
    char l_Label[256];
    // Filled with a letter and not with zeros, so that a missing terminator or an unwritten label
    // is noticed and does not pass as an empty one.
    std::memset(l_Label, 'x', sizeof(l_Label));
    l_Line.m_Code = PXISA_ChassisTrig_GetLineInformation(a_Handle, a_Bus, a_Line, &l_Line.m_State,
                                                         &l_Line.m_SourceBus, &l_Line.m_SourceLine, l_Label);
    // The label is read only after success: on a refusal the buffer may still be all 'x' without a
    // terminator, and building a string from it would run past its end.
    if (l_Line.m_Code == 0) {
        l_Line.m_Label = l_Label;
    }
    return l_Line;
}

// A whole simulated controller with the service initialised on it.
class ManagerEndToEnd : public ::testing::Test {
protected:
    void TearDown() override
    {
        QORPXI_ChassisTrig_FinalizeService();
        if (m_Router) {
            qordynlib::unload(m_Router);
        }
        if (m_Vendor) {
            qordynlib::unload(m_Vendor);
        }
        // The simulated system goes last, after the modules that were loaded from it.
        m_System.reset();
    }

    // Builds the disk from a_System and keeps the stand-ins loaded, so their
    // records survive the library's own loads and unloads.
    void build(const std::string& a_System)
    {
        // a_System is the name of a system file or the whole JSON text of one; the test of the
        // vendor named "None" passes the text.
        m_System.reset(new tSimulatedSystem(a_System));
        // The controller's disk always has the folder of the storage file.
        m_System->root().makeFolder("qor-rt/system/pxi");
        tJsonStatus l_Status;
        // A system without this driver leaves m_Router null. routerSymbol, and with it routerCalls
        // and hardwareRoutes, can be used only when the driver was loaded here.
        if (m_System->root().exists("qor-rt/system/pxi/drivers/qorsimrouter.dll")) {
            m_Router = qordynlib::load(kRouterPath, l_Status);
            // A failed ASSERT leaves only this helper, not the test that called it. These macros
            // also need a function returning void, which is why the helpers that return a value
            // use EXPECT.
            ASSERT_NE(nullptr, m_Router) << l_Status.detail();
            // The reset comes before the service is initialised, so that the calls made during the
            // initialisation are counted for this test.
            routerSymbol<tQorSimRouter_Reset>("QorSimRouter_Reset")();
        }
    }

    void start(const std::string& a_System)
    {
        // Disk first, service second: the initialisation reads the stored settings and the
        // identification file. A test that has to put files on the disk beforehand calls build and
        // initialises the service itself.
        build(a_System);
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    }

    void reboot()
    {
        QORPXI_ChassisTrig_FinalizeService();
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    }

    template <class tFunction>
    tFunction routerSymbol(const char* a_Name)
    {
        tJsonStatus l_Status;
        tFunction l_Function = qordynlib::symbolAs<tFunction>(m_Router, a_Name, l_Status);
        // A missing entry point fails the test here under its name, which tells more than the
        // failure of the call that follows.
        EXPECT_NE(nullptr, l_Function) << a_Name;
        return l_Function;
    }

    template <class tFunction>
    tFunction vendorSymbol(const char* a_Name)
    {
        // Loaded on first use and then kept until TearDown, so that results and counts set through
        // one symbol are still there for the next. Tests on the own chassis never load it.
        if (!m_Vendor) {
            tJsonStatus l_Status;
            m_Vendor = qordynlib::load("vendortrigman.dll", l_Status);
            EXPECT_NE(nullptr, m_Vendor) << l_Status.detail();
        }
        tJsonStatus l_Status;
        tFunction l_Function = qordynlib::symbolAs<tFunction>(m_Vendor, a_Name, l_Status);
        EXPECT_NE(nullptr, l_Function) << a_Name;
        return l_Function;
    }

    // The routes the simulated hardware holds, as "sb.sl>db.dl/mode" items.
    std::string hardwareRoutes()
    {
        // Five values a route, in the order source bus, source line, destination bus, destination
        // line, mode, with room for 64 routes.
        int32_t l_Values[5 * 64];
        const int32_t l_Count =
            routerSymbol<tQorSimRouter_GetConnections>("QorSimRouter_GetConnections")(kOwnResource, l_Values, 64);
        std::string l_Text;
        // Bounded by the count and by the 64 routes that fit, so that a larger count cannot lead
        // the loop past the array. A count of 0 or less gives the empty text, which the tests read
        // as "no routes".
        for (int32_t l_Index = 0; l_Index < l_Count && l_Index < 64; ++l_Index) {
            const int32_t* l_p = &l_Values[5 * l_Index];
            // The values 1, 0, 2, 0, 0 become "1.0>2.0/0"; a second route follows after one space,
            // without a space at the end.
            l_Text += (l_Text.empty() ? "" : " ") + std::to_string(l_p[0]) + "." + std::to_string(l_p[1]) + ">" +
                      std::to_string(l_p[2]) + "." + std::to_string(l_p[3]) + "/" + std::to_string(l_p[4]);
        }
        return l_Text;
    }

    uint32_t routerCalls(const char* a_EntryPoint)
    {
        // The count runs on through the whole test, the initialisation included, so a test that
        // asks about one step compares the counts before and after it.
        return routerSymbol<tQorSimRouter_CallCount>("QorSimRouter_CallCount")(a_EntryPoint);
    }

    uint32_t openOwn(const char* a_Label)
    {
        // Opens by chassis number, which is a standard open: what is reserved or routed through
        // this handle is not stored. A refused open fails the test here and returns the handle as
        // the call left it.
        uint32_t l_Handle = 0;
        EXPECT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, a_Label, &l_Handle));
        return l_Handle;
    }

    uint32_t openByKey(const char* a_Key, const char* a_Label, uint32_t a_Options)
    {
        // Option 0 opens a standard handle, 1 a persistent one whose reservations and routes are
        // written to the storage file.
        uint32_t l_Handle = 0;
        EXPECT_EQ(0, QORPXI_ChassisTrig_OpenChassis(a_Key, a_Label, &l_Handle, a_Options));
        return l_Handle;
    }

    // The raw bytes of the file, so that comparisons also cover tabs, line ends and label bytes.
    std::string storedSettings() const { return m_System->root().readFile(kStorageFile); }

    std::unique_ptr<tSimulatedSystem> m_System;
    qordynlib::tModule m_Router = nullptr;
    qordynlib::tModule m_Vendor = nullptr;
};

TEST_F(ManagerEndToEnd, HandlesAreTheSmallestFreeNumbersOnOneChassis)
{
    start("qor-3segment.json");
    EXPECT_EQ(1u, openOwn("A"));
    EXPECT_EQ(2u, openOwn("B"));
    // Frees number 1 while 2 stays open. The next open therefore gets 1, although it goes by key
    // and under another label, and the one after it gets 3.
    PXISA_ChassisTrig_CloseChassis(1);
    EXPECT_EQ(1u, openByKey(kOwnKey, "C", 0));
    EXPECT_EQ(3u, openOwn("A"));

    // One chassis object: a reservation through one handle is seen by all.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(2, 1, 4, 1));
    // Read through handle 3 of client A, reserved through handle 2 of client B: the label names
    // the owner, not the reader.
    const tLine l_Line = lineInformation(3, 1, 4);
    EXPECT_EQ(1, l_Line.m_State);
    EXPECT_EQ("B", l_Line.m_Label);
}

// The header's named values are the numbers that the calls take and give.
TEST_F(ManagerEndToEnd, NamedValuesAreTheNumbersTheCallsUse)
{
    start("qor-3segment.json");
    // Exactly the longest label allowed; the same label with one more letter is refused below,
    // which tests the limit from both sides.
    const std::string l_Longest(kQorPxiTrm_ClientLabelMaxLength, 'L');
    uint32_t l_Handle = kQorPxiTrm_NoHandle;
    ASSERT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_OpenChassis(1, l_Longest.c_str(), &l_Handle));
    EXPECT_NE(static_cast<uint32_t>(kQorPxiTrm_NoHandle), l_Handle);
    uint32_t l_Refused = kQorPxiTrm_NoHandle;
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_OpenChassis(1, (l_Longest + "L").c_str(), &l_Refused));

    // Lines 0 to kQorPxiTrm_LinesPerBus - 1.
    EXPECT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_SetReservation(l_Handle, 2, kQorPxiTrm_LinesPerBus - 1, kQorPxiTrm_Reserve));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter,
              PXISA_ChassisTrig_SetReservation(l_Handle, 2, kQorPxiTrm_LinesPerBus, kQorPxiTrm_Reserve));

    char l_Label[kQorPxiTrm_ClientLabelBufferSize];
    int32_t l_State = -9;
    int32_t l_SourceBus = -9;
    int32_t l_SourceLine = -9;
    std::memset(l_Label, 'x', sizeof(l_Label));
    // Null source pointers are allowed, and the other outputs are still filled in.
    ASSERT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 0, &l_State, nullptr, nullptr, l_Label));
    EXPECT_EQ(kQorPxiTrm_LineStateNotReserved, l_State);
    // An unreserved line has to write an empty label over the 'x' bytes; leaving the buffer alone
    // would fail here.
    EXPECT_EQ('\0', l_Label[0]);

    ASSERT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 0, kQorPxiTrm_Reserve));
    std::memset(l_Label, 'x', sizeof(l_Label));
    ASSERT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 0, &l_State, nullptr, nullptr, l_Label));
    EXPECT_EQ(kQorPxiTrm_LineStateReserved, l_State);
    EXPECT_EQ(l_Longest, std::string(l_Label));
    // The terminator sits in the last byte of the buffer, so the longest label and the buffer size
    // fit each other exactly.
    EXPECT_EQ('\0', l_Label[kQorPxiTrm_ClientLabelMaxLength]);

    // Two sources in the second route mode, both cleared by "any source".
    EXPECT_EQ(kQorPxiTrm_Success, QORPXI_ChassisTrig_SetRoute(l_Handle, 1, 0, 2, 0, kQorPxiTrm_RouteModeTwoSources));
    EXPECT_EQ(kQorPxiTrm_Success, QORPXI_ChassisTrig_SetRoute(l_Handle, 3, 0, 2, 0, kQorPxiTrm_RouteModeTwoSources));
    ASSERT_EQ(kQorPxiTrm_Success,
              PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 0, &l_State, &l_SourceBus, &l_SourceLine, nullptr));
    EXPECT_EQ(kQorPxiTrm_LineStateDriven, l_State);
    // With two sources, 1.0 and 3.0, the call reports the first one made.
    EXPECT_EQ(1, l_SourceBus);
    EXPECT_EQ(0, l_SourceLine);
    EXPECT_EQ(kQorPxiTrm_Success, QORPXI_ChassisTrig_ClearRoute(l_Handle, kQorPxiTrm_AnySource, kQorPxiTrm_AnySource, 2, 0));
    // Clearing both sources takes the line back from driven to reserved, not to free; the
    // reservation needs its own release below.
    EXPECT_EQ(kQorPxiTrm_LineStateReserved, lineInformation(l_Handle, 2, 0).m_State);
    EXPECT_EQ("", hardwareRoutes());
    EXPECT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 0, kQorPxiTrm_Release));
    EXPECT_EQ(kQorPxiTrm_LineStateNotReserved, lineInformation(l_Handle, 2, 0).m_State);

    const int32_t l_Buses[] = {1, 3};
    const int32_t l_Lines[] = {5, 5};
    int32_t l_Failed = 9;
    EXPECT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_SetReservationMultiple(l_Handle, 2, l_Buses, l_Lines, &l_Failed));
    EXPECT_EQ(kQorPxiTrm_NoFailedIndex, l_Failed);

    // Only the persistent option stores.
    const uint32_t l_Standard = openByKey(kOwnKey, "standard", kQorPxiTrm_OpenStandard);
    EXPECT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_SetReservation(l_Standard, 1, 6, kQorPxiTrm_Reserve));
    // No storage file exists yet, although several lines were reserved; the reservation through
    // the persistent handle below is the first to create it.
    EXPECT_FALSE(m_System->root().exists(kStorageFile));
    const uint32_t l_Persistent = openByKey(kOwnKey, "persistent", kQorPxiTrm_OpenPersistent);
    EXPECT_EQ(kQorPxiTrm_Success, PXISA_ChassisTrig_SetReservation(l_Persistent, 1, 7, kQorPxiTrm_Reserve));
    EXPECT_NE(std::string::npos, storedSettings().find("\"persistent\""));
}

TEST_F(ManagerEndToEnd, OpenRefusesWhatItCannotServe)
{
    start("qor-3segment.json");
    uint32_t l_Handle = 77;
    // The simulated system has no chassis 5. The calls below go on with an unknown key, an option
    // that is neither 0 nor 1, an empty label and null pointers, and they all share one code.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_OpenChassis(5, "A", &l_Handle));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_OpenChassis("PXIeChassis(nope)", "A", &l_Handle, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "A", &l_Handle, 2));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "", &l_Handle, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_OpenChassis(nullptr, "A", &l_Handle, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "A", nullptr, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_OpenChassis(1, "A", nullptr));
    // Nothing above left a handle behind.
    EXPECT_EQ(1u, openOwn("A"));
}

TEST_F(ManagerEndToEnd, ReservationsAndRoutesBetweenTwoClients)
{
    start("qor-3segment.json");
    const uint32_t l_A = openOwn("A");
    const uint32_t l_B = openOwn("B");
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 2, 0, 1));
    // Reserving a line twice has its own code when the holder is the same client; the next call
    // shows the other code, for another client's line.
    EXPECT_EQ(kPXISA_ErrorLineAlreadyReserved, PXISA_ChassisTrig_SetReservation(l_A, 2, 0, 1));
    EXPECT_EQ(kPXISA_ErrorLineReservedByOther, PXISA_ChassisTrig_SetReservation(l_B, 2, 0, 1));
    EXPECT_EQ(kPXISA_ErrorLineNotReserved, PXISA_ChassisTrig_SetRoute(l_B, 1, 0, 2, 0));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_A, 1, 0, 2, 0));
    EXPECT_EQ("1.0>2.0/0", hardwareRoutes());

    const tLine l_Driven = lineInformation(l_B, 2, 0);
    EXPECT_EQ(0, l_Driven.m_Code);
    EXPECT_EQ(2, l_Driven.m_State);
    EXPECT_EQ(1, l_Driven.m_SourceBus);
    EXPECT_EQ(0, l_Driven.m_SourceLine);
    EXPECT_EQ("A", l_Driven.m_Label);

    // A driven line cannot be released; another client cannot clear it.
    EXPECT_EQ(kPXISA_ErrorLineDriven, PXISA_ChassisTrig_SetReservation(l_A, 2, 0, 0));
    EXPECT_EQ(kPXISA_ErrorLineReservedByOther, PXISA_ChassisTrig_ClearRoute(l_B, 2, 0));
    EXPECT_EQ(0, PXISA_ChassisTrig_ClearRoute(l_A, 2, 0));
    EXPECT_EQ("", hardwareRoutes());
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 2, 0, 0));
    EXPECT_EQ(0, lineInformation(l_A, 2, 0).m_State);

    // Reservations outlive the handle that made them.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 3, 7, 1));
    PXISA_ChassisTrig_CloseChassis(l_A);
    EXPECT_EQ("A", lineInformation(l_B, 3, 7).m_Label);
    // The reservation of 3.7 lives on, but the closed handle is an unknown number now, so its
    // owner cannot release the line through it.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservation(l_A, 3, 7, 0));
}

TEST_F(ManagerEndToEnd, SecondModeOneSourceOnlyThroughAStandardHandle)
{
    start("qor-3segment.json");
    const uint32_t l_A = openOwn("A");
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 2, 5, 1));
    EXPECT_EQ(0, QORPXI_ChassisTrig_SetRoute(l_A, 1, 5, 2, 5, 1));
    EXPECT_EQ(0, QORPXI_ChassisTrig_SetRoute(l_A, 3, 5, 2, 5, 1));
    // Both places of the line are taken by now, so even a repeat of the second route is refused,
    // although its mode fits.
    EXPECT_EQ(kPXISA_ErrorLineDriven, QORPXI_ChassisTrig_SetRoute(l_A, 3, 5, 2, 5, 1));
    EXPECT_EQ("1.5>2.5/1 3.5>2.5/1", hardwareRoutes());
    // Clearing the first source leaves the second reported.
    EXPECT_EQ(0, QORPXI_ChassisTrig_ClearRoute(l_A, 1, 5, 2, 5));
    const tLine l_Line = lineInformation(l_A, 2, 5);
    EXPECT_EQ(2, l_Line.m_State);
    // The remaining source moves up: the line reported 1.5 before, and 3.5 once that route is
    // gone.
    EXPECT_EQ(3, l_Line.m_SourceBus);
    // The standard clear names no source, so it removes whatever still drives the line.
    EXPECT_EQ(0, PXISA_ChassisTrig_ClearRoute(l_A, 2, 5));
    EXPECT_EQ("", hardwareRoutes());
}

TEST_F(ManagerEndToEnd, PersistentHandleChecksAndStoredDocument)
{
    start("qor-3segment.json");
    const uint32_t l_P = openByKey(kOwnKey, "P", 1);
    // The reservation has to come first, because a route is stored only into a destination that
    // has a stored reservation.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 3, 1));
    // Mode 1 allows a second source, which the stored settings cannot hold, so a persistent handle
    // is refused with -3 before any route is made. The same route in mode 0 succeeds next.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_SetRoute(l_P, 1, 3, 2, 3, 1));
    EXPECT_EQ(0, QORPXI_ChassisTrig_SetRoute(l_P, 1, 3, 2, 3, 0));
    // A persistent handle clears by destination only; naming the source is refused even when, as
    // here, it is the right one.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_ClearRoute(l_P, 1, 3, 2, 3));

    // The whole file byte for byte: tabs, CR LF line ends, the order of the members and no line
    // break at the end. A change of the writer's layout fails here even if the JSON means the
    // same.
    const std::string l_Expected = std::string("{\r\n") + "\t\"ChassisTriggerEntry\":\t[{\r\n" +
                                   "\t\t\t\"ChassisID\":\t\"" + kOwnKey + "\",\r\n" +
                                   "\t\t\t\"Reservations\":\t[{\r\n" + "\t\t\t\t\t\"ClientLabel\":\t\"P\",\r\n" +
                                   "\t\t\t\t\t\"Bus\":\t2,\r\n" + "\t\t\t\t\t\"Line\":\t3\r\n" + "\t\t\t\t}],\r\n" +
                                   "\t\t\t\"Routes\":\t[{\r\n" + "\t\t\t\t\t\"Source\":\t{\r\n" +
                                   "\t\t\t\t\t\t\"Bus\":\t1,\r\n" + "\t\t\t\t\t\t\"Line\":\t3\r\n" +
                                   "\t\t\t\t\t},\r\n" + "\t\t\t\t\t\"Destination\":\t{\r\n" +
                                   "\t\t\t\t\t\t\"Bus\":\t2,\r\n" + "\t\t\t\t\t\t\"Line\":\t3\r\n" +
                                   "\t\t\t\t\t},\r\n" + "\t\t\t\t\t\"Flag\":\t0\r\n" + "\t\t\t\t}]\r\n" +
                                   "\t\t}]\r\n" + "}";
    EXPECT_EQ(l_Expected, storedSettings());

    // Requests through a standard handle are not stored.
    const uint32_t l_S = openOwn("S");
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_S, 1, 1, 1));
    EXPECT_EQ(l_Expected, storedSettings());

    // The standard clear of a persistent handle removes the stored route.
    EXPECT_EQ(0, PXISA_ChassisTrig_ClearRoute(l_P, 2, 3));
    // The member itself is gone with its last route; an empty "Routes" list would still be found.
    EXPECT_EQ(std::string::npos, storedSettings().find("Routes"));
}

// The stored settings keep the client's 8-bit label byte for byte (JSON
// escapes only for the quote, the backslash and control characters) and a
// route's mode as it was asked for; both come back after a reboot.
TEST_F(ManagerEndToEnd, StoredSettingsKeepTheLabelBytesAndTheRouteModeAsked)
{
    start("qor-3segment.json");
    // Holds a byte that is not valid UTF-8 on its own, quotes, a backslash, a control character
    // and 0xFF. Because of the quotes it needs the extension open: the standard open refuses such
    // a label.
    const std::string l_Label = "caf\xe9 \"q\" a\\b\x01\xff";
    const uint32_t l_P = openByKey(kOwnKey, l_Label.c_str(), 1);
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 3, 1));
    // Mode 2 is storable and differs from the default of 0, so a mode that was dropped on the way
    // to the file or back would show.
    ASSERT_EQ(0, QORPXI_ChassisTrig_SetRoute(l_P, 1, 3, 2, 3, 2));

    const std::string l_Stored = storedSettings();
    // The bytes 0xE9 and 0xFF stand unchanged in the file; the quote, the backslash and the byte 1
    // are escaped, the last one as a four-digit escape.
    EXPECT_NE(std::string::npos, l_Stored.find("\"ClientLabel\":\t\"caf\xe9 \\\"q\\\" a\\\\b\\u0001\xff\",\r\n"))
        << l_Stored;
    EXPECT_NE(std::string::npos, l_Stored.find("\"Flag\":\t2\r\n")) << l_Stored;

    PXISA_ChassisTrig_CloseChassis(l_P);
    reboot();
    const uint32_t l_Reader = openOwn("reader");
    const tLine l_Line = lineInformation(l_Reader, 2, 3);
    EXPECT_EQ(0, l_Line.m_Code);
    EXPECT_EQ(2, l_Line.m_State);
    EXPECT_EQ(1, l_Line.m_SourceBus);
    EXPECT_EQ(3, l_Line.m_SourceLine);
    EXPECT_EQ(l_Label, l_Line.m_Label);
    // The last number is the mode, so the route came back to the hardware in mode 2, not just to
    // the line state.
    EXPECT_NE(std::string::npos, hardwareRoutes().find("1.3>2.3/2")) << hardwareRoutes();
}

TEST_F(ManagerEndToEnd, RebootReappliesStoredSettingsUnderTheirLabels)
{
    start("qor-3segment.json");
    const uint32_t l_P = openByKey(kOwnKey, "P", 1);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 3, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_P, 1, 3, 2, 3));
    const uint32_t l_S = openOwn("S");
    // Made through a standard handle, so this reservation must be gone after the reboot, while P's
    // line and route return.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_S, 3, 3, 1));

    reboot();
    // The initialisation holds handle 1 for the stored label.
    const uint32_t l_Client = openOwn("Q");
    // The new client gets 2 and not 1, which shows that the handle opened for the stored label is
    // still held.
    EXPECT_EQ(2u, l_Client);
    const tLine l_Stored = lineInformation(l_Client, 2, 3);
    EXPECT_EQ(2, l_Stored.m_State);
    EXPECT_EQ(1, l_Stored.m_SourceBus);
    EXPECT_EQ(3, l_Stored.m_SourceLine);
    EXPECT_EQ("P", l_Stored.m_Label);
    EXPECT_EQ(0, lineInformation(l_Client, 3, 3).m_State);
    // Exactly one route: the stored one was applied once, with nothing left over beside it.
    EXPECT_EQ("1.3>2.3/0", hardwareRoutes());
}

TEST_F(ManagerEndToEnd, InitialisingAgainLeavesLiveChassisAlone)
{
    start("qor-3segment.json");
    const uint32_t l_P = openByKey(kOwnKey, "P", 1);
    // Leaves a stored entry behind, so that the second initialisation has settings to apply to a
    // chassis already in use.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 2, 3, 1));
    const uint32_t l_A = openOwn("A");
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 2, 4, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_A, 1, 4, 2, 4));
    // Taken after the set-up, because opening the chassis may have called these entry points
    // already; only calls made from here on count.
    const uint32_t l_Closes = routerCalls("ChassisRoute_CloseChassis");
    const uint32_t l_ClearAlls = routerCalls("ChassisRoute_ClearAllRoutes");

    // With a manager in place the initialisation builds no new one, but it still runs the
    // conversion and applies the stored settings. That second pass must not reset the open
    // chassis.
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    // Handles, line states and the hardware routes are kept.
    const tLine l_Line = lineInformation(l_A, 2, 4);
    EXPECT_EQ(2, l_Line.m_State);
    EXPECT_EQ("A", l_Line.m_Label);
    EXPECT_EQ("P", lineInformation(l_P, 2, 3).m_Label);
    EXPECT_EQ("1.4>2.4/0", hardwareRoutes());
    EXPECT_EQ(l_ClearAlls, routerCalls("ChassisRoute_ClearAllRoutes"));
    EXPECT_EQ(l_Closes, routerCalls("ChassisRoute_CloseChassis"));
    // The handle opened before is still good for changes, not just for reading.
    EXPECT_EQ(0, PXISA_ChassisTrig_ClearRoute(l_A, 2, 4));
}

TEST_F(ManagerEndToEnd, BadArgumentsAndUnknownHandlesReturnTheirCodes)
{
    start("qor-3segment.json");
    const uint32_t l_A = openOwn("A");
    const int32_t l_Buses[] = {1, 2};
    const int32_t l_Lines[] = {0, 0};
    int32_t l_Failed = 99;
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservationMultiple(l_A, -1, l_Buses, l_Lines, &l_Failed));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservationMultiple(l_A, 0, l_Buses, l_Lines, &l_Failed));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservationMultiple(l_A, 2, nullptr, l_Lines, &l_Failed));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservationMultiple(l_A, 2, l_Buses, nullptr, nullptr));
    // The same two lines can still be reserved, so the refused calls above took none of them.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservationMultiple(l_A, 2, l_Buses, l_Lines, &l_Failed));
    EXPECT_EQ(-1, l_Failed);
    // A null failed-index pointer is allowed: the refusal still comes back.
    EXPECT_EQ(kPXISA_ErrorLineAlreadyReserved, PXISA_ChassisTrig_SetReservationMultiple(l_A, 1, l_Buses + 1, l_Lines, nullptr));

    // Every output may be null; the call then only tells whether handle, bus and line are good.
    EXPECT_EQ(0, PXISA_ChassisTrig_GetLineInformation(l_A, 1, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_GetLineInformation(l_A, 1, 8, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_GetLineInformation(l_A, 9, 0, nullptr, nullptr, nullptr, nullptr));

    const uint32_t l_Unknown = 40;
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservation(l_Unknown, 1, 0, 1));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservationMultiple(l_Unknown, 2, l_Buses, l_Lines, &l_Failed));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetRoute(l_Unknown, 1, 0, 2, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_SetRoute(l_Unknown, 1, 0, 2, 0, 1));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_ClearRoute(l_Unknown, 2, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_ClearRoute(l_Unknown, 1, 0, 2, 0));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_GetLineInformation(l_Unknown, 1, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Unknown));
    // Closing returns no code, so the test only shows that an unknown handle and 0, the value for
    // no handle, do no harm.
    PXISA_ChassisTrig_CloseChassis(l_Unknown);
    PXISA_ChassisTrig_CloseChassis(0);
}

TEST_F(ManagerEndToEnd, ClearAllReleasesWhatTheClientHolds)
{
    start("qor-3segment.json");
    const uint32_t l_A = openOwn("A");
    const uint32_t l_B = openOwn("B");
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 1, 1, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 2, 1, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_A, 1, 1, 2, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_B, 3, 1, 1));
    // Covers a driven line as well: the route into 2.1 is removed along with its reservation,
    // where a plain release would be refused while the line is driven.
    EXPECT_EQ(0, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_A));
    EXPECT_EQ(0, lineInformation(l_B, 1, 1).m_State);
    EXPECT_EQ(0, lineInformation(l_B, 2, 1).m_State);
    // The line of the other client on the same chassis keeps its reservation.
    EXPECT_EQ(1, lineInformation(l_B, 3, 1).m_State);
    EXPECT_EQ("", hardwareRoutes());
}

// A clear-all whose route removal the router driver refuses answers -8 and
// drops the chassis: the other clients' lines go with it, every handle on it
// answers -8 until it is closed, and the next open starts afresh.
TEST_F(ManagerEndToEnd, ClearAllRefusedByTheDriverDropsTheChassisWithEveryClientsLines)
{
    start("qor-3segment.json");
    const uint32_t l_A = openOwn("A");
    const uint32_t l_B = openOwn("B");
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_A, 2, 0, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_A, 1, 0, 2, 0));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_B, 3, 1, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_B, 1, 1, 3, 1));
    tQorSimRouter_SetResult l_SetResult = routerSymbol<tQorSimRouter_SetResult>("QorSimRouter_SetResult");
    // The driver's own code is not passed on: -77 from the driver reaches the client as -8.
    l_SetResult("ChassisRoute_ClearRoute", -77);
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_A));
    // Set back at once, so that the -8 answers below come from the dropped chassis and not from
    // the driver, and the next open can clear the hardware.
    l_SetResult("ChassisRoute_ClearRoute", 0);

    // The other client's handle lost the chassis as well.
    EXPECT_EQ(kPXISA_ErrorSessionLost, lineInformation(l_B, 3, 1).m_Code);
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetReservation(l_B, 3, 2, 1));
    EXPECT_EQ(kPXISA_ErrorSessionLost, lineInformation(l_A, 2, 0).m_Code);
    PXISA_ChassisTrig_CloseChassis(l_A);
    PXISA_ChassisTrig_CloseChassis(l_B);

    // A new chassis: no line reserved, the routes the hardware kept cleared.
    const uint32_t l_Again = openOwn("B");
    EXPECT_EQ(0, lineInformation(l_Again, 3, 1).m_State);
    EXPECT_EQ(0, lineInformation(l_Again, 2, 0).m_State);
    EXPECT_EQ("", hardwareRoutes());
}

TEST_F(ManagerEndToEnd, LongLabelOfTheExtensionOpenComesBackCut)
{
    start("qor-3segment.json");
    // The extension open takes a label of 300 characters, where the standard open stops at 255.
    const std::string l_Long(300, 'L');
    const uint32_t l_Handle = openByKey(kOwnKey, l_Long.c_str(), 0);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 2, 1));
    // One byte longer than a label needs: 255 characters, the terminator at index 255, and a guard
    // at index 256 that has to keep its '#'.
    char l_Label[257];
    std::memset(l_Label, '#', sizeof(l_Label));
    int32_t l_State = -1;
    EXPECT_EQ(0, PXISA_ChassisTrig_GetLineInformation(l_Handle, 1, 2, &l_State, nullptr, nullptr, l_Label));
    EXPECT_EQ(std::string(255, 'L'), std::string(l_Label));
    EXPECT_EQ('#', l_Label[256]);
}

TEST_F(ManagerEndToEnd, OneSegmentChassisCannotRoute)
{
    start("qor-1segment.json");
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
    // Reserving works on a single segment; only routing is refused.
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 0, 1));
    // Routing is refused before the buses are looked at: a source on the
    // same bus and one on a bus the chassis lacks are both -2.
    struct tCase {
        int32_t m_SourceBus;
        int32_t m_SourceLine;
    };
    // The destination is 1.0 each time. Source 1.1 is on the same bus, and 2.0 is on a bus that
    // does not exist here.
    const tCase l_Cases[] = {{1, 1}, {2, 0}};
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(std::to_string(l_Case.m_SourceBus) + "." + std::to_string(l_Case.m_SourceLine));
        EXPECT_EQ(kPXISA_ErrorUnsupported, PXISA_ChassisTrig_SetRoute(l_Handle, l_Case.m_SourceBus, l_Case.m_SourceLine, 1, 0));
        EXPECT_EQ(kPXISA_ErrorUnsupported, QORPXI_ChassisTrig_SetRoute(l_Handle, l_Case.m_SourceBus, l_Case.m_SourceLine, 1, 0, 0));
        EXPECT_EQ(kPXISA_ErrorUnsupported, QORPXI_ChassisTrig_ClearRoute(l_Handle, l_Case.m_SourceBus, l_Case.m_SourceLine, 1, 0));
    }
    EXPECT_EQ(kPXISA_ErrorUnsupported, PXISA_ChassisTrig_ClearRoute(l_Handle, 1, 0));
    // The counts cover the whole test, so the refusals never reached the router driver.
    EXPECT_EQ(0u, routerCalls("ChassisRoute_SetRoute"));
    EXPECT_EQ(0u, routerCalls("ChassisRoute_ClearRoute"));
    EXPECT_EQ("", hardwareRoutes());
    // The reservation is untouched by the refusals.
    EXPECT_EQ(1, lineInformation(l_Handle, 1, 0).m_State);
}

TEST_F(ManagerEndToEnd, OtherVendorsChassisOnlyThroughAPersistentOpen)
{
    start("vendor-chassis.json");
    uint32_t l_Handle = 5;
    EXPECT_EQ(kPXISA_ErrorUnsupported, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
    EXPECT_EQ(kPXISA_ErrorUnsupported, QORPXI_ChassisTrig_OpenChassis(kVendorKey, "A", &l_Handle, 0));
    const uint32_t l_V = openByKey(kVendorKey, "V", 1);
    // Number 1 is still free, so the two refused opens used up no handle.
    EXPECT_EQ(1u, l_V);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 2, 1, 1));
    EXPECT_EQ(0, PXISA_ChassisTrig_SetRoute(l_V, 1, 1, 2, 1));
    const tLine l_Line = lineInformation(l_V, 2, 1);
    EXPECT_EQ(2, l_Line.m_State);
    EXPECT_EQ(1, l_Line.m_SourceBus);
    // The entry is stored under the vendor's key, although the vendor's own trigger manager
    // carries out the requests.
    EXPECT_NE(std::string::npos, storedSettings().find(kVendorKey));
}

// The two checks of persistent handles are the manager's own: on another
// vendor's chassis, which forwards everything, they refuse before the vendor
// is asked, so the vendor neither makes the mode-1 route nor clears the
// route named by its source.
TEST_F(ManagerEndToEnd, PersistentHandleChecksComeBeforeTheVendorIsAsked)
{
    start("vendor-chassis.json");
    const uint32_t l_V = openByKey(kVendorKey, "V", 1);
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 2, 1, 1));
    // Two destinations are set up: 2.1 is reserved but free for the refused route, and 2.2 is
    // driven, for the refused clear.
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 2, 2, 1));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetRoute(l_V, 1, 2, 2, 2));
    const std::string l_Stored = storedSettings();

    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_SetRoute(l_V, 1, 1, 2, 1, 1));
    // Still only reserved, so no route was made; 2.2 below is still driven, so nothing was
    // cleared.
    EXPECT_EQ(1, lineInformation(l_V, 2, 1).m_State);
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, QORPXI_ChassisTrig_ClearRoute(l_V, 1, 2, 2, 2));
    EXPECT_EQ(2, lineInformation(l_V, 2, 2).m_State);
    EXPECT_EQ(l_Stored, storedSettings());
}

TEST_F(ManagerEndToEnd, VendorSessionLostOnceIsRecovered)
{
    start("vendor-chassis.json");
    const uint32_t l_V = openByKey(kVendorKey, "V", 1);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 2, 1, 1));
    // The loss is not announced to the library: it learns of it from the answer to its next
    // request.
    vendorSymbol<tQorSimVendor_LoseSession>("QorSimVendor_LoseSession")();
    // Reconnect re-applies the stored reservation; the request is repeated.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 1, 6, 1));
    // Reserved before the loss and never asked for again by the client, so this state comes from
    // the stored settings.
    EXPECT_EQ(1, lineInformation(l_V, 2, 1).m_State);
    EXPECT_EQ(1, lineInformation(l_V, 1, 6).m_State);
}

TEST_F(ManagerEndToEnd, VendorSessionLostForGoodDetachesOnRoutesOnly)
{
    start("vendor-chassis.json");
    const uint32_t l_V = openByKey(kVendorKey, "V", 1);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 2, 1, 1));
    // The vendor answers "session lost" to every reservation and route, also
    // after a reopen, so Reconnect (which re-applies the stored
    // reservation) cannot recover.
    tQorSimVendor_SetResult l_SetResult = vendorSymbol<tQorSimVendor_SetResult>("QorSimVendor_SetResult");
    tQorSimVendor_CallCount l_CallCount = vendorSymbol<tQorSimVendor_CallCount>("QorSimVendor_CallCount");
    l_SetResult("PXISA_ChassisTrig_SetReservation", kPXISA_ErrorSessionLost);
    l_SetResult("PXISA_ChassisTrig_SetRoute", kPXISA_ErrorSessionLost);

    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetReservation(l_V, 1, 6, 1));
    // Not detached by a reservation: the route still reaches the vendor.
    const uint32_t l_Routes = l_CallCount("PXISA_ChassisTrig_SetRoute");
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetRoute(l_V, 1, 1, 2, 1));
    EXPECT_EQ(l_Routes + 1, l_CallCount("PXISA_ChassisTrig_SetRoute"));

    // Detached by the route: the handle answers -8 without asking the vendor.
    l_SetResult("PXISA_ChassisTrig_SetReservation", 0);
    l_SetResult("PXISA_ChassisTrig_SetRoute", 0);
    const uint32_t l_Reads = l_CallCount("PXISA_ChassisTrig_GetLineInformation");
    const uint32_t l_Reservations = l_CallCount("PXISA_ChassisTrig_SetReservation");
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_GetLineInformation(l_V, 2, 1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetReservation(l_V, 2, 2, 1));
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetRoute(l_V, 1, 1, 2, 1));
    EXPECT_EQ(l_Reads, l_CallCount("PXISA_ChassisTrig_GetLineInformation"));
    EXPECT_EQ(l_Reservations, l_CallCount("PXISA_ChassisTrig_SetReservation"));
    PXISA_ChassisTrig_CloseChassis(l_V);
    // Once closed, the handle changes from "session lost" to "unknown handle", -3.
    EXPECT_EQ(kPXISA_ErrorInvalidParameter, PXISA_ChassisTrig_SetReservation(l_V, 2, 2, 1));

    // The next open of the chassis makes a new chassis object.
    const uint32_t l_Again = openByKey(kVendorKey, "V", 1);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Again, 2, 2, 1));
}

TEST_F(ManagerEndToEnd, EveryHandleOnADetachedChassisLosesIt)
{
    start("vendor-chassis.json");
    const uint32_t l_First = openByKey(kVendorKey, "V", 1);
    const uint32_t l_Second = openByKey(kVendorKey, "W", 1);
    tQorSimVendor_SetResult l_SetResult = vendorSymbol<tQorSimVendor_SetResult>("QorSimVendor_SetResult");
    l_SetResult("PXISA_ChassisTrig_SetRoute", kPXISA_ErrorSessionLost);
    // The loss comes through the first handle only; the second one, under another label, shares
    // the same chassis object.
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetRoute(l_First, 1, 1, 2, 1));
    l_SetResult("PXISA_ChassisTrig_SetRoute", 0);
    // The dropped chassis object is not used through the other handle either.
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_SetReservation(l_Second, 2, 2, 1));
    EXPECT_EQ(kPXISA_ErrorSessionLost, PXISA_ChassisTrig_GetLineInformation(l_Second, 2, 2, nullptr, nullptr, nullptr, nullptr));
    PXISA_ChassisTrig_CloseChassis(l_Second);
    PXISA_ChassisTrig_CloseChassis(l_First);
    const uint32_t l_Fresh = openByKey(kVendorKey, "V", 1);
    // Both numbers are free again once the two handles are closed, so the smallest is given out.
    EXPECT_EQ(1u, l_Fresh);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Fresh, 2, 2, 1));
}

TEST_F(ManagerEndToEnd, VendorWithoutTriggerManagerIsUnsupported)
{
    // The vendor chassis, with a descriptor that names the vendor "None".
    std::string l_Text;
    {
        // This system only lends its JSON text and is destroyed at the end of the block, before
        // start builds the one under test.
        std::unique_ptr<tSimulatedSystem> l_Probe(new tSimulatedSystem("vendor-chassis.json"));
        l_Text = l_Probe->root().readFile("qorsim/system.json");
    }
    // The four backslashes are two in the file, where JSON writes a single backslash as a pair.
    // The quotes are included, so that the whole value is replaced.
    const std::string l_Descriptor = "\"Acme\\\\PXIe-4000\"";
    const size_t l_At = l_Text.find(l_Descriptor);
    // Needed before the replace, which throws for a position past the end of the text; it also
    // tells when the system file no longer holds this value.
    ASSERT_NE(std::string::npos, l_At);
    l_Text.replace(l_At, l_Descriptor.size(), "\"None\"");
    start(l_Text);
    uint32_t l_Handle = 9;
    // A persistent open, which succeeds on this chassis when a vendor is named, so the refusal
    // comes from the changed descriptor.
    EXPECT_EQ(kPXISA_ErrorUnsupported, QORPXI_ChassisTrig_OpenChassis(kVendorKey, "V", &l_Handle, 1));
}

TEST_F(ManagerEndToEnd, VendorChassisIsBusyWhileItsStaticSettingsWait)
{
    start("vendor-chassis.json");
    const uint32_t l_V = openByKey(kVendorKey, "V", 1);
    // Stored through the persistent handle, so the next initialisation has settings waiting for
    // this chassis.
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_V, 2, 1, 1));
    QORPXI_ChassisTrig_FinalizeService();
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    // The task waits 30 s before its first attempt: the chassis is busy.
    uint32_t l_Handle = 0;
    // The service itself is running; the same code also stands for a chassis that cannot be opened
    // yet.
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, QORPXI_ChassisTrig_OpenChassis(kVendorKey, "V", &l_Handle, 1));
    // Finalising stops the waiting task instead of waiting for its 30 s.
    const std::chrono::steady_clock::time_point l_Start = std::chrono::steady_clock::now();
    QORPXI_ChassisTrig_FinalizeService();
    EXPECT_LT(std::chrono::steady_clock::now() - l_Start, std::chrono::seconds(10));
}

// The identification file of the conversion example: chassis 1 with a
// serial number, buses 1 and 2, line 0 of bus 2 routed from bus 1.
std::string identificationFile(const char* a_ExtraSection)
{
    // The comma in the vendor name is deliberate: the parts of a chassis key are separated by
    // commas, and the converted key has to read VX.
    std::string l_Text = "[Chassis1]\r\nVendor=V,X\r\nModel=M\r\nSerialNumber=123\r\nTriggerBusList=1,2\r\n";
    for (int32_t l_Bus = 1; l_Bus <= 2; ++l_Bus) {
        l_Text += "[Chassis1TriggerBus" + std::to_string(l_Bus) + "Reservations]\r\n";
        for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
            const bool l_Routed = l_Bus == 2 && l_Line == 0;
            l_Text += "PXI_Trig" + std::to_string(l_Line) + "=" + (l_Routed ? "routed" : "dynamic") + "\r\n";
        }
    }
    l_Text += "[Chassis1TriggerRoutingSource]\r\nPXI_Trig0=TriggerBus1\r\n";
    // Appended as it is; an empty text leaves the example unchanged.
    l_Text += a_ExtraSection;
    return l_Text;
}

TEST_F(ManagerEndToEnd, ConvertsTheIdentificationFileOnceAndDeletesIt)
{
    // build and not start, because the files have to be on the disk before the service is
    // initialised.
    build("qor-3segment.json");
    // "Chassis1a" is no chassis section: the scan of its name finds two fields.
    m_System->root().writeFile("qor-rt/system/pxi/pxiident.ini",
                               identificationFile("[Chassis1a]\r\nVendor=Z\r\nModel=Z\r\nSerialNumber=9\r\n"));
    m_System->root().writeFile("qor-rt/system/pxi/qorpxicfa.loc", "lock");
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());

    // One entry, with one reservation and one route. The client label is the fixed one of
    // converted settings, since the old file names no client, and the mode is 0.
    const std::string l_Expected = std::string("{\r\n") + "\t\"ChassisTriggerEntry\":\t[{\r\n" +
                                   "\t\t\t\"ChassisID\":\t\"PXIeChassis(123, VX, M)\",\r\n" +
                                   "\t\t\t\"Reservations\":\t[{\r\n" +
                                   "\t\t\t\t\t\"ClientLabel\":\t\"Qor Static Trigger Settings\",\r\n" +
                                   "\t\t\t\t\t\"Bus\":\t2,\r\n" + "\t\t\t\t\t\"Line\":\t0\r\n" + "\t\t\t\t}],\r\n" +
                                   "\t\t\t\"Routes\":\t[{\r\n" + "\t\t\t\t\t\"Source\":\t{\r\n" +
                                   "\t\t\t\t\t\t\"Bus\":\t1,\r\n" + "\t\t\t\t\t\t\"Line\":\t0\r\n" +
                                   "\t\t\t\t\t},\r\n" + "\t\t\t\t\t\"Destination\":\t{\r\n" +
                                   "\t\t\t\t\t\t\"Bus\":\t2,\r\n" + "\t\t\t\t\t\t\"Line\":\t0\r\n" +
                                   "\t\t\t\t\t},\r\n" + "\t\t\t\t\t\"Flag\":\t0\r\n" + "\t\t\t\t}]\r\n" +
                                   "\t\t}]\r\n" + "}";
    EXPECT_EQ(l_Expected, storedSettings());
    EXPECT_FALSE(m_System->root().exists("qor-rt/system/pxi/pxiident.ini"));
    EXPECT_FALSE(m_System->root().exists("qor-rt/system/pxi/qorpxicfa.loc"));
}

TEST_F(ManagerEndToEnd, StoredSettingsPresentMeansTheIdentificationFileIsOnlyDeleted)
{
    start("qor-3segment.json");
    const uint32_t l_P = openByKey(kOwnKey, "P", 1);
    EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_P, 1, 1, 1));
    const std::string l_Before = storedSettings();
    // The file is written while no service runs, so the next initialisation is the first to see
    // it.
    QORPXI_ChassisTrig_FinalizeService();
    m_System->root().writeFile("qor-rt/system/pxi/pxiident.ini", identificationFile(""));
    m_System->root().writeFile("qor-rt/system/pxi/qorpxicfa.loc", "lock");
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    // Unchanged byte for byte: the old file's chassis was not merged into the settings that were
    // already there.
    EXPECT_EQ(l_Before, storedSettings());
    EXPECT_FALSE(m_System->root().exists("qor-rt/system/pxi/pxiident.ini"));
    EXPECT_FALSE(m_System->root().exists("qor-rt/system/pxi/qorpxicfa.loc"));
}

TEST_F(ManagerEndToEnd, ConvertedSettingsOfAPresentChassisAreAppliedAtOnce)
{
    // The chassis is named by its entry bridge slot path, found by the PCI
    // bridge library under root bus 2.
    start("legacy-ident.json");
    // Without a serial number, the key is made of vendor, model and slot path instead.
    const char* const l_Key = "PXIChassis(Qor, QorChassis-8L, MR02:1C,00)";
    EXPECT_NE(std::string::npos, storedSettings().find(l_Key));
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(l_Key, "Reader", &l_Handle, 0));
    // Handle 1 is held by the initialisation for the converted label, which shows that the
    // settings were applied in the same start that converted them.
    EXPECT_EQ(2u, l_Handle);
    const tLine l_Reserved = lineInformation(l_Handle, 1, 1);
    EXPECT_EQ(1, l_Reserved.m_State);
    EXPECT_EQ("Qor Static Trigger Settings", l_Reserved.m_Label);
    const tLine l_Routed = lineInformation(l_Handle, 2, 0);
    EXPECT_EQ(2, l_Routed.m_State);
    EXPECT_EQ(1, l_Routed.m_SourceBus);
    EXPECT_EQ(0, l_Routed.m_SourceLine);
    EXPECT_FALSE(m_System->root().exists("qor-rt/system/pxi/pxiident.ini"));
}

TEST_F(ManagerEndToEnd, RenewsAnInvalidQuerySession)
{
    start("qor-3segment.json");
    EXPECT_EQ(1u, openOwn("A"));
    // The open below has to get over the invalid session by itself: the client sees neither an
    // error nor a lost handle number.
    m_System->invalidateSessions();
    EXPECT_EQ(2u, openOwn("B"));
}

} // namespace
