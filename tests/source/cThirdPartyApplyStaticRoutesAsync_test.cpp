// The other-vendor static-settings task on a replaced clock: its 30 s wait,
// its 100 ms retries until 3 minutes, its stop request and its finished flag.
#include "source/cThirdPartyApplyStaticRoutesAsync.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "qorapal/tTime.h"
#include "source/cThirdPartyChassisIdentifier.h"
#include "tOwnChassisTestSupport.h"
#include "qorpxitrm.h"

namespace {

using nQORPXITRM_4_0_1::cThirdPartyApplyStaticRoutesAsync;
using nQORPXITRM_4_0_1::iTriggerChassis;
using nQORPXITRM_4_0_1::tClientLabel;

// The replaced clock: sleeping advances it at once.
std::atomic<uint64_t> g_NowMs(0);
// Atomic, as are the other counters, because the last test runs the task on its own thread while
// the test's thread owns the fixture.
std::atomic<uint32_t> g_LongestSleepMs(0);
std::atomic<uint32_t> g_Sleeps(0);
// Null means no stop is planned. The tests set this and g_StopAtMs before the task runs, since
// Run() blocks the calling thread.
cThirdPartyApplyStaticRoutesAsync* g_pStopAt = nullptr;
uint64_t g_StopAtMs = 0;

uint64_t fakeTicks()
{
    return g_NowMs.load();
}

// The only place that moves the clock, so elapsed time is exactly the sum of the sleeps asked for.
void fakeSleep(uint32_t a_Milliseconds)
{
    g_NowMs += a_Milliseconds;
    ++g_Sleeps;
    g_LongestSleepMs = std::max(g_LongestSleepMs.load(), a_Milliseconds);
    // The stop is requested from inside the task's own sleep, so it lands at a fixed clock time
    // without needing a second thread.
    if (g_pStopAt != nullptr && g_NowMs.load() >= g_StopAtMs) {
        g_pStopAt->RequestStop();
    }
}

// Records each attempt's calls and the clock at the attempt; the attempt
// fails until a_SucceedAt (0: never).
class cAttemptChassis : public iTriggerChassis {
public:
    cAttemptChassis(nQORPXITRM_4_0_1::cBootPersistentTriggerConfiguration& a_Configuration, tStatus& a_Status,
                    uint32_t a_SucceedAt)
        : iTriggerChassis(boost::make_shared<nQORPXITRM_4_0_1::cThirdPartyChassisIdentifier>("Acme", "acme.dll"),
                          a_Configuration, a_Status),
          m_SucceedAt(a_SucceedAt)
    {
    }

    void OpenThirdParty(uint32_t a_ChassisNumber, const char* a_ClientLabel, tStatus& a_Status) override
    {
        // Recorded before the outcome is decided, so failed attempts count too and m_Times.size()
        // below is this attempt's number, starting at 1. With a_SucceedAt 3, sizes 1 and 2 fail
        // and 3 succeeds.
        m_Times.push_back(g_NowMs.load());
        m_Calls.push_back("open " + std::to_string(a_ChassisNumber) + " " + a_ClientLabel);
        if (m_SucceedAt == 0 || m_Times.size() < m_SucceedAt) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorSessionLost);
        }
    }
    void ApplyStaticSettings(tStatus& a_Status) override
    {
        // Reached even after a failed open; the incoming status tells the two cases apart in the
        // record.
        m_Calls.push_back(a_Status.isError() ? "apply (skipped)" : "apply");
    }
    void Close() override { m_Calls.push_back("close"); }
    // The remaining overrides record nothing, so a call to one of them would not show up in
    // m_Calls.
    void SetReservation(const tClientLabel&, int32_t, int32_t, int32_t, bool, tStatus&) override {}
    void SetReservationMultiple(const tClientLabel&, int32_t, const int32_t*, const int32_t*, bool, int32_t*,
                                tStatus&) override
    {
    }
    void SetRoute(const tClientLabel&, int32_t, int32_t, int32_t, int32_t, int32_t, bool, tStatus&) override {}
    void ClearRoute(const tClientLabel&, int32_t, int32_t, int32_t, int32_t, bool, tStatus&) override {}
    void GetLineInformation(int32_t, int32_t, int32_t*, int32_t*, int32_t*, char*, tStatus&) override {}
    void ClearAllRoutesAndReservations(const tClientLabel&, bool, tStatus&) override {}

    uint32_t m_SucceedAt;
    // These vectors have no lock: read them only after Run() or Join() has returned.
    std::vector<uint64_t> m_Times;
    std::vector<std::string> m_Calls;
};

class cThirdPartyApplyStaticRoutesAsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A start well above 180000 exposes code that takes the tick value itself for elapsed
        // time.
        g_NowMs = 1000000;
        g_LongestSleepMs = 0;
        g_Sleeps = 0;
        // The previous target was a local of its test and is gone by now. g_StopAtMs needs no
        // reset, as it is ignored while this is null.
        g_pStopAt = nullptr;
        // Both are replaced together: with a real sleep, the fake clock would stand still and the
        // wait would not end.
        nQORAPAL000::setTickSource(&fakeTicks);
        nQORAPAL000::setSleepFunction(&fakeSleep);
    }
    void TearDown() override
    {
        nQORAPAL000::setTickSource(nullptr);
        nQORAPAL000::setSleepFunction(nullptr);
    }

    boost::shared_ptr<cAttemptChassis> chassis(uint32_t a_SucceedAt)
    {
        tStatus l_Status;
        boost::shared_ptr<cAttemptChassis> l_Chassis =
            boost::make_shared<cAttemptChassis>(m_Memory.m_Configuration, l_Status, a_SucceedAt);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return one.
        EXPECT_FALSE(l_Status.isError());
        return l_Chassis;
    }

    nQorTest::tMemoryConfiguration m_Memory;
};

