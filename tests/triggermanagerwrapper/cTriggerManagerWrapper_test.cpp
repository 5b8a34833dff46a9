// Tests of the binding of other vendors' trigger manager libraries, against
// the stand-in vendor library in its three variants.
#include "triggermanagerwrapper/cTriggerManagerWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/tStatusAssert.h"
#include "triggermanagerwrapper/tSimVendor.h"
#include "qorpxitrm.h"

namespace nQORPXITRM_4_0_1 {
namespace {

using nQorTest::kVendorClearAll;
using nQorTest::kVendorClearRoute;
using nQorTest::kVendorClose;
using nQorTest::kVendorGetLineInformation;
using nQorTest::kVendorLibrary;
using nQorTest::kVendorLibraryWithExtensions;
using nQorTest::kVendorLibraryWithoutLineInformation;
using nQorTest::kVendorOpen;
using nQorTest::kVendorSetReservation;
using nQorTest::kVendorSetReservationMultiple;
using nQorTest::kVendorSetRoute;
using nQorTest::tSimVendor;

// The chassis that open() uses; it shows up as the first argument in the vendor's log, as in
// "OpenChassis(3,client A)".
const uint32_t kChassis = 3;

// The source file recorded in the status. The tests use it to tell that the wrapper itself
// recorded a code, including one that came from the vendor.
std::string fileOf(const tStatus& a_Status)
{
    return nQorTest::fieldText(a_Status.file, sizeof(a_Status.file));
}

// Gives each test a simulated vendor and a wrapper with no connections yet. The vendor object
// records the calls that arrive at the library, so a test can compare what the wrapper was asked
// with what the vendor saw.
class cTriggerManagerWrapperTest : public ::testing::Test {
protected:
    // The wrapper's constructor takes m_Status, which therefore has to be declared before
    // m_Wrapper.
    cTriggerManagerWrapperTest() : m_Vendor(), m_Wrapper(m_Status) {}

    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works with a
        // vendor library that did not load or a wrapper that reported an error.
        ASSERT_TRUE(m_Vendor.usable());
        ASSERT_STATUS_OK(m_Status);
    }

    // Opens kChassis with a status of its own, so an error left by an earlier request cannot block
    // it. A failed open is reported here and gives 0, as long as the wrapper leaves the handle
    // unwritten.
    uint32_t open(const char* a_pLibrary = kVendorLibrary, const char* a_pLabel = "client A")
    {
        tStatus l_Status;
        uint32_t l_Handle = 0;
        m_Wrapper.OpenChassis(a_pLibrary, kChassis, a_pLabel, &l_Handle, l_Status);
        EXPECT_STATUS_OK(l_Status);
        return l_Handle;
    }

    // The handle the vendor gave for this connection, or 0 when the wrapper knows no such
    // connection.
    uint32_t vendorHandleOf(uint32_t a_Handle)
    {
        boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_Lib = m_Wrapper.FindConnection(a_Handle);
        return l_Lib ? l_Lib->m_VendorHandle : 0;
    }

    // Members are destroyed in reverse order: the wrapper goes first and closes what is still open
    // while the simulated vendor is there to take the calls.
    tSimVendor m_Vendor;
    tStatus m_Status;
    cTriggerManagerWrapper m_Wrapper;
};

TEST_F(cTriggerManagerWrapperTest, OpensTheVendorChassisAndForwardsRequests)
{
    uint32_t l_Handle = open();
    ASSERT_NE(l_Handle, 0u);
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 1u);
    EXPECT_EQ(m_Vendor.connectionCount(), 1u);
    // Stops the test on an empty log, since the next line indexes its first entry.
    ASSERT_EQ(m_Vendor.calls().size(), 1u);
    EXPECT_EQ(m_Vendor.calls()[0], "PXISA_ChassisTrig_OpenChassis(3,client A)=0");

