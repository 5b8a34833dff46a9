// One service per controller disk whatever stands in the storage folder: a
// link at the lock file's name (dangling or not), a folder there, a lock
// file deleted while the first service runs, one the service may not open
// or that another user owns. Each with two services started at once, and
// with this process and a child process in both orders: one is served, the
// other refused with -52003. A storage folder that cannot be locked lets no
// service start, and the diagnostic log names why; a disk with no storage
// folder yet starts, and its saves take the lock. POSIX (child processes).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "qorapal/tFolderLock.h"
#include "qorpxitrm.h"
#include "support/tChildProcess.h"
#include "support/tProcessIdentity.h"
#include "support/tSimulatedSystem.h"
#include "support/tTestRoot.h"

namespace {

namespace fs = std::filesystem;

const char* const kFolder = "qor-rt/system/pxi";
const char* const kLockFile = "qor-rt/system/pxi/pxitriggers.lock";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
const int kServed = 0;
const int kRefused = 3;
const int kWaitMs = 30000;

std::string childProgram()
{
    return nQorTest::tSimulatedSystem::binFolder() + "/reliability_second_service_child";
}

void removeLockFile(const nQorTest::tTestRoot& a_Root)
{
    std::error_code l_Error;
    fs::remove_all(a_Root.pathOf(kLockFile), l_Error);
}

// A row starts on a disk with no stored settings and an old lock file, as
// an earlier version of the service left it.
void startRow(const nQorTest::tTestRoot& a_Root)
{
    std::error_code l_Error;
    fs::permissions(a_Root.pathOf(kLockFile), fs::perms::owner_all, l_Error);
    removeLockFile(a_Root);
    fs::remove(a_Root.pathOf(kStorageFile), l_Error);
    a_Root.writeFile(kLockFile, "");
}

// A lock file left by an earlier service, as the one the obstruction acts on.
void leaveLockFile(const nQorTest::tTestRoot& a_Root)
{
    std::error_code l_Error;
    if (!fs::exists(fs::symlink_status(a_Root.pathOf(kLockFile), l_Error))) {
        a_Root.writeFile(kLockFile, "1\n");
    }
}

struct tObstruction {
    const char* m_Name;
    void (*m_Make)(const nQorTest::tTestRoot&);
    bool m_NeedsRoot;
};

const tObstruction kObstructions[] = {
    {"nothing", [](const nQorTest::tTestRoot&) {}, false},
    {"a link to nothing at the lock file's name",
     [](const nQorTest::tTestRoot& a_Root) {
         removeLockFile(a_Root);
         fs::create_symlink(a_Root.pathOf("nowhere"), a_Root.pathOf(kLockFile));
     },
     false},
    {"a link to a file at the lock file's name",
     [](const nQorTest::tTestRoot& a_Root) {
         removeLockFile(a_Root);
         a_Root.writeFile("elsewhere.txt", "keep");
         fs::create_symlink(a_Root.pathOf("elsewhere.txt"), a_Root.pathOf(kLockFile));
     },
     false},
    {"a folder at the lock file's name",
     [](const nQorTest::tTestRoot& a_Root) {
         removeLockFile(a_Root);
         a_Root.makeFolder(kLockFile);
     },
     false},
    {"the lock file deleted", [](const nQorTest::tTestRoot& a_Root) { removeLockFile(a_Root); }, false},
    {"a lock file of mode 000",
     [](const nQorTest::tTestRoot& a_Root) {
         leaveLockFile(a_Root);
         fs::permissions(a_Root.pathOf(kLockFile), fs::perms::none);
     },
     false},
    {"a lock file of another owner",
     [](const nQorTest::tTestRoot& a_Root) {
         leaveLockFile(a_Root);
         fs::permissions(a_Root.pathOf(kLockFile), fs::perms::owner_read | fs::perms::owner_write);
         EXPECT_TRUE(nQorTest::giveToAnotherOwner(a_Root.pathOf(kLockFile)));
     },
     true},
};

bool waitForFile(const std::string& a_Path)
{
    for (int l_Waited = 0; l_Waited < kWaitMs; l_Waited += 5) {
        std::error_code l_Error;
        if (fs::exists(a_Path, l_Error)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class DiskLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_System.root().makeFolder(kFolder);
        // A lock file as an earlier version of the service left it.
        m_System.root().writeFile(kLockFile, "");
    }
    void TearDown() override { QORPXI_ChassisTrig_FinalizeService(); }

    // The release file a holding child waits for.
    std::string release(const std::string& a_Name) const { return m_System.root().pathOf(a_Name); }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
};

// Two child services started at once, the obstruction made before they
// start or while the one served runs: the other is refused.
TEST_F(DiskLock, TwoServicesStartedAtOnceNeverRunTogether)
{
    for (const tObstruction& l_Obstruction : kObstructions) {
        if (l_Obstruction.m_NeedsRoot && !nQorTest::runsAsRoot()) {
            continue;
        }
        for (const bool l_WhileRunning : {false, true}) {
            SCOPED_TRACE(std::string(l_Obstruction.m_Name) + (l_WhileRunning ? ", made while one runs" : ", made first"));
            startRow(m_System.root());
            if (!l_WhileRunning) {
                l_Obstruction.m_Make(m_System.root());
            }
            const std::string l_Release = release(std::string("release-") + (l_WhileRunning ? "1" : "0") +
                                                  std::to_string(&l_Obstruction - kObstructions));
            nQorTest::tChildProcess l_First;
            nQorTest::tChildProcess l_Second;
            ASSERT_TRUE(l_First.start(childProgram(), {"1", "6", l_Release}));
            ASSERT_TRUE(l_Second.start(childProgram(), {"1", "7", l_Release}));
            if (l_WhileRunning) {
                // Made once one of them is up; the other may not be there
                // yet, and must still be refused.
                ASSERT_TRUE(waitForFile(l_Release + ".up"));
                l_Obstruction.m_Make(m_System.root());
            }
            // The refused one ends by itself; the served one waits for the
            // release. Were both served, both would wait and both end 0.
            std::thread l_Releaser([&] {
                waitForFile(l_Release + ".up");
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                std::ofstream(l_Release).put('1');
            });
            const int l_FirstExit = l_First.wait();
            const int l_SecondExit = l_Second.wait();
            l_Releaser.join();
            EXPECT_TRUE((l_FirstExit == kServed && l_SecondExit == kRefused) ||
                        (l_FirstExit == kRefused && l_SecondExit == kServed))
                << "exits " << l_FirstExit << " and " << l_SecondExit;
            std::error_code l_Error;
        }
    }
}

// This process and a child, in both orders, the obstruction made while the
// first runs: the second is refused, and served once the first is gone.
TEST_F(DiskLock, SecondServiceIsRefusedInEitherOrder)
{
    for (const tObstruction& l_Obstruction : kObstructions) {
        if (l_Obstruction.m_NeedsRoot && !nQorTest::runsAsRoot()) {
            continue;
        }
        const size_t l_Row = static_cast<size_t>(&l_Obstruction - kObstructions);
        {
            SCOPED_TRACE(std::string(l_Obstruction.m_Name) + ", this process first");
            startRow(m_System.root());
            ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
            l_Obstruction.m_Make(m_System.root());
            nQorTest::tChildProcess l_Child;
            ASSERT_TRUE(l_Child.start(childProgram(), {"1", "6"}));
            EXPECT_EQ(kRefused, l_Child.wait());
            QORPXI_ChassisTrig_FinalizeService();
        }
        {
            SCOPED_TRACE(std::string(l_Obstruction.m_Name) + ", the child first");
            startRow(m_System.root());
            const std::string l_Release = release("release-child-" + std::to_string(l_Row));
            nQorTest::tChildProcess l_Child;
            ASSERT_TRUE(l_Child.start(childProgram(), {"1", "6", l_Release}));
            ASSERT_TRUE(waitForFile(l_Release + ".up"));
            l_Obstruction.m_Make(m_System.root());
            EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, QORPXI_ChassisTrig_InitializeService());
            std::ofstream(l_Release).put('1');
            EXPECT_EQ(kServed, l_Child.wait());
            EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService()) << "the first went";
            QORPXI_ChassisTrig_FinalizeService();
        }
    }
}

