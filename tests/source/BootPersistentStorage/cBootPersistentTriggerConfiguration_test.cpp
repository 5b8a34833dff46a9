// Tests of the in-memory configuration over the real storage file: loading
// with its refusals and de-duplication, exact key lookup, saving (the
// worked example byte for byte, empty entries, failures turned into codes).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cjson/cJSON.h>

#include "source/BootPersistentStorage/tStorageTestSupport.h"
#include "qorapal/tFileSystem.h"
#include "qorjsonlh/cJSONUtils.h"
#include "qorjsonlh/tJsonTestSupport.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"
#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

namespace {

using nQORPXITRM_4_0_1::cBootPersistentStorage;
using nQORPXITRM_4_0_1::cBootPersistentTriggerEntryFactory;
using nQORPXITRM_4_0_1::iBootPersistentStorage;
using nQORPXITRM_4_0_1::iBootPersistentTriggerEntry;
using nQORPXITRM_4_0_1::iBootPersistentTriggerEntryFactory;
using nQORPXITRM_4_0_1::tStoredReservation;
using nQORPXITRM_4_0_1::tStoredRoute;
using nQorTest::kStorageFile;
using nQorTest::kStorageTempFile;
using nQorTest::tCJsonAllocationFault;
using nQorTest::throwsJsonError;
using qorjsonlh::cJSONUtils;
using qorjsonlh::tJsonHandle;

typedef nQORPXITRM_4_0_1::cBootPersistentTriggerConfiguration tConfiguration;
// Comparing two of these compares pointers, so EXPECT_EQ and EXPECT_NE on entries ask whether they
// are the same object, not whether their contents match.
typedef boost::shared_ptr<iBootPersistentTriggerEntry> tEntry;

// The client label of the one reservation in the worked example, so a test can look for that
// reservation or remove it.
const char kLabel[] = "Qor Static Trigger Settings";
// The constant's name expected in the exception when reading fails at the level of the file and
// not of its text.
const char kOSFault[] = "nQORAPALS100_tStatus_kOSFault";

tStoredReservation reservation(const char* a_Label, int32_t a_Bus, int32_t a_Line)
{
    tStoredReservation l_Record;
    l_Record.clientLabel = a_Label;
    l_Record.bus = a_Bus;
    l_Record.line = a_Line;
    return l_Record;
}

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

class cBootPersistentTriggerConfiguration : public nQorTest::tStorageFixture {
protected:
    // The constructor reads the storage file, so each call sees the file as it is at that moment.
    // Called after store() or Save() it plays a restart, because nothing is shared with an earlier
    // configuration. What the constructor throws passes through to the caller, which the test of
    // malformed files relies on.
    boost::shared_ptr<tConfiguration> load()
    {
        return boost::make_shared<tConfiguration>(boost::make_shared<cBootPersistentTriggerEntryFactory>(),
                                                  boost::make_shared<cBootPersistentStorage>());
    }

    // The stored file, parsed (the test fails when it is not JSON).
    tJsonHandle storedDocument() const
    {
        tJsonHandle l_Document;
        // A parse that throws is recorded as a failure but does not stop the test, and the handle
        // returned is then empty.
        EXPECT_NO_THROW(l_Document = cJSONUtils::parse(storedBytes()));
        return l_Document;
    }

    // The stored entry objects, in file order.
    static std::vector<const cJSON*> storedEntries(const tJsonHandle& a_Document)
    {
        // The pointers lead into the tree that a_Document owns. The caller has to keep the handle
        // in a variable for as long as it uses them, and must not free them.
        std::vector<const cJSON*> l_Entries;
        const cJSON* l_pArray = cJSONUtils::getMember(a_Document.get(), "ChassisTriggerEntry");
        for (qorjsonlh::tArrayIterator l_It = cJSONUtils::arrayBegin(l_pArray);
             l_It != cJSONUtils::arrayEnd(l_pArray); ++l_It) {
            l_Entries.push_back(*l_It);
        }
        return l_Entries;
    }

    // Gives -1 when the entry has no such member, which sets a list that was left out apart from
    // one written as an empty array, whose size is 0.
    static int arraySize(const cJSON* a_pEntry, const char* a_Name)
    {
        const cJSON* l_pArray = cJSONUtils::findMember(a_pEntry, a_Name);
        return l_pArray != nullptr ? cJSON_GetArraySize(l_pArray) : -1;
    }
};

// Starts from no file at all: the constructor must not throw, a lookup must create the entry in
// memory without touching the disk, and the first Save must create the file.
TEST_F(cBootPersistentTriggerConfiguration, MissingFileGivesAnEmptyConfiguration)
{
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    EXPECT_TRUE(l_Configuration->GetEntries().empty());

    tStatus l_Status;
    tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Entry != nullptr);
    EXPECT_STREQ("K1", l_Entry->GetChassisID());
    EXPECT_FALSE(l_Entry->HasSettings());
    EXPECT_FALSE(m_Root.exists(kStorageFile)); // written only by Save
    l_Configuration->Save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // An entry without settings is written with its key alone. The members "Reservations" and
    // "Routes" are left out rather than written as empty arrays.
    EXPECT_EQ("{\r\n\t\"ChassisTriggerEntry\":\t[{\r\n\t\t\t\"ChassisID\":\t\"K1\"\r\n\t\t}]\r\n}", storedBytes());
}

