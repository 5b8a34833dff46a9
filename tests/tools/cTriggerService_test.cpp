// The tool's wait for a busy chassis, against the library itself: the
// library's task keeps another vendor's chassis busy for its real 30 s,
// while on the tool's own clock (this program's time base) each of the
// tool's sleeps passes at once, so that the tool's bound of 3 minutes after
// the start is reached in a fraction of a second. The rest of that clock
// runs at the real rate: a loaded machine that slows the start by some
// milliseconds moves the tool's figures by as much, not by seconds.
#include "tools/pxitrig/cTriggerService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qorapal/tTime.h"
#include "qorapal/tTimeBackend.h"
#include "support/tSimulatedSystem.h"
#include "tools/pxitrig/cLineMatrix.h"
#include "tools/pxitrig/cSimulatedDisk.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/tCommand.h"
#include "tools/pxitrig/tEnvironment.h"
#include "qorpxitrm.h"

namespace {

using namespace nPxiTrig_1_0;

std::atomic<uint64_t> g_SleptMs(0);

uint64_t fastTicks()
{
    return nQORAPAL000::nTimeBackend::systemTickMilliseconds() + g_SleptMs.load();
}

void shortSleep(uint32_t a_Milliseconds)
{
    g_SleptMs += a_Milliseconds;
    std::this_thread::yield();
}

tCommand command(const std::string& a_Line)
{
    std::vector<std::string> l_Words;
    std::string l_Error;
    tCommand l_Command;
    EXPECT_TRUE(splitLine(a_Line, l_Words, l_Error) && parseCommand(l_Words, l_Command, l_Error)) << l_Error;
    return l_Command;
}

// A disk of the vendor system with a stored reservation on its chassis 1,
// and the service started again on it: the task keeps the chassis busy.
class cBusyChassis : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream l_File(nQorTest::tSimulatedSystem::examplePath("vendor-chassis.json"));
        std::ostringstream l_Text;
        l_Text << l_File.rdbuf();
        std::string l_Error;
        {
            // A path of the host, as the tool loads it: not below a disk.
            const tHostPathScope l_HostPaths;
            ASSERT_TRUE(m_Library.load(nQorTest::tSimulatedSystem::binFolder() + "/" + cTriggerLibrary::kFileName,
                                       l_Error))
                << l_Error;
        }
        bool l_Rebuilt = false;
        ASSERT_TRUE(m_Disk.loadLibrary(nQorTest::tSimulatedSystem::binFolder(), l_Error) &&
                    m_Disk.build("", l_Text.str(), nQorTest::tSimulatedSystem::binFolder(), l_Rebuilt, l_Error) &&
                    m_Disk.attach(l_Error))
            << l_Error;
        cTriggerService l_First(m_Library, &m_Disk, m_Out, m_Err);
        int32_t l_Code = 0;
        ASSERT_TRUE(l_First.start(l_Code));
        ASSERT_EQ(kExitSuccess, l_First.execute(command("reserve 1 2.3 --label dave --persistent")).m_Exit)
            << m_Err.str();
        l_First.stop();
        ASSERT_TRUE(m_Disk.reloadStandIns(l_Error)) << l_Error;
        m_Err.str("");
    }

    void TearDown() override
    {
        nQORAPAL000::setSleepFunction(nullptr);
        nQORAPAL000::setTickSource(nullptr);
    }

    cSimulatedDisk m_Disk;
    cTriggerLibrary m_Library;
    std::string m_Error;
    std::ostringstream m_Out;
    std::ostringstream m_Err;
};

TEST_F(cBusyChassis, GivesUpWaitingThreeMinutesAfterTheStartWithTheRefusal)
{
    nQORAPAL000::setTickSource(fastTicks);
    nQORAPAL000::setSleepFunction(shortSleep);
    cTriggerService l_Service(m_Library, &m_Disk, m_Out, m_Err);
    int32_t l_Code = 0;
    // From before the start: the start itself counts.
    const uint64_t l_Begin = nQORAPAL000::currentTime(nQORAPAL000::kMillisecond);
    ASSERT_TRUE(l_Service.start(l_Code));
    const tOutcome l_Outcome = l_Service.execute(command("show 1"));
    const uint64_t l_Waited = nQORAPAL000::currentTime(nQORAPAL000::kMillisecond) - l_Begin;
    l_Service.stop();
    EXPECT_EQ(kExitCallFailed, l_Outcome.m_Exit);
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, l_Outcome.m_Code);
    // On the tool's clock: past the task's 3 minutes, and not much longer.
    EXPECT_GE(l_Waited, uint64_t(kQorPxiTrm_StoredSettingsTaskGivesUpMs));
    EXPECT_LE(l_Waited, uint64_t(kQorPxiTrm_StoredSettingsTaskGivesUpMs) + 60000u);
    const std::string l_Errors = m_Err.str();
    EXPECT_NE(std::string::npos, l_Errors.find("chassis 1 is busy")) << l_Errors;
    EXPECT_NE(std::string::npos, l_Errors.find("gave up waiting for chassis 1 after ")) << l_Errors;
    EXPECT_NE(std::string::npos, l_Errors.find("kQorPxiTrm_ErrorNotInitialized (-52003)")) << l_Errors;
    EXPECT_EQ(std::string::npos, l_Errors.find("no longer busy")) << l_Errors;
}

