// pxitrig's own use of the simulated disk, run as a child process (POSIX):
// the inputs it refuses (a --sim file that is not a regular file or is too
// large, a --root folder others may write to, a disk holding a link or a
// FIFO where it writes), the stand-ins missing from an installation, and
// Ctrl-C or SIGTERM during a busy-chassis wait, after which no temporary
// disk is left.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tChildProcess.h"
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

std::string tool()
{
    return tSimulatedSystem::binFolder() + "/pxitrig";
}

// Starts a_Program with a_Arguments, TMPDIR set to a_Temporary when given,
// its standard output and error in a_Log.
bool start(nQorTest::tChildProcess& a_rChild, const std::string& a_Program, const std::vector<std::string>& a_Arguments,
           const std::string& a_Log, const std::string& a_Temporary = std::string())
{
    std::vector<std::string> l_Arguments = {"-c", "exec env \"$@\" >\"" + a_Log + "\" 2>&1", "sh"};
    if (!a_Temporary.empty()) {
        l_Arguments.push_back("TMPDIR=" + a_Temporary);
    }
    l_Arguments.push_back(a_Program);
    l_Arguments.insert(l_Arguments.end(), a_Arguments.begin(), a_Arguments.end());
    return a_rChild.start("/bin/sh", l_Arguments);
}

int run(const std::string& a_Program, const std::vector<std::string>& a_Arguments, const std::string& a_Log)
{
    nQorTest::tChildProcess l_Child;
    return start(l_Child, a_Program, a_Arguments, a_Log) ? l_Child.wait() : -1;
}

// Inputs the tool refuses before or while it builds the disk: the exit
// status, a text of the message, and that no exception's name shows.
TEST(cSimulatedDisk, RefusesInputsItCannotUseSafely)
{
    const tTestRoot l_Work;
    const std::string l_Example = tSimulatedSystem::examplePath("qor-3segment.json");
    const std::string l_Victim = l_Work.writeFile("victim.txt", "mine");
    struct tCase {
        const char* m_pName;
        std::function<std::vector<std::string>()> m_Prepare; // the tool's arguments
        int m_Exit;
        const char* m_pMessage;
    };
    const tCase l_Cases[] = {
        {"a 10 GB sparse system file",
         [&]() {
             const std::string l_Path = l_Work.writeFile("huge.json", "");
             fs::resize_file(l_Path, 10ull * 1000 * 1000 * 1000);
             return std::vector<std::string>{"--sim", l_Path, "chassis"};
         },
         2, "huge.json: too large (10000000000 bytes; a simulated system file has at most 1048576)"},
        {"a FIFO as system file",
         [&]() {
             nQorTest::makeHostile(l_Work, "fifo.json", nQorTest::kHostileFifo, 0);
             return std::vector<std::string>{"--sim", l_Work.pathOf("fifo.json"), "chassis"};
         },
         2, "fifo.json: not a regular file"},
        {"a --root folder others may write to",
         [&]() {
             const std::string l_Root = l_Work.makeFolder("open");
             fs::permissions(l_Root, fs::perms::others_write | fs::perms::sticky_bit, fs::perm_options::add);
             return std::vector<std::string>{"--sim", l_Example, "--root", l_Root, "chassis"};
         },
         2, "other users may write to this folder"},
        {"a link to another file where a description file goes",
         [&]() {
             const std::string l_Root = l_Work.makeFolder("linked/qor-rt/system/pxi/chassis");
             fs::create_symlink(l_Victim, fs::path(l_Root) / "qorchassis-18.ini");
             return std::vector<std::string>{"--sim", l_Example, "--root", l_Work.pathOf("linked"), "chassis"};
         },
         1, "linked/qor-rt/system/pxi/chassis/qorchassis-18.ini: not a regular file"},
        {"a FIFO where a router driver goes",
         [&]() {
             nQorTest::makeHostile(l_Work, "piped/qor-rt/system/pxi/drivers/qorsimrouter.dll", nQorTest::kHostileFifo,
                                   0);
             return std::vector<std::string>{"--sim", l_Example, "--root", l_Work.pathOf("piped"), "chassis"};
         },
         1, "piped/qor-rt/system/pxi/drivers/qorsimrouter.dll: not a regular file"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_pName);
        const std::string l_Log = l_Work.pathOf("refusal.log");
        const std::vector<std::string> l_Arguments = l_Case.m_Prepare();
        const nQorTest::tFifoGuard l_Guard(l_Work.pathOf("piped/qor-rt/system/pxi/drivers/qorsimrouter.dll"),
                                           nQorTest::kHostileFifo);
        EXPECT_EQ(l_Case.m_Exit, run(tool(), l_Arguments, l_Log));
        const std::string l_Output = readBytes(l_Log);
        EXPECT_NE(std::string::npos, l_Output.find(l_Case.m_pMessage)) << l_Output;
        EXPECT_EQ(std::string::npos, l_Output.find("bad_alloc")) << l_Output;
        EXPECT_FALSE(l_Guard.fired()) << "the tool waited on the FIFO";
    }
    EXPECT_EQ("mine", readBytes(l_Victim));
    EXPECT_TRUE(nQorTest::isStillHostile(l_Work, "piped/qor-rt/system/pxi/drivers/qorsimrouter.dll",
                                         nQorTest::kHostileFifo));
}

