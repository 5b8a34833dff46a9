// Tests of listFiles: full paths of the matches, the warning for no match
// (into a clean status only), a missing folder, and an empty pattern.
#include "pxidrivertools/winlap/Filesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "qorpxitrm.h"

using namespace nQorPxiDriverTools_1_0;

namespace {

// The folders are in lower case here, while the tests create QOR-RT/SYSTEM in upper case. Finding
// the files therefore needs a lookup that ignores case, and the results carry the folder as the
// pattern spells it.
const char kChassisPattern[] = "/qor-rt/system/pxi/chassis/*.ini";

// Adds nothing to its base, which supplies m_Root; the type gives these tests their own suite
// name.
class tListFilesFixture : public nQorTest::tTestRootFixture {
};

} // namespace

TEST_F(tListFilesFixture, ListsEachMatchAsFolderAndName)
{
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/chassis/PXIe-1085.ini", "[x]");
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/chassis/pxi-1042.INI", "[y]");
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/chassis/readme.txt", "");
    std::vector<std::string> l_List;
    l_List.push_back("kept");
    tStatus l_Status;
    listFiles(kChassisPattern, l_List, l_Status);
    EXPECT_STATUS_OK(l_Status);
    ASSERT_EQ(3u, l_List.size());
    EXPECT_EQ("kept", l_List[0]); // the list is not emptied
    // The order of the matches is not part of the contract, so they are sorted before the
    // comparison. Sorting starts at the second entry to leave "kept" in place, and "PXIe" comes
    // before "pxi" because capitals have lower codes in ASCII.
    std::sort(l_List.begin() + 1, l_List.end());
    EXPECT_EQ("/qor-rt/system/pxi/chassis/PXIe-1085.ini", l_List[1]);
    // The extension matches without regard to case, yet the name keeps the case it was created
    // with.
    EXPECT_EQ("/qor-rt/system/pxi/chassis/pxi-1042.INI", l_List[2]);
}

TEST_F(tListFilesFixture, PrefixDropsTrailingSlashesOfTheFolder)
{
    m_Root.writeFile("a/b/one.ini", "");
    std::vector<std::string> l_List;
    tStatus l_Status;
    // A pattern without a wildcard names a single entry. The folder part and the found name are
    // joined with exactly one slash.
    listFiles("/a/b/one.ini", l_List, l_Status);
    EXPECT_STATUS_OK(l_Status);
    ASSERT_EQ(1u, l_List.size());
    EXPECT_EQ("/a/b/one.ini", l_List[0]);
}

TEST_F(tListFilesFixture, MatchingFolderIsListedToo)
{
    m_Root.makeFolder("a/sub.ini");
    std::vector<std::string> l_List;
    tStatus l_Status;
    // Folders are not filtered out, so a caller cannot take an entry of the list to be a regular
    // file.
    listFiles("/a/*.ini", l_List, l_Status);
    EXPECT_STATUS_OK(l_Status);
    ASSERT_EQ(1u, l_List.size());
    EXPECT_EQ("/a/sub.ini", l_List[0]);
}

TEST_F(tListFilesFixture, NoMatchWarnsOnlyAStatusOfZero)
{
    // This file makes the folder exist without offering a match. Without it the search itself
    // would fail, with a different code.
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/chassis/readme.txt", "");
    struct tCase {
        int32_t m_Before;
        int32_t m_After;
    };
    const tCase l_Cases[] = {
        {0, kQorFs_WarningNoMatch},
        {kQorFs_WarningNoMatch, kQorFs_WarningNoMatch},
        {1, 1}, // another warning stays
        {kPXISA_ErrorInvalidParameter, kPXISA_ErrorInvalidParameter}, // an error: nothing is done
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Before);
        tStatus l_Status;
        if (l_Case.m_Before != 0) {
            QOR_SET_STATUS(l_Status, l_Case.m_Before);
        }
        // In the rows where the code is the same before and after, the code alone cannot show
        // whether the record was written again. The line number can.
        const uint32_t l_Line = l_Status.line;
        std::vector<std::string> l_List;
        listFiles(kChassisPattern, l_List, l_Status);
        EXPECT_TRUE(l_List.empty());
        EXPECT_STATUS_CODE(l_Status, l_Case.m_After);
        if (l_Case.m_Before != 0) {
            EXPECT_EQ(l_Line, l_Status.line) << "the earlier record stays";
        }
    }
}

TEST_F(tListFilesFixture, MissingFolderFails)
{
    std::vector<std::string> l_List;
    tStatus l_Status;
    // No file was created in this test, so the folder does not exist. That is an error, unlike a
    // folder without matches, which is a warning.
    listFiles(kChassisPattern, l_List, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorFs_ErrorSearchFailed);
    EXPECT_TRUE(l_List.empty());

    tStatus l_Warned; // a warning gives way to the error
    QOR_SET_STATUS(l_Warned, kQorFs_WarningNoMatch);
    listFiles(kChassisPattern, l_List, l_Warned);
    EXPECT_STATUS_CODE(l_Warned, kQorFs_ErrorSearchFailed);
}

TEST_F(tListFilesFixture, EmptyOrAbsentPatternFails)
{
    // A null pointer and an empty text must give the same error, so callers can pass on an absent
    // setting without a check of their own.
    const char* const l_Patterns[] = {nullptr, ""};
    for (const char* l_Pattern : l_Patterns) {
        SCOPED_TRACE(l_Pattern == nullptr ? "absent" : "empty");
        std::vector<std::string> l_List;
        tStatus l_Status;
        listFiles(l_Pattern, l_List, l_Status);
        EXPECT_STATUS_CODE(l_Status, kQorFs_ErrorPatternEmpty);
        EXPECT_TRUE(l_List.empty());
    }
}
