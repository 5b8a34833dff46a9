// The tool's look at a storage folder that has too little room for a save:
// the folder a tmpfs mount of 1 MiB holding a storage file of a given size
// and a filler that leaves a given room. Full is less room than the save's
// new file, written beside the old one, needs; so a large storage file is
// refused on a disk that still has room for a small one. Linux, as the
// superuser (mounting a tmpfs); elsewhere skipped with the reason.
#include "tools/pxitrig/cStartDiagnosis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/tTestRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace nPxiTrig_1_0;

const char* const kStorageFolder = "qor-rt/system/pxi";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";
const char* const kFiller = "qor-rt/system/pxi/filler.bin";

std::string quoted(const std::string& a_Path) { return "'" + a_Path + "'"; }

class StorageFolderRoom : public nQorTest::tTestRootFixture {
protected:
    void SetUp() override
    {
        const std::string l_Folder = m_Root.makeFolder(kStorageFolder);
        const std::string l_Errors = m_Root.pathOf("mount-errors.txt");
        if (std::system(("mount -t tmpfs -o size=1m qorpxitrm-room " + quoted(l_Folder) + " 2>" + quoted(l_Errors))
                            .c_str()) != 0) {
            GTEST_SKIP() << "a tmpfs cannot be mounted here (the check needs the superuser): "
                         << m_Root.readFile("mount-errors.txt");
        }
        m_Mounted = true;
    }

    void TearDown() override
    {
        if (m_Mounted) {
            const std::string l_Folder = quoted(m_Root.pathOf(kStorageFolder));
            if (std::system(("umount " + l_Folder).c_str()) != 0) {
                ADD_FAILURE() << "the tmpfs at " << l_Folder << " could not be unmounted; detached instead";
                if (std::system(("umount -l " + l_Folder).c_str()) != 0) {
                    ADD_FAILURE() << "the tmpfs at " << l_Folder << " could not be detached either";
                }
            }
        }
    }

    // Fills the mount until a_Room bytes are left (to the page).
    void leaveRoom(uintmax_t a_Room)
    {
        const uintmax_t l_Available = fs::space(m_Root.pathOf(kStorageFolder)).available;
        ASSERT_GE(l_Available, a_Room);
        std::ofstream l_Filler(m_Root.pathOf(kFiller), std::ios::binary);
        const std::string l_Block(4096, 'f');
        for (uintmax_t l_Written = 0; l_Written + a_Room < l_Available && l_Filler; l_Written += l_Block.size()) {
            l_Filler.write(l_Block.data(), static_cast<std::streamsize>(l_Block.size()));
        }
        l_Filler.flush();
    }

    bool m_Mounted = false;
};

bool namesAFullDisk(const std::vector<tFinding>& a_Findings)
{
    for (const tFinding& l_Finding : a_Findings) {
        if (l_Finding.m_Cause.find("full disk") != std::string::npos &&
            l_Finding.m_NextStep.find("free space") != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct tRoomCase {
    const char* m_Name;
    size_t m_StoredBytes;
    uintmax_t m_Room;
    bool m_Full;
};

TEST_F(StorageFolderRoom, IsFullWhenTheRoomCannotHoldTheNewStorageFile)
{
    const tRoomCase kCases[] = {
        {"no room at all", 2000, 0, true},
        {"a small file, a few pages left", 2000, 16 * 1024, true},
        {"a small file, room for many of it", 2000, 512 * 1024, false},
        {"a large file, less room than its size", 400 * 1024, 200 * 1024, true},
    };
    for (const tRoomCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        fs::remove(m_Root.pathOf(kFiller));
        m_Root.writeFile(kStorageFile, std::string(l_Case.m_StoredBytes, ' ') + "{\"ChassisTriggerEntry\": []}");
        leaveRoom(l_Case.m_Room);
        const std::vector<tFinding> l_Findings = cStartDiagnosis::storageFolder();
        EXPECT_EQ(l_Case.m_Full, namesAFullDisk(l_Findings));
        if (!l_Case.m_Full) {
            EXPECT_TRUE(l_Findings.empty()) << l_Findings.front().m_Cause;
        }
    }
}

} // namespace

namespace {

// A start refused for the storage folder's lock is explained with the
// folder and the reason; a folder that locks explains nothing here.
TEST(StartDiagnosisDiskLock, NamesWhyTheStorageFolderCannotBeLocked)
{
    struct tCase {
        const char* m_Name;
        void (*m_Make)(const nQorTest::tTestRoot&);
        const char* m_Says; // empty: no finding
    };
    const tCase l_Cases[] = {
        {"a storage folder", [](const nQorTest::tTestRoot& a_Root) { a_Root.makeFolder(kStorageFolder); }, ""},
        {"no storage folder (the service starts)",
         [](const nQorTest::tTestRoot& a_Root) { a_Root.makeFolder("qor-rt/system"); }, ""},
        {"a file at its name", [](const nQorTest::tTestRoot& a_Root) { a_Root.writeFile(kStorageFolder, "x"); },
         "is not a folder"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        nQorTest::tTestRoot l_Root;
        l_Case.m_Make(l_Root);
        const std::vector<tFinding> l_Findings =
            cStartDiagnosis(std::string()).explain("QORPXI_ChassisTrig_InitializeService", -52003);
        if (l_Case.m_Says[0] == '\0') {
            for (const tFinding& l_Finding : l_Findings) {
                EXPECT_EQ(std::string::npos, l_Finding.m_Cause.find("cannot be locked")) << l_Finding.m_Cause;
            }
            continue;
        }
        ASSERT_FALSE(l_Findings.empty());
        EXPECT_NE(std::string::npos, l_Findings[0].m_Cause.find("C:\\QOR-RT\\SYSTEM\\pxi cannot be locked"))
            << l_Findings[0].m_Cause;
        EXPECT_NE(std::string::npos, l_Findings[0].m_Cause.find(l_Case.m_Says)) << l_Findings[0].m_Cause;
        EXPECT_FALSE(l_Findings[0].m_NextStep.empty());
    }
}

} // namespace
