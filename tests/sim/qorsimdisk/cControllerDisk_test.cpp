// The simulated disk library through its C interface: the layout a system
// gives, a disk built again over itself, what is refused (a path of the disk
// holding something other than a regular file, a root others may write to, a
// path leaving the disk, a missing stand-in), the bounded read of a system
// file, and the replace that never writes through the old file.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/qorsimdisk/QorSimDisk.h"
#include "support/tHostileFiles.h"
#include "support/tSimulatedSystem.h"
#include "support/tTestRoot.h"

namespace {

namespace fs = std::filesystem;
using nQorTest::tSimulatedSystem;
using nQorTest::tTestRoot;

std::string readBytes(const fs::path& a_Path)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

std::string example(const char* a_pName)
{
    return readBytes(tSimulatedSystem::examplePath(a_pName));
}

// One Create into a folder, its code and error kept; the disk freed at the
// end (a temporary one removed).
struct tBuild {
    tBuild(const std::string& a_Root, uint32_t a_Flags, const char* a_pSystem,
           const std::string& a_StandIns = tSimulatedSystem::binFolder())
        : m_pDisk(nullptr)
    {
        m_Code = QorSimDisk_Create(a_Root.empty() ? nullptr : a_Root.c_str(), a_Flags, a_pSystem, a_StandIns.c_str(),
                                   &m_pDisk, m_Error, sizeof(m_Error));
    }
    ~tBuild() { QorSimDisk_Destroy(m_pDisk); }
    tBuild(const tBuild&) = delete;
    tBuild& operator=(const tBuild&) = delete;

