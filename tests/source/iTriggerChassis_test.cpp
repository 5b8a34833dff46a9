// Tests of the logic both kinds of chassis share: construction, the helpers
// that record persistent requests, and the re-application of stored settings
// in stored order.
#include "source/iTriggerChassis.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"
#include "source/cQorChassisIdentifier.h"
#include "source/tOwnChassisTestSupport.h"
#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

using nQORPXITRM_4_0_1::cQorChassisIdentifier;
using nQORPXITRM_4_0_1::iChassisIdentifier;
using nQORPXITRM_4_0_1::iTriggerChassis;
using nQORPXITRM_4_0_1::MakeClientLabel;
using nQORPXITRM_4_0_1::tClientLabel;
using nQorTest::describe;
using nQorTest::storedReservation;
using nQorTest::storedRoute;

namespace {

// A chassis that only records the requests it receives; the a_FailAt-th
// request (1 = the first) records a_FailCode.
class cRecordingChassis : public iTriggerChassis {
public:
    // m_FailAt starts at 0, which makes no request fail: record compares it with the list size
    // after adding, and that size is at least 1 by then.
    cRecordingChassis(const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                      nQORPXITRM_4_0_1::cBootPersistentTriggerConfiguration& a_Configuration, tStatus& a_Status)
        : iTriggerChassis(a_Identifier, a_Configuration, a_Status), m_FailAt(0), m_FailCode(0)
    {
    }

    using iTriggerChassis::ClearStoredSettings;
    using iTriggerChassis::RemoveStoredRoute;
    using iTriggerChassis::StoreReservation;
    using iTriggerChassis::StoreReservations;
    using iTriggerChassis::StoreRoute;

    void Close() override {}
    void SetReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                        bool a_Persistent, tStatus& a_Status) override
    {
        record("reserve " + *a_Label + " " + std::to_string(a_Bus) + "/" + std::to_string(a_Line) + " " +
                   std::to_string(a_Reserve) + (a_Persistent ? " persistent" : ""),
               a_Status);
    }
    // Only the fact of the call is recorded. The output index is left as the caller set it, even
    // when record sets an error.
    void SetReservationMultiple(const tClientLabel&, int32_t, const int32_t*, const int32_t*, bool, int32_t*,
                                tStatus& a_Status) override
    {
        record("multiple", a_Status);
    }
    // The text names source, destination and mode in that order, for example "route client A
    // 2/0->1/0 m0".
    void SetRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, int32_t a_RouteMode, bool a_Persistent, tStatus& a_Status) override
    {
        record("route " + *a_Label + " " + std::to_string(a_SourceBus) + "/" + std::to_string(a_SourceLine) + "->" +
                   std::to_string(a_DestinationBus) + "/" + std::to_string(a_DestinationLine) + " m" +
                   std::to_string(a_RouteMode) + (a_Persistent ? " persistent" : ""),
               a_Status);
    }
    void ClearRoute(const tClientLabel&, int32_t, int32_t, int32_t, int32_t, bool, tStatus& a_Status) override
    {
        record("clear", a_Status);
    }
    // The output parameters are not written, so a caller must not read them after this call.
    void GetLineInformation(int32_t, int32_t, int32_t*, int32_t*, int32_t*, char*, tStatus& a_Status) override
    {
        record("info", a_Status);
    }
    void ClearAllRoutesAndReservations(const tClientLabel&, bool, tStatus& a_Status) override
    {
        record("clear all", a_Status);
    }

    // Like the chassis classes, a request does nothing once the status
    // holds an error.
    void record(const std::string& a_Request, tStatus& a_Status)
    {
        if (a_Status.isError()) {
            return;
        }
        m_Requests.push_back(a_Request);
        // The comparison comes after the push, so the failing request is itself in the list. With
        // m_FailAt at 1, the first request makes the size 1, the code is set, and later requests
        // with the same status are dropped by the check above.
        if (m_Requests.size() == m_FailAt) {
            QOR_SET_STATUS(a_Status, m_FailCode);
        }
    }

    std::vector<std::string> m_Requests;
    size_t m_FailAt;
    int32_t m_FailCode;
};

