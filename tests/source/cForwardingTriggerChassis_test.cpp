// Tests of the chassis of another vendor: the vendor connection as clients
// come and go, the forwarding of requests to the stand-in vendor library,
// persistent recording after the vendor's success, the re-application of
// stored settings and the reconnection after a lost vendor session.
#include "source/cForwardingTriggerChassis.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"
#include "source/cThirdPartyChassisIdentifier.h"
#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "triggermanagerwrapper/tSimVendor.h"
#include "qorpxitrm.h"

namespace nQORPXITRM_4_0_1 {
namespace {

using nQorTest::kVendorClearAll;
using nQorTest::kVendorClose;
using nQorTest::kVendorLibrary;
using nQorTest::kVendorLibraryWithoutLineInformation;
using nQorTest::kVendorOpen;
using nQorTest::kVendorSetReservation;
using nQorTest::kVendorSetReservationMultiple;
using nQorTest::kVendorSetRoute;
using nQorTest::tSimVendor;

// This number goes to the vendor as the first argument of its open call and is the first argument
// of m_Vendor.line(). It is separate from the digit inside kChassisKey, which only selects the
// stored entry.
const uint32_t kChassisNumber = 7;
// The stored files written by some tests repeat this text as their ChassisID. If the key changes
// here and not there, the chassis finds no stored entry and those tests start from empty settings.
const char* const kChassisKey = "PXIeChassis(VND-7)";
const char* const kStorageFolder = "QOR-RT/SYSTEM/pxi";
const char* const kStorageFile = "QOR-RT/SYSTEM/pxi/pxitriggers.json";

// The key selects the stored entry and the library name selects what OpenThirdParty loads, so a
// test can vary either one alone. The result is returned as the interface because that is what the
// chassis constructor is given.
boost::shared_ptr<iChassisIdentifier> makeIdentifier(const char* a_pKey, const char* a_pLibrary = kVendorLibrary)
{
    boost::shared_ptr<cThirdPartyChassisIdentifier> l_Identifier =
        boost::make_shared<cThirdPartyChassisIdentifier>("Vendor", a_pLibrary);
    l_Identifier->m_Manufacturer = "Vendor";
    l_Identifier->m_Model = "Model 18";
    l_Identifier->m_ChassisKey = a_pKey;
    return l_Identifier;
}

// Gives each test a private disk, a simulated vendor and one wrapper. The configuration is created
// on demand, and every chassis made through the helpers is kept in m_Chassis, so it lives on until
// TearDown even when the test's own pointer is gone.
class cForwardingTriggerChassisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // vendor library that could not be set up.
        ASSERT_TRUE(m_Vendor.usable());
        m_Root.makeFolder(kStorageFolder);
        tStatus l_Status;
        m_Wrapper = boost::make_shared<cTriggerManagerWrapper>(l_Status);
        ASSERT_STATUS_OK(l_Status);
    }

    void TearDown() override
    {
        // The chassis were built from the wrapper and the configuration, so they are dropped
        // before both. The test body's local pointers are already gone here, which makes these the
        // fixture's last references to them.
        m_Chassis.clear();
        m_Wrapper.reset();
        m_Configuration.reset();
    }

    // The configuration as read from the private disk now.
    cBootPersistentTriggerConfiguration& configuration()
    {
        // Created at the first call and then shared by every chassis of the test. A test that
        // wants stored settings must therefore write the storage file before its first makeChassis
        // or openChassis.
        if (!m_Configuration) {
            m_Configuration = boost::make_shared<cBootPersistentTriggerConfiguration>(
                boost::make_shared<cBootPersistentTriggerEntryFactory>(), boost::make_shared<cBootPersistentStorage>());
        }
        return *m_Configuration;
    }

    // Builds a chassis without opening it: its library handle and open count are still 0. Only
    // OpenThirdParty brings the vendor in.
    boost::shared_ptr<cForwardingTriggerChassis> makeChassis(const char* a_pKey = kChassisKey,
                                                             const char* a_pLibrary = kVendorLibrary)
    {
        tStatus l_Status;
        boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = boost::make_shared<cForwardingTriggerChassis>(
            m_Wrapper, makeIdentifier(a_pKey, a_pLibrary), configuration(), l_Status);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // so cannot be used in a function that returns one.
        EXPECT_STATUS_OK(l_Status);
        m_Chassis.push_back(l_Chassis);
        return l_Chassis;
    }