    int32_t m_Code;
    char m_Error[2048];
    tQorSimDisk* m_pDisk;
};

// Each place of the layout and what the system puts there.
TEST(cControllerDisk, PutsEveryMemberOfTheSystemInItsPlace)
{
    struct tCase {
        const char* m_pSystem;
        const char* m_pRelative; // below the root
        const char* m_pSource;   // a stand-in of the bin folder; null: m_pContent
        const char* m_pContent;
    };
    const tCase l_Cases[] = {
        {"qor-3segment.json", "qor-rt/system/pxi/chassis/qorchassis-18.ini", nullptr,
         "[Chassis]\nVendor=Qor\nModel=QorChassis-18\nTriggerBusList=1,2,3\nStarSystemTimingSetList=1\n"
         "QorChassisArch=1\nQorTriggerRouter=qorsimrouter\n"},
        {"qor-3segment.json", "qor-rt/system/pxi/drivers/qorsimrouter.dll", "qorsimrouter.dll", nullptr},
        {"qor-3segment.json", "qor-rt/system/qorpcibrd.dll", "qorpcibrd.dll", nullptr},
        {"qor-3segment.json", "qorsim/bin/qorqpxi.dll", "qorqpxi.dll", nullptr},
        {"vendor-chassis.json", "qorsim/bin/vendortrigman.dll", "vendortrigman.dll", nullptr},
        {R"({"files": [{"path": "C:\\QOR-RT\\SYSTEM\\pxi\\extra\\note.txt", "lines": ["a", "b"]}]})",
         "qor-rt/system/pxi/extra/note.txt", nullptr, "a\nb\n"},
        {R"({"routerDrivers": [{"name": "renamed", "from": "qorsimrouter_null"}], "pciBridge": {"library": "qorpcibrd_noeeprom"}})",
         "qor-rt/system/pxi/drivers/renamed.dll", "qorsimrouter_null.dll", nullptr},
        {R"({"pciBridge": {"library": "qorpcibrd_noeeprom"}})", "qor-rt/system/qorpcibrd.dll",
         "qorpcibrd_noeeprom.dll", nullptr},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(std::string(l_Case.m_pSystem) + " -> " + l_Case.m_pRelative);
        const tTestRoot l_Root;
        const std::string l_System =
            l_Case.m_pSystem[0] == '{' ? std::string(l_Case.m_pSystem) : example(l_Case.m_pSystem);
        const tBuild l_Build(l_Root.path(), 0, l_System.c_str());
        ASSERT_EQ(QORSIMDISK_OK, l_Build.m_Code) << l_Build.m_Error;
        EXPECT_EQ(l_System, l_Root.readFile("qorsim/system.json"));
        EXPECT_TRUE(fs::is_directory(l_Root.pathOf("qor-rt/system/pxi")));
        const std::string l_Expected = l_Case.m_pSource != nullptr
                                           ? readBytes(fs::path(tSimulatedSystem::binFolder()) / l_Case.m_pSource)
                                           : std::string(l_Case.m_pContent);
        ASSERT_FALSE(l_Expected.empty());
        EXPECT_EQ(l_Expected, l_Root.readFile(l_Case.m_pRelative));
    }
}

TEST(cControllerDisk, NamesThePathsAndTheEnvironmentOfTheDisk)
{
    const tTestRoot l_Root;
    const std::string l_System = example("vendor-chassis.json");
    tBuild l_Build(l_Root.path(), 0, l_System.c_str());
    ASSERT_EQ(QORSIMDISK_OK, l_Build.m_Code) << l_Build.m_Error;
    EXPECT_EQ(fs::path(l_Root.path()), fs::path(QorSimDisk_Path(l_Build.m_pDisk, QORSIMDISK_ROOT)));
    EXPECT_EQ(fs::path(l_Root.pathOf("qorsim/system.json")),
              fs::path(QorSimDisk_Path(l_Build.m_pDisk, QORSIMDISK_SYSTEM_FILE)));
    EXPECT_EQ(fs::path(l_Root.pathOf("qorsim/bin")),
              fs::path(QorSimDisk_Path(l_Build.m_pDisk, QORSIMDISK_STAND_IN_FOLDER)));
    EXPECT_EQ(nullptr, QorSimDisk_Path(l_Build.m_pDisk, 3));
    EXPECT_STREQ("qorqpxi.dll", QorSimDisk_StandIn(l_Build.m_pDisk, 0));
    EXPECT_STREQ("vendortrigman.dll", QorSimDisk_StandIn(l_Build.m_pDisk, 1));
    EXPECT_EQ(nullptr, QorSimDisk_StandIn(l_Build.m_pDisk, 2));

    const char* l_pName = nullptr;
    const char* l_pValue = nullptr;
    ASSERT_EQ(QORSIMDISK_OK, QorSimDisk_Variable(l_Build.m_pDisk, 0, &l_pName, &l_pValue));
    EXPECT_STREQ("QOR_RT_ROOT", l_pName);
    EXPECT_EQ(fs::path(l_Root.path()), fs::path(l_pValue));
    ASSERT_EQ(QORSIMDISK_OK, QorSimDisk_Variable(l_Build.m_pDisk, 1, &l_pName, &l_pValue));
    EXPECT_STREQ("QOR_SIM_SYSTEM", l_pName);
    EXPECT_EQ(fs::path(l_Root.pathOf("qorsim/system.json")), fs::path(l_pValue));
    ASSERT_EQ(QORSIMDISK_OK, QorSimDisk_Variable(l_Build.m_pDisk, 2, &l_pName, &l_pValue));
#if defined(_WIN32)
    EXPECT_STREQ("PATH", l_pName);
#else
    EXPECT_STREQ("LD_LIBRARY_PATH", l_pName);
#endif
    EXPECT_EQ(0u, std::string(l_pValue).find(QorSimDisk_Path(l_Build.m_pDisk, QORSIMDISK_STAND_IN_FOLDER)));
    EXPECT_EQ(QORSIMDISK_ERROR_ARGUMENT, QorSimDisk_Variable(l_Build.m_pDisk, 3, &l_pName, &l_pValue));
}

// Built again over itself: the system's own files follow the new system,
// "files" and the trigger manager's storage file stay; the answer says
// whether the system changed.
TEST(cControllerDisk, BuiltAgainKeepsWhatTheDiskHolds)
{
    const tTestRoot l_Root;
    const std::string l_First = R"({"chassisDescriptions": [{"file": "a.ini", "text": "first"}],
                                   "files": [{"path": "/qor-rt/system/pxi/kept.txt", "text": "first"}]})";
    const std::string l_Second = R"({"chassisDescriptions": [{"file": "a.ini", "text": "second"}],
                                    "files": [{"path": "/qor-rt/system/pxi/kept.txt", "text": "second"}]})";
    {
        const tBuild l_Build(l_Root.path(), 0, l_First.c_str());
        ASSERT_EQ(QORSIMDISK_OK, l_Build.m_Code) << l_Build.m_Error;
    }
    l_Root.writeFile("qor-rt/system/pxi/pxitriggers.json", "stored");
    EXPECT_EQ(1, QorSimDisk_IsDisk(l_Root.path().c_str()));
    {
        const tBuild l_Same(l_Root.path(), 0, l_First.c_str());
        EXPECT_EQ(QORSIMDISK_OK, l_Same.m_Code) << l_Same.m_Error;
    }
    {
        const tBuild l_Other(l_Root.path(), 0, l_Second.c_str());
        EXPECT_EQ(QORSIMDISK_REBUILT, l_Other.m_Code) << l_Other.m_Error;
    }
    EXPECT_EQ("second", l_Root.readFile("qor-rt/system/pxi/chassis/a.ini"));
    EXPECT_EQ("first", l_Root.readFile("qor-rt/system/pxi/kept.txt"));
    EXPECT_EQ("stored", l_Root.readFile("qor-rt/system/pxi/pxitriggers.json"));
    {
        const tBuild l_Kept(l_Root.path(), 0, nullptr);
        EXPECT_EQ(QORSIMDISK_OK, l_Kept.m_Code) << l_Kept.m_Error;
    }
    EXPECT_EQ(l_Second, l_Root.readFile("qorsim/system.json"));

    const tTestRoot l_Empty;
    const tBuild l_None(l_Empty.path(), 0, nullptr);
    EXPECT_EQ(QORSIMDISK_ERROR_NO_SYSTEM, l_None.m_Code);
    EXPECT_NE(std::string::npos, std::string(l_None.m_Error).find("no simulated system on the disk"));
    EXPECT_EQ(0, QorSimDisk_IsDisk(l_Empty.path().c_str()));
}

