// Tests of one chassis' stored settings: reading a chassis entry object with
// its de-duplication and refusal rules, the record operations, and the
// object written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <cjson/cJSON.h>

#include "qorjsonlh/cJSONUtils.h"
#include "qorjsonlh/tJsonTestSupport.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntry.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"
#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

namespace {

using nQORPXITRM_4_0_1::cBootPersistentTriggerEntry;
using nQORPXITRM_4_0_1::cBootPersistentTriggerEntryFactory;
using nQORPXITRM_4_0_1::iBootPersistentTriggerEntry;
using nQORPXITRM_4_0_1::tStoredReservation;
using nQORPXITRM_4_0_1::tStoredRoute;
using nQorTest::throwsJsonError;
using nQorTest::tCJsonAllocationFault;
using qorjsonlh::cJSONUtils;
using qorjsonlh::tJsonHandle;

// The expected text in ToJsonWritesMembersInFileOrder spells this label out as a literal, so the
// two must change together.
const char kLabel[] = "Qor Static Trigger Settings";

// Arguments run in the order describe() prints them: reservation("a", 1, 3) shows as "a:1/3".
tStoredReservation reservation(const char* a_Label, int32_t a_Bus, int32_t a_Line)
{
    tStoredReservation l_Record;
    l_Record.clientLabel = a_Label;
    l_Record.bus = a_Bus;
    l_Record.line = a_Line;
    return l_Record;
}

// All five parameters are int32_t, so swapped arguments compile without a warning. The order is
// source bus and line, destination bus and line, then mode: route(0, 3, 1, 4, 2) shows as
// "0/3>1/4:2".
tStoredRoute route(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine,
                   int32_t a_Mode)
{
    tStoredRoute l_Record;
    l_Record.sourceBus = a_SourceBus;
    l_Record.sourceLine = a_SourceLine;
    l_Record.destinationBus = a_DestinationBus;
    l_Record.destinationLine = a_DestinationLine;
    l_Record.routeMode = a_Mode;
    return l_Record;
}

// Reservations as "label:bus/line" and routes as "sb/sl>db/dl:mode", so a
// whole list compares in one assertion.
std::vector<std::string> describe(const std::vector<tStoredReservation>& a_List)
{
    std::vector<std::string> l_Out;
    for (const tStoredReservation& l_Record : a_List) {
        l_Out.push_back(l_Record.clientLabel + ":" + std::to_string(l_Record.bus) + "/" +
                        std::to_string(l_Record.line));
    }
    return l_Out;
}

// The overload is chosen by the record type, so the tests call describe() on either list in the
// same way. Neither overload sorts, which makes a comparison of the result a check of stored order
// as well as content.
std::vector<std::string> describe(const std::vector<tStoredRoute>& a_List)
{
    std::vector<std::string> l_Out;
    for (const tStoredRoute& l_Record : a_List) {
        l_Out.push_back(std::to_string(l_Record.sourceBus) + "/" + std::to_string(l_Record.sourceLine) + ">" +
                        std::to_string(l_Record.destinationBus) + "/" + std::to_string(l_Record.destinationLine) +
                        ":" + std::to_string(l_Record.routeMode));
    }
    return l_Out;
}

// A short name for the expected lists. The form tTexts({...}) keeps the commas of the list inside
// parentheses, so the assertion macros take it as one argument.
typedef std::vector<std::string> tTexts;

// An entry read through the factory from a JSON text.
boost::shared_ptr<iBootPersistentTriggerEntry> fromJson(const std::string& a_Text, tStatus& a_Status)
{
    // The handle of the parsed tree is local and ends with this function, so callers inspect the
    // entry after the handle is gone.
    tJsonHandle l_Item = cJSONUtils::parse(a_Text);
    cBootPersistentTriggerEntryFactory l_Factory;
    return l_Factory.CreateFromJson(l_Item.get(), a_Status);
}

// One row of the table below. Each text is well-formed JSON, so the parse succeeds and the failure
// comes from the content. The error constant is compared only where LoadJson is called directly;
// the factory test compares just the code.
struct tMalformedCase {
    const char* m_Json;
    int32_t m_Code;
    const char* m_Constant;
};

// Wrong content at each level of a chassis entry: the code and error
// constant of the member found first in reading order.
const tMalformedCase kMalformed[] = {
    {"[]", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"},
    {"\"K1\"", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"},
    {"{}", kQorPxiTrm_ErrorJsonItemNotFound, "jsonErrorsObjectItemNotFound"},
    {"{\"ChassisID\":1}", kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":null}", kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":{}}", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":[1]}", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"Bus\":1,\"Line\":3}]}", kQorPxiTrm_ErrorJsonItemNotFound, "jsonErrorsObjectItemNotFound"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":7,\"Bus\":1,\"Line\":3}]}", kQorPxiTrm_ErrorJsonType,
     "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Bus\":1,\"Line\":\"3\"}]}", kQorPxiTrm_ErrorJsonType,
     "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Line\":3}]}", kQorPxiTrm_ErrorJsonItemNotFound,
     "jsonErrorsObjectItemNotFound"},
    // "ClientLabel" is read before "Line": its absence is found first.
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"Bus\":1,\"Line\":\"x\"}]}", kQorPxiTrm_ErrorJsonItemNotFound, "jsonErrorsObjectItemNotFound"},
    {"{\"ChassisID\":\"K1\",\"Routes\":3}", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[[]]}", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Source\":{\"Bus\":0,\"Line\":3},\"Destination\":{\"Bus\":1,\"Line\":3}}]}",
     kQorPxiTrm_ErrorJsonItemNotFound, "jsonErrorsObjectItemNotFound"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":\"0\",\"Source\":{\"Bus\":0,\"Line\":3},"
     "\"Destination\":{\"Bus\":1,\"Line\":3}}]}",
     kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Source\":[0,3],\"Destination\":{\"Bus\":1,\"Line\":3}}]}", kQorPxiTrm_ErrorJsonType,
     "jsonErrorsNotAnObject"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Source\":{\"Bus\":0,\"Line\":3}}]}", kQorPxiTrm_ErrorJsonItemNotFound,
     "jsonErrorsObjectItemNotFound"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Source\":{\"Bus\":true,\"Line\":3},"
     "\"Destination\":{\"Bus\":1,\"Line\":3}}]}",
     kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Source\":{\"Bus\":0,\"Line\":3},"
     "\"Destination\":{\"Bus\":1}}]}",
     kQorPxiTrm_ErrorJsonItemNotFound, "jsonErrorsObjectItemNotFound"},
    // Numbers outside the 32-bit range fail like any other wrong content.
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Bus\":1e10,\"Line\":3}]}", kQorPxiTrm_ErrorJsonType,
     "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Bus\":1,\"Line\":-2147483649}]}", kQorPxiTrm_ErrorJsonType,
     "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":2147483648,\"Source\":{\"Bus\":0,\"Line\":3},"
     "\"Destination\":{\"Bus\":1,\"Line\":3}}]}",
     kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"},
    {"{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Source\":{\"Bus\":0,\"Line\":3},"
     "\"Destination\":{\"Bus\":1,\"Line\":1e999}}]}",
     kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"},
};

// Calls LoadJson without the factory, so the failure arrives as an exception and its constant can
// be checked along with its code.
TEST(cBootPersistentTriggerEntry, MalformedContentThrowsTheCodeAndConstantOfTheFirstBadMember)
{
    for (const tMalformedCase& l_Case : kMalformed) {
        SCOPED_TRACE(l_Case.m_Json);
        tJsonHandle l_Item = cJSONUtils::parse(l_Case.m_Json);
        // A new entry for each row keeps records loaded by an earlier row from influencing the
        // next one.
        cBootPersistentTriggerEntry l_Entry("");
        EXPECT_TRUE(throwsJsonError([&] { l_Entry.LoadJson(l_Item.get()); }, l_Case.m_Code, l_Case.m_Constant));
    }
}

// Runs the same table through the factory, which turns the exception into a code in the status.
TEST(cBootPersistentTriggerEntryFactory, MalformedContentRecordsItsCode)
{
    for (const tMalformedCase& l_Case : kMalformed) {
        SCOPED_TRACE(l_Case.m_Json);
        tStatus l_Status;
        boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = fromJson(l_Case.m_Json, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        // Failed content still yields an entry object. A null result belongs to the case where the
        // status already held an error on entry, see DoesNothingWhenTheStatusHoldsAnError.
        EXPECT_TRUE(l_Entry != nullptr);
    }
}

// A null item is reported as an invalid parameter and not with one of the JSON codes, and the
// caller still gets a usable entry with an empty key.
TEST(cBootPersistentTriggerEntryFactory, AbsentItemRecordsInvalidJsonAndGivesAnEmptyEntry)
{
    cBootPersistentTriggerEntryFactory l_Factory;
    tStatus l_Status;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = l_Factory.CreateFromJson(nullptr, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    // ASSERT and not EXPECT, because the next lines dereference the pointer.
    ASSERT_TRUE(l_Entry != nullptr);
    EXPECT_STREQ("", l_Entry->GetChassisID());
    EXPECT_FALSE(l_Entry->HasSettings());
}

// Loading is not all-or-nothing, unlike AddReservations. The second record fails on its "Bus"
// given as text, after the key and the first record have been stored, and nothing is rolled back.
TEST(cBootPersistentTriggerEntryFactory, RecordsReadBeforeAFailureStay)
{
    tStatus l_Status;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry =
        fromJson("{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Bus\":1,\"Line\":3},"
                 "{\"ClientLabel\":\"b\",\"Bus\":\"1\",\"Line\":4}]}",
                 l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorJsonType);
    ASSERT_TRUE(l_Entry != nullptr);
    EXPECT_STREQ("K1", l_Entry->GetChassisID());
    EXPECT_EQ(tTexts({"a:1/3"}), describe(l_Entry->GetReservations()));
}

// The labels come as "b" then "a" and the lines as 7 then 0, so any sorting on load would show.
// The second route also shows that a negative bus and a mode of 2 are accepted as they stand.
TEST(cBootPersistentTriggerEntryFactory, ReadsReservationsAndRoutesInStoredOrder)
{
    tStatus l_Status;
    // "Flag" stands last in these objects although the reader asks for it first: members are found
    // by name, not by position.
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = fromJson(
        "{\"ChassisID\":\"PXIeChassis(1)\",\"Reservations\":["
        "{\"ClientLabel\":\"b\",\"Bus\":2,\"Line\":7},{\"ClientLabel\":\"a\",\"Bus\":1,\"Line\":0}],"
        "\"Routes\":[{\"Source\":{\"Bus\":1,\"Line\":0},\"Destination\":{\"Bus\":2,\"Line\":7},\"Flag\":0},"
        "{\"Source\":{\"Bus\":-4,\"Line\":5},\"Destination\":{\"Bus\":3,\"Line\":6},\"Flag\":2}]}",
        l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_STREQ("PXIeChassis(1)", l_Entry->GetChassisID());
    EXPECT_EQ(tTexts({"b:2/7", "a:1/0"}), describe(l_Entry->GetReservations()));
    EXPECT_EQ(tTexts({"1/0>2/7:0", "-4/5>3/6:2"}), describe(l_Entry->GetRoutes()));
    EXPECT_TRUE(l_Entry->HasSettings());
}

// The spelling varies at each level: chassis entry, reservation, route and route end. "Comment"
// and "Extra" are unknown members at two of these levels and must not cause a failure.
TEST(cBootPersistentTriggerEntryFactory, MemberNamesMatchWithoutRegardToCaseAndUnknownOnesAreIgnored)
{
    tStatus l_Status;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = fromJson(
        "{\"chassisid\":\"K1\",\"Comment\":\"x\",\"RESERVATIONS\":[{\"clientLabel\":\"a\",\"BUS\":1,\"line\":3,"
        "\"Extra\":[]}],\"routes\":[{\"flag\":0,\"source\":{\"bus\":0,\"LINE\":3},\"DESTINATION\":{\"Bus\":1,"
        "\"Line\":3}}]}",
        l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_STREQ("K1", l_Entry->GetChassisID());
    EXPECT_EQ(tTexts({"a:1/3"}), describe(l_Entry->GetReservations()));
    EXPECT_EQ(tTexts({"0/3>1/3:0"}), describe(l_Entry->GetRoutes()));
}

// Duplicates in a stored file are dropped without an error, whereas AddReservation and AddRoute
// report them. The earlier record wins in both lists.
TEST(cBootPersistentTriggerEntryFactory, KeepsTheFirstReservationOfALineAndTheFirstRouteIntoADestination)
{
    tStatus l_Status;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = fromJson(
        "{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"first\",\"Bus\":1,\"Line\":3},"
        "{\"ClientLabel\":\"second\",\"Bus\":1,\"Line\":3},{\"ClientLabel\":\"first\",\"Bus\":1,\"Line\":4}],"
        "\"Routes\":[{\"Source\":{\"Bus\":0,\"Line\":3},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":0},"
        "{\"Source\":{\"Bus\":2,\"Line\":5},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":0},"
        "{\"Source\":{\"Bus\":0,\"Line\":3},\"Destination\":{\"Bus\":1,\"Line\":4},\"Flag\":0}]}",
        l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(tTexts({"first:1/3", "first:1/4"}), describe(l_Entry->GetReservations()));
    EXPECT_EQ(tTexts({"0/3>1/3:0", "0/3>1/4:0"}), describe(l_Entry->GetRoutes()));
}

TEST(cBootPersistentTriggerEntryFactory, SkipsRoutesWithFlagOneBeforeReadingTheirEnds)
{
    // "Flag" is read first: a mode-1 route is dropped even when its other
    // members are missing or malformed.
    tStatus l_Status;
    // The second and third routes share destination 1/3. The third is kept, which shows that a
    // skipped route does not claim its destination for the duplicate check.
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = fromJson(
        "{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":1},"
        "{\"Source\":{\"Bus\":0,\"Line\":3},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":1},"
        "{\"Source\":{\"Bus\":0,\"Line\":2},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":0}]}",
        l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(tTexts({"0/2>1/3:0"}), describe(l_Entry->GetRoutes()));
}

// The fraction is cut off, not rounded: 2147483647.9 gives 2147483647 and -3.7 gives -3. The range
// check has to allow for that, since both values in the first record lie just outside the 32-bit
// limits before conversion. The table of malformed content holds the first whole numbers refused,
// 2147483648 and -2147483649.
TEST(cBootPersistentTriggerEntryFactory, ConvertsNumbersAtTheEdgesOfTheRangeTowardZero)
{
    tStatus l_Status;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry =
        fromJson("{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Bus\":2147483647.9,"
                 "\"Line\":-2147483648.9},{\"ClientLabel\":\"b\",\"Bus\":-3.7,\"Line\":3.7}]}",
                 l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(tTexts({"a:2147483647/-2147483648", "b:-3/3"}), describe(l_Entry->GetReservations()));
}

// The status carries the first error through a chain of calls. Both creators must test it before
// doing any work and leave it unchanged.
TEST(cBootPersistentTriggerEntryFactory, DoesNothingWhenTheStatusHoldsAnError)
{
    cBootPersistentTriggerEntryFactory l_Factory;
    tJsonHandle l_Item = cJSONUtils::parse("{\"ChassisID\":\"K1\"}");
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kPXISA_ErrorLineReservedByOther);
    // Null here means the factory did not start. Callers that pass a status with an error in it
    // cannot count on getting an object.
    EXPECT_TRUE(l_Factory.CreateFromJson(l_Item.get(), l_Status) == nullptr);
    EXPECT_TRUE(l_Factory.CreateNew("K1", l_Status) == nullptr);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineReservedByOther);
}