// An installation without the component sim (the package qorpxitrm-sim
// removed): the demo and every --sim say that the stand-ins are missing and
// how to get them, with one exit status.
TEST(cSimulatedDisk, SaysTheStandInsAreNotInstalled)
{
    const tTestRoot l_Work;
    struct tLayout {
        const char* m_pName;
        const char* m_pTool;    // below the prefix
        const char* m_pLibrary; // below the prefix
    };
    const tLayout l_Layouts[] = {
        {"installed tree", "bin/pxitrig", "lib/" QOR_LIBRARY_FILE_NAME},
        {"one folder", "alone/pxitrig", "alone/" QOR_LIBRARY_FILE_NAME},
    };
    const std::vector<std::vector<std::string>> l_Commands = {
        {"demo"},
        {"--sim", "qor-3segment.json", "chassis"},
        {"--sim", tSimulatedSystem::examplePath("qor-3segment.json"), "--root", l_Work.pathOf("disk"), "chassis"},
    };
    for (const tLayout& l_Layout : l_Layouts) {
        fs::create_directories(fs::path(l_Work.pathOf(l_Layout.m_pTool)).parent_path());
        fs::create_directories(fs::path(l_Work.pathOf(l_Layout.m_pLibrary)).parent_path());
        fs::copy_file(tool(), l_Work.pathOf(l_Layout.m_pTool));
        fs::copy_file(QOR_LIBRARY_FILE, l_Work.pathOf(l_Layout.m_pLibrary));
        for (const std::vector<std::string>& l_Command : l_Commands) {
            SCOPED_TRACE(std::string(l_Layout.m_pName) + ": " + l_Command[0] + " " + l_Command.back());
            const std::string l_Log = l_Work.pathOf("missing.log");
            EXPECT_EQ(3, run(l_Work.pathOf(l_Layout.m_pTool), l_Command, l_Log));
            const std::string l_Output = readBytes(l_Log);
            for (const char* l_pText : {"the simulated system's stand-ins are not installed",
                                        "the Debian package qorpxitrm-sim", "--component sim"}) {
                EXPECT_NE(std::string::npos, l_Output.find(l_pText)) << l_Output;
            }
        }
    }
}

// A system of another vendor's chassis with a stored reservation among its
// first files: every service start leaves the chassis busy until the
// background task has run, so a command waits.
std::string busySystem(const tTestRoot& a_Work)
{
    const std::string l_Root = a_Work.pathOf("stored");
    const std::string l_Log = a_Work.pathOf("stored.log");
    const std::string l_Example = tSimulatedSystem::examplePath("vendor-chassis.json");
    EXPECT_EQ(0, run(tool(), {"--sim", l_Example, "--root", l_Root, "reserve", "1", "2.3", "--label", "dave",
                              "--persistent"},
                     l_Log))
        << readBytes(l_Log);
    cJSON* l_pSystem = cJSON_Parse(readBytes(l_Example).c_str());
    cJSON* l_pFiles = cJSON_AddArrayToObject(l_pSystem, "files");
    cJSON* l_pStored = cJSON_CreateObject();
    cJSON_AddStringToObject(l_pStored, "path", "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json");
    cJSON_AddStringToObject(l_pStored, "text",
                            readBytes(fs::path(l_Root) / "qor-rt" / "system" / "pxi" / "pxitriggers.json").c_str());
    cJSON_AddItemToArray(l_pFiles, l_pStored);
    char* l_pText = cJSON_Print(l_pSystem);
    const std::string l_Path = a_Work.writeFile("busy.json", l_pText);
    cJSON_free(l_pText);
    cJSON_Delete(l_pSystem);
    return l_Path;
}

// Ctrl-C or SIGTERM while the tool waits for the busy chassis on a
// temporary disk: the tool ends by that signal, and its temporary disk is
// gone. The wait is seen in the tool's note, not by sleeping for the task.
TEST(cSimulatedDisk, LeavesNoTemporaryDiskWhenInterruptedInAWait)
{
    const tTestRoot l_Work;
    const std::string l_System = busySystem(l_Work);
    for (const int l_Signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(l_Signal);
        const std::string l_Temporary = l_Work.makeFolder("tmp-" + std::to_string(l_Signal));
        const std::string l_Log = l_Work.pathOf("wait-" + std::to_string(l_Signal) + ".log");
        nQorTest::tChildProcess l_Child;
        ASSERT_TRUE(start(l_Child, tool(), {"--sim", l_System, "show", "1"}, l_Log, l_Temporary));
        bool l_Waiting = false;
        for (int l_Try = 0; l_Try < 400 && !l_Waiting; ++l_Try) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            l_Waiting = readBytes(l_Log).find("waiting for it") != std::string::npos;
        }
        ASSERT_TRUE(l_Waiting) << readBytes(l_Log);
        EXPECT_FALSE(fs::is_empty(l_Temporary)) << "the disk is not in the temporary folder";
        l_Child.sendSignal(l_Signal);
        l_Child.wait();
        EXPECT_EQ(l_Signal, l_Child.endingSignal()) << readBytes(l_Log);
        EXPECT_TRUE(fs::is_empty(l_Temporary)) << "a temporary disk was left behind";
        EXPECT_NE(std::string::npos, readBytes(l_Log).find("interrupted while waiting")) << readBytes(l_Log);
    }
}

} // namespace