// A file of the disk is replaced by a new one: a second name of the old
// file (a hard link, or a process that maps it) keeps the old bytes.
TEST(cControllerDisk, ReplacesAFileWithoutWritingIntoTheOldOne)
{
    const tTestRoot l_Root;
    const char* const l_pFirst = R"({"chassisDescriptions": [{"file": "a.ini", "text": "old"}]})";
    const char* const l_pSecond = R"({"chassisDescriptions": [{"file": "a.ini", "text": "new"}]})";
    {
        const tBuild l_Build(l_Root.path(), 0, l_pFirst);
        ASSERT_EQ(QORSIMDISK_OK, l_Build.m_Code) << l_Build.m_Error;
    }
    std::error_code l_Error;
    fs::create_hard_link(l_Root.pathOf("qor-rt/system/pxi/chassis/a.ini"), l_Root.pathOf("second-name"), l_Error);
    if (l_Error) {
        GTEST_SKIP() << "no hard links here: " << l_Error.message();
    }
    const tBuild l_Build(l_Root.path(), 0, l_pSecond);
    ASSERT_EQ(QORSIMDISK_REBUILT, l_Build.m_Code) << l_Build.m_Error;
    EXPECT_EQ("new", l_Root.readFile("qor-rt/system/pxi/chassis/a.ini"));
    EXPECT_EQ("old", l_Root.readFile("second-name"));
    // No temporary file is left beside it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(l_Root.pathOf("qor-rt/system/pxi/chassis")),
                               fs::directory_iterator()));
}