// Each test gets a fresh fixture, so entries and write counts start from nothing. The chassis
// objects are locals of the test bodies and are therefore destroyed before the configuration they
// were built on.
class iTriggerChassisTest : public ::testing::Test {
protected:
    iTriggerChassisTest() : m_Identifier(boost::make_shared<cQorChassisIdentifier>())
    {
        m_Identifier->m_Manufacturer = "Qor";
        // The chassis key is what the entry is stored under: the construction test reads this same
        // text back from GetChassisID.
        m_Identifier->m_ChassisKey = "PXIeChassis(42)";
    }

    nQorTest::tMemoryConfiguration m_Memory;
    boost::shared_ptr<cQorChassisIdentifier> m_Identifier;
};

} // namespace

TEST_F(iTriggerChassisTest, ConstructionWithoutIdentifierRecordsNotInitialized)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(boost::shared_ptr<iChassisIdentifier>(), m_Memory.m_Configuration, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorNotInitialized);
    EXPECT_FALSE(l_Chassis.GetEntry());
    // Without an identifier there is no key, so the configuration must not have gained an entry
    // either.
    EXPECT_TRUE(m_Memory.m_Configuration.GetEntries().empty());
}

TEST_F(iTriggerChassisTest, ConstructionTakesTheEntryOfTheChassisKey)
{
    tStatus l_Status;
    cRecordingChassis l_First(m_Identifier, m_Memory.m_Configuration, l_Status);
    // The second chassis has the same identifier, so it must find the entry the first one created
    // instead of adding another.
    cRecordingChassis l_Second(m_Identifier, m_Memory.m_Configuration, l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_First.GetEntry());
    EXPECT_EQ(std::string(l_First.GetEntry()->GetChassisID()), "PXIeChassis(42)");
    // This compares pointers, not contents: both chassis share one entry, so a setting stored
    // through one is visible through the other. The size of 1 below confirms that no duplicate was
    // added.
    EXPECT_EQ(l_First.GetEntry(), l_Second.GetEntry());
    EXPECT_EQ(m_Memory.m_Configuration.GetEntries().size(), 1u);
    EXPECT_EQ(l_First.GetOpenCount(), 0u);
    EXPECT_EQ(l_First.GetIdentifier(), m_Identifier);
}

TEST_F(iTriggerChassisTest, ConstructionWithStatusInErrorTakesNoEntry)
{
    tStatus l_Status;
    // The code only has to differ from what the constructor could report itself. Reading -9 back
    // afterwards shows that an earlier error is kept and not replaced.
    QOR_SET_STATUS(l_Status, -9);
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    EXPECT_STATUS_CODE(l_Status, -9);
    EXPECT_FALSE(l_Chassis.GetEntry());
}

TEST_F(iTriggerChassisTest, BaseOperationsDoNothing)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    // cRecordingChassis overrides none of the operations called from here to Reconnect, so these
    // calls reach the base class. The base must leave the status good, answer false to Reconnect
    // and pass nothing on to the request methods.
    l_Chassis.Initialize(l_Status);
    l_Chassis.Open(l_Status);
    l_Chassis.OpenThirdParty(3, "A", l_Status);
    l_Chassis.NotifyPowerResume(l_Status);
    l_Chassis.Shutdown();
    EXPECT_STATUS_OK(l_Status);
    EXPECT_FALSE(l_Chassis.Reconnect(3, MakeClientLabel("A")));
    EXPECT_TRUE(l_Chassis.m_Requests.empty());
}

TEST_F(iTriggerChassisTest, StoreReservationAddsRemovesAndAlwaysSaves)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    l_Chassis.StoreReservation(MakeClientLabel("A"), 1, 3, 1, l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetReservations()), "[A 1/3]");
    // One successful store makes one write. The counts that follow build on this: 2 after the
    // ignored reserve value, still 2 after the refusal, 3 after the release.
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 1u);
    // The storage prints its JSON unformatted, so there is no space after the colon. A formatted
    // print would break this search.
    EXPECT_NE(m_Memory.m_Storage->m_Text.find("\"ClientLabel\":\"A\""), std::string::npos);

    // Reserve values other than 0 and 1 change nothing, but still save.
    l_Chassis.StoreReservation(MakeClientLabel("A"), 1, 4, 2, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetReservations()), "[A 1/3]");
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 2u);

    // A stored line is refused whatever the label; the status then stops the save.
    l_Chassis.StoreReservation(MakeClientLabel("B"), 1, 3, 1, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 2u);

    // Release removes the line's record whatever its label.
    tStatus l_Release;
    // A new status is needed because l_Status still holds the refusal, and an error on entry would
    // stop the release. Client B releases the line that client A stored.
    l_Chassis.StoreReservation(MakeClientLabel("B"), 1, 3, 0, l_Release);
    EXPECT_STATUS_OK(l_Release);
    EXPECT_TRUE(l_Chassis.GetEntry()->GetReservations().empty());
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 3u);
}