    tStatus l_Status;
    m_Wrapper.SetReservation(l_Handle, 1, 4, 1, l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The start values differ from the expected ones, so an output the wrapper failed to fill in
    // would be noticed.
    int32_t l_State = -1;
    int32_t l_SourceBus = 0;
    int32_t l_SourceLine = 0;
    char l_Owner[256] = "untouched";
    m_Wrapper.GetLineInformation(l_Handle, 1, 4, &l_State, &l_SourceBus, &l_SourceLine, l_Owner, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_State, 1);
    // The owner is the label passed at the open, which shows that the label reached the vendor.
    EXPECT_STREQ(l_Owner, "client A");
}

TEST_F(cTriggerManagerWrapperTest, ForwardsEveryArgumentWithTheVendorHandle)
{
    uint32_t l_Handle = open();
    const std::string l_Vendor = std::to_string(vendorHandleOf(l_Handle));
    // 0 is what vendorHandleOf gives for an unknown connection, so going on with it would compare
    // against meaningless log lines.
    ASSERT_NE(l_Vendor, "0");
    // The wrapper's handle is its own; the vendor only ever sees its handle.
    ASSERT_NE(std::to_string(l_Handle), l_Vendor);

    struct tCase {
        const char* m_Name;
        // A plain function pointer, so the lambdas can capture nothing and get the wrapper, handle
        // and status as arguments.
        void (*m_Call)(cTriggerManagerWrapper&, uint32_t, tStatus&);
        // A string rather than a literal, because the expected log line contains the vendor
        // handle, known only at run time.
        std::string m_Logged;
    };
    const tCase l_Cases[] = {
        {"SetReservation", [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.SetReservation(a_H, 2, 5, 1, a_S); },
         "PXISA_ChassisTrig_SetReservation(" + l_Vendor + ",2,5,1)=0"},
        {"SetReservationMultiple",
         [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) {
             const int32_t l_Buses[] = {1, 3};
             const int32_t l_Lines[] = {6, 7};
             // Starts at 99 so that the -1 checked below must have been written by the call; -1
             // stands for no failed line.
             int32_t l_Failed = 99;
             a_W.SetReservationMultiple(a_H, 2, l_Buses, l_Lines, &l_Failed, a_S);
             EXPECT_EQ(l_Failed, -1);
         },
         "PXISA_ChassisTrig_SetReservationMultiple(" + l_Vendor + ",2,1:6,3:7)=0"},
        {"SetRoute", [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.SetRoute(a_H, 1, 0, 2, 5, a_S); },
         "PXISA_ChassisTrig_SetRoute(" + l_Vendor + ",1,0,2,5)=0"},
        {"GetLineInformation",
         [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) {
             int32_t l_State = 0;
             int32_t l_SourceBus = 0;
             int32_t l_SourceLine = 0;
             a_W.GetLineInformation(a_H, 2, 5, &l_State, &l_SourceBus, &l_SourceLine, nullptr, a_S);
             EXPECT_EQ(l_State, 2);
             EXPECT_EQ(l_SourceBus, 1);
             EXPECT_EQ(l_SourceLine, 0);
         },
         "PXISA_ChassisTrig_GetLineInformation(" + l_Vendor + ",2,5)=0"},
        {"ClearRoute", [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.ClearRoute(a_H, 2, 5, a_S); },
         "PXISA_ChassisTrig_ClearRoute(" + l_Vendor + ",2,5)=0"},
        {"ClearAllRoutesAndReservations",
         [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.ClearAllRoutesAndReservations(a_H, a_S); },
         "PXISA_ChassisTrig_ClearAllRoutesAndReservations(" + l_Vendor + ")=0"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        tStatus l_Status;
        l_Case.m_Call(m_Wrapper, l_Handle, l_Status);
        EXPECT_STATUS_OK(l_Status);
        // Calling back() on an empty log would be undefined, hence the ASSERT.
        ASSERT_FALSE(m_Vendor.calls().empty());
        EXPECT_EQ(m_Vendor.calls().back(), l_Case.m_Logged);
    }
    EXPECT_EQ(m_Vendor.line(kChassis, 1, 6).m_State, 0) << "clear-all releases the multiple reservation";
}

// The extension entry points are optional: their absence leaves null pointers in the connection's
// record and does not fail the open.
TEST_F(cTriggerManagerWrapperTest, LibraryWithoutExtensionCallsWorksAndLeavesThemUnbound)
{
    uint32_t l_Handle = open(kVendorLibrary);
    boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_Lib = m_Wrapper.FindConnection(l_Handle);
    ASSERT_TRUE(l_Lib);
    EXPECT_NE(l_Lib->m_GetLineInformation, nullptr);
    EXPECT_NE(l_Lib->m_ClearAllRoutesAndReservations, nullptr);
    EXPECT_EQ(l_Lib->m_QorOpenChassis, nullptr);
    EXPECT_EQ(l_Lib->m_QorSetRoute, nullptr);
    EXPECT_EQ(l_Lib->m_QorClearRoute, nullptr);
    EXPECT_EQ(l_Lib->m_QorInitializeService, nullptr);
    EXPECT_EQ(l_Lib->m_QorStartService, nullptr);
    EXPECT_EQ(l_Lib->m_QorStopService, nullptr);
    EXPECT_EQ(l_Lib->m_QorFinalizeService, nullptr);

    tStatus l_Status;
    m_Wrapper.SetReservation(l_Handle, 0, 0, 1, l_Status);
    m_Wrapper.SetRoute(l_Handle, 1, 1, 0, 0, l_Status);
    // One check covers both requests, since a request given a status in error leaves its code as
    // it is.
    EXPECT_STATUS_OK(l_Status);
    // Read from the simulated vendor rather than through the wrapper: state 2 shows that the route
    // was really made with the standard calls alone.
    EXPECT_EQ(m_Vendor.line(kChassis, 0, 0).m_State, 2);
}

TEST_F(cTriggerManagerWrapperTest, LibraryWithExtensionCallsHasThemBoundButNeverCalled)
{
    // Watches the variant with extensions, which is a separate module with its own log; m_Vendor
    // goes on watching the plain one.
    tSimVendor l_Extended(kVendorLibraryWithExtensions);
    ASSERT_TRUE(l_Extended.usable());
    uint32_t l_Handle = open(kVendorLibraryWithExtensions);
    boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_Lib = m_Wrapper.FindConnection(l_Handle);
    ASSERT_TRUE(l_Lib);
    EXPECT_NE(l_Lib->m_QorOpenChassis, nullptr);
    EXPECT_NE(l_Lib->m_QorSetRoute, nullptr);
    EXPECT_NE(l_Lib->m_QorClearRoute, nullptr);
    EXPECT_NE(l_Lib->m_QorInitializeService, nullptr);
    EXPECT_NE(l_Lib->m_QorStartService, nullptr);
    EXPECT_NE(l_Lib->m_QorStopService, nullptr);
    EXPECT_NE(l_Lib->m_QorFinalizeService, nullptr);

    tStatus l_Status;
    m_Wrapper.SetReservation(l_Handle, 0, 0, 1, l_Status);
    m_Wrapper.SetRoute(l_Handle, 1, 1, 0, 0, l_Status);
    m_Wrapper.CloseChassis(l_Handle);
    EXPECT_STATUS_OK(l_Status);
    // Covers the open, both requests and the close, as the connection is already closed here.
    for (const std::string& l_Call : l_Extended.calls()) {
        EXPECT_EQ(l_Call.find("QORPXI_"), std::string::npos) << l_Call;
    }
    // Proves that the log searched above was not simply empty, and that the route went through the
    // standard entry point.
    EXPECT_EQ(l_Extended.callCount(kVendorSetRoute), 1u);
    EXPECT_EQ(m_Vendor.calls().size(), 0u) << "the other variant is a module of its own";
}

// A missing standard call has to be found before the vendor's open is made; otherwise the vendor
// would hold a chassis open that the wrapper has no record of.
TEST_F(cTriggerManagerWrapperTest, LibraryLackingAStandardCallFailsWithTheLoaderCodeAndKeepsNothing)
{
    {
        // The inner block ends this object's own load of the library before the check below, which
        // would otherwise see the module loaded whatever the wrapper did.
        tSimVendor l_NoLine(kVendorLibraryWithoutLineInformation);
        ASSERT_TRUE(l_NoLine.usable());
        tStatus l_Status;
        // An arbitrary start value, which shows that a failed open leaves the caller's handle
        // untouched.
        uint32_t l_Handle = 1234;
        m_Wrapper.OpenChassis(kVendorLibraryWithoutLineInformation, kChassis, "client A", &l_Handle, l_Status);
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        EXPECT_EQ(l_Handle, 1234u);
        EXPECT_EQ(m_Wrapper.ConnectionCount(), 0u);
        EXPECT_EQ(l_NoLine.callCount(kVendorOpen), 0u) << "the vendor's open is not reached";
        EXPECT_EQ(l_NoLine.callCount(kVendorClose), 0u);
    }
    // With the test's own load gone, nothing keeps the library loaded.
    EXPECT_FALSE(nQorTest::isModuleLoaded(kVendorLibraryWithoutLineInformation));
}

TEST_F(cTriggerManagerWrapperTest, MissingLibraryFailsWithTheLoaderCode)
{
    tStatus l_Status;
    uint32_t l_Handle = 0;
    m_Wrapper.OpenChassis("qorsim_no_such_vendor.dll", kChassis, "client A", &l_Handle, l_Status);
    // The same code as for a library lacking a standard call, so the code alone does not tell the
    // two cases apart.
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 0u);
}

TEST_F(cTriggerManagerWrapperTest, LibraryNameIsUsedAsItStands)
{
    // The binding adds no extension: the stem of the stand-in's name goes to
    // the platform's loader as given. POSIX then finds nothing; Windows' own
    // loader adds ".dll" to a name without extension.
    tStatus l_Status;
    uint32_t l_Handle = 0;
    m_Wrapper.OpenChassis("vendortrigman", kChassis, "client A", &l_Handle, l_Status);
#if defined(_WIN32)
    EXPECT_STATUS_OK(l_Status);
    // The open is counted by m_Vendor, so the short name led to the very module that the fixture
    // watches.
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 1u);
#else
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 0u);
#endif
}