    // A chassis opened once by client A.
    boost::shared_ptr<cForwardingTriggerChassis> openChassis()
    {
        // Leaves one vendor open in the call log and an open count of 1. Tests that count opens
        // start from there: a reconnection that reopens brings the vendor's open calls to 2, not
        // 1.
        boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = makeChassis();
        tStatus l_Status;
        l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Status);
        EXPECT_STATUS_OK(l_Status);
        return l_Chassis;
    }

    std::string storedFile() const { return m_Root.readFile(kStorageFile); }

    // GetLibraryHandle gives the wrapper's handle, while the vendor's log shows the vendor's own
    // handle. This looks up the connection to get from one to the other. A closed chassis yields
    // "none", so a comparison fails with readable text instead of dereferencing a null pointer.
    std::string vendorHandleText(const cForwardingTriggerChassis& a_Chassis)
    {
        boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> l_Lib =
            m_Wrapper->FindConnection(a_Chassis.GetLibraryHandle());
        return l_Lib ? std::to_string(l_Lib->m_VendorHandle) : std::string("none");
    }

    // Members are destroyed in reverse order of declaration, so the private disk and the simulated
    // vendor outlive the wrapper, the configuration and the chassis that use them.
    nQorTest::tTestRoot m_Root;
    tSimVendor m_Vendor;
    boost::shared_ptr<cTriggerManagerWrapper> m_Wrapper;
    boost::shared_ptr<cBootPersistentTriggerConfiguration> m_Configuration;
    std::vector<boost::shared_ptr<cForwardingTriggerChassis> > m_Chassis;
    // The same text that openChassis passes as the connection's label. Requests made with m_LabelB
    // therefore show where the request's label is used and where the connection's label is used.
    const tClientLabel m_LabelA = MakeClientLabel("client A");
    const tClientLabel m_LabelB = MakeClientLabel("client B");
};

// The vendor is opened by the first client and closed by the last; opens and closes in between
// only change the count. Traced here, the count goes 0, 1, 2, 1, 0 with one vendor open and one
// vendor close.
TEST_F(cForwardingTriggerChassisTest, TwoClientsShareOneVendorConnection)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = makeChassis();
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), 0u);
    tStatus l_Status;
    l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Status);
    const uint32_t l_Handle = l_Chassis->GetLibraryHandle();
    l_Chassis->OpenThirdParty(kChassisNumber, "client B", l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_NE(l_Handle, 0u);
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), l_Handle);
    EXPECT_EQ(l_Chassis->GetOpenCount(), 2u);
    EXPECT_EQ(m_Wrapper->ConnectionCount(), 1u) << "one connection, one load of the library";
    // The log holds one entry although two clients opened, and that entry carries "client A": the
    // second client's label does not reach the vendor. The size is asserted fatally because the
    // next line indexes the log.
    ASSERT_EQ(m_Vendor.calls().size(), 1u);
    EXPECT_EQ(m_Vendor.calls()[0], "PXISA_ChassisTrig_OpenChassis(7,client A)=0");

    l_Chassis->Close();
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 0u);
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), l_Handle);
    // The connection still serves the remaining client.
    l_Chassis->SetReservation(m_LabelB, 1, 2, 1, false, l_Status);
    EXPECT_STATUS_OK(l_Status);

    l_Chassis->Close();
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 1u);
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), 0u);
    EXPECT_EQ(m_Wrapper->ConnectionCount(), 0u);
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);

    // The count is unsigned, so a surplus close that decremented it would wrap to a huge value and
    // the chassis would look open. It has to stay at 0.
    const size_t l_CallsAfterClose = m_Vendor.calls().size();
    l_Chassis->Close();
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
    EXPECT_EQ(m_Vendor.calls().size(), l_CallsAfterClose) << "a third close reaches nobody";
}

TEST_F(cForwardingTriggerChassisTest, LastCloseReleasesTheVendorLibrary)
{
    // This test gives up its own load, so only the chassis keeps the library.
    m_Vendor.unload();
    // The final check only means something if nothing else in the process holds the library at
    // this point, so the test stops here if something does.
    ASSERT_FALSE(nQorTest::isModuleLoaded(kVendorLibrary));

    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = makeChassis();
    tStatus l_Status;
    l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Status);
    l_Chassis->OpenThirdParty(kChassisNumber, "client B", l_Status);
    ASSERT_STATUS_OK(l_Status);
    l_Chassis->Close();
    // One client is left, so the load must survive the first close. Unloading now would leave the
    // remaining client with a connection into a library that is gone.
    EXPECT_TRUE(nQorTest::isModuleLoaded(kVendorLibrary));
    l_Chassis->Close();
    EXPECT_FALSE(nQorTest::isModuleLoaded(kVendorLibrary));
}

