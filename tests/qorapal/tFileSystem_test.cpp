// Tests of the file services: the mapping of system paths below the test's
// QOR_RT_ROOT, text mode, the crash-safe replace under injected faults,
// exclusive creation, rename, replace, file status and directory search.
#include "qorapal/tFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qorapal/tFileLock.h"
#include "support/tHostileFiles.h"
#include "support/tPowerCutModel.h"
#include "support/tSystemCallFaults.h"
#include "support/tTestRoot.h"

using namespace nQORAPAL000;
using nQorTest::failWriteStep;
using nQorTest::folderListingCount;
using nQorTest::tWriteStep;

namespace {

// Adds two helpers that reach files through the platform layer, while m_Root looks at the disk
// directly. A test can so write by one way and check by the other.
class tFileSystemFixture : public nQorTest::tTestRootFixture {
protected:
    // The injected fault is set through a free function and outlives a test body that a failed
    // ASSERT leaves early. Clearing it here keeps it out of the next test.
    void TearDown() override { failWriteStep(nQorTest::kStepNone); }

    // The bytes of a system path read through the platform layer.
    static std::string readThrough(const char* a_Path)
    {
        std::string l_Bytes;
        // Binary mode hands over the stored bytes unconverted, so callers can see the CR LF pairs
        // that a text mode write left on the disk.
        FILE* l_pFile = openFile(a_Path, "rb");
        if (l_pFile == nullptr) {
            // A marker instead of an empty string, so that a file that did not open is not
            // mistaken for an empty one.
            return "<missing>";
        }
        char l_Buffer[256];
        size_t l_Count = 0;
        while ((l_Count = std::fread(l_Buffer, 1, sizeof(l_Buffer), l_pFile)) > 0) {
            l_Bytes.append(l_Buffer, l_Count);
        }
        std::fclose(l_pFile);
        return l_Bytes;
    }

    // Collects every name that first and next deliver for the pattern. The result of first goes to
    // a_rResult, because an empty list alone does not say whether nothing matched or the search
    // failed.
    std::vector<std::string> search(const std::string& a_Pattern, tDirectorySearch::tResult& a_rResult)
    {
        std::vector<std::string> l_Names;
        tDirectorySearch l_Search;
        std::string l_Name;
        a_rResult = l_Search.first(a_Pattern.c_str(), l_Name);
        if (a_rResult == tDirectorySearch::kFound) {
            // first has already put a name into l_Name, so it is stored before next overwrites it;
            // a plain while loop on next would lose the first match.
            do {
                l_Names.push_back(l_Name);
            } while (l_Search.next(l_Name));
        }
        // A folder's listing order is not fixed. Sorting by byte value makes the lists comparable
        // and puts capitals before small letters, as in "Alpha.INI" before "beta.ini".
        std::sort(l_Names.begin(), l_Names.end());
        return l_Names;
    }
};

} // namespace

TEST_F(tFileSystemFixture, MixedSpellingsNameOneFolder)
{
    m_Root.makeFolder("QOR-RT/SYSTEM/pxi");
    const char* const l_Spellings[] = {"C:\\QOR-RT\\SYSTEM\\pxi", "/qor-rt/system/pxi/", "c:\\qor-rt\\system\\PXI"};
    ASSERT_TRUE(writeTextFileSafely("C:\\QOR-RT\\SYSTEM\\pxi\\probe.txt", ".tmp", "seen\n"));
    for (const char* l_Spelling : l_Spellings) {
        SCOPED_TRACE(l_Spelling);
        // The joined paths also mix separators: the second spelling ends in a slash, so its path
        // holds two in a row. The text was written with a line feed only and is read back with CR
        // LF.
        EXPECT_EQ("seen\r\n", readThrough((std::string(l_Spelling) + "/PROBE.txt").c_str()));
#if !defined(_WIN32)
        std::string l_Native = mapPath(l_Spelling);
        // mapPath keeps a trailing slash, which the second spelling has and pathOf does not. The
        // size check leaves a lone "/" whole.
        if (l_Native.size() > 1 && l_Native.back() == '/') {
            l_Native.pop_back();
        }
        EXPECT_EQ(m_Root.pathOf("QOR-RT/SYSTEM/pxi"), l_Native);
#endif
    }
    // The file keeps the spelling it was created with, although every read above asked for
    // PROBE.txt.
    EXPECT_TRUE(m_Root.exists("QOR-RT/SYSTEM/pxi/probe.txt"));
}