// A storage folder the system will not lock: no service starts, and the
// diagnostic log names the folder and why.
TEST_F(DiskLock, FolderThatCannotBeLockedLetsNoServiceStart)
{
    struct tCase {
        const char* m_Name;
        void (*m_Make)(const nQorTest::tTestRoot&);
        const char* m_Cause;
    };
    const tCase l_Cases[] = {
        {"a file at the folder's name",
         [](const nQorTest::tTestRoot& a_Root) {
             fs::remove_all(a_Root.pathOf(kFolder));
             a_Root.writeFile(kFolder, "");
         },
         "is not a folder"},
        {"a link to nothing at the folder's name",
         [](const nQorTest::tTestRoot& a_Root) {
             fs::remove_all(a_Root.pathOf(kFolder));
             fs::create_symlink(a_Root.pathOf("nowhere"), a_Root.pathOf(kFolder));
         },
         "is not a folder"},
    };
    const std::string l_Log = m_System.root().pathOf("diagnostic.log");
    nQorTest::setEnvironment("QORPXITRM_LOG", l_Log.c_str());
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        std::error_code l_Error;
        fs::remove(l_Log, l_Error);
        fs::remove_all(m_System.root().pathOf(kFolder), l_Error);
        m_System.root().makeFolder(kFolder);
        l_Case.m_Make(m_System.root());
        EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, QORPXI_ChassisTrig_InitializeService());
        uint32_t l_Handle = 0;
        EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, PXISA_ChassisTrig_OpenChassis(1, "client", &l_Handle));
        std::ifstream l_Stream(l_Log);
        const std::string l_Text((std::istreambuf_iterator<char>(l_Stream)), std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, l_Text.find("\"cause\":\"the storage folder C:\\\\QOR-RT\\\\SYSTEM\\\\pxi"))
            << l_Text;
        EXPECT_NE(std::string::npos, l_Text.find(l_Case.m_Cause)) << l_Text;
        fs::remove_all(m_System.root().pathOf(kFolder), l_Error);
    }
    nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);
    m_System.root().makeFolder(kFolder);
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
}