// The tool's own time base, moved only by its sleeps: a wait costs no real
// time, and the test sets when the wait begins.
uint64_t g_VirtualMs = 0;

uint64_t virtualTicks()
{
    return g_VirtualMs;
}

void virtualSleep(uint32_t a_Milliseconds)
{
    g_VirtualMs += a_Milliseconds;
}

// A wait begun well after the start ends when the task can have ended (3
// minutes after the start, and a margin for its last attempt), not 3
// minutes after the wait began.
TEST_F(cBusyChassis, AWaitBegunLateGivesUpAtTheTasksEndAfterTheStart)
{
    g_VirtualMs = 1000000;
    nQORAPAL000::setTickSource(virtualTicks);
    nQORAPAL000::setSleepFunction(virtualSleep);
    struct tLateWait {
        uint64_t m_BeginAfterStartMs;
        const char* m_pWaited; // the time waited as the note gives it
    };
    const tLateWait l_Waits[] = {{0, "3:02"}, {120000, "1:02"}, {170000, "0:12"}};
    for (const tLateWait& l_Wait : l_Waits) {
        SCOPED_TRACE(l_Wait.m_BeginAfterStartMs);
        cTriggerService l_Service(m_Library, &m_Disk, m_Out, m_Err);
        int32_t l_Code = 0;
        const uint64_t l_Start = g_VirtualMs;
        ASSERT_TRUE(l_Service.start(l_Code));
        g_VirtualMs += l_Wait.m_BeginAfterStartMs;
        const tOutcome l_Outcome = l_Service.execute(command("show 1"));
        const uint64_t l_Ended = g_VirtualMs - l_Start;
        l_Service.stop();
        ASSERT_TRUE(m_Disk.reloadStandIns(m_Error)) << m_Error;
        EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, l_Outcome.m_Code) << m_Err.str();
        // Start + 3 min + 2 s, to within one poll.
        EXPECT_GE(l_Ended, uint64_t(kQorPxiTrm_StoredSettingsTaskGivesUpMs) + 2000u);
        EXPECT_LE(l_Ended, uint64_t(kQorPxiTrm_StoredSettingsTaskGivesUpMs) + 2000u + kQorPxiTrm_StoredSettingsTaskRetryMs);
        EXPECT_NE(std::string::npos,
                  m_Err.str().find(std::string("gave up waiting for chassis 1 after ") + l_Wait.m_pWaited + "\n"))
            << m_Err.str();
    }
}

TEST_F(cBusyChassis, WithoutWaitingRefusesAtOnce)
{
    nQORAPAL000::setTickSource(fastTicks);
    nQORAPAL000::setSleepFunction(shortSleep);
    cTriggerService l_Service(m_Library, &m_Disk, m_Out, m_Err);
    l_Service.setWaitWhenBusy(false);
    int32_t l_Code = 0;
    ASSERT_TRUE(l_Service.start(l_Code));
    const uint64_t l_Begin = nQORAPAL000::currentTime(nQORAPAL000::kMillisecond);
    const tOutcome l_Outcome = l_Service.execute(command("show 1"));
    const uint64_t l_Waited = nQORAPAL000::currentTime(nQORAPAL000::kMillisecond) - l_Begin;
    l_Service.stop();
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, l_Outcome.m_Code);
    // Well below one poll of the waiting tool on its fast clock.
    EXPECT_LT(l_Waited, 30000u);
    EXPECT_EQ(std::string::npos, m_Err.str().find("waiting")) << m_Err.str();
}