#if !defined(_WIN32)
TEST_F(tFileSystemFixture, MapsDriveSeparatorsRootAndCase)
{
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/chassis/Vendor.INI", "x");
    struct tCase {
        const char* m_Input;
        const char* m_Expected; // below the root
    };
    // Each component is looked up ignoring case in the folder found so far. In the first case the
    // drive is dropped and vendor.ini becomes the disk's Vendor.INI. In the fifth the doubled
    // separator counts once, and as "missing" is not there, SYSTEM stays as given.
    const tCase l_Cases[] = {
        {"C:\\QOR-RT\\SYSTEM\\pxi\\chassis\\vendor.ini", "/QOR-RT/SYSTEM/pxi/chassis/Vendor.INI"},
        {"/qor-rt/system/pxi/", "/QOR-RT/SYSTEM/pxi/"},
        {"c:/Qor-Rt/System/PXI/CHASSIS", "/QOR-RT/SYSTEM/pxi/chassis"},
        // Missing components keep the spelling given, and so does the rest.
        {"c:\\qor-rt\\system\\PXI\\drivers\\Router.dll", "/QOR-RT/SYSTEM/pxi/drivers/Router.dll"},
        {"\\qor-rt\\\\missing\\SYSTEM", "/QOR-RT/missing/SYSTEM"},
        {"D:\\", "/"},
        {"/", "/"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Input);
        // The root's path has no trailing slash, so an expected "/" stands for the root folder
        // itself with one slash appended.
        EXPECT_EQ(m_Root.path() + l_Case.m_Expected, mapPath(l_Case.m_Input));
    }
    // Relative paths stay relative; only the separators change.
    EXPECT_EQ("no-such-folder-qor/file.txt", mapPath("no-such-folder-qor\\file.txt"));
    // An empty path stays empty and does not turn into the root folder.
    EXPECT_EQ("", mapPath(""));
}

TEST_F(tFileSystemFixture, ExactSpellingWinsOverOtherCase)
{
    // Both folders can exist side by side only where the file system tells case apart.
    m_Root.makeFolder("Data");
    m_Root.makeFolder("data");
    EXPECT_EQ(m_Root.path() + "/data", mapPath("/data"));
    EXPECT_EQ(m_Root.path() + "/Data", mapPath("/Data"));
    // "/DATA" matches neither folder exactly and both when case is ignored. "Data" wins because
    // 'D' sorts before 'd', so the answer does not hang on the order in which the folder is
    // listed.
    EXPECT_EQ(m_Root.path() + "/Data", mapPath("/DATA")); // the smallest spelling
}

// A name of the library's own keeps its spelling even where the folder
// holds the same name in another case; its folders are still found
// ignoring case.
TEST_F(tFileSystemFixture, OwnFileNamesKeepTheirSpellingInFoldersFoundIgnoringCase)
{
    // Differs from the temporary name used below in case only. A lookup ignoring case would pick
    // this file in its place.
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/PXITRIGGERS.JSON.TMP", "stale");
    struct tCase {
        const char* m_Input;
        const char* m_Expected; // below the root
    };
    // In the first case the folders take the disk's spelling while the last component stays in
    // small letters, although PXITRIGGERS.JSON.TMP is there; mapPath would return that one. In the
    // third the missing folder keeps its spelling too.
    const tCase l_Cases[] = {
        {"C:\\qor-rt\\system\\PXI\\pxitriggers.json.tmp", "/QOR-RT/SYSTEM/pxi/pxitriggers.json.tmp"},
        {"/qor-rt/system/pxi/PXITRIGGERS.JSON.TMP", "/QOR-RT/SYSTEM/pxi/PXITRIGGERS.JSON.TMP"},
        {"c:/Qor-Rt/missing/Name.tmp", "/QOR-RT/missing/Name.tmp"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Input);
        EXPECT_EQ(m_Root.path() + l_Case.m_Expected, mapOwnFileName(l_Case.m_Input));
    }
    // A folder path maps as mapPath maps it.
    EXPECT_EQ(mapPath("/qor-rt/system/"), mapOwnFileName("/qor-rt/system/"));
    // The save's temporary file is created by its own name beside the other
    // spelling, which it never writes.
    ASSERT_TRUE(writeTextFileSafely("C:\\qor-rt\\system\\PXI\\pxitriggers.json", ".tmp", "new\n"));
    EXPECT_EQ("stale", m_Root.readFile("QOR-RT/SYSTEM/pxi/PXITRIGGERS.JSON.TMP"));
    EXPECT_EQ("new\r\n", m_Root.readFile("QOR-RT/SYSTEM/pxi/pxitriggers.json"));
    // The save's own temporary file has become the target, so only the stale file of the other
    // spelling remains.
    EXPECT_FALSE(m_Root.exists("QOR-RT/SYSTEM/pxi/pxitriggers.json.tmp"));
}

