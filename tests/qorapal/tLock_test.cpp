// Tests of the re-entrant lock: re-entry by its owner, exclusion between
// threads, and a lock that is not set up when the status holds an error.
#include "qorapal/tLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