// The line of the wait on a terminal: never as wide as the terminal (a
// line that fills it wraps at every redraw), left out when the width is
// unknown; the time waited, and the expected end (the task's first attempt)
// until that has passed, then the task's limit.
TEST(busyCountdown, FitsTheWidthAndShowsTheExpectedEndBeforeTheLimit)
{
    const uint32_t l_First = kQorPxiTrm_StoredSettingsTaskFirstAttemptMs;
    const uint32_t l_Limit = kQorPxiTrm_StoredSettingsTaskGivesUpMs;
    struct tLine {
        uint64_t m_WaitedMs;
        uint64_t m_NowMs; // from the start of the service
        size_t m_Columns;
        const char* m_pWanted; // a part the line shows, or "" for no line
    };
    const tLine l_Lines[] = {
        {0, 1000, 0, ""},
        {0, 1000, 80, "waited 0:00, expected to end in 0:29"},
        {12000, 20000, 80, "waited 0:12, expected to end in 0:10"},
        {31000, 31000, 80, "waited 0:31, the task gives up in 2:29"},
        {179000, 179500, 80, "the task gives up in 0:01"},
        {0, 1000, 200, "(the background task's first attempt) (--no-wait refuses at once)"},
        {0, 1000, 45, "busy; waited 0:00, ends in 0:29"},
        {40000, 40000, 45, "busy; waited 0:40, limit in 2:20"},
        {0, 1000, 20, "busy 0:00 end 0:29"},
        {0, 1000, 10, ""},
    };
    for (const tLine& l_Line : l_Lines) {
        SCOPED_TRACE(std::to_string(l_Line.m_Columns) + " columns, " + std::to_string(l_Line.m_NowMs) + " ms");
        const std::string l_Text =
            busyCountdown("chassis 1", l_Line.m_WaitedMs, l_Line.m_NowMs, l_First, l_Limit, l_Line.m_Columns);
        if (std::string(l_Line.m_pWanted).empty()) {
            EXPECT_EQ("", l_Text);
            continue;
        }
        EXPECT_LT(l_Text.size(), l_Line.m_Columns) << l_Text;
        EXPECT_NE(std::string::npos, l_Text.find(l_Line.m_pWanted)) << l_Text;
        // The limit appears only once the first attempt has passed.
        EXPECT_EQ(l_Line.m_NowMs >= l_First, l_Text.find("gives up") != std::string::npos ||
                                                 l_Text.find("limit") != std::string::npos)
            << l_Text;
    }
}

// The help of run states the limits that the script is read with.
TEST(runHelp, StatesTheScriptsLimits)
{
    const std::string l_Help = commandHelp(*findCommandEntry("run"));
    EXPECT_NE(std::string::npos, l_Help.find(std::to_string(kMaxScriptBytes) + " bytes")) << l_Help;
    EXPECT_NE(std::string::npos, l_Help.find(std::to_string(kMaxScriptLineBytes) + " bytes")) << l_Help;
}

// A stream that never ends, as a device on the standard input: zero bytes
// without a line feed, or one short line over and over.
class tEndlessBuffer : public std::streambuf {
public:
    explicit tEndlessBuffer(const std::string& a_Pattern) : m_Pattern(a_Pattern) {}

protected:
    int_type underflow() override
    {
        setg(&m_Pattern[0], &m_Pattern[0], &m_Pattern[0] + m_Pattern.size());
        return traits_type::to_int_type(m_Pattern[0]);
    }

private:
    std::string m_Pattern;
};

// The standard input, which has no size to check first, ends at the
// script's limit with a usage error; nothing grows without bound.
TEST(runScript, AnEndlessInputEndsAtTheScriptsLimit)
{
    const std::string l_Patterns[] = {std::string(4096, '\0'), "# a comment\n"};
    for (const std::string& l_Pattern : l_Patterns) {
        SCOPED_TRACE(l_Pattern.size());
        tEndlessBuffer l_Buffer(l_Pattern);
        std::istream l_Input(&l_Buffer);
        cTriggerLibrary l_Library;
        std::ostringstream l_Out;
        std::ostringstream l_Err;
        cTriggerService l_Service(l_Library, nullptr, l_Out, l_Err);
        const tOutcome l_Outcome = l_Service.runScript(l_Input, "<stdin>");
        EXPECT_EQ(kExitUsage, l_Outcome.m_Exit);
        EXPECT_NE(std::string::npos, l_Err.str().find("the script is longer than 1048576 bytes")) << l_Err.str().substr(0, 400);
        EXPECT_LT(l_Err.str().size() + l_Out.str().size(), 64u * 1024u * 1024u);
    }
}

// The matrix' legend fits a terminal of 80 columns.
TEST(cLineMatrix, TheLegendFitsEightyColumns)
{
    tChassisInfo l_Chassis;
    l_Chassis.m_Number = 1;
    l_Chassis.m_Key = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
    l_Chassis.m_IsMakers = true;
    const cStoredSettings l_Stored;
    const cLineMatrix l_Matrix;
    std::istringstream l_Lines(l_Matrix.renderText(l_Chassis, l_Stored));
    std::string l_Line;
    bool l_Legend = false;
    while (std::getline(l_Lines, l_Line)) {
        if (l_Line.compare(0, 7, "(- free") == 0) {
            l_Legend = true;
            EXPECT_LE(l_Line.size(), 80u) << l_Line;
        }
    }
    EXPECT_TRUE(l_Legend);
}

} // namespace