// Both chassis use the same library but differ in key and number. Closing the first must neither
// close the second's connection nor redirect its requests.
TEST_F(cForwardingTriggerChassisTest, TwoChassisOfTheSameVendorHaveConnectionsOfTheirOwn)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_First = makeChassis("PXIChassis(1)");
    boost::shared_ptr<cForwardingTriggerChassis> l_Second = makeChassis("PXIChassis(2)");
    tStatus l_Status;
    l_First->OpenThirdParty(1, "client A", l_Status);
    l_Second->OpenThirdParty(2, "client A", l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 2u);
    EXPECT_EQ(m_Wrapper->ConnectionCount(), 2u) << "two connections, two loads";
    EXPECT_NE(l_First->GetLibraryHandle(), l_Second->GetLibraryHandle());

    l_First->Close();
    EXPECT_EQ(m_Vendor.connectionCount(), 1u);
    l_Second->SetReservation(m_LabelA, 3, 3, 1, false, l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The arguments are chassis number, bus and line. Across these tests a line's state is 0 when
    // free, 1 when reserved and 2 when it is reserved and also has a route into it.
    EXPECT_EQ(m_Vendor.line(2, 3, 3).m_State, 1);
    EXPECT_EQ(m_Vendor.line(1, 3, 3).m_State, 0) << "the request went to the second chassis";

    // A fresh status, because a status already in error makes later requests return without
    // acting. The error expected here is kept apart from l_Status for that reason.
    tStatus l_Closed;
    l_First->SetReservation(m_LabelA, 3, 4, 1, false, l_Closed);
    EXPECT_STATUS_CODE(l_Closed, kPXISA_ErrorInvalidParameter);
}

// Covers the six kinds of request after the last close. Each must be refused before it reaches the
// vendor, and the persistent ones must leave neither a file nor a stored setting behind.
TEST_F(cForwardingTriggerChassisTest, RequestsWithoutAnOpenConnectionAreRefused)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    l_Chassis->Close();
    const size_t l_Calls = m_Vendor.calls().size();
    const int32_t l_Buses[] = {1};
    const int32_t l_Lines[] = {1};
    int32_t l_Failed = 42;

    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 1, 1, true, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    for (int l_Step = 0; l_Step < 5; ++l_Step) {
        SCOPED_TRACE(l_Step);
        // Each step needs its own status. If the error of step 0 were carried into step 1, step 1
        // would do nothing and still show the expected code, so the check would pass without
        // testing that request.
        tStatus l_Each;
        switch (l_Step) {
        case 0: l_Chassis->SetReservationMultiple(m_LabelA, 1, l_Buses, l_Lines, true, &l_Failed, l_Each); break;
        case 1: l_Chassis->SetRoute(m_LabelA, 0, 1, 1, 1, 0, true, l_Each); break;
        case 2: l_Chassis->ClearRoute(m_LabelA, -1, -1, 1, 1, true, l_Each); break;
        case 3: l_Chassis->GetLineInformation(1, 1, nullptr, nullptr, nullptr, nullptr, l_Each); break;
        default: l_Chassis->ClearAllRoutesAndReservations(m_LabelA, true, l_Each); break;
        }
        EXPECT_STATUS_CODE(l_Each, kPXISA_ErrorInvalidParameter);
    }
    EXPECT_EQ(m_Vendor.calls().size(), l_Calls);
    EXPECT_FALSE(m_Root.exists(kStorageFile)) << "nothing was recorded";
    EXPECT_FALSE(l_Chassis->GetEntry()->HasSettings());
}

// An open that fails at any stage must leave the chassis as if it had not been tried: count 0,
// handle 0 and no connection in the wrapper. Otherwise the next client would be counted as a
// second one and the vendor would not be opened for it.
TEST_F(cForwardingTriggerChassisTest, FailedOpenCountsNoOpen)
{
    struct tCase {
        const char* m_Library;
        int32_t m_VendorOpenResult;
        int32_t m_Expected;
    };
    // In the first two rows the library itself cannot be used, so the vendor's open result of 0
    // plays no part and the code is this component's own. In the third the library loads and the
    // vendor refuses, and the vendor's code comes through unchanged.
    const tCase l_Cases[] = {
        {kVendorLibraryWithoutLineInformation, 0, kQorPxiTrm_ErrorInvalidParameter},
        {"qorsim_absent_vendor.dll", 0, kQorPxiTrm_ErrorInvalidParameter},
        {kVendorLibrary, kPXISA_ErrorLineReservedByOther, kPXISA_ErrorLineReservedByOther},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Library);
        // A result set here stays in force until it is replaced, so each row sets its own.
        m_Vendor.setResult(kVendorOpen, l_Case.m_VendorOpenResult);
        boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = makeChassis(kChassisKey, l_Case.m_Library);
        tStatus l_Status;
        l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Expected);
        EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
        EXPECT_EQ(l_Chassis->GetLibraryHandle(), 0u);
        EXPECT_EQ(m_Wrapper->ConnectionCount(), 0u);
        // A close after a failed open must not reach the vendor, which has no connection to close.
        l_Chassis->Close();
        EXPECT_EQ(m_Vendor.callCount(kVendorClose), 0u);
    }
    // Once the vendor accepts, the next open is the first one again.
    m_Vendor.setResult(kVendorOpen, 0);
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = makeChassis();
    tStatus l_Status;
    l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Chassis->GetOpenCount(), 1u);
}