// The key alone does not count as a setting, so HasSettings stays false until a record is added.
TEST(cBootPersistentTriggerEntryFactory, CreateNewGivesAnEmptyEntryWithTheKey)
{
    cBootPersistentTriggerEntryFactory l_Factory;
    tStatus l_Status;
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry = l_Factory.CreateNew("PXIChassis(2)", l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Entry != nullptr);
    EXPECT_STREQ("PXIChassis(2)", l_Entry->GetChassisID());
    EXPECT_FALSE(l_Entry->HasSettings());
    EXPECT_TRUE(l_Entry->GetReservations().empty());
    EXPECT_TRUE(l_Entry->GetRoutes().empty());
}

TEST(cBootPersistentTriggerEntry, AddReservationRefusesASecondRecordOfTheSameLineWhateverItsLabel)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddReservation(reservation("a", 1, 3), l_Status);
    l_Entry.AddReservation(reservation("a", 1, 4), l_Status);
    l_Entry.AddReservation(reservation("a", 2, 3), l_Status);
    ASSERT_STATUS_OK(l_Status);
    l_Entry.AddReservation(reservation("b", 1, 3), l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
    // A fresh status is needed, because l_Status now holds an error and a further call with it
    // would do nothing. This second attempt repeats the stored record exactly, label included, and
    // is refused in the same way.
    tStatus l_Again;
    l_Entry.AddReservation(reservation("a", 1, 3), l_Again);
    EXPECT_STATUS_CODE(l_Again, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(tTexts({"a:1/3", "a:1/4", "a:2/3"}), describe(l_Entry.GetReservations()));
}

// A batch is added as a whole or not at all, whether the conflict is with a stored record or
// between two records of the batch itself.
TEST(cBootPersistentTriggerEntry, AddReservationsWithAConflictAtIndexOneChangesNothing)
{
    struct tCase {
        const char* m_Name;
        std::vector<tStoredReservation> m_Batch;
    };
    // In both batches index 0 is a valid record, 5/0, and index 1 is the conflict. Adding records
    // one at a time until the first failure would leave 5/0 behind, which the final comparison
    // would reveal.
    const tCase l_Cases[] = {
        {"conflict with a stored record", {reservation("c", 5, 0), reservation("c", 1, 3), reservation("c", 5, 1)}},
        {"conflict within the batch", {reservation("c", 5, 0), reservation("d", 5, 0), reservation("c", 5, 1)}},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        cBootPersistentTriggerEntry l_Entry("K1");
        tStatus l_Setup;
        l_Entry.AddReservation(reservation("a", 1, 3), l_Setup);
        ASSERT_STATUS_OK(l_Setup);
        tStatus l_Status;
        // 99 is neither -1 nor an index in the batch, so the check below proves that the call
        // wrote the value.
        int32_t l_Added = 99;
        l_Entry.AddReservations(l_Case.m_Batch, &l_Added, l_Status);
        EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
        // On a conflict the output is the index of the refused record, not a number of records
        // added: nothing was added here.
        EXPECT_EQ(1, l_Added);
        EXPECT_EQ(tTexts({"a:1/3"}), describe(l_Entry.GetReservations()));
    }
}

// Success is reported as -1, since 0 is already the index of a conflict in the first record.
TEST(cBootPersistentTriggerEntry, AddReservationsThatSucceedsAppendsAllAndReportsMinusOne)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddReservation(reservation("a", 1, 3), l_Status);
    int32_t l_Added = 99;
    l_Entry.AddReservations({reservation("c", 5, 0), reservation("c", 5, 1), reservation("c", 6, 0)}, &l_Added,
                            l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(-1, l_Added);
    EXPECT_EQ(tTexts({"a:1/3", "c:5/0", "c:5/1", "c:6/0"}), describe(l_Entry.GetReservations()));

    // A conflict at index 0 reports 0; no count pointer is no fault.
    tStatus l_Conflict;
    l_Entry.AddReservations({reservation("d", 5, 1)}, &l_Added, l_Conflict);
    EXPECT_STATUS_CODE(l_Conflict, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(0, l_Added);
    tStatus l_NoCount;
    l_Entry.AddReservations({reservation("d", 7, 1)}, nullptr, l_NoCount);
    EXPECT_STATUS_OK(l_NoCount);
    // One record from the first call, three from the batch, none from the conflict and one from
    // the call without a count pointer make five.
    EXPECT_EQ(5u, l_Entry.GetReservations().size());
}

// Removal uses the same identity as adding: bus and line decide, and the label passed in is
// ignored.
TEST(cBootPersistentTriggerEntry, RemoveReservationRemovesTheLineWhateverItsLabel)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddReservations({reservation("a", 1, 3), reservation("a", 1, 4), reservation("a", 2, 3)}, nullptr,
                            l_Status);
    l_Entry.RemoveReservation(reservation("other", 1, 4), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(tTexts({"a:1/3", "a:2/3"}), describe(l_Entry.GetReservations()));
    l_Entry.RemoveReservation(reservation("a", 4, 1), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(2u, l_Entry.GetReservations().size());
}

// Each refusal gets its own status, so that an error from one call does not turn the next into a
// no-op. The two causes also have different codes.
TEST(cBootPersistentTriggerEntry, AddRouteRefusesModeOneAndASecondRouteIntoADestination)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Status);
    // One source may feed several destinations, and mode 2 is accepted, so neither is a reason for
    // refusal.
    l_Entry.AddRoute(route(0, 3, 1, 4, 2), l_Status);
    ASSERT_STATUS_OK(l_Status);
    tStatus l_ModeOne;
    // Destination 2/2 is free, which leaves the mode as the only reason for the refusal. Loading
    // drops such a route silently, while adding one reports it.
    l_Entry.AddRoute(route(0, 2, 2, 2, 1), l_ModeOne);
    EXPECT_STATUS_CODE(l_ModeOne, kPXISA_ErrorInvalidParameter);
    tStatus l_Taken;
    // Source 2/5 is new and mode 0 is valid, so only the occupied destination 1/3 can cause this
    // error.
    l_Entry.AddRoute(route(2, 5, 1, 3, 0), l_Taken);
    EXPECT_STATUS_CODE(l_Taken, kPXISA_ErrorLineDriven);
    EXPECT_EQ(tTexts({"0/3>1/3:0", "0/3>1/4:2"}), describe(l_Entry.GetRoutes()));
}

// A destination holds at most one route, so it is enough to identify the route to remove.
TEST(cBootPersistentTriggerEntry, RemoveRouteMatchesTheDestinationOnly)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Status);
    l_Entry.AddRoute(route(0, 3, 1, 4, 0), l_Status);
    // Source 7/7 and mode 2 differ from the stored route 0/3 with mode 0, yet the route into 1/3
    // is removed.
    l_Entry.RemoveRoute(route(7, 7, 1, 3, 2), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(tTexts({"0/3>1/4:0"}), describe(l_Entry.GetRoutes()));
    // The source 0/3 matches the remaining route but destination 4/1 does not, so nothing is
    // removed and the status stays clear.
    l_Entry.RemoveRoute(route(0, 3, 4, 1, 0), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(1u, l_Entry.GetRoutes().size());
}

// Two reservations and three routes give different counts, so a result that counted routes, or all
// five records, would fail.
TEST(cBootPersistentTriggerEntry, ClearReturnsTheReservationCountAndEmptiesTheEntry)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddReservations({reservation("a", 1, 3), reservation("a", 1, 4)}, nullptr, l_Status);
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Status);
    l_Entry.AddRoute(route(0, 3, 1, 4, 0), l_Status);
    l_Entry.AddRoute(route(0, 3, 1, 5, 0), l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(2, l_Entry.Clear(l_Status));
    EXPECT_STATUS_OK(l_Status);
    EXPECT_FALSE(l_Entry.HasSettings());
    EXPECT_TRUE(l_Entry.GetReservations().empty());
    EXPECT_TRUE(l_Entry.GetRoutes().empty());
    // Clearing drops the records but keeps the key, so the entry still belongs to the same
    // chassis.
    EXPECT_STREQ("K1", l_Entry.GetChassisID());
}

