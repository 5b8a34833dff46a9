// The folder lock: one holder at a time whatever stands in the folder or at
// the lock file's name (a link, dangling or not; a folder; a file the
// process may not open; a lock file deleted while held), in both orders
// (obstruction before the first holder, or while it holds); a folder that
// cannot be locked answers why, and never lets anyone in.
#include "qorapal/tFolderLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/tProcessIdentity.h"
#include "support/tTestRoot.h"

namespace {

using nQORAPAL000::tFolderLock;
namespace fs = std::filesystem;

const char* const kFolder = "C:\\QOR-RT\\SYSTEM\\pxi";
const char* const kLockName = "pxitriggers.lock";
const char* const kFolderRelative = "qor-rt/system/pxi";
const char* const kLockRelative = "qor-rt/system/pxi/pxitriggers.lock";

class tFolderLockFixture : public nQorTest::tTestRootFixture {
protected:
    void SetUp() override { m_Root.makeFolder(kFolderRelative); }
};

TEST_F(tFolderLockFixture, HasOneHolderAtATime)
{
    tFolderLock l_First;
    ASSERT_EQ(tFolderLock::kLocked, l_First.acquire(kFolder, kLockName));
    EXPECT_EQ(tFolderLock::kLocked, l_First.acquire(kFolder, kLockName)) << "the holder asking again";
    {
        tFolderLock l_Second;
        EXPECT_EQ(tFolderLock::kHeldElsewhere, l_Second.acquire(kFolder, kLockName));
        EXPECT_FALSE(l_Second.isHeld());
        // The holder is this very process, which the system can tell.
        EXPECT_EQ(nQorTest::ownProcessId(), l_Second.holderProcess());
        // Another spelling of the same folder is the same lock.
        EXPECT_EQ(tFolderLock::kHeldElsewhere, l_Second.acquire("/qor-rt/system/PXI/", kLockName));
        l_First.release();
        EXPECT_EQ(tFolderLock::kLocked, l_Second.acquire(kFolder, kLockName));
        EXPECT_EQ(tFolderLock::kHeldElsewhere, l_First.acquire(kFolder, kLockName));
    }
    EXPECT_EQ(tFolderLock::kLocked, l_First.acquire(kFolder, kLockName)) << "the second holder went";
}

// What stands in the folder's place answers why no lock is taken.
TEST_F(tFolderLockFixture, FolderThatCannotBeLockedSaysWhy)
{
    struct tCase {
        const char* m_Name;
        void (*m_Make)(const nQorTest::tTestRoot&);
        tFolderLock::tResult m_Expected;
    };
    const tCase l_Cases[] = {
        {"no folder", [](const nQorTest::tTestRoot& a_Root) { fs::remove_all(a_Root.pathOf(kFolderRelative)); },
         tFolderLock::kFolderMissing},
        {"a file at the folder's name",
         [](const nQorTest::tTestRoot& a_Root) {
             fs::remove_all(a_Root.pathOf(kFolderRelative));
             a_Root.writeFile(kFolderRelative, "x");
         },
         tFolderLock::kNotAFolder},
#ifndef _WIN32
        {"a link to nothing at the folder's name",
         [](const nQorTest::tTestRoot& a_Root) {
             fs::remove_all(a_Root.pathOf(kFolderRelative));
             fs::create_symlink(a_Root.pathOf("nowhere"), a_Root.pathOf(kFolderRelative));
         },
         tFolderLock::kNotAFolder},
#endif
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        nQorTest::tTestRoot l_Root;
        l_Root.makeFolder("qor-rt/system");
        l_Case.m_Make(l_Root);
        tFolderLock l_Lock;
        EXPECT_EQ(l_Case.m_Expected, l_Lock.acquire(kFolder, kLockName));
        EXPECT_FALSE(l_Lock.isHeld());
        EXPECT_NE(std::string(), tFolderLock::meaning(l_Case.m_Expected));
    }
}

// Obstructions at the lock file's name, made before the first holder or
// while it holds: two holders never hold at once. Where the system locks the
// folder itself (POSIX), nothing in the folder stops the first one either.
TEST_F(tFolderLockFixture, NoObstructionLetsTwoHoldersIn)
{
    struct tCase {
        const char* m_Name;
        void (*m_Make)(const nQorTest::tTestRoot&);
    };
    std::vector<tCase> l_Cases = {
        // Where the lock file is held open (Windows), it can be neither
        // removed nor replaced while held: the steps may fail.
        {"a folder at the lock file's name",
         [](const nQorTest::tTestRoot& a_Root) {
             std::error_code l_Error;
             fs::remove(a_Root.pathOf(kLockRelative), l_Error);
             fs::create_directory(a_Root.pathOf(kLockRelative), l_Error);
         }},
        {"the lock file deleted",
         [](const nQorTest::tTestRoot& a_Root) {
             std::error_code l_Error;
             fs::remove(a_Root.pathOf(kLockRelative), l_Error);
         }},
        {"a lock file nobody may open",
         [](const nQorTest::tTestRoot& a_Root) {
             std::error_code l_Error;
             if (!fs::exists(a_Root.pathOf(kLockRelative), l_Error)) {
                 a_Root.writeFile(kLockRelative, "");
             }
             fs::permissions(a_Root.pathOf(kLockRelative), fs::perms::none, l_Error);
         }},
#ifndef _WIN32
        {"a link to nothing at the lock file's name",
         [](const nQorTest::tTestRoot& a_Root) {
             std::error_code l_Error;
             fs::remove(a_Root.pathOf(kLockRelative), l_Error);
             fs::create_symlink(a_Root.pathOf("nowhere"), a_Root.pathOf(kLockRelative));
         }},
        {"a link to a file at the lock file's name",
         [](const nQorTest::tTestRoot& a_Root) {
             std::error_code l_Error;
             fs::remove(a_Root.pathOf(kLockRelative), l_Error);
             a_Root.writeFile("elsewhere", "");
             fs::create_symlink(a_Root.pathOf("elsewhere"), a_Root.pathOf(kLockRelative));
         }},
        {"a lock file of another owner",
         [](const nQorTest::tTestRoot& a_Root) {
             std::error_code l_Error;
             if (!fs::exists(a_Root.pathOf(kLockRelative), l_Error)) {
                 a_Root.writeFile(kLockRelative, "");
             }
             (void)nQorTest::giveToAnotherOwner(a_Root.pathOf(kLockRelative));
         }},
#endif
    };
    for (const tCase& l_Case : l_Cases) {
        for (const bool l_WhileHeld : {false, true}) {
            SCOPED_TRACE(std::string(l_Case.m_Name) + (l_WhileHeld ? ", while the first holds" : ", before"));
            nQorTest::tTestRoot l_Root;
            l_Root.makeFolder(kFolderRelative);
            if (!l_WhileHeld) {
                l_Case.m_Make(l_Root);
            }
            tFolderLock l_First;
            const tFolderLock::tResult l_FirstResult = l_First.acquire(kFolder, kLockName);
            if (l_WhileHeld) {
                l_Case.m_Make(l_Root);
            }
            tFolderLock l_Second;
            const tFolderLock::tResult l_SecondResult = l_Second.acquire(kFolder, kLockName);
            EXPECT_FALSE(l_FirstResult == tFolderLock::kLocked && l_SecondResult == tFolderLock::kLocked)
                << "two holders at once";
#ifndef _WIN32
            EXPECT_EQ(tFolderLock::kLocked, l_FirstResult);
            EXPECT_EQ(tFolderLock::kHeldElsewhere, l_SecondResult);
#else
            if (l_FirstResult == tFolderLock::kLocked) {
                EXPECT_EQ(tFolderLock::kHeldElsewhere, l_SecondResult);
            } else {
                EXPECT_NE(tFolderLock::kHeldElsewhere, l_FirstResult);
                EXPECT_NE(tFolderLock::kLocked, l_SecondResult);
            }
#endif
            std::error_code l_Error;
            fs::permissions(l_Root.pathOf(kLockRelative), fs::perms::owner_all, l_Error);
        }
    }
}

} // namespace