TEST_F(cThirdPartyApplyStaticRoutesAsyncTest, FirstAttemptComesAfterThirtySecondsOfSleep)
{
    const boost::shared_ptr<cAttemptChassis> l_Chassis = chassis(1);
    cThirdPartyApplyStaticRoutesAsync l_Task(l_Chassis, 4, "Label");
    const uint64_t l_Start = g_NowMs.load();
    l_Task.Run();
    // Must hold before m_Times[0] is read.
    ASSERT_EQ(1u, l_Chassis->m_Times.size());
    EXPECT_EQ(l_Start + 30000, l_Chassis->m_Times[0]);
    EXPECT_EQ((std::vector<std::string>{"open 4 Label", "apply", "close"}), l_Chassis->m_Calls);
    EXPECT_TRUE(l_Task.IsFinished());
    // The wait sleeps in steps short enough for a stop to end it promptly.
    EXPECT_LE(g_LongestSleepMs.load(), 100u);
    // 300 sleeps of at most 100 ms can only cover 30000 ms if each is exactly 100, which also
    // leaves none after the successful attempt.
    EXPECT_EQ(300u, g_Sleeps.load());
}

TEST_F(cThirdPartyApplyStaticRoutesAsyncTest, RetriesEveryHundredMillisecondsUntilItSucceeds)
{
    const boost::shared_ptr<cAttemptChassis> l_Chassis = chassis(3);
    cThirdPartyApplyStaticRoutesAsync l_Task(l_Chassis, 1, "L");
    const uint64_t l_Start = g_NowMs.load();
    l_Task.Run();
    // Comparing the whole vector also proves that no fourth attempt follows the success.
    EXPECT_EQ((std::vector<uint64_t>{l_Start + 30000, l_Start + 30100, l_Start + 30200}), l_Chassis->m_Times);
    // A failed open still closes; the apply after it does nothing.
    EXPECT_EQ("apply (skipped)", l_Chassis->m_Calls[1]);
    EXPECT_EQ("close", l_Chassis->m_Calls[2]);
    EXPECT_TRUE(l_Task.IsFinished());
}

TEST_F(cThirdPartyApplyStaticRoutesAsyncTest, GivesUpAfterThreeMinutes)
{
    const boost::shared_ptr<cAttemptChassis> l_Chassis = chassis(0);
    cThirdPartyApplyStaticRoutesAsync l_Task(l_Chassis, 1, "L");
    const uint64_t l_Start = g_NowMs.load();
    l_Task.Run();
    ASSERT_FALSE(l_Chassis->m_Times.empty());
    // From 30000 up to, but not including, 180000 in steps of 100 gives 150000 / 100 = 1500
    // attempts, the last at 179900.
    EXPECT_EQ(1500u, l_Chassis->m_Times.size());
    EXPECT_LT(l_Chassis->m_Times.back(), l_Start + 180000);
    EXPECT_GE(g_NowMs.load(), l_Start + 180000);
    EXPECT_TRUE(l_Task.IsFinished());
}

TEST_F(cThirdPartyApplyStaticRoutesAsyncTest, StopDuringTheWaitFinishesWithoutOpening)
{
    const boost::shared_ptr<cAttemptChassis> l_Chassis = chassis(1);
    cThirdPartyApplyStaticRoutesAsync l_Task(l_Chassis, 1, "L");
    g_pStopAt = &l_Task;
    // 12 s falls inside the 30 s wait, before any attempt is due.
    g_StopAtMs = g_NowMs.load() + 12000;
    l_Task.Run();
    EXPECT_TRUE(l_Chassis->m_Calls.empty());
    EXPECT_TRUE(l_Task.IsFinished());
    // Allows one more 100 ms step after the stop time.
    EXPECT_LE(g_NowMs.load(), g_StopAtMs + 100);
}

TEST_F(cThirdPartyApplyStaticRoutesAsyncTest, WithoutChassisItFinishesAtOnce)
{
    cThirdPartyApplyStaticRoutesAsync l_Task(boost::shared_ptr<iTriggerChassis>(), 1, "L");
    l_Task.Run();
    EXPECT_TRUE(l_Task.IsFinished());
    // No sleep at all shows that the missing chassis is noticed before the wait begins.
    EXPECT_EQ(0u, g_Sleeps.load());
}

TEST_F(cThirdPartyApplyStaticRoutesAsyncTest, RunsOnItsOwnThreadAndSetsFinished)
{
    const boost::shared_ptr<cAttemptChassis> l_Chassis = chassis(2);
    cThirdPartyApplyStaticRoutesAsync l_Task(l_Chassis, 7, "T");
    EXPECT_FALSE(l_Task.IsFinished());
    tStatus l_Status;
    l_Task.Start(l_Task, l_Status);
    ASSERT_FALSE(l_Status.isError());
    // Join also makes the worker's writes to the chassis visible to the checks below.
    l_Task.Join();
    EXPECT_TRUE(l_Task.IsFinished());
    EXPECT_EQ(2u, l_Chassis->m_Times.size());
    tStatus l_Again;
    l_Task.Start(l_Task, l_Again);
    // A task is good for one start: the second is refused even though the first run has finished
    // and been joined.
    EXPECT_EQ(kQorPxiTrm_ErrorThreadStarted, l_Again.code);
}

} // namespace