// Routes count as settings by themselves; a check of the reservations alone would miss this entry.
TEST(cBootPersistentTriggerEntry, HasSettingsWithRoutesOnly)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Status);
    EXPECT_TRUE(l_Entry.HasSettings());
}

TEST(cBootPersistentTriggerEntry, OperationsDoNothingWhenTheStatusHoldsAnError)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Setup;
    l_Entry.AddReservation(reservation("a", 1, 3), l_Setup);
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Setup);
    ASSERT_STATUS_OK(l_Setup);

    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kQorPxiTrm_ErrorOSFault);
    // The status also keeps the source line where the error was set. Comparing it afterwards
    // catches a call that sets an error again, even one with the same code.
    const uint32_t l_Line = l_Status.line;
    int32_t l_Added = 42;
    l_Entry.AddReservation(reservation("a", 2, 3), l_Status);
    l_Entry.AddReservations({reservation("a", 2, 4)}, &l_Added, l_Status);
    l_Entry.RemoveReservation(reservation("a", 1, 3), l_Status);
    l_Entry.AddRoute(route(0, 3, 2, 3, 0), l_Status);
    // Mode 1 would be refused with an error of its own. The status must be tested before the
    // arguments, or this call could replace the first error.
    l_Entry.AddRoute(route(0, 3, 2, 3, 1), l_Status);
    l_Entry.RemoveRoute(route(0, 3, 1, 3, 0), l_Status);
    // Zero and not one, although a reservation is stored, because nothing was cleared.
    EXPECT_EQ(0, l_Entry.Clear(l_Status));
    EXPECT_EQ(nullptr, l_Entry.ToJson(l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorOSFault);
    EXPECT_EQ(l_Line, l_Status.line);
    // The output variable is left alone too, so after a call skipped in this way it holds no
    // result, not even -1.
    EXPECT_EQ(42, l_Added);
    EXPECT_EQ(tTexts({"a:1/3"}), describe(l_Entry.GetReservations()));
    EXPECT_EQ(tTexts({"0/3>1/3:0"}), describe(l_Entry.GetRoutes()));
}