// The pairs are 1/0, 2/4 and 2/5, and the last collides with the line stored for client B. The
// expected index is 2 because it counts from 0, and neither of the two free lines before it may
// remain stored.
TEST_F(iTriggerChassisTest, StoreReservationsIsAllOrNothingAndReportsTheIndex)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    l_Chassis.StoreReservation(MakeClientLabel("B"), 2, 5, 1, l_Status);
    const int32_t l_Buses[] = {1, 2, 2};
    const int32_t l_Lines[] = {0, 4, 5};
    // 99 cannot be an index into three pairs, so reading 2 afterwards proves that the call wrote
    // it.
    int32_t l_Failed = 99;
    l_Chassis.StoreReservations(MakeClientLabel("A"), 3, l_Buses, l_Lines, &l_Failed, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(l_Failed, 2);
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetReservations()), "[B 2/5]");

    tStatus l_Second;
    // A count of 2 leaves out the colliding third pair, so the same arrays now succeed. The new
    // records follow the existing one in request order.
    l_Chassis.StoreReservations(MakeClientLabel("A"), 2, l_Buses, l_Lines, &l_Failed, l_Second);
    EXPECT_STATUS_OK(l_Second);
    EXPECT_EQ(l_Failed, 2); // only a failure writes the index
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetReservations()), "[B 2/5][A 1/0][A 2/4]");
}

TEST_F(iTriggerChassisTest, StoreRouteNeedsAStoredReservationOfAnyClient)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    // No line is reserved yet, so the route is refused before anything is written.
    l_Chassis.StoreRoute(1, 0, 2, 0, 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 0u);

    tStatus l_Second;
    l_Chassis.StoreReservation(MakeClientLabel("other client"), 2, 0, 1, l_Second);
    l_Chassis.StoreRoute(1, 0, 2, 0, 0, l_Second);
    EXPECT_STATUS_OK(l_Second);
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetRoutes()), "[1/0->2/0 m0]");
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 2u);

    tStatus l_Twice;
    l_Chassis.StoreRoute(3, 0, 2, 0, 0, l_Twice);
    EXPECT_STATUS_CODE(l_Twice, kPXISA_ErrorLineDriven);
    tStatus l_ModeOne;
    // Reserving 2/1 first removes the other reason for a kPXISA_ErrorInvalidParameter, which
    // leaves route mode 1 as the cause of the refusal.
    l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 1, 1, l_ModeOne);
    l_Chassis.StoreRoute(1, 1, 2, 1, 1, l_ModeOne);
    EXPECT_STATUS_CODE(l_ModeOne, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetRoutes()), "[1/0->2/0 m0]");
}

TEST_F(iTriggerChassisTest, RemoveStoredRouteMatchesTheDestinationOnly)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 0, 1, l_Status);
    l_Chassis.StoreRoute(1, 0, 2, 0, 0, l_Status);
    // The stored source is 1/0 but 3/7 is passed. The route goes all the same, because the
    // destination alone identifies it. The three writes are the reservation, the route and this
    // removal.
    l_Chassis.RemoveStoredRoute(3, 7, 2, 0, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Chassis.GetEntry()->GetRoutes().empty());
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 3u);
    // Removing a route that is no longer stored is not an error, and it still saves, which makes
    // the fourth write.
    l_Chassis.RemoveStoredRoute(3, 7, 2, 0, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 4u);
}

TEST_F(iTriggerChassisTest, ClearStoredSettingsEmptiesTheEntryAndSaves)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 0, 1, l_Status);
    l_Chassis.StoreRoute(1, 0, 2, 0, 0, l_Status);
    l_Chassis.ClearStoredSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_FALSE(l_Chassis.GetEntry()->HasSettings());
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 3u);
    // After the clear the saved text must not mention reservations at all, so an entry without
    // settings does not leave an empty list behind.
    EXPECT_EQ(m_Memory.m_Storage->m_Text.find("Reservations"), std::string::npos);
}

