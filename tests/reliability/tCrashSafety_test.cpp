// Crash safety of the stored settings: a program making persistent
// requests in a loop (tPersistenceChild) is killed at random moments,
// hundreds of times. After each kill the storage file must be there and
// parse, and hold the settings from before or from after the request the
// program was making; the service initialised again must find exactly
// those. POSIX only (the program is killed with SIGKILL).
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qorpxitrm.h"
#include "reliability/tPersistenceCycle.h"
#include "support/tChildProcess.h"
#include "support/tSimulatedSystem.h"

namespace {

using nQorTest::kPersistenceKey;
using nQorTest::kPersistenceLabel;
using nQorTest::storedAfter;
using nQorTest::tChildProcess;
using nQorTest::tSimulatedSystem;

const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";

int scaled(int a_Value)
{
    const char* l_pScale = std::getenv("QOR_KILLS_SCALE");
    const int l_Scale = l_pScale != nullptr ? std::atoi(l_pScale) : 1;
    return a_Value * (l_Scale > 0 ? l_Scale : 1);
}

std::string readText(const std::string& a_Path)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

// What the journal of one run tells: the last request begun, whether it
// ended, and whether every request that ended succeeded.
struct tJournal {
    bool m_Ready = false;
    long m_LastBegun = -1;
    bool m_LastEnded = false;
    std::string m_Failure;
};

tJournal readJournal(const std::string& a_Path)
{
    tJournal l_Journal;
    std::istringstream l_Lines(readText(a_Path));
    std::string l_Line;
    while (std::getline(l_Lines, l_Line)) {
        long l_Index = 0;
        int l_Code = 0;
        if (l_Line == "ready") {
            l_Journal.m_Ready = true;
        } else if (std::sscanf(l_Line.c_str(), "begin %ld", &l_Index) == 1) {
            l_Journal.m_LastBegun = l_Index;
            l_Journal.m_LastEnded = false;
        } else if (std::sscanf(l_Line.c_str(), "end %ld %d", &l_Index, &l_Code) == 2) {
            l_Journal.m_LastEnded = l_Index == l_Journal.m_LastBegun;
            if (l_Code != 0) {
                l_Journal.m_Failure = "request " + std::to_string(l_Index) + " gave " + std::to_string(l_Code);
            }
        } else if (!l_Line.empty()) {
            l_Journal.m_Failure = "the program reports: " + l_Line;
        }
    }
    return l_Journal;
}

// The stored settings of the own chassis in a storage file's text, as the
// bits of tPersistenceCycle; false when the text does not parse or holds
// something the cycle never stores.
bool storedSettings(const std::string& a_Text, uint32_t& a_rReserved, uint32_t& a_rRouted, std::string& a_rProblem)
{
    a_rReserved = 0;
    a_rRouted = 0;
    cJSON* l_pRoot = cJSON_Parse(a_Text.c_str());
    if (l_pRoot == nullptr) {
        a_rProblem = "the storage file does not parse";
        return false;
    }
    bool l_Good = true;
    const cJSON* l_pEntry = nullptr;
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "ChassisTriggerEntry"))
    {
        const cJSON* l_pKey = cJSON_GetObjectItemCaseSensitive(l_pEntry, "ChassisID");
        if (!cJSON_IsString(l_pKey) || std::strcmp(l_pKey->valuestring, kPersistenceKey) != 0) {
            continue;
        }
        const cJSON* l_pItem = nullptr;
        cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Reservations"))
        {
            const cJSON* l_pLabel = cJSON_GetObjectItemCaseSensitive(l_pItem, "ClientLabel");
            const cJSON* l_pBus = cJSON_GetObjectItemCaseSensitive(l_pItem, "Bus");
            const cJSON* l_pLine = cJSON_GetObjectItemCaseSensitive(l_pItem, "Line");
            l_Good = l_Good && cJSON_IsString(l_pLabel) && std::strcmp(l_pLabel->valuestring, kPersistenceLabel) == 0 &&
                     cJSON_IsNumber(l_pBus) && l_pBus->valueint == 2 && cJSON_IsNumber(l_pLine) &&
                     l_pLine->valueint >= 0 && l_pLine->valueint < 8;
            if (l_Good) {
                a_rReserved |= 1u << l_pLine->valueint;
            }
        }
        cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Routes"))
        {
            const cJSON* l_pSource = cJSON_GetObjectItemCaseSensitive(l_pItem, "Source");
            const cJSON* l_pDestination = cJSON_GetObjectItemCaseSensitive(l_pItem, "Destination");
            const cJSON* l_pLine = cJSON_GetObjectItemCaseSensitive(l_pDestination, "Line");
            l_Good = l_Good && cJSON_IsNumber(l_pLine) && l_pLine->valueint >= 0 && l_pLine->valueint < 8 &&
                     cJSON_GetObjectItemCaseSensitive(l_pSource, "Bus")->valueint == 1 &&
                     cJSON_GetObjectItemCaseSensitive(l_pSource, "Line")->valueint == l_pLine->valueint &&
                     cJSON_GetObjectItemCaseSensitive(l_pDestination, "Bus")->valueint == 2;
            if (l_Good) {
                a_rRouted |= 1u << l_pLine->valueint;
            }
        }
    }
    cJSON_Delete(l_pRoot);
    if (!l_Good) {
        a_rProblem = "the storage file holds a record the requests never made:\n" + a_Text;
    }
    return l_Good;
}