// The disk's spelling of a path is a system path that maps to the same file
// with every component found as given; empty while its folder is missing.
TEST_F(tFileSystemFixture, DiskSpellingNamesTheSameFileWithoutALookAtAnyFolder)
{
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/pxitriggers.json", "{}");
    const std::string l_Spelled = spelledAsOnDisk("C:\\qor-rt\\system\\PXI\\pxitriggers.json");
    EXPECT_EQ("/QOR-RT/SYSTEM/pxi/pxitriggers.json", l_Spelled);
    nQorTest::countAllocationsAndListings();
    // Taken after spelledAsOnDisk has done its lookups, so the comparison below covers the mapPath
    // call alone: with every component spelled exactly, it must not list a single folder.
    const uint64_t l_Listings = folderListingCount();
    EXPECT_EQ(m_Root.pathOf("QOR-RT/SYSTEM/pxi/pxitriggers.json"), mapPath(l_Spelled.c_str()));
    EXPECT_EQ(l_Listings, folderListingCount());
    // A file not there yet keeps the name given, in its folder's spelling.
    EXPECT_EQ("/QOR-RT/SYSTEM/pxi/New.json", spelledAsOnDisk("/qor-rt/system/pxi/New.json"));
    // The empty answer is how a caller learns that the folder is missing; a null path gets the
    // same answer.
    EXPECT_EQ("", spelledAsOnDisk("/qor-rt/no-such-folder/x.json"));
    EXPECT_EQ("", spelledAsOnDisk(nullptr));
}

TEST_F(tFileSystemFixture, UnsetOrEmptyRootMeansSlash)
{
    const char* const l_Values[] = {nullptr, ""};
    for (const char* l_Value : l_Values) {
        SCOPED_TRACE(l_Value == nullptr ? "unset" : "empty");
        // A null value removes the variable and "" sets it to nothing; both must give a path
        // without any prefix. The test only maps the path and touches no file there.
        nQorTest::setEnvironment("QOR_RT_ROOT", l_Value);
        EXPECT_EQ("/no-such-folder-qor/x.json", mapPath("C:\\no-such-folder-qor\\x.json"));
    }
}
#endif

TEST(tFileSystemText, TextModeStoresLineFeedsAsCrLf)
{
    EXPECT_EQ("a\r\nb\r\n", toTextModeBytes("a\nb\n"));
    // Each line feed gets its own carriage return, also when two follow each other.
    EXPECT_EQ("\r\n\r\n", toTextModeBytes("\n\n"));
    EXPECT_EQ("no break", toTextModeBytes("no break"));
    // Only a carriage return directly before a line feed is dropped. Of "\r\r\n" the first one
    // stays, and so does the one at the very end, which no line feed follows.
    EXPECT_EQ("a\nb\r\n\r", fromTextModeBytes("a\r\nb\r\r\n\r"));
    EXPECT_EQ("x\ny", fromTextModeBytes(toTextModeBytes("x\ny")));
}

TEST_F(tFileSystemFixture, SafeWriteCreatesAndReplaces)
{
    m_Root.makeFolder("qor-rt/system/pxi");
    const char* l_Path = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json";
    ASSERT_TRUE(writeTextFileSafely(l_Path, ".tmp", "{\n}\n"));
    EXPECT_EQ("{\r\n}\r\n", m_Root.readFile("qor-rt/system/pxi/pxitriggers.json"));
    // The second content is shorter than the first, 2 bytes after 6. Writing over the old file in
    // place without cutting it would leave the old tail behind.
    ASSERT_TRUE(writeTextFileSafely(l_Path, ".tmp", "[]"));
    EXPECT_EQ("[]", m_Root.readFile("qor-rt/system/pxi/pxitriggers.json"));
    EXPECT_FALSE(m_Root.exists("qor-rt/system/pxi/pxitriggers.json.tmp"));
}