// A status that arrives in error blocks the open and every request, and keeps its first code.
// Callers can therefore chain several calls on one status and check it once at the end.
TEST_F(cForwardingTriggerChassisTest, StatusInErrorChangesNothing)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = makeChassis();
    tStatus l_Status;
    l_Status.code = -99;
    l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Status);
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
    // The chassis is really opened with a second status. Without this the requests below would be
    // stopped by the missing connection, and the test would not show that the incoming error stops
    // them.
    tStatus l_Open;
    l_Chassis->OpenThirdParty(kChassisNumber, "client A", l_Open);
    const size_t l_Calls = m_Vendor.calls().size();
    l_Chassis->SetReservation(m_LabelA, 1, 1, 1, true, l_Status);
    l_Chassis->SetRoute(m_LabelA, 0, 1, 1, 1, 0, true, l_Status);
    l_Chassis->ClearRoute(m_LabelA, 0, 1, 1, 1, true, l_Status);
    l_Chassis->GetLineInformation(1, 1, nullptr, nullptr, nullptr, nullptr, l_Status);
    l_Chassis->ClearAllRoutesAndReservations(m_LabelA, true, l_Status);
    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_EQ(l_Status.code, -99);
    EXPECT_EQ(m_Vendor.calls().size(), l_Calls) << m_Vendor.callLog();
}

// The two missing arguments give different codes. The objects are built directly because
// makeChassis expects a construction without error.
TEST_F(cForwardingTriggerChassisTest, ConstructionNeedsAWrapperAndAnIdentifier)
{
    tStatus l_NoWrapper;
    cForwardingTriggerChassis l_WithoutWrapper(boost::shared_ptr<cTriggerManagerWrapper>(),
                                               makeIdentifier(kChassisKey), configuration(), l_NoWrapper);
    EXPECT_STATUS_CODE(l_NoWrapper, kPXISA_ErrorInvalidParameter);

    tStatus l_NoIdentifier;
    cForwardingTriggerChassis l_WithoutIdentifier(m_Wrapper, boost::shared_ptr<iChassisIdentifier>(),
                                                  configuration(), l_NoIdentifier);
    EXPECT_STATUS_CODE(l_NoIdentifier, kQorPxiTrm_ErrorNotInitialized);
}

// The vendor's calls take fewer arguments than the chassis' own requests. The label, the route
// mode, the persistent flag and the source of a cleared route stay behind; the call log shows
// exactly what is passed on. Since an error would stick in l_Status, the one check near the end
// covers all the requests.
TEST_F(cForwardingTriggerChassisTest, RequestsReachTheVendorAsItsStandardCallsTakeThem)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    const std::string l_Vendor = vendorHandleText(*l_Chassis);
    tStatus l_Status;
    // Another label than the connection's: the vendor sees its one client.
    l_Chassis->SetReservation(m_LabelB, 2, 6, 1, false, l_Status);
    EXPECT_EQ(m_Vendor.calls().back(), "PXISA_ChassisTrig_SetReservation(" + l_Vendor + ",2,6,1)=0");
    l_Chassis->SetRoute(m_LabelB, 1, 3, 2, 6, 1, false, l_Status);
    EXPECT_EQ(m_Vendor.calls().back(), "PXISA_ChassisTrig_SetRoute(" + l_Vendor + ",1,3,2,6)=0")
        << "the route mode is not passed on";

    // Start values that the vendor would not return here, so the checks below prove that each
    // output was written by the call.
    int32_t l_State = -1;
    int32_t l_SourceBus = -1;
    int32_t l_SourceLine = -1;
    char l_Owner[256] = "untouched";
    l_Chassis->GetLineInformation(2, 6, &l_State, &l_SourceBus, &l_SourceLine, l_Owner, l_Status);
    EXPECT_EQ(l_State, 2);
    EXPECT_EQ(l_SourceBus, 1);
    EXPECT_EQ(l_SourceLine, 3);
    EXPECT_STREQ(l_Owner, "client A") << "the vendor knows the connection's label";

    l_Chassis->ClearRoute(m_LabelB, 1, 3, 2, 6, false, l_Status);
    EXPECT_EQ(m_Vendor.calls().back(), "PXISA_ChassisTrig_ClearRoute(" + l_Vendor + ",2,6)=0")
        << "the source is not passed on";
    const int32_t l_Buses[] = {3, 4};
    const int32_t l_Lines[] = {0, 0};
    int32_t l_Failed = 5;
    l_Chassis->SetReservationMultiple(m_LabelB, 2, l_Buses, l_Lines, false, &l_Failed, l_Status);
    EXPECT_EQ(m_Vendor.calls().back(), "PXISA_ChassisTrig_SetReservationMultiple(" + l_Vendor + ",2,3:0,4:0)=0");
    // On success the failing index is overwritten with -1, so the 5 from before the call does not
    // survive.
    EXPECT_EQ(l_Failed, -1);
    l_Chassis->ClearAllRoutesAndReservations(m_LabelB, false, l_Status);
    EXPECT_EQ(m_Vendor.calls().back(), "PXISA_ChassisTrig_ClearAllRoutesAndReservations(" + l_Vendor + ")=0");
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 6).m_State, 0);
    EXPECT_FALSE(m_Root.exists(kStorageFile)) << "requests that are not persistent store nothing";
}