TEST_F(cTriggerManagerWrapperTest, VendorRefusingTheOpenKeepsNoConnection)
{
    // Makes the vendor's open return this error. Unlike a loader failure, the library is loaded
    // and called here, and its own code reaches the status.
    m_Vendor.setResult(kVendorOpen, kPXISA_ErrorLineReservedByOther);
    tStatus l_Status;
    uint32_t l_Handle = 0;
    m_Wrapper.OpenChassis(kVendorLibrary, kChassis, "client A", &l_Handle, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineReservedByOther);
    EXPECT_EQ(fileOf(l_Status), "triggermanagerwrapper/cTriggerManagerWrapper.cpp");
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 0u);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 1u);
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 0u) << "a refused open is not closed";
}

// A positive code is a warning: the open counts as done, the caller gets a usable handle, and the
// status still carries the 2. Treating every code other than 0 as a refusal would lose a chassis
// that the vendor has opened.
TEST_F(cTriggerManagerWrapperTest, VendorWarningOnOpenKeepsTheConnection)
{
    m_Vendor.setResult(kVendorOpen, 2);
    tStatus l_Status;
    uint32_t l_Handle = 0;
    m_Wrapper.OpenChassis(kVendorLibrary, kChassis, "client A", &l_Handle, l_Status);
    EXPECT_STATUS_CODE(l_Status, 2);
    EXPECT_NE(l_Handle, 0u);
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 1u);
}

