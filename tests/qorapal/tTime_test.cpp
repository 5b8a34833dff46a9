// Tests of the time base: stepwise conversion, the current time and the
// stopwatch on a replaced clock, and the replaceable sleep.
#include "qorapal/tTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace nQORAPAL000;

namespace {

// One conversion. The expected value is what remains after truncating at each unit on the way:
// 2999999 us becomes 2999 ms and then 2 s.
struct tCase {
    uint64_t m_Value;
    tTimeUnit m_From;
    tTimeUnit m_To;
    uint64_t m_Expected;
};

// Milliseconds that move only when a test changes them, so elapsed times can be compared exactly.
uint64_t s_FakeNow = 0;
uint64_t fakeClock()
{
    return s_FakeNow;
}

// Collects the requested times instead of sleeping, so a request for 30 seconds costs the test
// nothing.
std::vector<uint32_t> s_Sleeps;
void fakeSleep(uint32_t a_Milliseconds)
{
    s_Sleeps.push_back(a_Milliseconds);
}

// Every test gets the fake clock and sleep, and the real ones back after.
class tTimeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables outlive a test, so they are reset here. The clock starts well above zero:
        // a stopwatch that returned the clock's value instead of a difference would be noticed.
        s_FakeNow = 1000000;
        s_Sleeps.clear();
        setTickSource(&fakeClock);
        setSleepFunction(&fakeSleep);
    }
    void TearDown() override
    {
        // A null pointer selects the built-in function again, so tests without this fixture do not
        // run on the fake clock.
        setTickSource(nullptr);
        setSleepFunction(nullptr);
    }
};

} // namespace

TEST(tTime, ConvertsStepByStepWithTruncation)
{
    const tCase l_Cases[] = {
        {100, kMillisecond, kMillisecond, 100},
        {2999, kMillisecond, kSecond, 2},
        {3, kMinute, kSecond, 180},
        {2999999, kMicrosecond, kSecond, 2},
        {59999, kMillisecond, kMinute, 0},
        {60000, kMillisecond, kMinute, 1},
        {7199, kSecond, kHour, 1},
        {1, kHour, kMillisecond, 3600000},
        {1, kSecond, kPicosecond, 1000000000000ull},
        {1999, kPicosecond, kNanosecond, 1},
        // Stepwise: 119 s -> 1 min -> 0 h; a direct division would agree
        // here, but 7,199,999 ms -> 7199 s -> 119 min -> 1 h shows the chain.
        {7199999, kMillisecond, kHour, 1},
        {0, kHour, kPicosecond, 0},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(::testing::Message() << l_Case.m_Value << " from " << l_Case.m_From << " to " << l_Case.m_To);
        EXPECT_EQ(l_Case.m_Expected, convertTime(l_Case.m_Value, l_Case.m_From, l_Case.m_To));
    }
}

TEST_F(tTimeFixture, CurrentTimeIsTheMillisecondClockConverted)
{
    s_FakeNow = 183500;
    EXPECT_EQ(183500u, currentTime(kMillisecond));
    EXPECT_EQ(183u, currentTime(kSecond));
    EXPECT_EQ(3u, currentTime(kMinute));
    EXPECT_EQ(183500000u, currentTime(kMicrosecond));
}

// The watch has to keep milliseconds and convert on reading. 2999 ms reads as 2 s, and one more
// millisecond after the pause makes 3000 ms, or 3 s. Adding up whole seconds per run would give 2
// + 0 = 2.
TEST_F(tTimeFixture, StopwatchAccumulatesRunningTime)
{
    tStopwatch l_Watch;
    EXPECT_EQ(0u, l_Watch.elapsed(kMillisecond));
    l_Watch.start();
    s_FakeNow += 2999;
    EXPECT_EQ(2999u, l_Watch.elapsed(kMillisecond));
    EXPECT_EQ(2u, l_Watch.elapsed(kSecond));
    l_Watch.stop();
    s_FakeNow += 5000; // stopped: not counted
    EXPECT_EQ(2999u, l_Watch.elapsed(kMillisecond));
    l_Watch.start();
    s_FakeNow += 1;
    EXPECT_EQ(3u, l_Watch.elapsed(kSecond));
    l_Watch.stop();
    EXPECT_EQ(3000u, l_Watch.elapsed(kMillisecond));
}

TEST_F(tTimeFixture, StartWhileRunningKeepsTheFirstStart)
{
    tStopwatch l_Watch;
    l_Watch.start();
    s_FakeNow += 100;
    // Has no effect on a running watch: the result is 100 + 100 = 200, where a restart would leave
    // 100.
    l_Watch.start();
    s_FakeNow += 100;
    EXPECT_EQ(200u, l_Watch.elapsed(kMillisecond));
}

TEST_F(tTimeFixture, SleepGoesThroughTheReplacedFunction)
{
    sleepFor(30000);
    sleepFor(100);
    ASSERT_EQ(2u, s_Sleeps.size());
    EXPECT_EQ(30000u, s_Sleeps[0]);
    EXPECT_EQ(100u, s_Sleeps[1]);
}

TEST(tTime, SystemClockMovesForward)
{
    // Selects the real clock explicitly, so the test does not depend on what ran before it.
    setTickSource(nullptr);
    uint64_t l_Before = currentTime(kMillisecond);
    setSleepFunction(nullptr);
    sleepFor(5);
    uint64_t l_After = currentTime(kMillisecond);
    // Asks for 4 of the 5 milliseconds, leaving one for rounding between the clock and the sleep.
    EXPECT_GE(l_After, l_Before + 4);
}
