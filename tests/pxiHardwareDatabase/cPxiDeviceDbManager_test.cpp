// Tests of the device database: the two description kinds and their
// admission rules, the first listed description winning, the failures that
// stop a lookup, the folder read only once, and the process-wide instance.
#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxiHardwareDatabase/cChassisDescIni.h"
#include "pxidrivertools/winlap/Filesystem.h"
#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "qorpxitrm.h"

using namespace std::string_literals;
using nQorPxiDriverTools_1_0::cChassisDescIni;
using nQorPxiDriverTools_1_0::cPxiDeviceDbManager;
using nQorPxiDriverTools_1_0::iPxiDeviceIni;

namespace {

// Fills the chassis folder with generated description files, builds a manager and checks which
// file answers a vendor and model pair, or which code ends the lookup. The manager keeps two
// indexes, files without star timing and files with it, and reads each from the folder the first
// time a lookup needs it. The plain index is asked first and the other only when the pair is not
// in it. An index read to its end stays as it is, while one that failed is read again by the next
// lookup. Most tests name a different router in each file, so the router returned by lookup()
// tells which file won.
const int32_t kKeyAbsent = kQorIni_ErrorKeyNotFound;
const int32_t kFolderNotSearchable = kQorFs_ErrorSearchFailed;
const int32_t kNoManager = kQorPxiTrm_ErrorInternal;
const int32_t kNoDescription = kQorDb_ErrorDescriptionNotFound;

// Ends in '/', because file names are appended to it directly.
const char kFolder[] = "qor-rt/system/pxi/chassis/";

// A description file's text: the "Chassis" section with the keys given.
std::string description(const std::string& a_Vendor, const std::string& a_Model, bool a_TriggerBuses,
                        bool a_StarTiming, const std::string& a_Router = "router.dll")
{
    std::string l_Text = "[Chassis]\r\n";
    // An empty vendor or model leaves the key out altogether instead of writing it without a
    // value. So description("Qor", "", true, false) makes a file whose model lookup fails with
    // kKeyAbsent.
    if (!a_Vendor.empty()) {
        l_Text += "Vendor = " + a_Vendor + "\r\n";
    }
    if (!a_Model.empty()) {
        l_Text += "Model = " + a_Model + "\r\n";
    }
    if (a_TriggerBuses) {
        l_Text += "TriggerBusList = 0,1,2\r\n";
    }
    if (a_StarTiming) {
        l_Text += "StarSystemTimingSetList = 1\r\n";
    }
    // These two keys are written whatever the arguments: the router marks the file for routerOf,
    // and the architecture 2 is what TheDescriptionFoundIsAChassisDescription reads back.
    l_Text += "QorTriggerRouter = " + a_Router + "\r\nQorChassisArch = 2\r\n";
    return l_Text;
}

class cPxiDeviceDbManagerTest : public nQorTest::tTestRootFixture {
protected:
    void writeDescription(const std::string& a_Name, const std::string& a_Content)
    {
        m_Root.writeFile(std::string(kFolder) + a_Name, a_Content);
    }

    // The trigger router named by the description found, or the code.
    static std::string routerOf(iPxiDeviceIni* a_pDescription)
    {
        // The manager hands out the interface, while getString is called on the concrete class. A
        // null pointer also fails the cast and gives the marker text, so a lookup that found
        // nothing cannot crash here.
        cChassisDescIni* l_pChassis = dynamic_cast<cChassisDescIni*>(a_pDescription);
        if (l_pChassis == nullptr) {
            return "<not a chassis description>";
        }
        tStatus l_Status;
        std::string l_Router;
        l_pChassis->getString(cChassisDescIni::kSection, cChassisDescIni::kKeyTriggerRouter, l_Router, l_Status);
        // The marker differs from the router names used in the tests, so a failed read shows as a
        // mismatch.
        return l_Status.isError() ? "<no router>" : l_Router;
    }