TEST_F(cTriggerManagerWrapperTest, VendorWarningReachesTheCaller)
{
    uint32_t l_Handle = open();
    tStatus l_Status;
    // The reservation returns 0, so the status is still clear when the route brings the warning.
    m_Wrapper.SetReservation(l_Handle, 2, 2, 1, l_Status);
    m_Vendor.setResult(kVendorSetRoute, 1);
    m_Wrapper.SetRoute(l_Handle, 1, 1, 2, 2, l_Status);
    EXPECT_STATUS_CODE(l_Status, 1);
    EXPECT_EQ(fileOf(l_Status), "triggermanagerwrapper/cTriggerManagerWrapper.cpp");
    EXPECT_EQ(m_Vendor.line(kChassis, 2, 2).m_State, 2) << "a warning still makes the route";

    // A warning does not stop later requests, and a later error replaces it.
    m_Wrapper.SetReservation(l_Handle, 2, 2, 1, l_Status);
    // The line is reserved already, so the vendor refuses. The status went from 0 to the warning 1
    // and then to this error, which shows that the request was really sent with a warning in the
    // status.
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
}

// Each row forces one entry point to return a code and sends the matching request. The code must
// arrive unchanged, even one for which no constant exists here.
TEST_F(cTriggerManagerWrapperTest, VendorErrorsAreRecordedAsTheyStand)
{
    struct tCase {
        const char* m_EntryPoint;
        int32_t m_Code;
    };
    const tCase l_Cases[] = {
        {kVendorSetReservation, kPXISA_ErrorLineReservedByOther},
        {kVendorSetReservationMultiple, kPXISA_ErrorLineAlreadyReserved},
        {kVendorSetRoute, kPXISA_ErrorLineDriven},
        {kVendorClearRoute, kPXISA_ErrorLineNotReserved},
        {kVendorGetLineInformation, -313001},  // a code of the vendor's own, named nowhere here
        {kVendorClearAll, kPXISA_ErrorSessionLost},
    };
    uint32_t l_Handle = open();
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_EntryPoint);
        m_Vendor.setResult(l_Case.m_EntryPoint, l_Case.m_Code);
        // A new status for each row; with the error of the row before still in it, the wrapper
        // would not call the vendor.
        tStatus l_Status;
        const int32_t l_Buses[] = {1};
        const int32_t l_Lines[] = {1};
        // As a std::string the name is compared by its characters; comparing two const char
        // pointers would compare addresses.
        const std::string l_Name = l_Case.m_EntryPoint;
        if (l_Name == kVendorSetReservation) {
            m_Wrapper.SetReservation(l_Handle, 1, 1, 1, l_Status);
        } else if (l_Name == kVendorSetReservationMultiple) {
            m_Wrapper.SetReservationMultiple(l_Handle, 1, l_Buses, l_Lines, nullptr, l_Status);
        } else if (l_Name == kVendorSetRoute) {
            m_Wrapper.SetRoute(l_Handle, 0, 1, 1, 1, l_Status);
        } else if (l_Name == kVendorClearRoute) {
            m_Wrapper.ClearRoute(l_Handle, 1, 1, l_Status);
        } else if (l_Name == kVendorGetLineInformation) {
            int32_t l_State = 0;
            m_Wrapper.GetLineInformation(l_Handle, 1, 1, &l_State, nullptr, nullptr, nullptr, l_Status);
        } else {
            // Takes whatever the branches above do not, which in this table is only
            // kVendorClearAll. A new row for another entry point needs a branch of its own.
            m_Wrapper.ClearAllRoutesAndReservations(l_Handle, l_Status);
        }
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        EXPECT_EQ(nQorTest::fieldText(l_Status.component, sizeof(l_Status.component)), "qorpxitrm");
        EXPECT_EQ(fileOf(l_Status), "triggermanagerwrapper/cTriggerManagerWrapper.cpp");
        // One call exactly: the wrapper does not repeat a request that the vendor refused.
        EXPECT_EQ(m_Vendor.callCount(l_Case.m_EntryPoint), 1u);
        // Sets the forced result back to 0 before the next row.
        m_Vendor.setResult(l_Case.m_EntryPoint, 0);
    }
}