TEST_F(iTriggerChassisTest, SaveFailureIsReported)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    // The switch is set after construction, so only the save made by the next request fails. The
    // storage throws, and the helper has to turn that exception into a status code instead of
    // letting it out.
    m_Memory.m_Storage->m_FailWrites = true;
    l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 0, 1, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorOSFault);
    // A request that is refused stores nothing: the entry is as before, so
    // that the next save does not write what was refused.
    EXPECT_EQ(describe(l_Chassis.GetEntry()->GetReservations()), "");
}

// Every helper whose save fails leaves the entry exactly as before the
// call, and a later good save writes only what was stored before.
TEST_F(iTriggerChassisTest, FailedSaveOfEveryHelperLeavesTheEntryAsBefore)
{
    // One row per helper: a name for the failure message and a call that runs the helper on the
    // given chassis.
    struct tCase {
        const char* m_Name;
        std::function<void(cRecordingChassis&, tStatus&)> m_Store;
    };
    // Every row would change the starting state of reservations 2/0 and 2/5 and route 1/0->2/0 if
    // its save worked. The new route goes into 2/5, which is reserved but not yet driven, so it
    // gets past the checks and reaches the save. A row refused earlier would report another code
    // and test nothing about undoing.
    const tCase kCases[] = {
        {"reserve", [](cRecordingChassis& a_C, tStatus& a_S) { a_C.StoreReservation(MakeClientLabel("B"), 2, 1, 1, a_S); }},
        {"release", [](cRecordingChassis& a_C, tStatus& a_S) { a_C.StoreReservation(MakeClientLabel("A"), 2, 0, 0, a_S); }},
        {"reserve several",
         [](cRecordingChassis& a_C, tStatus& a_S) {
             const int32_t l_Buses[] = {2, 3};
             const int32_t l_Lines[] = {4, 4};
             int32_t l_Failed = 99;
             a_C.StoreReservations(MakeClientLabel("B"), 2, l_Buses, l_Lines, &l_Failed, a_S);
         }},
        {"route", [](cRecordingChassis& a_C, tStatus& a_S) { a_C.StoreRoute(1, 5, 2, 5, 0, a_S); }},
        {"remove route", [](cRecordingChassis& a_C, tStatus& a_S) { a_C.RemoveStoredRoute(1, 0, 2, 0, a_S); }},
        {"clear", [](cRecordingChassis& a_C, tStatus& a_S) { a_C.ClearStoredSettings(a_S); }},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Each row has its own storage and configuration, so neither the failure switch nor
        // leftover records reach the next row.
        nQorTest::tMemoryConfiguration l_Memory;
        tStatus l_Status;
        cRecordingChassis l_Chassis(m_Identifier, l_Memory.m_Configuration, l_Status);
        l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 0, 1, l_Status);
        l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 5, 1, l_Status);
        l_Chassis.StoreRoute(1, 0, 2, 0, 0, l_Status);
        ASSERT_STATUS_OK(l_Status);
        // The text of the last good save is kept as the reference for the comparison at the end of
        // the loop.
        const std::string l_File = l_Memory.m_Storage->m_Text;
        l_Memory.m_Storage->m_FailWrites = true;
        // l_Status is still good here, which matters: an error on entry would keep the helper from
        // reaching the save.
        l_Case.m_Store(l_Chassis, l_Status);
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorOSFault);
        // Order counts as well as content. An undo of the release that put 2/0 back at the end
        // would give "[A 2/5][A 2/0]" and fail here.
        EXPECT_EQ(describe(l_Chassis.GetEntry()->GetReservations()), "[A 2/0][A 2/5]");
        EXPECT_EQ(describe(l_Chassis.GetEntry()->GetRoutes()), describe(std::vector<nQORPXITRM_4_0_1::tStoredRoute>{storedRoute(1, 0, 2, 0)}));
        l_Memory.m_Storage->m_FailWrites = false;
        tStatus l_Good;
        l_Chassis.StoreReservation(MakeClientLabel("A"), 2, 7, 2, l_Good); // changes nothing, saves
        EXPECT_STATUS_OK(l_Good);
        // The whole text is compared, so a remnant of the refused change anywhere in the saved
        // document would show up, even one the two lists above do not reveal.
        EXPECT_EQ(l_File, l_Memory.m_Storage->m_Text);
    }
}