// Builds the worked example through the calls a user of the class would make. Save does nothing
// when the status already holds an error and leaves that error in place, so the single check after
// Save also catches an error recorded by one of the adds before it.
TEST_F(cBootPersistentTriggerConfiguration, SavesTheWorkedExampleByteForByte)
{
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    tStatus l_Status;
    tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Status);
    ASSERT_TRUE(l_Entry != nullptr);
    l_Entry->AddReservation(reservation(kLabel, 1, 3), l_Status);
    l_Entry->AddRoute(route(0, 3, 1, 3, 0), l_Status);
    l_Configuration->Save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(nQorTest::goldenWorkedExample(), storedBytes());
    EXPECT_FALSE(m_Root.exists(kStorageTempFile));
}

TEST_F(cBootPersistentTriggerConfiguration, LoadsTheWorkedExample)
{
    store(nQorTest::goldenWorkedExample());
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    ASSERT_EQ(1u, l_Configuration->GetEntries().size());
    tStatus l_Status;
    tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Status);
    ASSERT_STATUS_OK(l_Status);
    // The same object as the one loaded: the lookup found the stored key and did not add a second
    // entry for it.
    EXPECT_EQ(l_Configuration->GetEntries()[0], l_Entry);
    ASSERT_EQ(1u, l_Entry->GetReservations().size());
    EXPECT_EQ(kLabel, l_Entry->GetReservations()[0].clientLabel);
    EXPECT_EQ(1, l_Entry->GetReservations()[0].bus);
    EXPECT_EQ(3, l_Entry->GetReservations()[0].line);
    ASSERT_EQ(1u, l_Entry->GetRoutes().size());
    const tStoredRoute& l_Route = l_Entry->GetRoutes()[0];
    EXPECT_EQ(0, l_Route.sourceBus);
    EXPECT_EQ(3, l_Route.sourceLine);
    EXPECT_EQ(1, l_Route.destinationBus);
    EXPECT_EQ(3, l_Route.destinationLine);
    EXPECT_EQ(0, l_Route.routeMode);

    // Saved again unchanged, the file keeps its bytes.
    l_Configuration->Save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(nQorTest::goldenWorkedExample(), storedBytes());
}

// One content of the storage file and the exception expected from constructing a configuration
// over it.
struct tLoadFailure {
    const char* m_Content;
    int32_t m_Code;
    const char* m_Constant; // null: the code comes through an entry's status record
};

TEST_F(cBootPersistentTriggerConfiguration, MalformedFileLeavesTheConstructorAsAnException)
{
    // The cases go from the outside inwards: a file with no bytes, text that does not parse, a
    // document that is no object, a member that is no array, then faults inside single entries.
    // One bad entry refuses the whole file, as in the case where a good K1 stands before an empty
    // object. The last case is one below the smallest 32-bit value, -2147483648, and has no
    // fraction that could be cut off to bring it into range.
    const tLoadFailure l_Cases[] = {
        {"", kQorPxiTrm_ErrorOSFault, kOSFault},
        {"not json", kQorPxiTrm_ErrorInvalidParameter, "jsonErrorsInvalidJSON"},
        {"[]", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"},
        {"\"ChassisTriggerEntry\"", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"},
        {"{\"ChassisTriggerEntry\":{}}", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"},
        {"{\"ChassisTriggerEntry\":\"K1\"}", kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"},
        {"{\"ChassisTriggerEntry\":[1]}", kQorPxiTrm_ErrorJsonType, nullptr},
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\"},{}]}", kQorPxiTrm_ErrorJsonItemNotFound, nullptr},
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":2}]}", kQorPxiTrm_ErrorJsonType, nullptr},
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":{}}]}", kQorPxiTrm_ErrorJsonType, nullptr},
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":"
         "[{\"ClientLabel\":\"a\",\"Bus\":1,\"Line\":\"3\"}]}]}",
         kQorPxiTrm_ErrorJsonType, nullptr},
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Destination\":"
         "{\"Bus\":1,\"Line\":3}}]}]}",
         kQorPxiTrm_ErrorJsonItemNotFound, nullptr},
        // Out of the 32-bit range: refused like any other wrong content.
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":"
         "[{\"ClientLabel\":\"a\",\"Bus\":1e10,\"Line\":3}]}]}",
         kQorPxiTrm_ErrorJsonType, nullptr},
        {"{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Routes\":[{\"Flag\":0,\"Source\":{\"Bus\":0,"
         "\"Line\":-2147483649},\"Destination\":{\"Bus\":1,\"Line\":3}}]}]}",
         kQorPxiTrm_ErrorJsonType, nullptr},
    };
    for (const tLoadFailure& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Content);
        store(l_Case.m_Content);
        // Constructing is the whole test, so the result of load() is dropped. A configuration that
        // came into being with an error kept inside would fail here, since nothing would be
        // thrown.
        EXPECT_TRUE(throwsJsonError([&] { load(); }, l_Case.m_Code, l_Case.m_Constant));
    }
}