TEST_F(cTriggerManagerWrapperTest, StatusInErrorReachesNeitherLoaderNorVendor)
{
    uint32_t l_Handle = open();
    tStatus l_Status;
    // A negative code is an error, unlike the positive warnings above, and has to block each
    // request below.
    l_Status.code = -99;
    uint32_t l_Second = 0;
    m_Wrapper.OpenChassis(kVendorLibrary, kChassis, "client B", &l_Second, l_Status);
    m_Wrapper.SetReservation(l_Handle, 1, 1, 1, l_Status);
    const int32_t l_Buses[] = {1};
    const int32_t l_Lines[] = {2};
    m_Wrapper.SetReservationMultiple(l_Handle, 1, l_Buses, l_Lines, nullptr, l_Status);
    m_Wrapper.SetRoute(l_Handle, 0, 1, 1, 1, l_Status);
    m_Wrapper.ClearRoute(l_Handle, 1, 1, l_Status);
    // The null outputs do not matter: the status is looked at first, and its code stays -99.
    m_Wrapper.GetLineInformation(l_Handle, 1, 1, nullptr, nullptr, nullptr, nullptr, l_Status);
    m_Wrapper.ClearAllRoutesAndReservations(l_Handle, l_Status);
    EXPECT_EQ(l_Status.code, -99);
    EXPECT_EQ(l_Second, 0u);
    // The one logged call is the first open, made before the status was in error.
    EXPECT_EQ(m_Vendor.calls().size(), 1u) << m_Vendor.callLog();
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 1u);
}

