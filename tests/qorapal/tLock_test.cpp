// Tests of the re-entrant lock: re-entry by its owner, exclusion between
// threads, and a lock that is not set up when the status holds an error.
#include "qorapal/tLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

using namespace nQORAPAL000;

TEST(tLock, OwnerCanAcquireAgain)
{
    tStatus l_Status;
    tLock l_Lock(l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_TRUE(l_Lock.isSetUp());
    tLockHolder l_Outer(l_Lock);
    {
        tLockHolder l_Inner(l_Lock); // would hang on a plain mutex
    }
    std::thread l_Other([&l_Lock] {
        // Still held once by this test's thread: the holder count is right.
        tLockHolder l_Held(l_Lock);
    });
    l_Lock.release();
    l_Other.join();
    l_Lock.acquire(); // for l_Outer's release
}

TEST(tLock, ExcludesOtherThreads)
{
    tLock l_Lock;
    ASSERT_TRUE(l_Lock.isSetUp());
    long l_Counter = 0;
    std::vector<std::thread> l_Threads;
    for (int l_Index = 0; l_Index < 4; ++l_Index) {
        l_Threads.emplace_back([&] {
            for (int l_Step = 0; l_Step < 5000; ++l_Step) {
                tLockHolder l_Holder(l_Lock);
                long l_Value = l_Counter;
                std::this_thread::yield();
                l_Counter = l_Value + 1;
            }
        });
    }
    for (std::thread& l_Thread : l_Threads) {
        l_Thread.join();
    }
    EXPECT_EQ(20000, l_Counter);
}

TEST(tLock, NotSetUpWhenStatusHoldsAnError)
{
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kQorPxiTrm_ErrorUnexpected);
    tLock l_Lock(l_Status);
    EXPECT_FALSE(l_Lock.isSetUp());
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
    // Acquire and release do nothing.
    l_Lock.acquire();
    l_Lock.release();
    l_Lock.release();
}

TEST(tLock, WarningStillSetsUp)
{
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kQorFs_WarningNoMatch);
    tLock l_Lock(l_Status);
    EXPECT_TRUE(l_Lock.isSetUp());
    EXPECT_STATUS_CODE(l_Status, kQorFs_WarningNoMatch);
}