TEST_F(cBootPersistentTriggerConfiguration, DocumentWithoutEntriesGivesAnEmptyConfiguration)
{
    // A document without the entry list counts as having no entries, and unknown members are
    // passed over. This differs from an entry without its "ChassisID", which is refused.
    const char* const l_Contents[] = {"{}", "{\"Other\":[1]}", "{\"ChassisTriggerEntry\":[]}"};
    for (const char* l_pContent : l_Contents) {
        SCOPED_TRACE(l_pContent);
        store(l_pContent);
        EXPECT_TRUE(load()->GetEntries().empty());
    }
}

// The counterpart of the out-of-range cases above: the fraction is cut off toward zero, and the
// whole number left must fit 32 bits. So 2147483647.9 becomes 2147483647 and -2147483648.9 becomes
// -2147483648, both accepted, while -2147483649 is refused.
TEST_F(cBootPersistentTriggerConfiguration, AcceptsNumbersJustInsideTheRange)
{
    store("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":"
          "[{\"ClientLabel\":\"a\",\"Bus\":2147483647.9,\"Line\":-2147483648.9}]}]}");
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    ASSERT_EQ(1u, l_Configuration->GetEntries().size());
    const std::vector<tStoredReservation>& l_List = l_Configuration->GetEntries()[0]->GetReservations();
    ASSERT_EQ(1u, l_List.size());
    EXPECT_EQ(INT32_MAX, l_List[0].bus);
    EXPECT_EQ(INT32_MIN, l_List[0].line);
}

TEST_F(cBootPersistentTriggerConfiguration, DuplicatesAreDroppedOnLoadAndOnTheNextSave)
{
    store("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":["
          "{\"ClientLabel\":\"first\",\"Bus\":1,\"Line\":3},{\"ClientLabel\":\"second\",\"Bus\":1,\"Line\":3}],"
          "\"Routes\":[{\"Source\":{\"Bus\":0,\"Line\":3},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":1},"
          "{\"Source\":{\"Bus\":0,\"Line\":2},\"Destination\":{\"Bus\":1,\"Line\":3},\"Flag\":0}]}]}");
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    ASSERT_EQ(1u, l_Configuration->GetEntries().size());
    tEntry l_Entry = l_Configuration->GetEntries()[0];
    ASSERT_EQ(1u, l_Entry->GetReservations().size());
    EXPECT_EQ("first", l_Entry->GetReservations()[0].clientLabel);
    ASSERT_EQ(1u, l_Entry->GetRoutes().size());
    EXPECT_EQ(2, l_Entry->GetRoutes()[0].sourceLine);

    tStatus l_Status;
    l_Configuration->Save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    tJsonHandle l_Document = storedDocument();
    std::vector<const cJSON*> l_Entries = storedEntries(l_Document);
    ASSERT_EQ(1u, l_Entries.size());
    EXPECT_EQ(1, arraySize(l_Entries[0], "Reservations"));
    // An assertion that ends the test, because the lines below take the element at index 0 and
    // read its members.
    ASSERT_EQ(1, arraySize(l_Entries[0], "Routes"));
    const cJSON* l_pRoute = cJSON_GetArrayItem(cJSONUtils::getMember(l_Entries[0], "Routes"), 0);
    EXPECT_EQ(0, cJSONUtils::getInteger(cJSONUtils::getMember(l_pRoute, "Flag")));
    EXPECT_EQ(2, cJSONUtils::getInteger(cJSONUtils::getMember(cJSONUtils::getMember(l_pRoute, "Source"), "Line")));
}