TEST_F(tFileSystemFixture, SafeWriteLeavesTheOldFileUnderEveryFault)
{
    struct tCase {
        tWriteStep m_Step;
        bool m_TempRemains;
        const char* m_TempContent; // when it remains
    };
    // After a step that fails, the call removes its temporary file. The two stop steps leave it
    // under its name with the whole new content, already converted to CR LF. The target keeps its
    // old bytes in all seven cases.
    const tCase l_Cases[] = {
        {nQorTest::kStepOpenTemp, false, ""},
        {nQorTest::kStepWriteTemp, false, ""},
        {nQorTest::kStepFlushTemp, false, ""},
        {nQorTest::kStepCloseTemp, false, ""},
        {nQorTest::kStepReplace, false, ""},
        {nQorTest::kStepStopAfterWrite, true, "new\r\ncontent\r\n"},
        {nQorTest::kStepStopAfterClose, true, "new\r\ncontent\r\n"},
    };
    const std::string l_Old = "old\r\ncontent\r\n";
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(static_cast<int>(l_Case.m_Step));
        // Puts the old content back for every case, so that each one starts from the same state.
        m_Root.writeFile("qor-rt/system/pxi/pxitriggers.json", l_Old);
        failWriteStep(l_Case.m_Step);
        EXPECT_FALSE(writeTextFileSafely("/qor-rt/system/pxi/pxitriggers.json", ".tmp", "new\ncontent\n"));
        // Lifted before the checks and the removal below, so that these run without the fault.
        failWriteStep(nQorTest::kStepNone);
        EXPECT_EQ(l_Old, m_Root.readFile("qor-rt/system/pxi/pxitriggers.json"));
        ASSERT_EQ(l_Case.m_TempRemains, m_Root.exists("qor-rt/system/pxi/pxitriggers.json.tmp"));
        if (l_Case.m_TempRemains) {
            EXPECT_EQ(l_Case.m_TempContent, m_Root.readFile("qor-rt/system/pxi/pxitriggers.json.tmp"));
            // The next case may expect no temporary file, so a leftover of this one would spoil
            // its check; hence ASSERT.
            ASSERT_TRUE(removeFile("/qor-rt/system/pxi/pxitriggers.json.tmp"));
        }
    }
    // A later write without fault replaces the old file.
    EXPECT_TRUE(writeTextFileSafely("/qor-rt/system/pxi/pxitriggers.json", ".tmp", "new\n"));
    EXPECT_EQ("new\r\n", m_Root.readFile("qor-rt/system/pxi/pxitriggers.json"));
}

// Whatever is at the temporary name is never written through: a link to
// another file (hard, or symbolic on POSIX, dangling or not), an old file.
TEST_F(tFileSystemFixture, SafeWriteNeverWritesThroughWhatIsAtTheTemporaryName)
{
    namespace fs = std::filesystem;
    // m_Symbolic picks the kind of link and m_Dangling its aim. A dangling case has to be
    // symbolic, since a hard link needs an existing file.
    struct tCase {
        const char* m_Name;
        bool m_Symbolic;
        bool m_Dangling;
    };
    const tCase l_Cases[] = {
        {"an old temporary file that is a hard link to another file", false, false},
#ifndef _WIN32
        {"a symbolic link to another file", true, false},
        {"a symbolic link to a file not there", true, true},
#endif
    };
    const std::string l_Temp = "qor-rt/system/pxi/pxitriggers.json.tmp";
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        m_Root.writeFile("qor-rt/system/pxi/pxitriggers.json", "old\r\n");
        m_Root.writeFile("victim/other.txt", "someone else's\r\n");
        std::error_code l_Error;
        // Removes the link itself and not the file it points to. The errors of both removals can
        // be ignored, because the call that makes the link sets l_Error anew.
        fs::remove(m_Root.pathOf(l_Temp), l_Error);
        fs::remove(m_Root.pathOf("victim/gone.txt"), l_Error);
        const std::string l_Aim = m_Root.pathOf(l_Case.m_Dangling ? "victim/gone.txt" : "victim/other.txt");
        if (l_Case.m_Symbolic) {
            fs::create_symlink(l_Aim, m_Root.pathOf(l_Temp), l_Error);
        } else {
            fs::create_hard_link(l_Aim, m_Root.pathOf(l_Temp), l_Error);
        }
        if (l_Error) {
            // Skipping returns from the whole test, so the cases after this one do not run either.
            GTEST_SKIP() << "this file system cannot make the link: " << l_Error.message();
        }
        // Refusing to write would not be enough: the save must get past what stands at the
        // temporary name and still succeed.
        EXPECT_TRUE(writeTextFileSafely("/qor-rt/system/pxi/pxitriggers.json", ".tmp", "new\n"));
        EXPECT_EQ("new\r\n", m_Root.readFile("qor-rt/system/pxi/pxitriggers.json"));
        // A hard link shares its data with other.txt, so opening the temporary name and emptying
        // it would have destroyed this text.
        EXPECT_EQ("someone else's\r\n", m_Root.readFile("victim/other.txt"));
        // An ordinary creating open follows a dangling symbolic link and would make this file.
        EXPECT_FALSE(m_Root.exists("victim/gone.txt"));
        EXPECT_FALSE(m_Root.exists(l_Temp));
    }
}