// No storage folder yet: nothing is stored, so the service starts; a save
// is refused while the folder is missing, and once it is there the first
// save takes the lock, or is refused when another holder took it first.
TEST_F(DiskLock, DiskWithoutStorageFolderStartsAndItsSavesTakeTheLock)
{
    const char* const l_Key = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
    std::error_code l_Error;
    fs::remove_all(m_System.root().pathOf(kFolder), l_Error);
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(l_Key, "carol", &l_Handle, 1));
    EXPECT_EQ(kQorPxiTrm_ErrorOSFault, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 0, 1)) << "no folder to store in";

    // Another holder takes the folder's lock as soon as it is made.
    m_System.root().makeFolder(kFolder);
    {
        nQORAPAL000::tFolderLock l_Other;
        ASSERT_EQ(nQORAPAL000::tFolderLock::kLocked, l_Other.acquire("C:\\QOR-RT\\SYSTEM\\pxi", "pxitriggers.lock"));
        EXPECT_EQ(kQorPxiTrm_ErrorOSFault, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 1, 1))
            << "a disk another holder locked is not written";
        EXPECT_FALSE(fs::exists(m_System.root().pathOf(kStorageFile)));
    }
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 1, 2, 1));
    EXPECT_TRUE(fs::exists(m_System.root().pathOf(kStorageFile)));
    nQORAPAL000::tFolderLock l_Late;
    EXPECT_EQ(nQORAPAL000::tFolderLock::kHeldElsewhere, l_Late.acquire("C:\\QOR-RT\\SYSTEM\\pxi", "pxitriggers.lock"))
        << "the save took the lock for the service";
    PXISA_ChassisTrig_CloseChassis(l_Handle);
}

} // namespace