// Entries sharing a key are neither merged nor dropped, unlike duplicate records inside one entry.
// A lookup reaches the first of them, and the second still has to survive a save, or settings in
// the user's file would be lost without notice.
TEST_F(cBootPersistentTriggerConfiguration, TwoEntriesOfOneKeyAreBothKeptAndTheFirstIsReturned)
{
    store("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\",\"Bus\":1,"
          "\"Line\":3}]},{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"b\",\"Bus\":2,\"Line\":4}]}]}");
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    ASSERT_EQ(2u, l_Configuration->GetEntries().size());
    tStatus l_Status;
    tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Configuration->GetEntries()[0], l_Entry);
    EXPECT_EQ("a", l_Entry->GetReservations()[0].clientLabel);

    l_Configuration->Save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    tJsonHandle l_Document = storedDocument();
    std::vector<const cJSON*> l_Entries = storedEntries(l_Document);
    ASSERT_EQ(2u, l_Entries.size());
    EXPECT_EQ("K1", cJSONUtils::getString(cJSONUtils::getMember(l_Entries[0], "ChassisID")));
    EXPECT_EQ("K1", cJSONUtils::getString(cJSONUtils::getMember(l_Entries[1], "ChassisID")));
    // Looks inside the second entry as well, since two entries with the right key could still both
    // hold the first one's reservation.
    const cJSON* l_pSecond = cJSON_GetArrayItem(cJSONUtils::getMember(l_Entries[1], "Reservations"), 0);
    EXPECT_EQ("b", cJSONUtils::getString(cJSONUtils::getMember(l_pSecond, "ClientLabel")));
}

TEST_F(cBootPersistentTriggerConfiguration, KeysAreComparedExactlyWhileMemberNamesIgnoreCase)
{
    // Every member name here is in another case than the one Save writes, yet the entry and its
    // reservation must load.
    store("{\"chassistriggerentry\":[{\"CHASSISID\":\"abc\",\"reservations\":[{\"clientlabel\":\"a\",\"bus\":1,"
          "\"LINE\":3}]}]}");
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    ASSERT_EQ(1u, l_Configuration->GetEntries().size());
    tStatus l_Status;
    tEntry l_Lower = l_Configuration->GetOrCreateEntry("abc", l_Status);
    tEntry l_Upper = l_Configuration->GetOrCreateEntry("ABC", l_Status);
    // The trailing blank belongs to the key: nothing is trimmed, so this is a third key beside
    // "abc" and "ABC".
    tEntry l_Longer = l_Configuration->GetOrCreateEntry("abc ", l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Configuration->GetEntries()[0], l_Lower);
    EXPECT_EQ(1u, l_Lower->GetReservations().size());
    ASSERT_TRUE(l_Upper != nullptr);
    EXPECT_NE(l_Lower, l_Upper);
    EXPECT_STREQ("ABC", l_Upper->GetChassisID());
    EXPECT_FALSE(l_Upper->HasSettings());
    EXPECT_NE(l_Lower, l_Longer);
    // One entry loaded and two created make three. Asking for "ABC" again below returns the entry
    // made before, and the count stays at three.
    EXPECT_EQ(3u, l_Configuration->GetEntries().size());
    EXPECT_EQ(l_Upper, l_Configuration->GetOrCreateEntry("ABC", l_Status));
    EXPECT_EQ(3u, l_Configuration->GetEntries().size());
}

TEST_F(cBootPersistentTriggerConfiguration, EntryThatBecameEmptyIsStillSavedWithItsKey)
{
    store(nQorTest::goldenWorkedExample());
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    tStatus l_Status;
    tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Status);
    // The entry holds one reservation and one route, and Clear returns 1, so the result is not the
    // sum of both lists.
    EXPECT_EQ(1, l_Entry->Clear(l_Status));
    tEntry l_Second = l_Configuration->GetOrCreateEntry("K2", l_Status);
    l_Second->AddReservation(reservation("b", 2, 0), l_Status);
    l_Configuration->Save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    // K1 keeps its place before K2 although it has nothing left but its key. K2 has a reservation
    // and no route, so it gets "Reservations" and no "Routes".
    EXPECT_EQ("{\r\n\t\"ChassisTriggerEntry\":\t[{\r\n\t\t\t\"ChassisID\":\t\"K1\"\r\n\t\t}, {\r\n"
              "\t\t\t\"ChassisID\":\t\"K2\",\r\n\t\t\t\"Reservations\":\t[{\r\n"
              "\t\t\t\t\t\"ClientLabel\":\t\"b\",\r\n\t\t\t\t\t\"Bus\":\t2,\r\n\t\t\t\t\t\"Line\":\t0\r\n"
              "\t\t\t\t}]\r\n\t\t}]\r\n}",
              storedBytes());

    // And it reloads as an entry without settings, in the same place.
    boost::shared_ptr<tConfiguration> l_Reloaded = load();
    ASSERT_EQ(2u, l_Reloaded->GetEntries().size());
    EXPECT_STREQ("K1", l_Reloaded->GetEntries()[0]->GetChassisID());
    EXPECT_FALSE(l_Reloaded->GetEntries()[0]->HasSettings());
}