TEST_F(cTriggerManagerWrapperTest, ClosedHandleIsRefusedAndASecondCloseDoesNothing)
{
    uint32_t l_Handle = open();
    m_Wrapper.CloseChassis(l_Handle);
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 1u);
    EXPECT_EQ(m_Vendor.connectionCount(), 0u);
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 0u);
    EXPECT_FALSE(m_Wrapper.FindConnection(l_Handle));

    // Taken after the open and the close, so the check at the end sees only what the refused
    // requests and repeated closes add, which must be nothing.
    const uint32_t l_CallsBefore = static_cast<uint32_t>(m_Vendor.calls().size());
    struct tCase {
        const char* m_Name;
        void (*m_Call)(cTriggerManagerWrapper&, uint32_t, tStatus&);
    };
    const tCase l_Cases[] = {
        {"SetReservation", [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.SetReservation(a_H, 1, 1, 1, a_S); }},
        {"SetReservationMultiple",
         [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) {
             const int32_t l_Buses[] = {1};
             const int32_t l_Lines[] = {1};
             a_W.SetReservationMultiple(a_H, 1, l_Buses, l_Lines, nullptr, a_S);
         }},
        {"SetRoute", [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.SetRoute(a_H, 0, 1, 1, 1, a_S); }},
        {"ClearRoute", [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.ClearRoute(a_H, 1, 1, a_S); }},
        {"GetLineInformation",
         [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) {
             a_W.GetLineInformation(a_H, 1, 1, nullptr, nullptr, nullptr, nullptr, a_S);
         }},
        {"ClearAllRoutesAndReservations",
         [](cTriggerManagerWrapper& a_W, uint32_t a_H, tStatus& a_S) { a_W.ClearAllRoutesAndReservations(a_H, a_S); }},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        // The handle just closed, plus two values that this test never got from an open. With six
        // requests that makes 18 refusals, each with a status of its own.
        for (uint32_t l_Unknown : {l_Handle, 0u, 0xFFFFFFFFu}) {
            tStatus l_Status;
            l_Case.m_Call(m_Wrapper, l_Unknown, l_Status);
            // An unknown handle gives the PXISA code for an invalid parameter, whereas a library
            // that cannot be loaded gives the kQorPxiTrm one.
            EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
            EXPECT_EQ(fileOf(l_Status), "triggermanagerwrapper/cTriggerManagerWrapper.cpp");
        }
    }
    // CloseChassis takes no status, so the vendor's log is the only place where a wrongly
    // forwarded second close would show.
    m_Wrapper.CloseChassis(l_Handle);
    m_Wrapper.CloseChassis(0);
    EXPECT_EQ(m_Vendor.calls().size(), l_CallsBefore) << "nothing reaches the vendor: " << m_Vendor.callLog();
}

// With nowhere to put the handle the open is refused before the vendor is called; the caller could
// never close a connection whose handle it did not get.
TEST_F(cTriggerManagerWrapperTest, NullHandleOutIsRefused)
{
    tStatus l_Status;
    m_Wrapper.OpenChassis(kVendorLibrary, kChassis, "client A", nullptr, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 0u);
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 0u);
}

TEST_F(cTriggerManagerWrapperTest, DestructionClosesEveryConnection)
{
    {
        tStatus l_Status;
        // A wrapper local to the block, so that its destructor runs before the counts below are
        // read; m_Vendor outlives it and keeps the log.
        cTriggerManagerWrapper l_Wrapper(l_Status);
        uint32_t l_First = 0;
        uint32_t l_Second = 0;
        l_Wrapper.OpenChassis(kVendorLibrary, 1, "client A", &l_First, l_Status);
        l_Wrapper.OpenChassis(kVendorLibrary, 2, "client B", &l_Second, l_Status);
        // Covers both opens: had the first failed, the second would have done nothing and left the
        // error in place.
        ASSERT_STATUS_OK(l_Status);
        EXPECT_EQ(m_Vendor.connectionCount(), 2u);
    }
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 2u);
    EXPECT_EQ(m_Vendor.connectionCount(), 0u);
}