TEST_F(tFileSystemFixture, NewFileIsRefusedWhereAnythingIsAlready)
{
    m_Root.writeFile("dir/file.txt", "kept");
    m_Root.makeFolder("dir/folder");
    for (const char* l_pName : {"/dir/file.txt", "/dir/folder"}) {
        SCOPED_TRACE(l_pName);
        EXPECT_EQ(nullptr, createNewFile(l_pName));
    }
    // The refused call must not have emptied the file on its way.
    EXPECT_EQ("kept", m_Root.readFile("dir/file.txt"));
    FILE* l_pFile = createNewFile("/dir/new.txt");
    ASSERT_NE(nullptr, l_pFile);
    EXPECT_EQ(3u, std::fwrite("abc", 1, 3, l_pFile));
    // The bytes may still sit in the stream's buffer until the close, so a failed write can show
    // up only here.
    EXPECT_EQ(0, std::fclose(l_pFile));
    EXPECT_EQ("abc", m_Root.readFile("dir/new.txt"));
}

// One holder at a time, whichever object of whichever library copy or
// process asks; given back on release and when the holder goes.
TEST_F(tFileSystemFixture, LockFileHasOneHolderAtATime)
{
    m_Root.makeFolder("qor-rt/system/pxi");
    const char* const l_pPath = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.lock";
    tFileLock l_First;
    EXPECT_EQ(tFileLock::kLocked, l_First.acquire(l_pPath));
    // Asking again while holding succeeds and does not block the holder against itself.
    EXPECT_EQ(tFileLock::kLocked, l_First.acquire(l_pPath)) << "the holder asking again";
    {
        tFileLock l_Second;
        EXPECT_EQ(tFileLock::kHeldElsewhere, l_Second.acquire(l_pPath));
        EXPECT_FALSE(l_Second.isHeld());
        // From here the roles change: l_Second gets the lock, and l_First, having given it up, is
        // refused like anyone else. l_Second is never released by a call; its destructor at the
        // end of the block does that.
        l_First.release();
        EXPECT_EQ(tFileLock::kLocked, l_Second.acquire(l_pPath));
        EXPECT_EQ(tFileLock::kHeldElsewhere, l_First.acquire(l_pPath));
    }
    EXPECT_EQ(tFileLock::kLocked, l_First.acquire(l_pPath)) << "the second holder went";
    EXPECT_TRUE(m_Root.exists("qor-rt/system/pxi/pxitriggers.lock"));
    tFileLock l_Nowhere;
    // A lock file that cannot be made is told apart from one held by another, so a caller does not
    // wait for a holder that does not exist.
    EXPECT_EQ(tFileLock::kUnavailable, l_Nowhere.acquire("/no/such/folder/x.lock"));
}

#ifndef _WIN32
// The replace returns only once it is on the medium: a cut at any moment of
// the safe write leaves the old or the new file, and once the call returned
// only the new one.
TEST_F(tFileSystemFixture, SafeWriteIsOnTheMediumWhenItReturns)
{
    m_Root.writeFile("qor-rt/system/pxi/pxitriggers.json", "old\r\n");
    // The model's starting state must match the file just written, or a cut before the first event
    // would show a wrong old content.
    const std::map<std::string, std::string> l_Initial = {{"pxitriggers.json", "old\r\n"}};
    // Created before the write, so that it records the events of the whole save.
    nQorTest::tPowerCutRecorder l_Recorder(m_Root.pathOf("qor-rt/system/pxi"), l_Initial);
    ASSERT_TRUE(writeTextFileSafely("/qor-rt/system/pxi/pxitriggers.json", ".tmp", "new\n"));
    for (size_t l_Count = 0; l_Count < l_Recorder.eventCount(); ++l_Count) {
        // One cut can leave several possible contents, as changes not yet forced to the medium may
        // or may not have arrived. Each of them must be a whole file, old or new.
        for (const std::string& l_Content : l_Recorder.contentsAfterCut("pxitriggers.json", l_Count)) {
            EXPECT_TRUE(l_Content == "old\r\n" || l_Content == "new\r\n") << l_Count << ": " << l_Content;
        }
    }
    // After the last event the set must hold the new content alone. If the old one were still in
    // it, the call would have returned before the replace was durable.
    EXPECT_EQ(std::set<std::string>({"new\r\n"}),
              l_Recorder.contentsAfterCut("pxitriggers.json", l_Recorder.eventCount()))
        << l_Recorder.eventText();
}
#endif

