// Tests of the thread controller: start, the refused second start, status
// in error, the debugger name, and a destructor that does not wait.
#include "qorapal/tThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "support/tStatusAssert.h"
#include "support/tThreadName.h"
#include "qorpxitrm.h"

using namespace nQORAPAL000;

namespace {

// Work that can be held inside Run until the test lets it go.
class tGatedWork : public iThread {
public:
    // Raises m_Entered first, then blocks until open() has been called. The wait gives up the
    // mutex while it blocks, so open() and the wait methods can get in. Because the wait tests
    // m_Open itself, an open() made before the thread starts is not lost: Run then passes straight
    // through.
    void Run() override
    {
        std::unique_lock<std::mutex> l_Lock(m_Mutex);
        m_Entered = true;
        ++m_Runs;
        m_Changed.notify_all();
        m_Changed.wait(l_Lock, [this] { return m_Open; });
        // Read after the gate, not on entry, so a test that opens the gate after Start has
        // returned finds the name already set.
        m_HasName = nQorTest::currentThreadName(m_Name);
        m_Finished = true;
        // The lock is still held here, so a waiter wakes up while this thread has yet to unlock
        // and return. waitFinished() therefore means that the work is done, not that the thread
        // has left Run.
        m_Changed.notify_all();
    }
    void open()
    {
        std::lock_guard<std::mutex> l_Lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    // Returns false after 20 seconds, so a thread that never gets into Run fails the test instead
    // of hanging it.
    bool waitEntered()
    {
        std::unique_lock<std::mutex> l_Lock(m_Mutex);
        return m_Changed.wait_for(l_Lock, std::chrono::seconds(20), [this] { return m_Entered; });
    }
    bool waitFinished()
    {
        std::unique_lock<std::mutex> l_Lock(m_Mutex);
        return m_Changed.wait_for(l_Lock, std::chrono::seconds(20), [this] { return m_Finished; });
    }
    // Looks at the flag without waiting, which lets a test show that the work is still held.
    bool finished()
    {
        std::lock_guard<std::mutex> l_Lock(m_Mutex);
        return m_Finished;
    }

    // Guards the flags and results below while the thread runs. The tests read m_Runs, m_HasName
    // and m_Name without it, but only after Join().
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
    bool m_Entered = false;
    bool m_Finished = false;
    // A count, not a flag: work that was run again by a refused start would show as 2.
    int m_Runs = 0;
    bool m_HasName = false;
    std::string m_Name;
};

// Throws an int, which a handler for std::exception would not catch. An exception that left the
// thread function would end the whole test process through std::terminate.
class tThrowingWork : public iThread {
public:
    void Run() override
    {
        m_Ran = true;
        throw 42;
    }
    std::atomic<bool> m_Ran{false};
};

} // namespace

TEST(tThreadController, StartRunsTheWorkOnceOnANamedThread)
{
    tGatedWork l_Work;
    tThreadController l_Controller;
    tStatus l_Status;
    l_Controller.Start(l_Work, l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Controller.IsStarted());
    l_Work.open(); // the name is set once Start has returned
    l_Controller.Join();
    EXPECT_TRUE(l_Work.finished());
    EXPECT_EQ(1, l_Work.m_Runs);
    ASSERT_TRUE(l_Work.m_HasName);
    if (l_Work.m_HasName) {
        EXPECT_EQ("qorpxitrm", l_Work.m_Name);
    }
}

TEST(tThreadController, SecondStartIsRefusedEvenAfterTheFirstThreadEnded)
{
    tGatedWork l_Work;
    // Opened in advance so that Run does not stop at the gate; with it shut, Join() would wait
    // forever.
    l_Work.open();
    tThreadController l_Controller;
    tStatus l_Status;
    l_Controller.Start(l_Work, l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Work.waitFinished());
    l_Controller.Join();

    // A fresh status, so the code checked below can come from nothing but the second start.
    tStatus l_Second;
    l_Controller.Start(l_Work, l_Second);
    EXPECT_STATUS_CODE(l_Second, kQorPxiTrm_ErrorThreadStarted);
    EXPECT_STREQ("qorpxitrm", l_Second.component);
    EXPECT_NE(0u, l_Second.line);
    EXPECT_EQ(1, l_Work.m_Runs);
    // IsStarted() tells that a start took place, not that a thread is running: it stays true after
    // the end and the join.
    EXPECT_TRUE(l_Controller.IsStarted());
}

TEST(tThreadController, SecondStartKeepsAnEarlierError)
{
    tGatedWork l_Work;
    l_Work.open();
    tThreadController l_Controller;
    tStatus l_Status;
    l_Controller.Start(l_Work, l_Status);
    ASSERT_STATUS_OK(l_Status);
    l_Controller.Join();

    tStatus l_Second;
    // The controller is already used, so two errors compete here. The one already in the status
    // has to win over kQorPxiTrm_ErrorThreadStarted.
    QOR_SET_STATUS(l_Second, kPXISA_ErrorInvalidParameter);
    l_Controller.Start(l_Work, l_Second);
    EXPECT_STATUS_CODE(l_Second, kPXISA_ErrorInvalidParameter);
}

TEST(tThreadController, StatusInErrorStartsNothing)
{
    tGatedWork l_Work;
    l_Work.open();
    tThreadController l_Controller;
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kQorPxiTrm_ErrorUnexpected);
    l_Controller.Start(l_Work, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
    EXPECT_FALSE(l_Controller.IsStarted());
    l_Controller.Join(); // nothing to wait for
    EXPECT_EQ(0, l_Work.m_Runs);

    // The controller is still unused: a later start with a clean status works.
    tStatus l_Clean;
    l_Controller.Start(l_Work, l_Clean);
    EXPECT_STATUS_OK(l_Clean);
    l_Controller.Join();
    EXPECT_EQ(1, l_Work.m_Runs);
}

TEST(tThreadController, WarningDoesNotStopTheStart)
{
    tGatedWork l_Work;
    l_Work.open();
    tThreadController l_Controller;
    tStatus l_Status;
    // A warning neither blocks the start nor is cleared by its success.
    QOR_SET_STATUS(l_Status, kQorFs_WarningNoMatch);
    l_Controller.Start(l_Work, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorFs_WarningNoMatch);
    EXPECT_TRUE(l_Controller.IsStarted());
    l_Controller.Join();
    EXPECT_EQ(1, l_Work.m_Runs);
}

TEST(tThreadController, DestructorDoesNotWaitForTheThread)
{
    // Declared outside the inner block because the thread goes on using it after the controller is
    // gone.
    tGatedWork l_Work;
    {
        tThreadController l_Controller;
        tStatus l_Status;
        l_Controller.Start(l_Work, l_Status);
        ASSERT_STATUS_OK(l_Status);
        // Without this wait the controller could be destroyed before the thread reached Run, and
        // the test would not show that running work is left alone.
        ASSERT_TRUE(l_Work.waitEntered());
    } // the thread is still held inside Run here
    EXPECT_FALSE(l_Work.finished());
    l_Work.open();
    EXPECT_TRUE(l_Work.waitFinished());
    // Give the detached thread time to leave Run before l_Work goes away.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(tThreadController, ExceptionFromRunDoesNotLeaveTheThread)
{
    tThrowingWork l_Work;
    tThreadController l_Controller;
    tStatus l_Status;
    l_Controller.Start(l_Work, l_Status);
    ASSERT_STATUS_OK(l_Status);
    l_Controller.Join();
    EXPECT_TRUE(l_Work.m_Ran);
}