// The service initialised again in this process finds the settings: every
// line of bus 2 reserved by the label and driven as stored.
std::string serviceFinds(uint32_t a_Reserved, uint32_t a_Routed)
{
    std::string l_Problem;
    if (QORPXI_ChassisTrig_InitializeService() != 0) {
        return "the service does not start";
    }
    uint32_t l_Handle = 0;
    if (PXISA_ChassisTrig_OpenChassis(1, "observer", &l_Handle) != 0) {
        l_Problem = "the chassis cannot be opened";
    }
    for (int32_t l_Line = 0; l_Line < 8 && l_Problem.empty(); ++l_Line) {
        int32_t l_State = -1;
        int32_t l_SourceBus = -1;
        int32_t l_SourceLine = -1;
        char l_Label[256] = "";
        PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, l_Line, &l_State, &l_SourceBus, &l_SourceLine, l_Label);
        const bool l_Reserved = (a_Reserved >> l_Line & 1u) != 0;
        const bool l_Routed = (a_Routed >> l_Line & 1u) != 0;
        const int32_t l_Expected = l_Routed ? 2 : (l_Reserved ? 1 : 0);
        if (l_State != l_Expected || (l_Reserved && std::strcmp(l_Label, kPersistenceLabel) != 0) ||
            (l_Routed && (l_SourceBus != 1 || l_SourceLine != l_Line))) {
            l_Problem = "line 2." + std::to_string(l_Line) + " reads state " + std::to_string(l_State) + " of \"" +
                        l_Label + "\", stored: " + std::to_string(l_Expected);
        }
    }
    QORPXI_ChassisTrig_FinalizeService();
    return l_Problem;
}

TEST(CrashSafety, KilledAtRandomTheStoredSettingsAreFromBeforeOrAfterTheLastRequest)
{
    tSimulatedSystem l_System("qor-3segment.json");
    l_System.root().makeFolder("qor-rt/system/pxi");
    const std::string l_Program = tSimulatedSystem::binFolder() + "/reliability_persistence_child";
    const std::string l_JournalPath = l_System.root().pathOf("journal.txt");
    std::mt19937 l_Random(20240611u);
    long l_Done = 0; // requests whose effect the storage file holds
    int l_Killed = 0;
    int l_KilledWithinRequest = 0;
    int l_TemporaryLeft = 0;
    const int l_Kills = scaled(300);
    for (int l_Kill = 0; l_Kill < l_Kills; ++l_Kill) {
        SCOPED_TRACE("kill " + std::to_string(l_Kill) + " after " + std::to_string(l_Done) + " requests");
        std::remove(l_JournalPath.c_str());
        tChildProcess l_Child;
        ASSERT_TRUE(l_Child.start(l_Program, {l_JournalPath, std::to_string(l_Done), "1000000"}));
        tJournal l_Journal;
        for (int l_Wait = 0; l_Wait < 20000 && !l_Journal.m_Ready && l_Journal.m_Failure.empty(); ++l_Wait) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            l_Journal = readJournal(l_JournalPath);
        }
        ASSERT_TRUE(l_Journal.m_Ready) << "the program did not start: " << l_Journal.m_Failure;
        // Anywhere from before its first request to a few requests in.
        std::this_thread::sleep_for(std::chrono::microseconds(l_Random() % 12000));
        l_Child.kill();
        ++l_Killed;
        l_Journal = readJournal(l_JournalPath);
        ASSERT_EQ("", l_Journal.m_Failure);

        // Before or after the last request begun (only after it when it ended).
        std::vector<long> l_Candidates;
        if (l_Journal.m_LastBegun < 0) {
            l_Candidates.push_back(l_Done);
        } else {
            if (!l_Journal.m_LastEnded) {
                l_Candidates.push_back(l_Journal.m_LastBegun);
                ++l_KilledWithinRequest;
            }
            l_Candidates.push_back(l_Journal.m_LastBegun + 1);
        }
        l_TemporaryLeft += l_System.root().exists(std::string(kStorageFile) + ".tmp") ? 1 : 0;
        uint32_t l_Reserved = 0;
        uint32_t l_Routed = 0;
        if (!l_System.root().exists(kStorageFile)) {
            ASSERT_EQ(0, l_Candidates.front()) << "the storage file is gone";
        } else {
            std::string l_Problem;
            ASSERT_TRUE(storedSettings(l_System.root().readFile(kStorageFile), l_Reserved, l_Routed, l_Problem))
                << l_Problem;
        }
        long l_Found = -1;
        for (long l_Candidate : l_Candidates) {
            uint32_t l_ExpectedReserved = 0;
            uint32_t l_ExpectedRouted = 0;
            storedAfter(l_Candidate, l_ExpectedReserved, l_ExpectedRouted);
            if (l_ExpectedReserved == l_Reserved && l_ExpectedRouted == l_Routed) {
                l_Found = l_Candidate;
            }
        }
        ASSERT_NE(-1, l_Found) << "stored: reserved " << l_Reserved << ", routed " << l_Routed
                               << "; last request begun " << l_Journal.m_LastBegun
                               << (l_Journal.m_LastEnded ? " (ended)" : "");
        ASSERT_EQ("", serviceFinds(l_Reserved, l_Routed));
        l_Done = l_Found;
    }
    ::testing::Test::RecordProperty("kills", l_Killed);
    std::printf("kills survived: %d (%d within a request, %d leaving the temporary file); %ld requests stored\n",
                l_Killed, l_KilledWithinRequest, l_TemporaryLeft, l_Done);
    // The checks above only mean something if kills landed inside requests,
    // and inside saves: between the temporary file's write and its rename.
    EXPECT_GT(l_KilledWithinRequest, 0) << "no kill landed inside a request";
    EXPECT_GT(l_TemporaryLeft, 0) << "no kill landed inside a save";
}

} // namespace