TEST_F(tFileSystemFixture, SafeWriteIntoMissingFolderFails)
{
    EXPECT_FALSE(writeTextFileSafely("/qor-rt/missing/file.json", ".tmp", "x"));
    // The failed write must not create the missing folder either.
    EXPECT_FALSE(m_Root.exists("qor-rt/missing"));
}

TEST_F(tFileSystemFixture, ExclusiveCreationRefusesAnExistingFile)
{
    m_Root.makeFolder("QOR-RT/SYSTEM/pxi");
    // A start value that none of the checks expects, so the 0 below proves that success sets it
    // too.
    uint32_t l_Error = 99;
    EXPECT_TRUE(createFileExclusive("c:\\qor-rt\\system\\pxi\\lock.loc", l_Error));
    EXPECT_EQ(0u, l_Error);
    EXPECT_TRUE(m_Root.exists("QOR-RT/SYSTEM/pxi/lock.loc"));
    // The same file in another spelling; exclusive creation has to notice it ignoring case. The
    // codes tell the refusals apart: 80 where the file exists, 3 where its folder is missing.
    EXPECT_FALSE(createFileExclusive("/QOR-RT/SYSTEM/PXI/LOCK.LOC", l_Error));
    EXPECT_EQ(80u, l_Error);
    EXPECT_FALSE(createFileExclusive("/QOR-RT/nowhere/lock.loc", l_Error));
    EXPECT_EQ(3u, l_Error);
}

TEST_F(tFileSystemFixture, RenameNeverReplacesButReplaceDoes)
{
    m_Root.writeFile("dir/a.txt", "A");
    m_Root.writeFile("dir/b.txt", "B");
    EXPECT_FALSE(renameFile("/dir/a.txt", "/dir/b.txt"));
    EXPECT_EQ("A", m_Root.readFile("dir/a.txt"));
    EXPECT_EQ("B", m_Root.readFile("dir/b.txt"));

    EXPECT_TRUE(renameFile("/DIR/A.TXT", "/dir/c.txt"));
    EXPECT_FALSE(m_Root.exists("dir/a.txt"));
    EXPECT_EQ("A", m_Root.readFile("dir/c.txt"));

    // c.txt holds "A" since the rename above. Replacing moves it over b.txt, so the "B" is gone
    // and one file is left.
    EXPECT_EQ(kReplaced, replaceFile("/dir/c.txt", "/dir/b.txt"));
    EXPECT_FALSE(m_Root.exists("dir/c.txt"));
    EXPECT_EQ("A", m_Root.readFile("dir/b.txt"));

    EXPECT_FALSE(renameFile("/dir/missing.txt", "/dir/d.txt"));
    EXPECT_TRUE(removeFile("/Dir/B.txt"));
    EXPECT_FALSE(m_Root.exists("dir/b.txt"));
    // Removing a file that is not there counts as a failure, not as already done.
    EXPECT_FALSE(removeFile("/dir/b.txt"));
}

TEST_F(tFileSystemFixture, FileStatusGivesSizeAndChangesWithContent)
{
    m_Root.writeFile("dir/a.txt", "12345");
    tFileStatus l_Status = {};
    ASSERT_TRUE(getFileStatus("C:\\DIR\\A.TXT", l_Status));
    EXPECT_EQ(5u, l_Status.size);
    tFileStatus l_Again = {};
    ASSERT_TRUE(getFileStatus("/dir/a.txt", l_Again));
    // No write falls between the two calls, so both spellings must report the same time.
    EXPECT_EQ(l_Status.lastWriteTime, l_Again.lastWriteTime);
    EXPECT_FALSE(getFileStatus("/dir/none.txt", l_Status));
}

