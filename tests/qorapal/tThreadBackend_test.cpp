// Tests of the thread and time backends as each system sees them: the
// priority and name of a started thread, and on Windows the executive's
// EtsSetDebugName and EtsGetTickCount64 in place of the Win32 calls.
#include "qorapal/tThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sim/ph_exec/phExecControl.h"
#include "qorapal/tTime.h"
#include "qordynlib/qordynlib.h"
#include "support/tStatusAssert.h"
#include "support/tThreadInfo.h"
#include "support/tThreadName.h"

using namespace nQORAPAL000;

namespace {

// Work that waits until the test lets it look at its own thread, so that
// Start has finished naming it.
class tProbeWork : public iThread {
public:
    void Run() override
    {
        std::unique_lock<std::mutex> l_Lock(m_Mutex);
        m_Changed.wait(l_Lock, [this] { return m_Open; });
        m_NormalPriority = nQorTest::currentThreadHasNormalPriority();
        m_HasName = nQorTest::currentThreadName(m_Name);
        m_ThreadId = nQorTest::currentThreadSystemId();
        m_Finished = true;
        m_Changed.notify_all();
    }
    void open()
    {
        std::lock_guard<std::mutex> l_Lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
    bool m_Finished = false;
    bool m_NormalPriority = false;
    bool m_HasName = false;
    std::string m_Name;
    uint32_t m_ThreadId = 0;
};

// Starts the work, lets it probe its thread and waits for the thread.
void startProbeAndJoin(tProbeWork& a_rWork, tStatus& a_Status)
{
    tThreadController l_Controller;
    l_Controller.Start(a_rWork, a_Status);
    a_rWork.open();
    l_Controller.Join();
}

} // namespace

TEST(tThreadBackend, ThreadRunsAtNormalPriorityUnderItsNameOnAThreadOfItsOwn)
{
    tProbeWork l_Work;
    tStatus l_Status;
    startProbeAndJoin(l_Work, l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Work.m_Finished);
    EXPECT_TRUE(l_Work.m_NormalPriority);
    ASSERT_TRUE(l_Work.m_HasName);
    EXPECT_EQ("qorpxitrm", l_Work.m_Name);
    EXPECT_NE(nQorTest::currentThreadSystemId(), l_Work.m_ThreadId);
}

TEST(tThreadBackend, ThreadStartedFromALowerPriorityRunsAtNormalPriority)
{
    // POSIX threads inherit their creator's policy, which Start then resets;
    // Win32 threads start at the normal priority whatever their creator's.
    tProbeWork l_Work;
    tStatus l_Status;
    bool l_Lowered = false;
    std::thread l_Starter([&] {
        l_Lowered = nQorTest::lowerCurrentThreadPriority();
        startProbeAndJoin(l_Work, l_Status);
    });
    l_Starter.join();
    ASSERT_TRUE(l_Lowered);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Work.m_Finished);
    EXPECT_TRUE(l_Work.m_NormalPriority);
}

#if defined(_WIN32)

namespace {

// The stand-in executive, loaded for the test and reset before it.
class tThreadBackendExecutive : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Module = qordynlib::load("ph_exec.exe", m_LoadStatus);
        ASSERT_STATUS_OK(m_LoadStatus);
        control<tPhExecReset>(PHEXEC_RESET)();
    }
    void TearDown() override { qordynlib::unload(m_Module); }

    template <class tFunction>
    tFunction control(const char* a_Name)
    {
        tJsonStatus l_Status;
        tFunction l_Function = qordynlib::symbolAs<tFunction>(m_Module, a_Name, l_Status);
        EXPECT_STATUS_OK(l_Status);
        return l_Function;
    }

    tJsonStatus m_LoadStatus;
    qordynlib::tModule m_Module = nullptr;
};

} // namespace

TEST_F(tThreadBackendExecutive, ExecutiveNamesTheThreadInPlaceOfTheWin32Call)
{
    tProbeWork l_Work;
    tStatus l_Status;
    startProbeAndJoin(l_Work, l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Work.m_Finished);

    EXPECT_EQ(1u, control<tPhExecDebugNameCount>(PHEXEC_DEBUG_NAME_COUNT)());
    char l_Name[64] = {};
    uint32_t l_ThreadId = 0;
    ASSERT_EQ(1, control<tPhExecLastDebugName>(PHEXEC_LAST_DEBUG_NAME)(l_Name, sizeof(l_Name), &l_ThreadId));
    EXPECT_STREQ("qorpxitrm", l_Name);
    EXPECT_EQ(l_Work.m_ThreadId, l_ThreadId); // the handle of the started thread
    // The Win32 description is left alone when the executive named the thread.
    EXPECT_TRUE(!l_Work.m_HasName || l_Work.m_Name.empty()) << l_Work.m_Name;
    EXPECT_TRUE(l_Work.m_NormalPriority);
}

TEST_F(tThreadBackendExecutive, TimeBaseReadsTheExecutiveTickCount)
{
    setTickSource(nullptr);
    const uint64_t l_Before = currentTime(kMillisecond);
    const uint32_t l_CallsBefore = control<tPhExecTickCalls>(PHEXEC_TICK_CALLS)();
    // An offset of 50 days: no other clock of the process jumps like that.
    const uint64_t kOffset = 50ull * 24 * 3600 * 1000;
    control<tPhExecSetTickOffset>(PHEXEC_SET_TICK_OFFSET)(kOffset);
    const uint64_t l_After = currentTime(kMillisecond);
    EXPECT_GT(control<tPhExecTickCalls>(PHEXEC_TICK_CALLS)(), l_CallsBefore);
    EXPECT_GE(l_After, l_Before + kOffset);
    EXPECT_LT(l_After, l_Before + kOffset + 60000);
}

#endif // _WIN32