// Two connections to the same library name have separate loads and separate vendor handles, so
// closing one must neither unload the library nor disturb the other.
TEST(cTriggerManagerWrapper, EachConnectionHoldsALoadOfItsOwn)
{
    // No load of the test's own here: what keeps the library loaded is the
    // wrapper's connections alone.
    ASSERT_FALSE(nQorTest::isModuleLoaded(kVendorLibrary));
    tStatus l_Status;
    cTriggerManagerWrapper l_Wrapper(l_Status);
    uint32_t l_First = 0;
    uint32_t l_Second = 0;
    l_Wrapper.OpenChassis(kVendorLibrary, 1, "client A", &l_First, l_Status);
    l_Wrapper.OpenChassis(kVendorLibrary, 2, "client A", &l_Second, l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_NE(l_First, l_Second);
    boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_FirstLib = l_Wrapper.FindConnection(l_First);
    boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_SecondLib = l_Wrapper.FindConnection(l_Second);
    ASSERT_TRUE(l_FirstLib && l_SecondLib);
    EXPECT_NE(l_FirstLib->m_VendorHandle, l_SecondLib->m_VendorHandle);
    // These references have to go before the closes: a held one would itself keep the library
    // loaded and hide whether the wrapper releases it.
    l_FirstLib.reset();
    l_SecondLib.reset();

    l_Wrapper.CloseChassis(l_First);
    ASSERT_TRUE(nQorTest::isModuleLoaded(kVendorLibrary)) << "the second connection keeps its load";
    // A request on the remaining connection shows more than a loaded module: its vendor handle is
    // still valid after the first close.
    l_Wrapper.SetReservation(l_Second, 1, 1, 1, l_Status);
    int32_t l_State = 0;
    char l_Owner[256] = {0};
    l_Wrapper.GetLineInformation(l_Second, 1, 1, &l_State, nullptr, nullptr, l_Owner, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_State, 1);
    EXPECT_STREQ(l_Owner, "client A");

    l_Wrapper.CloseChassis(l_Second);
    EXPECT_FALSE(nQorTest::isModuleLoaded(kVendorLibrary)) << "the last close releases the library";
}

// The close removes the connection and closes the vendor's chassis at once, but the unload waits
// for the last reference. Without that, a request on another thread could jump into unloaded code.
TEST(cTriggerManagerWrapper, ASharedReferenceKeepsTheLibraryLoadedAfterTheClose)
{
    ASSERT_FALSE(nQorTest::isModuleLoaded(kVendorLibrary));
    tStatus l_Status;
    cTriggerManagerWrapper l_Wrapper(l_Status);
    uint32_t l_Handle = 0;
    l_Wrapper.OpenChassis(kVendorLibrary, 1, "client A", &l_Handle, l_Status);
    ASSERT_STATUS_OK(l_Status);
    // What a request in progress holds while another thread closes.
    boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_InFlight = l_Wrapper.FindConnection(l_Handle);
    ASSERT_TRUE(l_InFlight);
    l_Wrapper.CloseChassis(l_Handle);
    EXPECT_EQ(l_Wrapper.ConnectionCount(), 0u);
    ASSERT_TRUE(nQorTest::isModuleLoaded(kVendorLibrary));
    // The library's code is still there: the closed vendor handle is refused
    // by the vendor itself rather than crashing.
    EXPECT_EQ(l_InFlight->m_SetReservation(l_InFlight->m_VendorHandle, 1, 1, 1), kPXISA_ErrorInvalidParameter);
    // Drops the last reference; the unload happens here and not in CloseChassis.
    l_InFlight.reset();
    EXPECT_FALSE(nQorTest::isModuleLoaded(kVendorLibrary));
}

TEST_F(cTriggerManagerWrapperTest, HandlesAreNeverZeroAndNeverThoseOfLiveConnections)
{
    // Moves the counter to the highest 32-bit value, so that the wrap is reached without four
    // billion opens.
    m_Wrapper.SetNextHandle(0xFFFFFFFFu);
    uint32_t l_Top = open();
    EXPECT_EQ(l_Top, 0xFFFFFFFFu);
    uint32_t l_AfterWrap = open();
    EXPECT_EQ(l_AfterWrap, 1u) << "0 is passed over";

    // The second pass starts at a handle still in use: 0xFFFFFFFF is taken, 0 is not allowed, 1
    // went to l_AfterWrap, and so 2 is the first free one.
    m_Wrapper.SetNextHandle(0xFFFFFFFFu);
    uint32_t l_Skipping = open();
    EXPECT_EQ(l_Skipping, 2u) << "0xFFFFFFFF, 0 and 1 are taken or invalid";

    // The record's identity is the handle it goes by.
    for (uint32_t l_Handle : {l_Top, l_AfterWrap, l_Skipping}) {
        boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_Lib = m_Wrapper.FindConnection(l_Handle);
        ASSERT_TRUE(l_Lib);
        EXPECT_EQ(l_Lib->m_Identity, l_Handle);
    }

    // A handle becomes free again once its connection is closed.
    m_Wrapper.CloseChassis(l_AfterWrap);
    // Points the counter at the handle just freed; without this the next open would not have to
    // reuse it.
    m_Wrapper.SetNextHandle(1);
    EXPECT_EQ(open(), 1u);
    // Live are 0xFFFFFFFF, 2 and the reused 1.
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 3u);
}