TEST_F(cForwardingTriggerChassisTest, VendorWarningReachesTheCaller)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    // A persistent route is only recorded if its destination has a stored reservation, so this
    // reservation has to be persistent too.
    l_Chassis->SetReservation(m_LabelA, 1, 1, 1, true, l_Status);
    // A positive code is a warning: the simulated vendor still makes the route and returns 1. The
    // chassis has to hand the 1 to the caller and go on to record the route.
    m_Vendor.setResult(kVendorSetRoute, 1);
    l_Chassis->SetRoute(m_LabelA, 0, 1, 1, 1, 0, true, l_Status);
    EXPECT_STATUS_CODE(l_Status, 1);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 1).m_State, 2);
    // A warning is no failure: the persistent route is recorded.
    ASSERT_EQ(l_Chassis->GetEntry()->GetRoutes().size(), 1u);
    EXPECT_EQ(l_Chassis->GetEntry()->GetRoutes()[0].sourceBus, 0);
}

// The connection belongs to "client A" while the requests come from "client B". The vendor sees
// only the former, so the stored label must be taken from the request.
TEST_F(cForwardingTriggerChassisTest, PersistentRequestsAreRecordedAfterTheVendorAccepted)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelB, 1, 3, 1, true, l_Status);
    l_Chassis->SetRoute(m_LabelB, 0, 3, 1, 3, 0, true, l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 2);

    const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry = l_Chassis->GetEntry();
    ASSERT_EQ(l_Entry->GetReservations().size(), 1u);
    EXPECT_EQ(l_Entry->GetReservations()[0].clientLabel, "client B") << "stored under the request's label";
    ASSERT_EQ(l_Entry->GetRoutes().size(), 1u);
    EXPECT_EQ(l_Entry->GetRoutes()[0].destinationLine, 3);

    // What was saved is what a fresh configuration reads back.
    cBootPersistentTriggerConfiguration l_Fresh(boost::make_shared<cBootPersistentTriggerEntryFactory>(),
                                                boost::make_shared<cBootPersistentStorage>());
    tStatus l_Read;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Reread = l_Fresh.GetOrCreateEntry(kChassisKey, l_Read);
    ASSERT_STATUS_OK(l_Read);
    // GetOrCreateEntry would also hand back an entry if none had been saved, so its success proves
    // little. The sizes and values are what show that the settings reached the disk.
    ASSERT_EQ(l_Reread->GetReservations().size(), 1u);
    EXPECT_EQ(l_Reread->GetReservations()[0].clientLabel, "client B");
    ASSERT_EQ(l_Reread->GetRoutes().size(), 1u);
    EXPECT_EQ(l_Reread->GetRoutes()[0].sourceBus, 0);
    EXPECT_EQ(l_Reread->GetRoutes()[0].destinationBus, 1);
}

TEST_F(cForwardingTriggerChassisTest, ClearRouteRemovesTheStoredRouteIntoTheDestination)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 3, 1, true, l_Status);
    l_Chassis->SetRoute(m_LabelA, 0, 3, 1, 3, 0, true, l_Status);
    ASSERT_EQ(l_Chassis->GetEntry()->GetRoutes().size(), 1u);

    l_Chassis->ClearRoute(m_LabelA, -1, -1, 1, 3, true, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 1) << "the vendor's route into the destination is gone";
    EXPECT_TRUE(l_Chassis->GetEntry()->GetRoutes().empty());
    EXPECT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u);
    // When the last route goes, the "Routes" member disappears from the file altogether; it is not
    // left as an empty list.
    EXPECT_EQ(storedFile().find("Routes"), std::string::npos) << storedFile();
}

