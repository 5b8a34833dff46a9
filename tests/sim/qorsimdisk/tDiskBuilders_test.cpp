// Every builder of a simulated disk makes the same disk: the test fixture,
// the benchmarks' system, pxitrig (--sim FILE --root DIR) and the Python
// package (simulated_system(FILE, root=DIR)) each build the disk of one
// system, and the trees are compared file by file, byte for byte. pxitrig
// and Python run as child processes (POSIX).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/tBenchSystem.h"
#include "support/tSimulatedSystem.h"
#include "support/tTestRoot.h"
#if !defined(_WIN32)
#include "support/tChildProcess.h"
#endif

namespace {

namespace fs = std::filesystem;
using nQorTest::tSimulatedSystem;
using nQorTest::tTestRoot;

// Relative path ('/'-separated; a folder ends in '/') and the file's bytes.
using tTree = std::map<std::string, std::string>;

// What a running tool and library add to a disk (their lock files): not
// part of the disk as built.
const std::set<std::string> kMadeWhileRunning = {"pxitrig.lock", "qor-rt/system/pxi/pxitriggers.lock"};

std::string readBytes(const fs::path& a_Path)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

tTree readTree(const std::string& a_Root)
{
    tTree l_Tree;
    std::error_code l_Error;
    if (!fs::is_directory(a_Root, l_Error)) {
        return l_Tree; // nothing built: every file shows as missing
    }
    for (const fs::directory_entry& l_Entry : fs::recursive_directory_iterator(a_Root)) {
        const std::string l_Relative = l_Entry.path().lexically_relative(a_Root).generic_string();
        if (kMadeWhileRunning.count(l_Relative) != 0) {
            continue;
        }
        if (l_Entry.is_directory()) {
            l_Tree[l_Relative + "/"] = std::string();
        } else {
            l_Tree[l_Relative] = l_Entry.is_regular_file() ? readBytes(l_Entry.path()) : std::string("(not a file)");
        }
    }
    return l_Tree;
}

// The differences of a_Tree from a_Expected, one line per path.
std::string differences(const tTree& a_Expected, const tTree& a_Tree)
{
    std::ostringstream l_Text;
    for (const auto& l_Entry : a_Expected) {
        const auto l_Found = a_Tree.find(l_Entry.first);
        if (l_Found == a_Tree.end()) {
            l_Text << "missing: " << l_Entry.first << "\n";
        } else if (l_Found->second != l_Entry.second) {
            l_Text << "differs: " << l_Entry.first << " (" << l_Found->second.size() << " bytes, expected "
                   << l_Entry.second.size() << ")\n";
        }
    }
    for (const auto& l_Entry : a_Tree) {
        if (a_Expected.count(l_Entry.first) == 0) {
            l_Text << "extra: " << l_Entry.first << "\n";
        }
    }
    return l_Text.str();
}

#if !defined(_WIN32)
// Runs a_Program with a_Arguments and the environment a_Assignments
// ("NAME=value", through env(1)), its output in a_Log; its exit code.
int run(const std::vector<std::string>& a_Assignments, const std::string& a_Program,
        const std::vector<std::string>& a_Arguments, const std::string& a_Log)
{
    std::vector<std::string> l_Arguments = {"-c", "exec env \"$@\" >\"" + a_Log + "\" 2>&1", "sh"};
    l_Arguments.insert(l_Arguments.end(), a_Assignments.begin(), a_Assignments.end());
    l_Arguments.push_back(a_Program);
    l_Arguments.insert(l_Arguments.end(), a_Arguments.begin(), a_Arguments.end());
    nQorTest::tChildProcess l_Child;
    if (!l_Child.start("/bin/sh", l_Arguments)) {
        return -1;
    }
    return l_Child.wait();
}
#endif

struct tSystemCase {
    const char* m_pName;
    std::string m_Text;
    std::string m_File; // the same text as a file, for the child processes
};

TEST(tDiskBuilders, EveryBuilderMakesTheSameDisk)
{
    const tTestRoot l_Work;
    std::vector<tSystemCase> l_Systems;
    for (const char* l_pExample : {"qor-3segment.json", "qor-1segment.json", "vendor-chassis.json", "pxitrig-demo.json"}) {
        const std::string l_Path = tSimulatedSystem::examplePath(l_pExample);
        l_Systems.push_back({l_pExample, readBytes(l_Path), l_Path});
    }
    const std::string l_Own =
        R"({"chassisDescriptions": [{"file": "own.ini", "lines": ["[Chassis]", "Vendor=Qor"]}],
            "files": [{"path": "C:\\QOR-RT\\SYSTEM\\pxi\\extra\\note.txt", "text": "kept"}],
            "routerDrivers": [{"name": "renamed", "from": "qorsimrouter_null"}],
            "pciBridge": {"library": "qorpcibrd_noeeprom"}})";
    l_Systems.push_back({"own system", l_Own, l_Work.writeFile("own.json", l_Own)});

    for (const tSystemCase& l_System : l_Systems) {
        SCOPED_TRACE(l_System.m_pName);
        tTree l_Fixture;
        {
            const tSimulatedSystem l_Disk(l_System.m_Text);
            l_Fixture = readTree(l_Disk.root().path());
        }
        ASSERT_EQ(l_System.m_Text, l_Fixture["qorsim/system.json"]);
        ASSERT_EQ(1u, l_Fixture.count("qorsim/bin/qorqpxi.dll"));

        std::map<std::string, std::function<bool(tTree&, std::string&)>> l_Builders;
        l_Builders["benchmarks"] = [&](tTree& a_rTree, std::string&) {
            const nQorBench::tBenchSystem l_Disk(l_System.m_Text, tSimulatedSystem::binFolder());
            a_rTree = readTree(l_Disk.root());
            return true;
        };
#if !defined(_WIN32)
        const std::string l_Case = std::to_string(&l_System - &l_Systems[0]);
        l_Builders["pxitrig"] = [&](tTree& a_rTree, std::string& a_rSkip) {
            const std::string l_Root = l_Work.pathOf("pxitrig-" + l_Case);
            const std::string l_Log = l_Work.pathOf("pxitrig-" + l_Case + ".log");
            const int l_Exit = run({}, tSimulatedSystem::binFolder() + "/pxitrig",
                                   {"--sim", l_System.m_File, "--root", l_Root, "chassis"}, l_Log);
            EXPECT_EQ(0, l_Exit) << readBytes(l_Log);
            a_rTree = readTree(l_Root);
            return a_rSkip.empty();
        };
        l_Builders["python"] = [&](tTree& a_rTree, std::string& a_rSkip) {
            if (!fs::is_regular_file(fs::path(QOR_PYTHON_PACKAGE) / "qorpxitrm" / "simulated.py")) {
                a_rSkip = "no Python package built in " QOR_PYTHON_PACKAGE;
                return false;
            }
            if (QOR_SANITIZED) {
                // Its libraries load only into programs built with the
                // sanitizer, which python3 is not.
                a_rSkip = "a sanitized build";
                return false;
            }
            const std::string l_Root = l_Work.pathOf("python-" + l_Case);
            const std::string l_Log = l_Work.pathOf("python-" + l_Case + ".log");
            const int l_Exit =
                run({"PYTHONPATH=" QOR_PYTHON_PACKAGE, "PYTHONDONTWRITEBYTECODE=1"}, QOR_PYTHON,
                    {"-c",
                     "import sys, qorpxitrm\n"
                     "with qorpxitrm.simulated_system(sys.argv[1], root=sys.argv[2], stand_ins=sys.argv[3]):\n"
                     "    pass\n",
                     l_System.m_File, l_Root, tSimulatedSystem::binFolder()},
                    l_Log);
            EXPECT_EQ(0, l_Exit) << readBytes(l_Log);
            a_rTree = readTree(l_Root);
            return true;
        };
#endif
        for (const auto& l_Builder : l_Builders) {
            SCOPED_TRACE(l_Builder.first);
            tTree l_Tree;
            std::string l_Skip;
            if (!l_Builder.second(l_Tree, l_Skip)) {
                std::cout << "[ SKIPPED  ] " << l_Builder.first << ": " << l_Skip << "\n";
                continue;
            }
            EXPECT_EQ("", differences(l_Fixture, l_Tree));
        }
    }
}

} // namespace