TEST_F(cTriggerManagerWrapperTest, ManyConnectionsGetDistinctHandles)
{
    std::vector<uint32_t> l_Handles;
    for (int l_Index = 0; l_Index < 20; ++l_Index) {
        l_Handles.push_back(open());
    }
    // Closes the even positions 0 to 18, ten of the twenty, which leaves gaps between the live
    // handles.
    for (size_t l_Index = 0; l_Index < l_Handles.size(); l_Index += 2) {
        m_Wrapper.CloseChassis(l_Handles[l_Index]);
    }
    for (int l_Index = 0; l_Index < 10; ++l_Index) {
        l_Handles.push_back(open());
    }
    std::vector<uint32_t> l_Live;
    for (size_t l_Index = 0; l_Index < l_Handles.size(); ++l_Index) {
        // Passes over the closed handles. They may properly be given out again, so comparing them
        // with the live ones could fail without any fault.
        if (l_Index < 20 && l_Index % 2 == 0) {
            continue;
        }
        l_Live.push_back(l_Handles[l_Index]);
    }
    // Compares each pair once: 20 live handles make 190 pairs.
    for (size_t l_Left = 0; l_Left < l_Live.size(); ++l_Left) {
        EXPECT_NE(l_Live[l_Left], 0u);
        for (size_t l_Right = l_Left + 1; l_Right < l_Live.size(); ++l_Right) {
            EXPECT_NE(l_Live[l_Left], l_Live[l_Right]);
        }
    }
    // 20 opened, 10 closed and 10 opened again leave 20, and the vendor has to agree with the
    // wrapper.
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 20u);
    EXPECT_EQ(m_Vendor.connectionCount(), 20u);
}

TEST_F(cTriggerManagerWrapperTest, ConnectionsOpenedAndClosedFromSeveralThreadsStayApart)
{
    // Requests, opens and closes of different chassis run at the same time,
    // as the static-settings tasks do beside client requests.
    const int kThreads = 4;
    const int kRounds = 40;
    std::atomic<int> l_Failures(0);
    std::vector<std::thread> l_Threads;
    for (int l_Thread = 0; l_Thread < kThreads; ++l_Thread) {
        // l_Thread is captured by value, since the loop changes it while the thread runs;
        // l_Failures by reference, which holds because the threads are joined before it goes out
        // of scope.
        l_Threads.emplace_back([this, l_Thread, &l_Failures] {
            // Chassis 10 to 13, one for each thread, so no thread sees another's reservations and
            // a wrong state can only come from mixed-up connections.
            const uint32_t l_Chassis = 10 + static_cast<uint32_t>(l_Thread);
            for (int l_Round = 0; l_Round < kRounds; ++l_Round) {
                tStatus l_Status;
                uint32_t l_Handle = 0;
                m_Wrapper.OpenChassis(kVendorLibrary, l_Chassis, "worker", &l_Handle, l_Status);
                // The line runs through 0 to 7, so in 40 rounds each line is reserved five times.
                // That works only because every round clears its reservation again.
                m_Wrapper.SetReservation(l_Handle, 1, l_Round % 8, 1, l_Status);
                int32_t l_State = 0;
                m_Wrapper.GetLineInformation(l_Handle, 1, l_Round % 8, &l_State, nullptr, nullptr, nullptr, l_Status);
                m_Wrapper.ClearAllRoutesAndReservations(l_Handle, l_Status);
                m_Wrapper.CloseChassis(l_Handle);
                // Looked at once for the whole round: the first error blocks the later requests
                // and stays in the status. State 1 is the reserved line, read before the clear.
                if (l_Status.code != 0 || l_State != 1) {
                    ++l_Failures;
                }
            }
        });
    }
    // The joins come before the counts are read; until then the threads are still changing them.
    for (std::thread& l_Thread : l_Threads) {
        l_Thread.join();
    }
    EXPECT_EQ(l_Failures.load(), 0);
    EXPECT_EQ(m_Wrapper.ConnectionCount(), 0u);
    EXPECT_EQ(m_Vendor.connectionCount(), 0u);
    // 4 threads with 40 rounds make 160 opens, and as many closes: none was lost or made twice.
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), static_cast<uint32_t>(kThreads * kRounds));
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), static_cast<uint32_t>(kThreads * kRounds));
}

} // namespace
} // namespace nQORPXITRM_4_0_1