// The vendor is asked first and the record is changed only after it accepts. A refused request
// must leave both the entry in memory and the file's text as they were.
TEST_F(cForwardingTriggerChassisTest, RefusedPersistentRouteLeavesTheStoredSettingsUnchanged)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 3, 1, true, l_Status);
    ASSERT_STATUS_OK(l_Status);
    const std::string l_Before = storedFile();
    // Without this check, two empty strings would compare equal below and the test would prove
    // nothing.
    ASSERT_FALSE(l_Before.empty());

    m_Vendor.setResult(kVendorSetRoute, kPXISA_ErrorLineDriven);
    l_Chassis->SetRoute(m_LabelA, 0, 3, 1, 3, 0, true, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineDriven);
    EXPECT_TRUE(l_Chassis->GetEntry()->GetRoutes().empty());
    EXPECT_EQ(storedFile(), l_Before);

    // The same holds for every persistent request the vendor refuses.
    tStatus l_Refused;
    m_Vendor.setResult(kVendorSetReservation, kPXISA_ErrorLineReservedByOther);
    l_Chassis->SetReservation(m_LabelA, 2, 2, 1, true, l_Refused);
    EXPECT_STATUS_CODE(l_Refused, kPXISA_ErrorLineReservedByOther);
    tStatus l_RefusedAll;
    // Only the result of this one call is forced; the session itself is not lost. The stored
    // reservation must survive, since the vendor did not clear anything.
    m_Vendor.setResult(kVendorClearAll, kPXISA_ErrorSessionLost);
    l_Chassis->ClearAllRoutesAndReservations(m_LabelA, true, l_RefusedAll);
    EXPECT_STATUS_CODE(l_RefusedAll, kPXISA_ErrorSessionLost);
    EXPECT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u);
    EXPECT_EQ(storedFile(), l_Before);
}

// The vendor and the record can disagree after an error. The mode is not passed to the vendor, so
// the vendor makes the route; the stored settings then refuse mode 1, and the vendor's route is
// not undone. An error from a persistent SetRoute therefore does not prove that the line has no
// route.
TEST_F(cForwardingTriggerChassisTest, PersistentModeOneRouteIsMadeByTheVendorThenRefusedByTheStoredSettings)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 3, 1, true, l_Status);
    ASSERT_STATUS_OK(l_Status);
    const std::string l_Before = storedFile();

    l_Chassis->SetRoute(m_LabelA, 0, 3, 1, 3, 1, true, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(m_Vendor.callCount(kVendorSetRoute), 1u);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 2) << "the vendor's route stays";
    EXPECT_TRUE(l_Chassis->GetEntry()->GetRoutes().empty());
    EXPECT_EQ(storedFile(), l_Before);
}

TEST_F(cForwardingTriggerChassisTest, PersistentRouteNeedsAStoredReservationOfItsDestination)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 3, 1, false, l_Status);
    l_Chassis->SetRoute(m_LabelA, 0, 3, 1, 3, 0, true, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 2);
    EXPECT_FALSE(m_Root.exists(kStorageFile));
}

TEST_F(cForwardingTriggerChassisTest, RecordingFailureOfAMultipleReservationReportsTheFailingIndex)
{
    // A stored reservation of bus 2 line 5 from an earlier run, unknown to
    // the vendor now.
    m_Root.writeFile(kStorageFile,
                     "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"PXIeChassis(VND-7)\",\"Reservations\":"
                     "[{\"ClientLabel\":\"old client\",\"Bus\":2,\"Line\":5}]}]}");
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    ASSERT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u);

    const int32_t l_Buses[] = {2, 2};
    const int32_t l_Lines[] = {4, 5};
    int32_t l_Failed = 99;
    tStatus l_Status;
    // The vendor accepts both lines. Recording then takes 2:4 at index 0 and meets the existing
    // 2:5 at index 1, so the index reported is 1. The 2:4 already taken must be given up again,
    // which leaves one stored reservation and not two.
    l_Chassis->SetReservationMultiple(m_LabelA, 2, l_Buses, l_Lines, true, &l_Failed, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(l_Failed, 1);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 4).m_State, 1) << "the vendor's reservations stay";
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 5).m_State, 1);
    EXPECT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u) << "all or nothing";

    // The vendor's own failure index comes through as well, storing nothing.
    tStatus l_Vendor;
    const int32_t l_Again[] = {3, 2};
    const int32_t l_AgainLines[] = {0, 4};
    l_Chassis->SetReservationMultiple(m_LabelA, 2, l_Again, l_AgainLines, true, &l_Failed, l_Vendor);
    EXPECT_STATUS_CODE(l_Vendor, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(l_Failed, 1);
    EXPECT_EQ(m_Vendor.callCount(kVendorSetReservationMultiple), 2u);
    EXPECT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u);
}

TEST_F(cForwardingTriggerChassisTest, PersistentClearAllClearsTheStoredSettings)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 3, 1, true, l_Status);
    l_Chassis->SetReservation(m_LabelA, 1, 4, 1, true, l_Status);
    // A state of 0 releases the line. With the persistent flag it also removes the record, so of
    // 1:3 and 1:4 only 1:3 stays stored.
    l_Chassis->SetReservation(m_LabelA, 1, 4, 0, true, l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u) << "a persistent release removes the record";

    // Without the persistent flag only the vendor is cleared. The stored reservation stays and
    // would be made again by the next ApplyStaticSettings.
    l_Chassis->ClearAllRoutesAndReservations(m_LabelA, false, l_Status);
    EXPECT_EQ(l_Chassis->GetEntry()->GetReservations().size(), 1u);
    l_Chassis->ClearAllRoutesAndReservations(m_LabelA, true, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_FALSE(l_Chassis->GetEntry()->HasSettings());
    EXPECT_EQ(storedFile().find("Reservations"), std::string::npos) << storedFile();
}