TEST_F(cBootPersistentTriggerConfiguration, SaveWithNoEntriesWritesAnEmptyList)
{
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    tStatus l_Status;
    l_Configuration->Save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    // Saving nothing still creates the file, with an empty array. Loading accepts that form as a
    // configuration without entries.
    EXPECT_EQ("{\r\n\t\"ChassisTriggerEntry\":\t[]\r\n}", storedBytes());
}

// An injected fault at any step of the replace: Save reports the OS fault,
// the file keeps the previous save, the entries keep their change, and the
// next Save writes it.
TEST_F(cBootPersistentTriggerConfiguration, FailedSaveReportsTheOSFaultAndKeepsThePreviousFile)
{
    store(nQorTest::goldenWorkedExample());
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    // The setup has a status of its own, so that its success is settled before any fault is
    // injected.
    tStatus l_Setup;
    tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Setup);
    // Changes the entry in memory only. From here it holds two reservations while the file holds
    // one, and this difference tells a save that went through from one that did not.
    l_Entry->AddReservation(reservation("new", 1, 4), l_Setup);
    ASSERT_STATUS_OK(l_Setup);
    for (const nQorTest::tWriteFault& l_Fault : nQorTest::kWriteFaults) {
        SCOPED_TRACE(l_Fault.m_Name);
        nQorTest::failWriteStep(l_Fault.m_Step, l_Fault.m_Times);
        // A new status for each fault. With the error of the previous round still in it, Save
        // would return at once and the injected step would never be reached.
        tStatus l_Status;
        l_Configuration->Save(l_Status);
        // The fault is taken away before the checks, so the reads and the reload below run on a
        // file system that works again.
        nQorTest::failWriteStep(nQorTest::kStepNone);
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorOSFault);
        EXPECT_STREQ("qorpxitrm", l_Status.component);
        // The storage throws, and Save catches that and fills in the status itself, so the place
        // recorded lies in the configuration's source file and not in the storage's.
        EXPECT_NE(nullptr, std::strstr(l_Status.file, "cBootPersistentTriggerConfiguration.cpp")) << l_Status.file;
        EXPECT_EQ(nQorTest::goldenWorkedExample(), storedBytes());
        EXPECT_EQ(2u, l_Entry->GetReservations().size());
        // A restart at this point finds the previous settings complete.
        boost::shared_ptr<tConfiguration> l_AfterRestart = load();
        ASSERT_EQ(1u, l_AfterRestart->GetEntries().size());
        EXPECT_EQ(1u, l_AfterRestart->GetEntries()[0]->GetReservations().size());
    }
    tStatus l_Status;
    l_Configuration->Save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The added reservation reaches the disk now, without being added again: the failed saves did
    // not cost the configuration its pending change.
    EXPECT_EQ(2u, load()->GetEntries()[0]->GetReservations().size());
    EXPECT_FALSE(m_Root.exists(kStorageTempFile));
}

TEST_F(cBootPersistentTriggerConfiguration, SaveOutOfMemoryRecordsTheMemoryCodeAndWritesNothing)
{
    store(nQorTest::goldenWorkedExample());
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    // Fails the first cJSON allocation of a save, then the second, and so on, until a save
    // finishes without reaching the one chosen. The same configuration is used throughout, so a
    // failed save must also leave it fit to be saved again. The upper bound only keeps the loop
    // from running without end.
    for (uint32_t l_FailAt = 1; l_FailAt < 400; ++l_FailAt) {
        SCOPED_TRACE(l_FailAt);
        tStatus l_Status;
        bool l_Hit = false;
        {
            // The inner block ends the fault before the checks, which may allocate themselves.
            // Whether it struck is read while it is still in force.
            tCJsonAllocationFault l_Fault(l_FailAt);
            l_Configuration->Save(l_Status);
            l_Hit = tCJsonAllocationFault::hit();
        }
        if (!l_Hit) {
            EXPECT_STATUS_OK(l_Status);
            // Guards the test itself: if the fault never took effect, the first round would
            // already count as a success. Ending above 20 means that at least the first 20
            // allocations each failed once and were checked.
            EXPECT_GT(l_FailAt, 20u);
            return;
        }
        // A failed allocation is reported with the unexpected-error code, not with the OS fault
        // that a failing file step gives.
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
        EXPECT_EQ(nQorTest::goldenWorkedExample(), storedBytes());
    }
    // Reached only when all 399 rounds met their fault, so no save was ever seen to succeed.
    FAIL() << "every save met an injected failure";
}