    // Looks the pair up; returns the router of the description or "".
    static std::string lookup(cPxiDeviceDbManager& a_rManager, const std::string& a_Vendor,
                              const std::string& a_Model, int32_t a_ExpectedCode)
    {
        // A fresh status for each call: an error kept from an earlier lookup would make the
        // manager skip this one.
        tStatus l_Status;
        iPxiDeviceIni* l_pDescription = nullptr;
        a_rManager.lookupChassisDescription(a_Vendor, a_Model, l_pDescription, l_Status);
        EXPECT_STATUS_CODE(l_Status, a_ExpectedCode);
        // On an expected failure the pointer must still be null, and the returned "" carries no
        // information, so such callers ignore it. That the output is left alone, rather than set
        // to null, is shown with a sentinel in UnknownPairLeavesTheOutputAndDoesNotReadAgain.
        if (a_ExpectedCode != 0) {
            EXPECT_EQ(nullptr, l_pDescription);
            return "";
        }
        EXPECT_NE(nullptr, l_pDescription);
        return routerOf(l_pDescription);
    }
};

} // namespace

TEST_F(cPxiDeviceDbManagerTest, FindsBothKindsAndAdmitsOnlyFilesWithTriggerBuses)
{
    writeDescription("plain.ini", description("Qor", "Plain", true, false, "plain.dll"));
    writeDescription("star.ini", description("Qor", "Star", true, true, "star.dll"));
    // Neither of these two files has a trigger bus list. The second has star timing, which shows
    // that star timing alone does not admit a file to either index.
    writeDescription("nobus.ini", description("Qor", "NoBus", false, false, "nobus.dll"));
    writeDescription("nobusstar.ini", description("Qor", "NoBusStar", false, true, "nobusstar.dll"));
    // Its content would be admitted; only the name keeps it out, as the search takes *.ini.
    writeDescription("notes.txt", description("Qor", "Text", true, false, "text.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    ASSERT_STATUS_OK(l_Status);

    EXPECT_EQ("plain.dll", lookup(l_Manager, "Qor", "Plain", 0));
    EXPECT_EQ("star.dll", lookup(l_Manager, "Qor", "Star", 0));
    lookup(l_Manager, "Qor", "NoBus", kNoDescription);
    lookup(l_Manager, "Qor", "NoBusStar", kNoDescription);
    lookup(l_Manager, "Qor", "Text", kNoDescription);
}

TEST_F(cPxiDeviceDbManagerTest, TheDescriptionFoundIsAChassisDescription)
{
    writeDescription("a.ini", description("Qor", "A", true, true));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    iPxiDeviceIni* l_pDescription = nullptr;
    // Uses the overload that takes the address of the pointer; the second lookup below uses the
    // one that takes a reference. Both must give the same object.
    l_Manager.lookupChassisDescription("Qor", "A", &l_pDescription, l_Status);
    ASSERT_STATUS_OK(l_Status);
    cChassisDescIni* l_pChassis = dynamic_cast<cChassisDescIni*>(l_pDescription);
    ASSERT_NE(nullptr, l_pChassis);
    int32_t l_Arch = 0;
    l_pChassis->getChassisArch(l_Arch, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(2, l_Arch);
    // Descriptions are held read-only.
    l_pChassis->setString("Chassis", "Vendor", std::string("Other"), l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorIni_ErrorReadOnly);

    // The same pointer answers every later lookup.
    tStatus l_Again;
    iPxiDeviceIni* l_pSecond = nullptr;
    l_Manager.lookupChassisDescription("Qor", "A", l_pSecond, l_Again);
    EXPECT_EQ(l_pDescription, l_pSecond);
}

TEST_F(cPxiDeviceDbManagerTest, TheFirstListedDuplicateWins)
{
    writeDescription("one.ini", description("Qor", "Twin", true, false, "one.dll"));
    writeDescription("two.ini", description("Qor", "Twin", true, false, "two.dll"));
    writeDescription("three.ini", description("Qor", "Twin", true, false, "three.dll"));
    // The listing order is the file system's: ask it which file comes first.
    tStatus l_ListStatus;
    std::vector<std::string> l_Listed;
    nQorPxiDriverTools_1_0::listFiles("/qor-rt/system/pxi/chassis/*.ini", l_Listed, l_ListStatus);
    ASSERT_STATUS_OK(l_ListStatus);
    // Guards the access to l_Listed[0] and makes sure that the three twins really compete.
    ASSERT_EQ(3u, l_Listed.size());
    // Takes the bare name, then swaps the extension: a path ending in "/two.ini" gives "two.ini",
    // the first 7 - 4 = 3 characters give "two", and the router expected is "two.dll". This holds
    // only while each file above names its router after itself.
    const std::string l_First = l_Listed[0].substr(l_Listed[0].find_last_of('/') + 1);
    const std::string l_ExpectedRouter = l_First.substr(0, l_First.size() - 4) + ".dll";

    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    EXPECT_EQ(l_ExpectedRouter, lookup(l_Manager, "Qor", "Twin", 0));
}

TEST_F(cPxiDeviceDbManagerTest, StarTimingKindDoesNotHideThePlainKind)
{
    // The same pair in both kinds: the kind without star timing is asked first.
    writeDescription("star.ini", description("Qor", "Both", true, true, "star.dll"));
    // The two files land in different indexes, so the order in which the folder lists them plays
    // no part here, unlike with duplicates inside one index.
    writeDescription("plain.ini", description("Qor", "Both", true, false, "plain.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    EXPECT_EQ("plain.dll", lookup(l_Manager, "Qor", "Both", 0));
}

TEST_F(cPxiDeviceDbManagerTest, VendorAndModelCompareExactly)
{
    writeDescription("a.ini", description("Qor", "PXIe-1", true, false));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    lookup(l_Manager, "qor", "PXIe-1", kNoDescription);
    lookup(l_Manager, "Qor", "pxie-1", kNoDescription);
    lookup(l_Manager, "Qor ", "PXIe-1", kNoDescription);
    lookup(l_Manager, "Qor", " PXIe-1", kNoDescription);
    // A model that is only the beginning of the stored one does not match.
    lookup(l_Manager, "Qor", "PXIe-", kNoDescription);
    // Joined together, this pair reads the same as "Qor" and "PXIe-1", so it would match if the
    // index compared the joined text without keeping the two parts apart.
    lookup(l_Manager, "QorPXIe-1", "", kNoDescription);
    EXPECT_EQ("router.dll", lookup(l_Manager, "Qor", "PXIe-1", 0));
}

TEST_F(cPxiDeviceDbManagerTest, UnknownPairLeavesTheOutputAndDoesNotReadAgain)
{
    writeDescription("a.ini", description("Qor", "A", true, false));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    static char s_Sentinel;
    // An address that is compared but never dereferenced. Starting from null would not tell an
    // output left alone from one set to null.
    iPxiDeviceIni* const l_pSentinel = reinterpret_cast<iPxiDeviceIni*>(&s_Sentinel);
    iPxiDeviceIni* l_pOut = l_pSentinel;
    // The pair is in neither index, so this one lookup reads both. That is why neither of the
    // files added below is found, although one belongs to each kind.
    l_Manager.lookupChassisDescription("Qor", "B", l_pOut, l_Status);
    EXPECT_STATUS_CODE(l_Status, kNoDescription);
    EXPECT_EQ(l_pSentinel, l_pOut);

    // Files added after the first lookup are not seen by this manager.
    writeDescription("b.ini", description("Qor", "B", true, false, "b.dll"));
    writeDescription("c.ini", description("Qor", "C", true, true, "c.dll"));
    lookup(l_Manager, "Qor", "B", kNoDescription);
    lookup(l_Manager, "Qor", "C", kNoDescription);
    EXPECT_EQ("router.dll", lookup(l_Manager, "Qor", "A", 0));

    // A new manager reads the folder afresh.
    tStatus l_NewStatus;
    cPxiDeviceDbManager l_NewManager(l_NewStatus);
    EXPECT_EQ("b.dll", lookup(l_NewManager, "Qor", "B", 0));
    EXPECT_EQ("c.dll", lookup(l_NewManager, "Qor", "C", 0));
}

TEST_F(cPxiDeviceDbManagerTest, ChangedFilesAreNotSeenAfterTheFirstLookup)
{
    writeDescription("a.ini", description("Qor", "A", true, false, "before.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    EXPECT_EQ("before.dll", lookup(l_Manager, "Qor", "A", 0));
    writeDescription("a.ini", description("Qor", "A", true, false, "after.dll"));
    // The file is now empty, and the router still comes back. lookup() asks the description for it
    // only after the manager has answered, so the description works from the content it loaded and
    // not from the file.
    m_Root.writeFile(std::string(kFolder) + "a.ini", "");
    EXPECT_EQ("before.dll", lookup(l_Manager, "Qor", "A", 0));
}

TEST_F(cPxiDeviceDbManagerTest, AbsentOutputDoesNothing)
{
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    // No folder at all: a lookup that ran would report -313327.
    l_Manager.lookupChassisDescription("Qor", "A", static_cast<iPxiDeviceIni**>(nullptr), l_Status);
    EXPECT_STATUS_OK(l_Status);
    // Nothing was read: a file added now is found.
    writeDescription("a.ini", description("Qor", "A", true, false, "a.dll"));
    EXPECT_EQ("a.dll", lookup(l_Manager, "Qor", "A", 0));
}

TEST_F(cPxiDeviceDbManagerTest, LookupDoesNothingWhenTheStatusHoldsAnError)
{
    writeDescription("a.ini", description("Qor", "A", true, false));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    // Set after the manager was built, so the constructor ran with a clean status and only the
    // lookup meets the error. The pair exists in the folder, so a null output shows that the
    // lookup did not run.
    l_Status.set(-9, "qorpxitrm", "test", 1);
    iPxiDeviceIni* l_pOut = nullptr;
    l_Manager.lookupChassisDescription("Qor", "A", l_pOut, l_Status);
    EXPECT_EQ(nullptr, l_pOut);
    EXPECT_STATUS_CODE(l_Status, -9);
}

TEST_F(cPxiDeviceDbManagerTest, MissingFolderFailsAndStaysUnread)
{
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    // The plain index is asked first, so its failed search ends the lookup with the search error
    // and not with kNoDescription.
    lookup(l_Manager, "Qor", "A", kFolderNotSearchable);
    // The kind was not indexed: once the folder exists it is read.
    writeDescription("a.ini", description("Qor", "A", true, true, "a.dll"));
    EXPECT_EQ("a.dll", lookup(l_Manager, "Qor", "A", 0));
}

TEST_F(cPxiDeviceDbManagerTest, EmptyFolderEndsWithNoDescription)
{
    // The folder has to exist: a search that matches no *.ini file counts as an empty index, while
    // a missing folder is an error.
    m_Root.makeFolder(kFolder);
    m_Root.writeFile(std::string(kFolder) + "readme.txt", "not a description");
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    lookup(l_Manager, "Qor", "A", kNoDescription);
    // Both kinds were indexed empty: a file added now is not seen.
    writeDescription("a.ini", description("Qor", "A", true, false));
    lookup(l_Manager, "Qor", "A", kNoDescription);
}

TEST_F(cPxiDeviceDbManagerTest, DescriptionWithoutModelFailsEveryLookup)
{
    writeDescription("good.ini", description("Qor", "Good", true, false, "good.dll"));
    // Admitted by its trigger buses, but it has no model to be indexed under, and that error ends
    // the reading of the plain index. "Good" fails with it, because no pair is answered from a
    // partly read index, and so does "Star", because a failure in the plain index stops the lookup
    // before the star timing one is asked.
    writeDescription("bad.ini", description("Qor", "", true, false, "bad.dll"));
    writeDescription("star.ini", description("Qor", "Star", true, true, "star.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    // The second round shows that the failure comes back, instead of the index passing for read
    // and the answer turning into kNoDescription.
    for (int l_Attempt = 0; l_Attempt < 2; ++l_Attempt) {
        SCOPED_TRACE(l_Attempt);
        lookup(l_Manager, "Qor", "Good", kKeyAbsent);
        lookup(l_Manager, "Qor", "Star", kKeyAbsent);
        lookup(l_Manager, "Qor", "Unknown", kKeyAbsent);
    }
    // The kind stayed unread: the next lookup reads the fixed file.
    writeDescription("bad.ini", description("Qor", "Fixed", true, false, "fixed.dll"));
    EXPECT_EQ("fixed.dll", lookup(l_Manager, "Qor", "Fixed", 0));
    // The same manager now answers for the neighbour too, so nothing from the failed attempts got
    // in the way of reading the index again.
    EXPECT_EQ("good.dll", lookup(l_Manager, "Qor", "Good", 0));
}

TEST_F(cPxiDeviceDbManagerTest, DescriptionWithoutVendorFailsOnlyItsKind)
{
    // The file lacking "Vendor" belongs to the star timing kind, which is read
    // only when the plain kind does not have the pair.
    writeDescription("plain.ini", description("Qor", "Plain", true, false, "plain.dll"));
    writeDescription("bad.ini", description("", "NoVendor", true, true, "bad.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    EXPECT_EQ("plain.dll", lookup(l_Manager, "Qor", "Plain", 0));
    // Not in the plain index, so the star timing index is read and fails on the missing vendor.
    // The lookup before it found its pair and never got that far.
    lookup(l_Manager, "Qor", "Other", kKeyAbsent);
}

TEST_F(cPxiDeviceDbManagerTest, FilesThatCannotBeReadOrAdmittedAreSkipped)
{
    // Each of these is skipped for its own reason: text that cannot be loaded, no "Chassis"
    // section, a section name in the wrong letter case, and a folder whose name matches *.ini. A
    // skipped file does not end the reading, unlike an admitted one that lacks its vendor or
    // model.
    writeDescription("utf16.ini", "\xFF\xFE[\0C\0]\0"s);
    writeDescription("nochassis.ini", "[Other]\r\nVendor = Qor\r\nModel = X\r\nTriggerBusList = 0\r\n");
    writeDescription("lower.ini", "[chassis]\r\nVendor = Qor\r\nModel = Y\r\nTriggerBusList = 0\r\n");
    m_Root.makeFolder(std::string(kFolder) + "folder.ini");
    writeDescription("good.ini", description("Qor", "Good", true, false, "good.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    EXPECT_EQ("good.dll", lookup(l_Manager, "Qor", "Good", 0));
    // The code is kNoDescription and not kKeyAbsent: these files were left out at admission,
    // before their vendor and model mattered.
    lookup(l_Manager, "Qor", "X", kNoDescription);
    lookup(l_Manager, "Qor", "Y", kNoDescription);
}

TEST_F(cPxiDeviceDbManagerTest, FolderNameIsMatchedWithoutCase)
{
    // Each part of the path differs in case from kFolder, and the extension differs from the *.ini
    // searched for. Vendor and model still compare exactly.
    m_Root.writeFile("QOR-RT/System/PXI/Chassis/A.INI", description("Qor", "A", true, false, "a.dll"));
    tStatus l_Status;
    cPxiDeviceDbManager l_Manager(l_Status);
    EXPECT_EQ("a.dll", lookup(l_Manager, "Qor", "A", 0));
}

// Runs without the disk fixture, since no lookup takes place. It needs a process in which no
// instance is registered at the start, and it leaves none behind.
TEST(cPxiDeviceDbManager, ProcessWideInstance)
{
    static char s_Sentinel;
    cPxiDeviceDbManager* const l_pSentinel = reinterpret_cast<cPxiDeviceDbManager*>(&s_Sentinel);
    cPxiDeviceDbManager* l_pOut = l_pSentinel;
    tStatus l_Status;
    cPxiDeviceDbManager::getInstance(l_pOut, l_Status);
    EXPECT_STATUS_CODE(l_Status, kNoManager);
    EXPECT_EQ(l_pSentinel, l_pOut);

    tStatus l_Create;
    cPxiDeviceDbManager* l_pManager = new cPxiDeviceDbManager(l_Create);
    cPxiDeviceDbManager::setInstance(l_pManager);
    tStatus l_Get;
    cPxiDeviceDbManager::getInstance(l_pOut, l_Get);
    EXPECT_STATUS_OK(l_Get);
    EXPECT_EQ(l_pManager, l_pOut);

    tStatus l_InError;
    l_InError.set(-1, "qorpxitrm", "test", 1);
    // An instance is registered at this point, so a pointer still null shows that the error in the
    // status alone stopped the call.
    cPxiDeviceDbManager* l_pUntouched = nullptr;
    cPxiDeviceDbManager::getInstance(l_pUntouched, l_InError);
    EXPECT_EQ(nullptr, l_pUntouched);

    // Unregistered before the deletion, so that the process-wide pointer does not outlive the
    // manager. The test that created the manager also deletes it.
    cPxiDeviceDbManager::setInstance(nullptr);
    delete l_pManager;
    tStatus l_After;
    // Put back because l_pOut still holds the address of the deleted manager; the last check then
    // shows that the failing call left the output alone.
    l_pOut = l_pSentinel;
    cPxiDeviceDbManager::getInstance(l_pOut, l_After);
    EXPECT_STATUS_CODE(l_After, kNoManager);
    EXPECT_EQ(l_pSentinel, l_pOut);
}
