// Tests of the kernel tick count on Windows where GetTickCount64 is absent
// (as on the controller): the lookup hidden, GetTickCount replaced by a
// counter of the test, and the runtime's own calls of GetTickCount64 answered
// by the program's replacement (qorapal/win32/tKernelImports.cpp is linked
// in, so the program imports no GetTickCount64 from kernel32 either).
#include "qorapal/win32/tKernelTicks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "qorapal/tTime.h"

// The replacement the runtime calls (tKernelImports.cpp).
extern "C" unsigned long long __stdcall GetTickCount64(void);

using namespace nQORAPAL000;

namespace {

std::vector<std::string> s_Lookups;       // the names asked of "kernel32"
bool s_Offer64 = false;                   // whether "kernel32" has GetTickCount64
std::vector<uint32_t> s_Counts;           // what the 32-bit count answers, in turn
size_t s_Reads = 0;                       // reads of the 32-bit count
uint32_t s_Steady = 0;                    // answered once s_Counts is used up

unsigned long long __stdcall fakeTickCount64()
{
    return 0x123456789ull;
}

void* findFake(const char* a_pName)
{
    s_Lookups.push_back(a_pName);
    return s_Offer64 && std::string(a_pName) == "GetTickCount64" ? reinterpret_cast<void*>(&fakeTickCount64)
                                                                   : nullptr;
}

uint32_t fakeTicks32()
{
    const uint32_t l_Count = s_Reads < s_Counts.size() ? s_Counts[s_Reads] : s_Steady++;
    ++s_Reads;
    return l_Count;
}

const nKernelTicks::tSources s_Fake = {&findFake, &fakeTicks32};

class tKernelTicksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_Lookups.clear();
        s_Offer64 = false;
        s_Counts.clear();
        s_Reads = 0;
        s_Steady = 0;
        nKernelTicks::replaceSources(&s_Fake);
    }
    void TearDown() override { nKernelTicks::replaceSources(nullptr); }
};

} // namespace

TEST_F(tKernelTicksFixture, WithoutGetTickCount64TheCountIsWidenedPastEachWrap)
{
    struct tCase {
        uint32_t m_Count;   // GetTickCount
        uint64_t m_Expected;
    };
    const tCase l_Cases[] = {
        {0xFFFFFF00u, 0xFFFFFF00ull},
        {0xFFFFFFF0u, 0xFFFFFFF0ull},
        {0x00000010u, 0x100000010ull}, // wrapped after 49.7 days
        {0x00000010u, 0x100000010ull}, // the same count: no second wrap
        {0x7FFFFFFFu, 0x17FFFFFFFull},
        {0x00000005u, 0x200000005ull}, // the second wrap
    };
    for (const tCase& l_Case : l_Cases) {
        s_Counts.push_back(l_Case.m_Count);
    }
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << l_Case.m_Count);
        EXPECT_EQ(l_Case.m_Expected, nKernelTicks::tickCount64());
    }
    // Looked up once, not at every read.
    EXPECT_EQ(std::vector<std::string>{"GetTickCount64"}, s_Lookups);
}

TEST_F(tKernelTicksFixture, GetTickCount64IsUsedWhereKernelHasIt)
{
    s_Offer64 = true;
    EXPECT_EQ(0x123456789ull, nKernelTicks::tickCount64());
    EXPECT_EQ(0x123456789ull, nKernelTicks::tickCount64());
    EXPECT_EQ(0u, s_Reads);
    EXPECT_EQ(std::vector<std::string>{"GetTickCount64"}, s_Lookups);
}

TEST_F(tKernelTicksFixture, TheTimeBaseUsesTheFallbackWithoutTheExecutive)
{
    s_Counts = {0xFFFFFFFFu, 0x000003E7u};
    setTickSource(nullptr);
    EXPECT_EQ(0xFFFFFFFFull, currentTime(kMillisecond));
    EXPECT_EQ(0x1000003E7ull / 1000, currentTime(kSecond));
}

TEST_F(tKernelTicksFixture, TheRuntimesCallsOfGetTickCount64ReachTheFallback)
{
    s_Counts = {0xFFFFFFF0u, 0x00000020u};
    EXPECT_EQ(0xFFFFFFF0ull, GetTickCount64());
    EXPECT_EQ(0x100000020ull, GetTickCount64());
    // The thread runtime reads the count in each timed wait (here a sleep
    // of 2 ms): the wait ends, and its reads came here, not to kernel32.
    const size_t l_Before = s_Reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(s_Reads, l_Before);
}