// Compares the printed text as a whole, so member order and number format are fixed as well as the
// values. "Flag" is written last in a route although it is read first.
TEST(cBootPersistentTriggerEntry, ToJsonWritesMembersInFileOrder)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddReservation(reservation(kLabel, 1, 3), l_Status);
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Status);
    // ToJson returns a raw pointer that the caller owns. The handle takes it over at once, so a
    // failing assertion below does not leak the tree.
    tJsonHandle l_Object(l_Entry.ToJson(l_Status));
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Object);
    EXPECT_EQ("{\n\t\"ChassisID\":\t\"K1\",\n"
              "\t\"Reservations\":\t[{\n\t\t\t\"ClientLabel\":\t\"Qor Static Trigger Settings\",\n"
              "\t\t\t\"Bus\":\t1,\n\t\t\t\"Line\":\t3\n\t\t}],\n"
              "\t\"Routes\":\t[{\n\t\t\t\"Source\":\t{\n\t\t\t\t\"Bus\":\t0,\n\t\t\t\t\"Line\":\t3\n\t\t\t},\n"
              "\t\t\t\"Destination\":\t{\n\t\t\t\t\"Bus\":\t1,\n\t\t\t\t\"Line\":\t3\n\t\t\t},\n"
              "\t\t\t\"Flag\":\t0\n\t\t}]\n}",
              cJSONUtils::print(l_Object.get()));
}