// The clear is not conditional on having something to re-apply. Otherwise a chassis with no stored
// settings would keep whatever reservations and routes earlier clients had left with the vendor.
TEST_F(cForwardingTriggerChassisTest, ApplyStaticSettingsWithoutStoredSettingsStillClearsTheVendor)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 1, 1, false, l_Status);
    l_Chassis->SetReservation(m_LabelA, 2, 1, 1, false, l_Status);
    l_Chassis->SetRoute(m_LabelA, 1, 1, 2, 1, 0, false, l_Status);
    ASSERT_STATUS_OK(l_Status);

    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Vendor.callCount(kVendorClearAll), 1u);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 1).m_State, 0);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 1).m_State, 0);
    EXPECT_FALSE(m_Root.exists(kStorageFile));
}

// Each stored reservation is followed at once by the route into the same line. The file lists the
// route into 2:0 first, yet the calls go 1:3, its route, 2:0, its route: the order follows the
// reservations, not the list of routes.
TEST_F(cForwardingTriggerChassisTest, ApplyStaticSettingsClearsFirstThenRemakesTheStoredSettings)
{
    m_Root.writeFile(kStorageFile,
                     "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"PXIeChassis(VND-7)\","
                     "\"Reservations\":[{\"ClientLabel\":\"keeper\",\"Bus\":1,\"Line\":3},"
                     "{\"ClientLabel\":\"keeper\",\"Bus\":2,\"Line\":0}],"
                     "\"Routes\":[{\"Source\":{\"Bus\":1,\"Line\":0},\"Destination\":{\"Bus\":2,\"Line\":0},\"Flag\":0},"
                     "{\"Source\":{\"Bus\":0,\"Line\":3},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":0}]}]}");
    const std::string l_Before = storedFile();
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    // This reservation is not stored, so the clear must remove it and nothing may bring it back.
    l_Chassis->SetReservation(m_LabelA, 4, 4, 1, false, l_Status);
    const std::string l_Vendor = vendorHandleText(*l_Chassis);

    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // Held in one local vector so that both iterators below belong to the same container. The size
    // check before their use keeps end() - 5 within it.
    const std::vector<std::string> l_Calls = m_Vendor.calls();
    ASSERT_GE(l_Calls.size(), 5u);
    const std::vector<std::string> l_Expected = {
        "PXISA_ChassisTrig_ClearAllRoutesAndReservations(" + l_Vendor + ")=0",
        "PXISA_ChassisTrig_SetReservation(" + l_Vendor + ",1,3,1)=0",
        "PXISA_ChassisTrig_SetRoute(" + l_Vendor + ",0,3,1,3)=0",
        "PXISA_ChassisTrig_SetReservation(" + l_Vendor + ",2,0,1)=0",
        "PXISA_ChassisTrig_SetRoute(" + l_Vendor + ",1,0,2,0)=0",
    };
    EXPECT_EQ(std::vector<std::string>(l_Calls.end() - 5, l_Calls.end()), l_Expected);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 4, 4).m_State, 0);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 2);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 0).m_State, 2);
    EXPECT_EQ(storedFile(), l_Before) << "re-making the settings records nothing";
}

TEST_F(cForwardingTriggerChassisTest, ApplyStaticSettingsIgnoresAFailingClear)
{
    m_Root.writeFile(kStorageFile,
                     "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"PXIeChassis(VND-7)\","
                     "\"Reservations\":[{\"ClientLabel\":\"keeper\",\"Bus\":1,\"Line\":3}]}]}");
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    m_Vendor.setResult(kVendorClearAll, kPXISA_ErrorLineReservedByOther);
    tStatus l_Status;
    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 1);

    // A failure while re-making the settings is reported.
    tStatus l_Again;
    l_Chassis->ApplyStaticSettings(l_Again);
    EXPECT_STATUS_CODE(l_Again, kPXISA_ErrorLineAlreadyReserved) << "the vendor already holds the reservation";
}