// The bytes cJSON's formatted print gives for the whole document of the
// configuration's entries, as the storage writes them.
std::string printedWhole(const tConfiguration& a_Configuration)
{
    tJsonHandle l_Document = cJSONUtils::createObject();
    tJsonHandle l_Array = cJSONUtils::createArray();
    // Taken before the handle is passed on, so the loop can fill the array inside the document
    // without relying on what l_Array holds afterwards.
    cJSON* l_pArray = l_Array.get();
    cJSONUtils::addItem(l_Document.get(), "ChassisTriggerEntry", l_Array);
    for (const tEntry& l_Entry : a_Configuration.GetEntries()) {
        tStatus l_Status;
        tJsonHandle l_Item(l_Entry->ToJson(l_Status));
        EXPECT_STATUS_OK(l_Status);
        cJSONUtils::appendCopy(l_pArray, l_Item.get());
    }
    // The print ends its lines with a line feed and the file with CR LF, so the text is converted
    // before it can be compared with storedBytes().
    return nQORAPAL000::toTextModeBytes(cJSONUtils::print(l_Document.get()));
}

// A save prints again only the entries that changed; the file is still,
// byte for byte, the print of the whole document after every kind of change.
TEST_F(cBootPersistentTriggerConfiguration, SavesThePrintOfTheWholeDocumentThroughEveryChange)
{
    store(nQorTest::goldenWorkedExample());
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    tStatus l_Status;
    const tEntry l_K1 = l_Configuration->GetOrCreateEntry("K1", l_Status);
    // A key with quotes, a backslash, a tab, a control character and a two-byte UTF-8 letter. Text
    // printed for one entry and reused later must carry the same escapes as a print of the whole
    // document.
    const tEntry l_Odd = l_Configuration->GetOrCreateEntry("PXIeChassis(\"q\"\\ \t\x01\xc3\xa9)", l_Status);
    const tEntry l_Empty = l_Configuration->GetOrCreateEntry("K3", l_Status);
    ASSERT_STATUS_OK(l_Status);

    struct tStep {
        const char* m_What;
        // A plain function pointer, which a lambda converts to only when it captures nothing. That
        // is why the three entries and the status are handed in as arguments.
        void (*m_Change)(const tEntry&, const tEntry&, const tEntry&, tStatus&);
    };
    const tStep l_Steps[] = {
        {"nothing changed", [](const tEntry&, const tEntry&, const tEntry&, tStatus&) {}},
        {"reservations added",
         [](const tEntry&, const tEntry& a_Odd, const tEntry&, tStatus& a_Status) {
             // Uses both ends of the 32-bit range. The smallest value is written as a subtraction
             // because 2147483648 does not fit an int, even with a minus sign in front of it.
             a_Odd->AddReservations({reservation("line\nfeed", -1, 7),
                                     reservation("tab\tquote\"", 2147483647, -2147483647 - 1)},
                                    nullptr, a_Status);
         }},
        {"route added", [](const tEntry&, const tEntry& a_Odd, const tEntry&,
                           tStatus& a_Status) { a_Odd->AddRoute(route(3, 1, -1, 7, 0), a_Status); }},
        {"nothing changed again", [](const tEntry&, const tEntry&, const tEntry&, tStatus&) {}},
        {"reservation removed", [](const tEntry& a_K1, const tEntry&, const tEntry&,
                                   tStatus& a_Status) { a_K1->RemoveReservation(reservation(kLabel, 1, 3), a_Status); }},
        {"route removed", [](const tEntry& a_K1, const tEntry&, const tEntry&,
                             tStatus& a_Status) { a_K1->RemoveRoute(route(0, 3, 1, 3, 0), a_Status); }},
        {"refused record",
         [](const tEntry&, const tEntry& a_Odd, const tEntry&, tStatus&) {
             // The refusal goes into a status of its own. In the shared one it would end the test
             // at the assertion after the change, although being refused is what this step is for.
             tStatus l_Refused;
             a_Odd->AddRoute(route(1, 1, -1, 7, 0), l_Refused);
         }},
        {"empty entry filled", [](const tEntry&, const tEntry&, const tEntry& a_Empty,
                                  tStatus& a_Status) { a_Empty->AddReservation(reservation("x", 1, 1), a_Status); }},
        {"entry cleared", [](const tEntry&, const tEntry& a_Odd, const tEntry&,
                             tStatus& a_Status) { a_Odd->Clear(a_Status); }},
    };
    for (const tStep& l_Step : l_Steps) {
        SCOPED_TRACE(l_Step.m_What);
        l_Step.m_Change(l_K1, l_Odd, l_Empty, l_Status);
        ASSERT_STATUS_OK(l_Status);
        l_Configuration->Save(l_Status);
        ASSERT_STATUS_OK(l_Status);
        // The expected text is printed anew from the entries as they are now, so stale text kept
        // for a changed entry shows up as a difference.
        EXPECT_EQ(printedWhole(*l_Configuration), storedBytes());
    }
    // What was saved reads back as the entries it was saved from.
    EXPECT_EQ(printedWhole(*load()), storedBytes());
}