// Adding and then removing a record checks that a list that has become empty is left out, and is
// not written as an empty array.
TEST(cBootPersistentTriggerEntry, ToJsonOfAnEmptyEntryHoldsTheKeyAlone)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Status;
    l_Entry.AddReservation(reservation("a", 1, 3), l_Status);
    l_Entry.RemoveReservation(reservation("a", 1, 3), l_Status);
    tJsonHandle l_Object(l_Entry.ToJson(l_Status));
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ("{\n\t\"ChassisID\":\t\"K1\"\n}", cJSONUtils::print(l_Object.get()));

    // Routes only: no "Reservations" member.
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Status);
    tJsonHandle l_WithRoute(l_Entry.ToJson(l_Status));
    EXPECT_EQ(nullptr, cJSONUtils::findMember(l_WithRoute.get(), "Reservations"));
    EXPECT_NE(nullptr, cJSONUtils::findMember(l_WithRoute.get(), "Routes"));
}

// The values are chosen to strain the conversion: quotes in the key and a backslash in a label
// need escaping, one label is empty, and the numbers include both 32-bit limits. cJSON holds
// numbers as doubles, which represent every 32-bit integer exactly.
TEST(cBootPersistentTriggerEntry, ToJsonReadsBackToTheSameRecords)
{
    cBootPersistentTriggerEntry l_Entry("PXIeChassis(\"x\")");
    tStatus l_Status;
    l_Entry.AddReservations({reservation("b\\c", INT32_MIN, 7), reservation("", 2, INT32_MAX)}, nullptr, l_Status);
    l_Entry.AddRoute(route(INT32_MAX, -1, INT32_MIN, 0, 5), l_Status);
    tJsonHandle l_Object(l_Entry.ToJson(l_Status));
    ASSERT_STATUS_OK(l_Status);
    // This constructor loads from a JSON object and records failures in the status, so the copy
    // starts with nothing from l_Entry but the written tree.
    cBootPersistentTriggerEntry l_Copy(l_Object.get(), l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_STREQ(l_Entry.GetChassisID(), l_Copy.GetChassisID());
    EXPECT_EQ(describe(l_Entry.GetReservations()), describe(l_Copy.GetReservations()));
    EXPECT_EQ(describe(l_Entry.GetRoutes()), describe(l_Copy.GetRoutes()));
}

// Each round makes a later allocation fail, so a conversion is broken off at every stage in turn.
// Whatever the stage, the result must be null with an error code, never a partly built tree.
TEST(cBootPersistentTriggerEntry, ToJsonOutOfMemoryRecordsTheMemoryCodeAndReturnsNothing)
{
    cBootPersistentTriggerEntry l_Entry("K1");
    tStatus l_Setup;
    l_Entry.AddReservation(reservation("a", 1, 3), l_Setup);
    l_Entry.AddRoute(route(0, 3, 1, 3, 0), l_Setup);
    ASSERT_STATUS_OK(l_Setup);
    // Fail each allocation in turn until a conversion meets no failure.
    for (uint32_t l_FailAt = 1; l_FailAt < 200; ++l_FailAt) {
        SCOPED_TRACE(l_FailAt);
        tStatus l_Status;
        cJSON* l_pObject = nullptr;
        bool l_Hit = false;
        {
            // The block limits the injected failure to the conversion itself. hit() is read before
            // the block ends, and the assertions and cJSON_Delete run after it.
            tCJsonAllocationFault l_Fault(l_FailAt);
            l_pObject = l_Entry.ToJson(l_Status);
            l_Hit = tCJsonAllocationFault::hit();
        }
        // No failure was met, so l_FailAt lies beyond the last allocation of a full conversion,
        // and this round has to succeed.
        if (!l_Hit) {
            EXPECT_STATUS_OK(l_Status);
            EXPECT_NE(nullptr, l_pObject);
            cJSON_Delete(l_pObject);
            // Reaching this point in round 11 or later means at least ten allocations were made to
            // fail before. An early success would suggest that the injection does not cover the
            // conversion.
            EXPECT_GT(l_FailAt, 10u);
            return;
        }
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
        EXPECT_EQ(nullptr, l_pObject);
    }
    // Reached only when all 199 rounds met a failure; the limit keeps the loop from running
    // without end.
    FAIL() << "every conversion met an injected failure";
}

} // namespace