// Each thread takes the lock three deep and checks, at every depth, that no
// other thread got in; one of them holds it far longer than a waiter spins,
// so that waiters also go to sleep and must be woken.
TEST(tLock, NestedHoldsExcludeUntilTheOutermostRelease)
{
    tLock l_Lock;
    ASSERT_TRUE(l_Lock.isSetUp());
    std::atomic<int> l_Inside(0);
    std::atomic<int> l_Overlaps(0);
    long l_Counter = 0;
    std::vector<std::thread> l_Threads;
    for (int l_Index = 0; l_Index < 4; ++l_Index) {
        l_Threads.emplace_back([&, l_Index] {
            for (int l_Step = 0; l_Step < 2000; ++l_Step) {
                tLockHolder l_Outer(l_Lock);
                if (l_Inside.fetch_add(1) != 0) {
                    ++l_Overlaps;
                }
                {
                    tLockHolder l_Middle(l_Lock);
                    tLockHolder l_Inner(l_Lock);
                    ++l_Counter;
                }
                // Released twice, still held once: nobody else may be here.
                if (l_Step % 500 == 0 && l_Index == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                ++l_Counter;
                l_Inside.fetch_sub(1);
            }
        });
    }
    for (std::thread& l_Thread : l_Threads) {
        l_Thread.join();
    }
    EXPECT_EQ(0, l_Overlaps.load());
    EXPECT_EQ(16000, l_Counter);
}

#if !defined(_WIN32)
// A release by a thread that does not hold the lock leaves it held by its
// owner (a critical section leaves this undefined).
TEST(tLock, ReleaseByAnotherThreadChangesNothing)
{
    tLock l_Lock;
    ASSERT_TRUE(l_Lock.isSetUp());
    l_Lock.acquire();
    std::thread l_Stranger([&l_Lock] { l_Lock.release(); });
    l_Stranger.join();
    std::atomic<bool> l_Got(false);
    std::thread l_Waiter([&] {
        tLockHolder l_Holder(l_Lock);
        l_Got = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(l_Got.load());
    l_Lock.release();
    l_Waiter.join();
    EXPECT_TRUE(l_Got.load());
}
#endif

namespace {

// Waits up to five seconds for a_Flag, so that a lock that strands a
// waiter fails the test instead of hanging the suite.
bool waitFor(const std::atomic<bool>& a_Flag)
{
    const std::chrono::steady_clock::time_point l_Deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!a_Flag.load()) {
        if (std::chrono::steady_clock::now() > l_Deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

// A thread that takes the lock again and again, without pause, may keep it
// for a while, but every waiter gets in while it goes on.
TEST(tLock, WaitersGetInWhileTheOwnerKeepsTakingIt)
{
    for (const int l_Waiters : {1, 3}) {
        SCOPED_TRACE(l_Waiters);
        tLock l_Lock;
        ASSERT_TRUE(l_Lock.isSetUp());
        std::atomic<int> l_GotIn(0);
        std::atomic<bool> l_AllIn(false);
        std::atomic<bool> l_Stop(false);
        std::thread l_Owner([&] {
            while (!l_Stop.load()) {
                tLockHolder l_Holder(l_Lock);
            }
        });
        std::vector<std::thread> l_Threads;
        for (int l_Index = 0; l_Index < l_Waiters; ++l_Index) {
            l_Threads.emplace_back([&] {
                tLockHolder l_Holder(l_Lock);
                if (++l_GotIn == l_Waiters) {
                    l_AllIn = true;
                }
            });
        }
        EXPECT_TRUE(waitFor(l_AllIn)) << l_GotIn.load() << " waiters got in";
        l_Stop = true;
        l_Owner.join();
        for (std::thread& l_Thread : l_Threads) {
            l_Thread.join();
        }
    }
}

// The owner stops taking the lock while a thread waits: after a run of
// short holds, and after one hold long enough for the waiter to go to
// sleep. The lock is free and nobody will release it again; the waiter
// must still get it.
TEST(tLock, WaiterGetsTheLockItsOwnerLeftFree)
{
    for (const int l_LastHoldMicroseconds : {0, 300, 3000}) {
        SCOPED_TRACE(l_LastHoldMicroseconds);
        tLock l_Lock;
        ASSERT_TRUE(l_Lock.isSetUp());
        std::atomic<bool> l_WaiterStarted(false);
        std::atomic<bool> l_WaiterIn(false);
        std::atomic<bool> l_OwnerDone(false);
        std::thread l_Owner([&] {
            while (!l_WaiterStarted.load()) {
                tLockHolder l_Holder(l_Lock);
            }
            for (int l_Call = 0; l_Call < 2000; ++l_Call) {
                tLockHolder l_Holder(l_Lock);
            }
            {
                tLockHolder l_Holder(l_Lock);
                std::this_thread::sleep_for(std::chrono::microseconds(l_LastHoldMicroseconds));
            }
            l_OwnerDone = true; // stays alive but takes the lock no more
            waitFor(l_WaiterIn);
        });
        std::thread l_Waiter([&] {
            l_WaiterStarted = true;
            tLockHolder l_Holder(l_Lock);
            l_WaiterIn = true;
        });
        if (!waitFor(l_WaiterIn)) {
            // The waiter is stranded and cannot be joined.
            std::fprintf(stderr, "the waiter did not get the lock in 5 s (owner done: %d)\n",
                         static_cast<int>(l_OwnerDone.load()));
            std::abort();
        }
        l_Owner.join();
        l_Waiter.join();
    }
}