// Something other than a regular file at any place the disk writes: the
// build is refused with the path named, the thing stays as it was, and
// nothing blocks on a FIFO.
TEST(cControllerDisk, RefusesWhatIsNotARegularFileAtAPlaceItWrites)
{
    const char* const l_Places[] = {
        "qorsim/system.json",
        "qor-rt/system/pxi/chassis/qorchassis-18.ini",
        "qor-rt/system/pxi/drivers/qorsimrouter.dll",
        "qor-rt/system/qorpcibrd.dll",
        "qorsim/bin/qorqpxi.dll",
    };
    const std::string l_System = example("qor-3segment.json");
    for (const nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        if (l_Kind == nQorTest::kHostileHugeFile) {
            continue; // a regular file: replaced like any other
        }
        for (const char* l_pPlace : l_Places) {
            SCOPED_TRACE(std::string(nQorTest::hostileName(l_Kind)) + " at " + l_pPlace);
            const tTestRoot l_Root;
            nQorTest::makeHostile(l_Root, l_pPlace, l_Kind, 0);
            const nQorTest::tFifoGuard l_Guard(l_Root.pathOf(l_pPlace), l_Kind);
            const tBuild l_Build(l_Root.path(), 0, l_System.c_str());
            EXPECT_EQ(QORSIMDISK_ERROR_REFUSED, l_Build.m_Code) << l_Build.m_Error;
            EXPECT_EQ(nullptr, l_Build.m_pDisk);
            EXPECT_NE(std::string::npos,
                      std::string(l_Build.m_Error).find(fs::path(l_Root.pathOf(l_pPlace)).make_preferred().string()))
                << l_Build.m_Error;
            EXPECT_TRUE(nQorTest::isStillHostile(l_Root, l_pPlace, l_Kind));
            EXPECT_FALSE(l_Guard.fired()) << "the build waited on the FIFO";
        }
    }
}

#if !defined(_WIN32)
// A symbolic link at a place the disk writes, to a file outside the disk
// (a root tool on a disk in the shared temporary folder would overwrite
// it), or pointing nowhere: refused, the target untouched or not made.
TEST(cControllerDisk, NeverWritesThroughASymbolicLink)
{
    const std::string l_System = example("qor-3segment.json");
    for (const bool l_Dangling : {false, true}) {
        SCOPED_TRACE(l_Dangling ? "dangling" : "to a file");
        const tTestRoot l_Root;
        const tTestRoot l_Outside;
        const std::string l_Target = l_Dangling ? l_Outside.pathOf("nothing") : l_Outside.writeFile("victim", "mine");
        l_Root.makeFolder("qor-rt/system/pxi/chassis");
        fs::create_symlink(l_Target, l_Root.pathOf("qor-rt/system/pxi/chassis/qorchassis-18.ini"));
        const tBuild l_Build(l_Root.path(), 0, l_System.c_str());
        EXPECT_EQ(QORSIMDISK_ERROR_REFUSED, l_Build.m_Code) << l_Build.m_Error;
        EXPECT_NE(std::string::npos, std::string(l_Build.m_Error).find("qorchassis-18.ini")) << l_Build.m_Error;
        if (l_Dangling) {
            EXPECT_FALSE(fs::exists(l_Target));
        } else {
            EXPECT_EQ("mine", l_Outside.readFile("victim"));
        }
    }
}

// A root another user may write to: refused before anything is written.
TEST(cControllerDisk, RefusesARootOthersMayWriteTo)
{
    const fs::perms l_Modes[] = {fs::perms::others_write, fs::perms::group_write,
                                 fs::perms::others_write | fs::perms::sticky_bit};
    const std::string l_System = example("qor-3segment.json");
    for (const fs::perms l_Mode : l_Modes) {
        SCOPED_TRACE(static_cast<int>(l_Mode));
        const tTestRoot l_Root;
        fs::permissions(l_Root.path(), l_Mode, fs::perm_options::add);
        const tBuild l_Build(l_Root.path(), 0, l_System.c_str());
        EXPECT_EQ(QORSIMDISK_ERROR_REFUSED, l_Build.m_Code) << l_Build.m_Error;
        EXPECT_NE(std::string::npos, std::string(l_Build.m_Error).find("may be written by other users"));
        EXPECT_FALSE(l_Root.exists("qorsim"));
    }
    // A new folder is made the user's own, whatever the mask would give.
    const tTestRoot l_Parent;
    fs::permissions(l_Parent.path(), fs::perms::group_write, fs::perm_options::remove);
    const tBuild l_New(l_Parent.pathOf("new"), 0, l_System.c_str());
    EXPECT_EQ(QORSIMDISK_OK, l_New.m_Code) << l_New.m_Error;
    EXPECT_EQ(fs::perms::none, fs::status(l_Parent.pathOf("new")).permissions() &
                                   (fs::perms::group_write | fs::perms::others_write));
}
#endif