// Every kind of file a reader must not trust is refused at once with the
// reason; the name keeps what it held.
TEST_F(tFileSystemFixture, ReadingOpenRefusesWhatIsNoRegularFileOrTooLarge)
{
    const uint64_t l_Limit = 1000;
    for (nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        // Passes 1001, one past the limit of 1000; the next test reads a file of exactly 1000
        // bytes.
        nQorTest::makeHostile(m_Root, "pxi/file.bin", l_Kind, l_Limit + 1);
        // Opening a FIFO for reading normally waits until a writer opens it. The guard stands
        // ready before the open, and fired() tells afterwards whether such a wait took place.
        nQorTest::tFifoGuard l_Guard(m_Root.pathOf("pxi/file.bin"), l_Kind);
        // Without this, a reason left by the previous case could pass for the one expected here.
        clearFileFailure();
        FILE* const l_pFile = openRegularFileForReading("C:\\PXI\\FILE.BIN", l_Limit);
        EXPECT_EQ(nullptr, l_pFile);
        if (l_pFile != nullptr) {
            std::fclose(l_pFile);
        }
        // The huge file is a regular file and fails by its size alone; all other kinds fail by
        // what they are. examineFile below takes no limit, so it calls the huge file regular.
        EXPECT_EQ(l_Kind == nQorTest::kHostileHugeFile ? kFileTooLarge : kFileNotRegular, lastFileFailure());
        EXPECT_FALSE(l_Guard.fired()) << "the open waited for a writer";
        EXPECT_TRUE(nQorTest::isStillHostile(m_Root, "pxi/file.bin", l_Kind));
        uint64_t l_Size = 0;
        EXPECT_EQ(l_Kind == nQorTest::kHostileHugeFile ? kKindRegular : kKindOther,
                  examineFile("/pxi/file.bin", l_Size));
    }
}

TEST_F(tFileSystemFixture, ReadingOpenTakesARegularFileUpToTheLimit)
{
    m_Root.writeFile("pxi/file.bin", std::string(1000, 'x'));
    clearFileFailure();
    FILE* const l_pFile = openRegularFileForReading("/pxi/FILE.bin", 1000);
    ASSERT_NE(nullptr, l_pFile);
    // Larger than the file, so the count of 1000 shows that the read ended at the end of the file
    // and not at the end of the buffer.
    char l_Buffer[2000];
    EXPECT_EQ(1000u, std::fread(l_Buffer, 1, sizeof(l_Buffer), l_pFile));
    std::fclose(l_pFile);

    clearFileFailure();
    EXPECT_EQ(nullptr, openRegularFileForReading("/pxi/none.bin", 1000));
    EXPECT_EQ(kFileMissing, lastFileFailure());
    uint64_t l_Size = 0;
    EXPECT_EQ(kKindRegular, examineFile("/pxi/file.bin", l_Size));
    EXPECT_EQ(1000u, l_Size);
    EXPECT_EQ(kKindMissing, examineFile("/pxi/none.bin", l_Size));
}

// The diagnostic log's writer: lines are appended; past the limit the file
// starts afresh with the new line; a FIFO or folder is refused at once.
TEST_F(tFileSystemFixture, BoundedAppendStartsAfreshPastItsLimit)
{
    // appendLineBounded gets the real path on the disk here, not a system path to be mapped.
    const std::string l_Path = m_Root.pathOf("log.txt");
    EXPECT_TRUE(appendLineBounded(l_Path.c_str(), "one\n", 10));
    EXPECT_TRUE(appendLineBounded(l_Path.c_str(), "two\n", 10));
    EXPECT_EQ("one\ntwo\n", m_Root.readFile("log.txt"));
    // The size is judged before the line is added: 8 bytes are not past 10, so these 6 go in and
    // the file grows to 14. Only the next call finds it past the limit and starts afresh, so a
    // file can exceed the limit by its last line.
    EXPECT_TRUE(appendLineBounded(l_Path.c_str(), "three\n", 10));
    EXPECT_EQ("one\ntwo\nthree\n", m_Root.readFile("log.txt"));
    EXPECT_TRUE(appendLineBounded(l_Path.c_str(), "four\n", 10));
    EXPECT_EQ("four\n", m_Root.readFile("log.txt"));
    for (nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        // The huge file is a regular one, so the refusal checked below does not apply to it.
        if (l_Kind == nQorTest::kHostileHugeFile || l_Kind == nQorTest::kHostileZeroLink) {
            continue;
        }
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        nQorTest::makeHostile(m_Root, "bad.txt", l_Kind, 0);
        EXPECT_FALSE(appendLineBounded(m_Root.pathOf("bad.txt").c_str(), "line\n", 10));
    }
}