// A save places the storage folder once and makes few system calls: the
// folder opened, the temporary file created, written, flushed and closed,
// the rename, the folder flushed and closed; no folder listing, and a
// temporary file is removed only when one is there.
TEST_F(cBootPersistentTriggerConfiguration, SaveMakesAtMostTwelveSystemCallsAndListsNoFolder)
{
    struct tCase {
        const char* m_Name;
        bool m_StaleTemporary; // a temporary file left by a stop
        // The number of removeFile calls expected in the counted save.
        uint64_t m_Removals;
    };
    const tCase l_Cases[] = {
        {"the storage file there", false, 0},
        {"a temporary file left behind", true, 1},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        store(nQorTest::goldenWorkedExample());
        boost::shared_ptr<tConfiguration> l_Configuration = load();
        tStatus l_Status;
        tEntry l_Entry = l_Configuration->GetOrCreateEntry("K1", l_Status);
        l_Configuration->Save(l_Status); // the first save finds the disk's spelling
        ASSERT_STATUS_OK(l_Status);
        if (l_Case.m_StaleTemporary) {
            // Put there after the first save, so that it is the counted save which meets the
            // leftover file.
            m_Root.writeFile(kStorageTempFile, "left behind");
        }
        // Starts after the loading and the first save, so the figures cover just the change and
        // the save below. They are read before load() runs again at the end of the round.
        nQorTest::tFileCallCounter l_Counter;
        l_Entry->AddReservation(reservation("new", 1, 5), l_Status);
        l_Configuration->Save(l_Status);
        ASSERT_STATUS_OK(l_Status);
        EXPECT_LE(l_Counter.total(), 12u) << l_Counter.text();
        EXPECT_EQ(0u, l_Counter.of("openListing")) << l_Counter.text();
        // With neither a listing nor a check for existence allowed, a leftover temporary file has
        // to be noticed in some other way, and the single removal expected in the second case
        // shows that it is.
        EXPECT_EQ(0u, l_Counter.of("pathExists")) << l_Counter.text();
        EXPECT_EQ(l_Case.m_Removals, l_Counter.of("removeFile")) << l_Counter.text();
        EXPECT_EQ(1u, l_Counter.of("openFolder")) << l_Counter.text();
        EXPECT_EQ(1u, l_Counter.of("flushFile")) << l_Counter.text();
        EXPECT_EQ(1u, l_Counter.of("replaceFile")) << l_Counter.text();
        EXPECT_EQ(1u, l_Counter.of("flushFolder")) << l_Counter.text();
        EXPECT_EQ(2u, load()->GetEntries()[0]->GetReservations().size());
        EXPECT_FALSE(m_Root.exists(kStorageTempFile));
    }
}

// An entry whose conversion records an error.
class tFailingEntry : public iBootPersistentTriggerEntry {
public:
    const char* GetChassisID() const override { return "broken"; }
    cJSON* ToJson(tStatus& a_Status) override
    {
        // Records the error and returns null together. The code is neither the OS fault nor the
        // out-of-memory code, so a test can see that it came from the entry.
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorMemoryPrepare);
        return nullptr;
    }
    bool HasSettings() const override { return false; }
    // The interface returns references, so the lists must be members that live as long as the
    // entry. They stay empty.
    const std::vector<tStoredReservation>& GetReservations() const override { return m_Reservations; }
    void AddReservation(const tStoredReservation&, tStatus&) override {}
    void AddReservations(const std::vector<tStoredReservation>&, int32_t*, tStatus&) override {}
    void RemoveReservation(const tStoredReservation&, tStatus&) override {}
    const std::vector<tStoredRoute>& GetRoutes() const override { return m_Routes; }
    void AddRoute(const tStoredRoute&, tStatus&) override {}
    void RemoveRoute(const tStoredRoute&, tStatus&) override {}
    int32_t Clear(tStatus&) override { return 0; }
    void RestoreSettings(std::vector<tStoredReservation>&, std::vector<tStoredRoute>&) noexcept override {}

private:
    std::vector<tStoredReservation> m_Reservations;
    std::vector<tStoredRoute> m_Routes;
};

// A factory whose new entries fail to convert ("broken") or cannot be
// created at all ("no memory").
class tTestFactory : public cBootPersistentTriggerEntryFactory {
public:
    tEntry CreateNew(const char* a_ChassisID, tStatus& a_Status) override
    {
        if (std::string(a_ChassisID) == "broken") {
            // The status is left untouched, so creating this entry counts as a success and the
            // failure appears later, when Save calls ToJson.
            return boost::make_shared<tFailingEntry>();
        }
        if (std::string(a_ChassisID) == "no memory") {
            // Fails at creation itself, with an error in the status and an empty pointer. Keys
            // other than these two go to the real factory below.
            QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
            return tEntry();
        }
        return cBootPersistentTriggerEntryFactory::CreateNew(a_ChassisID, a_Status);
    }
};