// A system the disk cannot be built from: the code says which fault, and a
// temporary disk made for it is gone.
TEST(cControllerDisk, RefusesASystemItCannotBuild)
{
    struct tCase {
        const char* m_pSystem;
        int32_t m_Code;
        const char* m_pError;
    };
    const tCase l_Cases[] = {
        {"{ no", QORSIMDISK_ERROR_SYSTEM, "not JSON"},
        {"[1, 2]", QORSIMDISK_ERROR_SYSTEM, "not a JSON object"},
        {R"({"files": [{"path": "/qor-rt/../../outside", "text": "x"}]})", QORSIMDISK_ERROR_SYSTEM,
         "leaves the controller disk"},
        {R"({"chassisDescriptions": [{"file": "../../outside.ini", "text": "x"}]})", QORSIMDISK_ERROR_SYSTEM,
         "leaves the controller disk"},
        {R"({"routerDrivers": ["../qorsimrouter"]})", QORSIMDISK_ERROR_SYSTEM, "not a stand-in's file name"},
        {R"({"routerDrivers": ["no-such-driver"]})", QORSIMDISK_ERROR_STAND_IN, "no stand-in no-such-driver.dll"},
        {R"({"pciBridge": {"library": "no-such-bridge"}})", QORSIMDISK_ERROR_STAND_IN, "no-such-bridge.dll"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pSystem);
        const tTestRoot l_Parent;
        const tBuild l_Build(l_Parent.path(), QORSIMDISK_TEMPORARY, l_Case.m_pSystem);
        EXPECT_EQ(l_Case.m_Code, l_Build.m_Code) << l_Build.m_Error;
        EXPECT_NE(std::string::npos, std::string(l_Build.m_Error).find(l_Case.m_pError)) << l_Build.m_Error;
        EXPECT_EQ(nullptr, l_Build.m_pDisk);
        EXPECT_TRUE(fs::is_empty(l_Parent.path())) << "a temporary folder stayed";
        EXPECT_FALSE(fs::exists(fs::path(l_Parent.path()).parent_path() / "outside"));
    }
    // The stand-ins missing as a whole.
    const tTestRoot l_Parent;
    const tBuild l_Build(l_Parent.path(), QORSIMDISK_TEMPORARY, "{}", l_Parent.pathOf("no-stand-ins"));
    EXPECT_EQ(QORSIMDISK_ERROR_STAND_IN, l_Build.m_Code) << l_Build.m_Error;
}

TEST(cControllerDisk, RemovesATemporaryDiskWhenDestroyed)
{
    const tTestRoot l_Parent;
    std::string l_Root;
    {
        const std::string l_System = example("qor-3segment.json");
        const tBuild l_Build(l_Parent.path(), QORSIMDISK_TEMPORARY, l_System.c_str());
        ASSERT_EQ(QORSIMDISK_OK, l_Build.m_Code) << l_Build.m_Error;
        l_Root = QorSimDisk_Path(l_Build.m_pDisk, QORSIMDISK_ROOT);
        EXPECT_EQ(fs::path(l_Parent.path()), fs::path(l_Root).parent_path());
        EXPECT_TRUE(fs::is_regular_file(fs::path(l_Root) / "qor-rt" / "system" / "qorpcibrd.dll"));
    }
    EXPECT_FALSE(fs::exists(l_Root));
    EXPECT_TRUE(fs::is_empty(l_Parent.path()));
}