// With a single open, Reconnect can close the vendor connection and open a new one. It then
// re-applies the stored settings, so 1:3 and its route return, while the reservation of 2:2, made
// without the persistent flag, is lost.
TEST_F(cForwardingTriggerChassisTest, ReconnectWithOneOpenReopensAndRemakesTheStoredSettings)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->SetReservation(m_LabelA, 1, 3, 1, true, l_Status);
    l_Chassis->SetRoute(m_LabelA, 0, 3, 1, 3, 0, true, l_Status);
    l_Chassis->SetReservation(m_LabelA, 2, 2, 1, false, l_Status);
    ASSERT_STATUS_OK(l_Status);
    // The vendor's handle is remembered and not the wrapper's, because it is the vendor's handle
    // that shows whether a new session was really opened.
    const uint32_t l_OldVendorHandle = m_Wrapper->FindConnection(l_Chassis->GetLibraryHandle())->m_VendorHandle;

    m_Vendor.loseSession();
    tStatus l_Lost;
    l_Chassis->SetReservation(m_LabelA, 2, 3, 1, false, l_Lost);
    EXPECT_STATUS_CODE(l_Lost, kPXISA_ErrorSessionLost);

    EXPECT_TRUE(l_Chassis->Reconnect(kChassisNumber, m_LabelA));
    EXPECT_EQ(l_Chassis->GetOpenCount(), 1u);
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 1u);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 2u);
    EXPECT_EQ(m_Vendor.connectionCount(), 1u);
    // Fatal, because the next line dereferences the connection found under this handle.
    ASSERT_NE(l_Chassis->GetLibraryHandle(), 0u);
    EXPECT_NE(m_Wrapper->FindConnection(l_Chassis->GetLibraryHandle())->m_VendorHandle, l_OldVendorHandle);
    // The entry fifth from the end must begin with the name of the open call. The four after it
    // match two clears, one reservation and one route, so nothing is sent to the new connection
    // before it has been opened.
    EXPECT_EQ(m_Vendor.calls()[m_Vendor.calls().size() - 5].find(kVendorOpen), 0u) << m_Vendor.callLog();
    // The stored settings are back; what was not stored is not.
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 2);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 2).m_State, 0);

    tStatus l_After;
    l_Chassis->SetReservation(m_LabelA, 2, 3, 1, false, l_After);
    EXPECT_STATUS_OK(l_After);
}

// The old connection is closed before the new one is tried, so a failed reopen leaves the chassis
// closed with a count of 0. No clear is sent, as there is no connection to carry it. A client has
// to open the chassis again.
TEST_F(cForwardingTriggerChassisTest, ReconnectFailsWhenTheReopenFails)
{
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    m_Vendor.loseSession();
    m_Vendor.setResult(kVendorOpen, kPXISA_ErrorLineReservedByOther);
    EXPECT_FALSE(l_Chassis->Reconnect(kChassisNumber, m_LabelA));
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), 0u);
    EXPECT_EQ(m_Vendor.callCount(kVendorClearAll), 0u);
}

// While a second client holds the chassis open, Reconnect does not replace the vendor connection:
// the count stays 2 and the handle stays the same. It can clear and re-apply on a working session,
// but cannot recover a lost one.
TEST_F(cForwardingTriggerChassisTest, ReconnectWithTwoOpensKeepsTheConnection)
{
    m_Root.writeFile(kStorageFile,
                     "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"PXIeChassis(VND-7)\","
                     "\"Reservations\":[{\"ClientLabel\":\"keeper\",\"Bus\":1,\"Line\":3}]}]}");
    boost::shared_ptr<cForwardingTriggerChassis> l_Chassis = openChassis();
    tStatus l_Status;
    l_Chassis->OpenThirdParty(kChassisNumber, "client B", l_Status);
    // Not stored, so it shows that the clear took effect: 2:2 ends free, while 1:3 from the file
    // ends reserved.
    l_Chassis->SetReservation(m_LabelA, 2, 2, 1, false, l_Status);
    ASSERT_STATUS_OK(l_Status);
    const uint32_t l_Handle = l_Chassis->GetLibraryHandle();

    // On a working connection the clear and the re-application run on it.
    EXPECT_TRUE(l_Chassis->Reconnect(kChassisNumber, m_LabelA));
    EXPECT_EQ(l_Chassis->GetOpenCount(), 2u);
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), l_Handle);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 1u);
    EXPECT_EQ(m_Vendor.callCount(kVendorClose), 0u);
    EXPECT_EQ(m_Vendor.callCount(kVendorClearAll), 2u) << "Reconnect's clear, then ApplyStaticSettings' clear";
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 2, 2).m_State, 0);
    EXPECT_EQ(m_Vendor.line(kChassisNumber, 1, 3).m_State, 1);

    // A lost session cannot be mended without a new connection.
    m_Vendor.loseSession();
    EXPECT_FALSE(l_Chassis->Reconnect(kChassisNumber, m_LabelA));
    // Unlike a failed reopen with a single client, this failure leaves the count and the handle in
    // place. Both clients still have to close before the vendor connection is given up.
    EXPECT_EQ(l_Chassis->GetOpenCount(), 2u);
    EXPECT_EQ(l_Chassis->GetLibraryHandle(), l_Handle);
    EXPECT_EQ(m_Vendor.callCount(kVendorOpen), 1u);
}

} // namespace
} // namespace nQORPXITRM_4_0_1