// A device at the log's name is refused, not written: a symbolic link to
// /dev/null (or the device itself) would swallow every line while the
// writer reported it written.
TEST_F(tFileSystemFixture, BoundedAppendRefusesADevice)
{
    std::vector<std::string> l_Devices;
#ifdef _WIN32
    l_Devices.push_back("NUL");
#else
    l_Devices.push_back("/dev/null");
    const std::string l_Link = m_Root.pathOf("null.log");
    std::error_code l_Error;
    std::filesystem::create_symlink("/dev/null", l_Link, l_Error);
    ASSERT_FALSE(l_Error) << l_Error.message();
    l_Devices.push_back(l_Link);
#endif
    for (const std::string& l_Device : l_Devices) {
        SCOPED_TRACE(l_Device);
        EXPECT_FALSE(appendLineBounded(l_Device.c_str(), "line\n", 10));
        // With a limit of 0 the call is as close as it can be to starting the file afresh; the
        // refusal has to come before that as well.
        EXPECT_FALSE(appendLineBounded(l_Device.c_str(), "line\n", 0)) << "never emptied either";
    }
}

TEST_F(tFileSystemFixture, DirectorySearchMatchesWildcardsWithoutCase)
{
    // x1 and x22 tell "?" from "*", and noext shows how a pattern with a dot treats a name without
    // one.
    const char* const l_Files[] = {"Alpha.INI", "beta.ini", "gamma.txt", "x1.ini", "x22.ini", "noext"};
    for (const char* l_File : l_Files) {
        m_Root.writeFile(std::string("qor-rt/system/pxi/chassis/") + l_File, "");
    }
    struct tCase {
        const char* m_Pattern;
        std::vector<std::string> m_Expected; // sorted
    };
    // "x?.ini" takes exactly one character for the question mark, so x22.ini is left out. "*.*"
    // matches every name, even noext, which has no dot.
    const tCase l_Cases[] = {
        {"*.ini", {"Alpha.INI", "beta.ini", "x1.ini", "x22.ini"}},
        {"*.INI", {"Alpha.INI", "beta.ini", "x1.ini", "x22.ini"}},
        {"x?.ini", {"x1.ini"}},
        {"X*.Ini", {"x1.ini", "x22.ini"}},
        {"*a*.*", {"Alpha.INI", "beta.ini", "gamma.txt"}},
        {"*.*", {"Alpha.INI", "beta.ini", "gamma.txt", "noext", "x1.ini", "x22.ini"}},
        {"ALPHA.ini", {"Alpha.INI"}},
        {"*t", {"gamma.txt", "noext"}},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Pattern);
        // Starts as a value the check does not expect, so a result that search left unset would be
        // noticed.
        tDirectorySearch::tResult l_Result = tDirectorySearch::kFailed;
        std::vector<std::string> l_Names =
            search(std::string("/QOR-RT/system/PXI/chassis/") + l_Case.m_Pattern, l_Result);
        // A wide pattern such as "*.*" may also deliver the folder's own "." and ".." entries,
        // which are no part of the expected lists.
        l_Names.erase(std::remove_if(l_Names.begin(), l_Names.end(),
                                     [](const std::string& a_Name) { return a_Name == "." || a_Name == ".."; }),
                      l_Names.end());
        EXPECT_EQ(tDirectorySearch::kFound, l_Result);
        EXPECT_EQ(l_Case.m_Expected, l_Names);
    }
}

TEST_F(tFileSystemFixture, DirectorySearchTellsNoMatchFromFailure)
{
    m_Root.makeFolder("qor-rt/system/pxi/chassis");
    tDirectorySearch::tResult l_Result = tDirectorySearch::kFound;
    // Both searches give an empty list; only the result tells an existing folder without a match
    // from a folder that is missing.
    EXPECT_TRUE(search("/qor-rt/system/pxi/chassis/*.ini", l_Result).empty());
    EXPECT_EQ(tDirectorySearch::kNoMatch, l_Result);
    EXPECT_TRUE(search("/qor-rt/system/pxi/missing/*.ini", l_Result).empty());
    EXPECT_EQ(tDirectorySearch::kFailed, l_Result);
}