// The good entry K1 is loaded first and the broken one is added behind it. Save must report the
// entry's own code and write nothing, rather than write a file that lacks the entry it could not
// convert.
TEST_F(cBootPersistentTriggerConfiguration, EntryThatCannotConvertFailsTheSaveWithItsCode)
{
    store(nQorTest::goldenWorkedExample());
    tConfiguration l_Configuration(boost::make_shared<tTestFactory>(), boost::make_shared<cBootPersistentStorage>());
    tStatus l_Status;
    l_Configuration.GetOrCreateEntry("broken", l_Status);
    ASSERT_STATUS_OK(l_Status);
    l_Configuration.Save(l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorMemoryPrepare);
    EXPECT_EQ(nQorTest::goldenWorkedExample(), storedBytes());
}

TEST_F(cBootPersistentTriggerConfiguration, EntryThatCannotBeCreatedIsNotAdded)
{
    tConfiguration l_Configuration(boost::make_shared<tTestFactory>(), boost::make_shared<cBootPersistentStorage>());
    tStatus l_Status;
    EXPECT_TRUE(l_Configuration.GetOrCreateEntry("no memory", l_Status) == nullptr);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
    // The empty pointer must not get into the list, because code that walks the entries, such as
    // printedWhole(), uses each one without checking it for null.
    EXPECT_TRUE(l_Configuration.GetEntries().empty());
}

TEST_F(cBootPersistentTriggerConfiguration, OperationsDoNothingWhenTheStatusHoldsAnError)
{
    store(nQorTest::goldenWorkedExample());
    boost::shared_ptr<tConfiguration> l_Configuration = load();
    tStatus l_Setup;
    // Makes memory differ from the file. Without this change a Save that wrongly ran would write
    // the same bytes again, and the last check could not tell.
    l_Configuration->GetOrCreateEntry("K1", l_Setup)->Clear(l_Setup);
    ASSERT_STATUS_OK(l_Setup);

    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kPXISA_ErrorLineNotReserved);
    // Null even though K1 exists: the status is looked at before the search, so callers must check
    // it before they use the result. K9 below must not be created either, and the count stays at
    // one.
    EXPECT_TRUE(l_Configuration->GetOrCreateEntry("K1", l_Status) == nullptr);
    EXPECT_TRUE(l_Configuration->GetOrCreateEntry("K9", l_Status) == nullptr);
    EXPECT_EQ(1u, l_Configuration->GetEntries().size());
    l_Configuration->Save(l_Status);
    // The error recorded first is kept and not replaced by one of Save's own.
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineNotReserved);
    EXPECT_EQ(nQorTest::goldenWorkedExample(), storedBytes());
}

// A storage that counts its calls and keeps the last document written.
class tRecordingStorage : public iBootPersistentStorage {
public:
    void Write(const tJsonHandle& a_Document) override
    {
        ++m_Writes;
        // Keeps the text as printed, with bare line feeds. The CR LF of the stored file comes from
        // the real storage, which this class stands in for.
        m_Written = cJSONUtils::print(a_Document.get());
    }
    void Read(tJsonHandle& a_rDocument) override
    {
        ++m_Reads;
        // Supplies a document with one entry without any file, so the written text can be checked
        // for content that came through Read.
        a_rDocument = cJSONUtils::parse("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\"}]}");
    }
    bool Exists() override { return true; }

    int m_Reads = 0;
    int m_Writes = 0;
    std::string m_Written;
};

TEST(cBootPersistentTriggerConfigurationStorage, ReadsOnceAtConstructionAndWritesOncePerSave)
{
    boost::shared_ptr<tRecordingStorage> l_Storage = boost::make_shared<tRecordingStorage>();
    tConfiguration l_Configuration(boost::make_shared<cBootPersistentTriggerEntryFactory>(), l_Storage);
    EXPECT_EQ(1, l_Storage->m_Reads);
    EXPECT_EQ(0, l_Storage->m_Writes);
    tStatus l_Status;
    l_Configuration.Save(l_Status);
    // Saves a second time with nothing changed. The write still takes place, so a save is not
    // skipped for want of changes, and the file is not read again either.
    l_Configuration.Save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(1, l_Storage->m_Reads);
    EXPECT_EQ(2, l_Storage->m_Writes);
    EXPECT_EQ("{\n\t\"ChassisTriggerEntry\":\t[{\n\t\t\t\"ChassisID\":\t\"K1\"\n\t\t}]\n}", l_Storage->m_Written);
}

} // namespace