TEST_F(iTriggerChassisTest, ApplyStaticSettingsFollowsEachReservationWithItsRoutes)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    const boost::shared_ptr<nQORPXITRM_4_0_1::iBootPersistentTriggerEntry>& l_Entry = l_Chassis.GetEntry();
    // The records go straight into the entry, past StoreReservation and StoreRoute. This is what
    // allows a route into 3/6, which StoreRoute would refuse for want of a reservation.
    l_Entry->AddReservation(storedReservation("client A", 1, 0), l_Status);
    l_Entry->AddReservation(storedReservation("client B", 2, 1), l_Status);
    l_Entry->AddRoute(storedRoute(1, 1, 2, 1), l_Status); // into B
    l_Entry->AddRoute(storedRoute(3, 6, 3, 6), l_Status); // into a line nobody reserved
    l_Entry->AddRoute(storedRoute(2, 0, 1, 0), l_Status); // into A
    ASSERT_STATUS_OK(l_Status);

    l_Chassis.ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // Reservations come in stored order, each followed by the routes into its line. The route into
    // 1/0 was stored last but comes second, since it belongs to client A's reservation. Each route
    // carries the label of the reservation on its destination, so the route into 3/6 has no client
    // and is left out. No text ends in " persistent", so settings are applied again without being
    // stored again.
    EXPECT_EQ(l_Chassis.m_Requests, std::vector<std::string>({
                                        "reserve client A 1/0 1",
                                        "route client A 2/0->1/0 m0",
                                        "reserve client B 2/1 1",
                                        "route client B 1/1->2/1 m0",
                                    }));
}

TEST_F(iTriggerChassisTest, ApplyStaticSettingsWithEmptyEntryDoesNothing)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    l_Chassis.ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Chassis.m_Requests.empty());
    // Applying settings reads the entry only; with nothing to apply there must be no save either.
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 0u);
}

TEST_F(iTriggerChassisTest, ApplyStaticSettingsReportsTheFirstFailure)
{
    tStatus l_Status;
    cRecordingChassis l_Chassis(m_Identifier, m_Memory.m_Configuration, l_Status);
    l_Chassis.GetEntry()->AddReservation(storedReservation("A", 1, 0), l_Status);
    l_Chassis.GetEntry()->AddReservation(storedReservation("B", 1, 1), l_Status);
    // The first request, client A's reservation, is recorded and then fails. Client B's must not
    // appear in the list, and the code of the first failure must be the one reported.
    l_Chassis.m_FailAt = 1;
    l_Chassis.m_FailCode = kPXISA_ErrorLineReservedByOther;
    l_Chassis.ApplyStaticSettings(l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineReservedByOther);
    EXPECT_EQ(l_Chassis.m_Requests, std::vector<std::string>({"reserve A 1/0 1"}));

    tStatus l_InError;
    QOR_SET_STATUS(l_InError, -1);
    l_Chassis.ApplyStaticSettings(l_InError);
    // The one request is left over from the first call; the call with an error already in its
    // status added none.
    EXPECT_EQ(l_Chassis.m_Requests.size(), 1u);
}

TEST(tClientLabel, SameClientComparesTexts)
{
    EXPECT_TRUE(nQORPXITRM_4_0_1::SameClient(MakeClientLabel("A"), MakeClientLabel(std::string("A"))));
    EXPECT_FALSE(nQORPXITRM_4_0_1::SameClient(MakeClientLabel("A"), MakeClientLabel("a")));
    // A default-constructed label matches no client, not even another default one, so two callers
    // without a label are never taken for the same client.
    EXPECT_FALSE(nQORPXITRM_4_0_1::SameClient(MakeClientLabel("A"), tClientLabel()));
    EXPECT_FALSE(nQORPXITRM_4_0_1::SameClient(tClientLabel(), tClientLabel()));
    // A null text gives a label holding an empty string, which can be dereferenced, unlike a
    // default-constructed label.
    EXPECT_EQ(*MakeClientLabel(static_cast<const char*>(nullptr)), "");
}