// The read of a system file: only a regular file, never more than the
// limit, and never one that could block.
TEST(cControllerDisk, ReadsOnlyARegularSystemFileUpToTheLimit)
{
    struct tCase {
        const char* m_pName;
        uint64_t m_Size; // of a sparse regular file; 0 for the hostile kinds below
        int32_t m_Code;
    };
    const tCase l_Cases[] = {
        {"at the limit", QORSIMDISK_SYSTEM_MOST_BYTES, QORSIMDISK_OK},
        {"one byte above", QORSIMDISK_SYSTEM_MOST_BYTES + 1ull, QORSIMDISK_ERROR_REFUSED},
        {"10 GB", 10ull * 1000 * 1000 * 1000, QORSIMDISK_ERROR_REFUSED},
    };
    const tTestRoot l_Root;
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pName);
        const std::string l_Path = l_Root.writeFile(l_Case.m_pName, "");
        fs::resize_file(l_Path, l_Case.m_Size);
        uint32_t l_Length = 0;
        char l_Error[1024];
        EXPECT_EQ(l_Case.m_Code, QorSimDisk_ReadSystem(l_Path.c_str(), nullptr, 0, &l_Length, l_Error, sizeof(l_Error)))
            << l_Error;
        if (l_Case.m_Code == QORSIMDISK_OK) {
            EXPECT_EQ(l_Case.m_Size, l_Length);
        } else {
            EXPECT_NE(std::string::npos, std::string(l_Error).find(": too large (" + std::to_string(l_Case.m_Size) +
                                                                    " bytes; a simulated system file has at most 1048576)"))
                << l_Error;
        }
    }
    for (const nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        if (l_Kind == nQorTest::kHostileHugeFile) {
            continue;
        }
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        const std::string l_Name = std::string("hostile-") + nQorTest::hostileName(l_Kind);
        nQorTest::makeHostile(l_Root, l_Name, l_Kind, 0);
        const nQorTest::tFifoGuard l_Guard(l_Root.pathOf(l_Name), l_Kind);
        uint32_t l_Length = 0;
        char l_Error[1024];
        EXPECT_EQ(QORSIMDISK_ERROR_REFUSED, QorSimDisk_ReadSystem(l_Root.pathOf(l_Name).c_str(), nullptr, 0, &l_Length,
                                                                  l_Error, sizeof(l_Error)));
        EXPECT_NE(std::string::npos, std::string(l_Error).find("not a regular file")) << l_Error;
        EXPECT_FALSE(l_Guard.fired());
    }
    uint32_t l_Length = 0;
    EXPECT_EQ(QORSIMDISK_ERROR_NO_SYSTEM,
              QorSimDisk_ReadSystem(l_Root.pathOf("absent.json").c_str(), nullptr, 0, &l_Length, nullptr, 0));
    const std::string l_Text = "{\"chassis\": []}";
    const std::string l_Path = l_Root.writeFile("small.json", l_Text);
    std::vector<char> l_Buffer(l_Text.size() + 1u);
    ASSERT_EQ(QORSIMDISK_OK, QorSimDisk_ReadSystem(l_Path.c_str(), l_Buffer.data(),
                                                   static_cast<uint32_t>(l_Buffer.size()), &l_Length, nullptr, 0));
    EXPECT_EQ(l_Text, std::string(l_Buffer.data(), l_Length));
    EXPECT_EQ(QORSIMDISK_ERROR_ARGUMENT,
              QorSimDisk_ReadSystem(l_Path.c_str(), l_Buffer.data(), static_cast<uint32_t>(l_Text.size()), &l_Length,
                                    nullptr, 0));
}

TEST(cControllerDisk, ChecksTheShapeOfASystem)
{
    struct tCase {
        const char* m_pSystem;
        const char* m_pError; // null: accepted
    };
    const tCase l_Cases[] = {
        {"{}", nullptr},
        {"{\n  \"chassis\": [\n  x", "it stops being JSON at line 3, column 3"},
        {"[]", "member (the whole file) is not an object"},
        {R"({"chassis": [{"slots": 1}]})", "member chassis[0].slots is not an array"},
        {R"({"chassisDescriptions": [{"text": "x"}]})", "member chassisDescriptions[0].file is missing"},
        {R"({"routerDrivers": [{"from": "x"}]})", "member routerDrivers[0].name is missing"},
        {R"({"pciBridge": {"library": 3}})", "member pciBridge.library is not a text"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pSystem);
        char l_Error[1024];
        const int32_t l_Code = QorSimDisk_CheckSystem(l_Case.m_pSystem, l_Error, sizeof(l_Error));
        if (l_Case.m_pError == nullptr) {
            EXPECT_EQ(QORSIMDISK_OK, l_Code) << l_Error;
        } else {
            EXPECT_EQ(QORSIMDISK_ERROR_SYSTEM, l_Code);
            EXPECT_NE(std::string::npos, std::string(l_Error).find(l_Case.m_pError)) << l_Error;
        }
    }
}

} // namespace
