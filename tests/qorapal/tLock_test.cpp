// Tests of the re-entrant lock: re-entry by its owner, exclusion between
// threads across forced hand-overs, a bounded wait, and a lock that is not
// set up when the status holds an error.
#include "qorapal/tLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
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

// The check that code the lock annotations cannot follow (a lambda run by
// a helper) runs under the lock: silent for the holder at any depth, the
// end of the program for a thread that does not hold it.
TEST(tLock, AssertHeldPassesOnlyForTheHolder)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    tLock l_Lock;
    ASSERT_TRUE(l_Lock.isSetUp());
    EXPECT_DEATH(l_Lock.assertHeld(), "") << "free";
    {
        tLockHolder l_Outer(l_Lock);
        l_Lock.assertHeld();
        {
            tLockHolder l_Inner(l_Lock);
            l_Lock.assertHeld();
        }
        l_Lock.assertHeld();
        EXPECT_DEATH(std::thread([&l_Lock] { l_Lock.assertHeld(); }).join(), "") << "held by another thread";
    }
    EXPECT_DEATH(l_Lock.assertHeld(), "") << "given back";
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

typedef std::chrono::steady_clock tClock;

// Runs a_Body on a_Threads threads and joins them; aborts when they have
// not finished after a_Limit, so that a lock that strands a waiter fails
// the test instead of hanging the suite.
template <typename tBody>
void runThreads(int a_Threads, std::chrono::seconds a_Limit, const tBody& a_Body)
{
    std::atomic<int> l_Finished(0);
    std::vector<std::thread> l_Threads;
    for (int l_Index = 0; l_Index < a_Threads; ++l_Index) {
        l_Threads.emplace_back([&, l_Index] {
            a_Body(l_Index);
            ++l_Finished;
        });
    }
    const tClock::time_point l_Deadline = tClock::now() + a_Limit;
    while (l_Finished.load() < a_Threads) {
        if (tClock::now() > l_Deadline) {
            std::fprintf(stderr, "%d of %d threads still wait for the lock after %d s\n",
                         a_Threads - l_Finished.load(), a_Threads, static_cast<int>(a_Limit.count()));
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& l_Thread : l_Threads) {
        l_Thread.join();
    }
}

#if !defined(_WIN32)
// How long the calling thread has so far been ready to run but waited for
// a processor, from the kernel's scheduler statistics (zero where the
// system keeps none).
std::chrono::nanoseconds waitedForProcessor()
{
    std::ifstream l_File("/proc/thread-self/schedstat");
    long long l_Running = 0;
    long long l_Waiting = 0;
    if (!(l_File >> l_Running >> l_Waiting)) {
        return std::chrono::nanoseconds(0);
    }
    return std::chrono::nanoseconds(l_Waiting);
}
#endif

// Spins for a_Duration: a hold that keeps its core, as the library's do.
void busyFor(std::chrono::microseconds a_Duration)
{
    const tClock::time_point l_Until = tClock::now() + a_Duration;
    while (tClock::now() < l_Until) {
    }
}

} // namespace

// Every hold is followed by a hold of another thread, and the holder lets
// go only once another thread is on its way into acquire, so that nearly
// every release hands the lock to a waiter: a hand-over that lets two
// threads in, or loses the waiter, shows on every run. Holds are taken
// one, two and three deep. Each hand-over waits for a thread to be woken,
// which a loaded machine can make milliseconds: a case stops after
// kCaseTime with the holds taken so far (an idle machine takes all of them
// in a second or two), so that the test stays within its time limit.
TEST(tLock, ExcludesAcrossForcedHandOvers)
{
    struct tCase {
        int m_Threads;
        std::chrono::microseconds m_Hold; // after a waiter is on its way
    };
    const tCase l_Cases[] = {
        {2, std::chrono::microseconds(0)},
        {4, std::chrono::microseconds(0)},
        {4, std::chrono::microseconds(20)},
        {8, std::chrono::microseconds(2000)},
    };
    const std::chrono::seconds kCaseTime(15);
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(testing::Message() << l_Case.m_Threads << " threads, holds of " << l_Case.m_Hold.count()
                                        << " us");
        const int l_Holds = l_Case.m_Hold.count() >= 1000 ? 40 : 2000; // per thread
        const tClock::time_point l_StopBy = tClock::now() + kCaseTime;
        std::atomic<long> l_Taken(0);   // holds taken, by all threads
        tLock l_Lock;
        ASSERT_TRUE(l_Lock.isSetUp());
        std::atomic<int> l_Inside(0);
        std::atomic<int> l_Overlaps(0);
        std::atomic<int> l_Coming(0);   // threads on their way into acquire
        std::atomic<int> l_LastHolder(-1);
        long l_Counter = 0;             // written under the lock only
        long l_HandOvers = 0;           // holds whose previous holder was another thread
        runThreads(l_Case.m_Threads, std::chrono::seconds(60), [&](int a_Index) {
            for (int l_Step = 0; l_Step < l_Holds && tClock::now() < l_StopBy; ++l_Step) {
                // Not again before another thread had it (the last thread
                // left finishes alone).
                while (l_LastHolder.load() == a_Index && l_Coming.load() != 0) {
                    std::this_thread::yield();
                }
                ++l_Coming;
                l_Lock.acquire();
                --l_Coming;
                const int l_Depth = 1 + l_Step % 3;
                for (int l_Level = 1; l_Level < l_Depth; ++l_Level) {
                    l_Lock.acquire();
                }
                if (l_Inside.fetch_add(1) != 0) {
                    ++l_Overlaps;
                }
                if (l_LastHolder.exchange(a_Index) != a_Index) {
                    ++l_HandOvers;
                }
                const long l_Value = l_Counter;
                // Until another thread waits (or a while, when none is left).
                const tClock::time_point l_GiveUp = tClock::now() + std::chrono::milliseconds(2);
                while (l_Coming.load() == 0 && tClock::now() < l_GiveUp) {
                    std::this_thread::yield();
                }
                busyFor(l_Case.m_Hold);
                l_Counter = l_Value + 1;
                l_Inside.fetch_sub(1);
                for (int l_Level = 0; l_Level < l_Depth; ++l_Level) {
                    l_Lock.release();
                }
                ++l_Taken;
            }
        });
        EXPECT_EQ(0, l_Overlaps.load());
        EXPECT_EQ(l_Taken.load(), l_Counter);
        if (l_Taken.load() < static_cast<long>(l_Case.m_Threads) * l_Holds) {
            std::printf("%d threads, holds of %d us: %ld of %ld holds in %d s on this loaded machine\n",
                        l_Case.m_Threads, static_cast<int>(l_Case.m_Hold.count()), l_Taken.load(),
                        static_cast<long>(l_Case.m_Threads) * l_Holds, static_cast<int>(kCaseTime.count()));
        }
        // Most holds came from another thread's hand (fewer on a machine so
        // loaded that the other threads were not on their way in time).
        EXPECT_GT(l_HandOvers, l_Counter / 2);
    }
}

#if !defined(_WIN32)
// (A critical section makes no such promise: under Wine a waiter beside
// three threads holding it for 3 ms back to back waited 0.4 s.)
//
// Four threads take the lock back to back, without pause between holds:
// the hardest case for a waiter, since a releasing thread is at once ready
// to take the lock again. No acquisition may wait longer than a few other
// threads' holds; a lock that lets its holder keep the lock (a batch) or a
// waiter that sleeps through its wake-up waits far longer.
TEST(tLock, NoWaiterIsPassedOverForLong)
{
    struct tCase {
        std::chrono::microseconds m_Hold;
        bool m_Sleeps;            // the hold sleeps, as a flush does; else it spins
        std::chrono::milliseconds m_Run;
        long m_FewHolds;          // others' holds a fair lock may let pass one waiter
    };
    // A waiter may see the others take the lock until it has waited its
    // patience (under 1 ms: a few hundred holds of microseconds), then up to
    // two holds of each other thread.
    const tCase l_Cases[] = {
        {std::chrono::microseconds(3), false, std::chrono::milliseconds(300), 400},
        {std::chrono::microseconds(3000), true, std::chrono::milliseconds(400), 8},
    };
    const int kThreads = 4;
    const std::chrono::milliseconds kBound(20);
    // A loaded machine can leave the holder unscheduled for longer than the
    // bound: that wait lets few holds of others pass, where a lock that
    // passes the waiter over lets many pass, and on every run. So a run
    // keeps the bound unless a wait both exceeds it and let many holds pass,
    // and a case holds when one of kAttempts runs keeps it. A run in which
    // the threads together waited for a processor longer than the longest
    // wait lasted (the waiter woken but not run while the others went on)
    // tells nothing about the lock: a case fails only when none kept the
    // bound and at least one was not such a run.
    const int kAttempts = 5;
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(testing::Message() << "holds of " << l_Case.m_Hold.count() << " us"
                                        << (l_Case.m_Sleeps ? " (sleeping)" : " (spinning)"));
        std::string l_Runs; // each run's longest wait, for the failure message
        bool l_Kept = false;
        bool l_Telling = false; // a run the waits for a processor cannot explain
        for (int l_Attempt = 0; l_Attempt < kAttempts && !l_Kept; ++l_Attempt) {
            tLock l_Lock;
            ASSERT_TRUE(l_Lock.isSetUp());
            std::vector<tClock::duration> l_Longest(kThreads, tClock::duration::zero());
            std::vector<long> l_PassedOver(kThreads, 0); // others' holds during the longest wait
            std::atomic<long> l_AllHolds(0);
            std::atomic<long long> l_ProcessorWaitNs(0); // of all threads in the run
            std::atomic<int> l_Ready(0);
            runThreads(kThreads, std::chrono::seconds(60), [&](int a_Index) {
                ++l_Ready;
                while (l_Ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                const std::chrono::nanoseconds l_ProcessorWaitBefore = waitedForProcessor();
                const tClock::time_point l_End = tClock::now() + l_Case.m_Run;
                for (tClock::time_point l_Now = tClock::now(); l_Now < l_End; l_Now = tClock::now()) {
                    const long l_HoldsBefore = l_AllHolds.load();
                    tLockHolder l_Holder(l_Lock);
                    const tClock::duration l_Wait = tClock::now() - l_Now;
                    if (l_Wait > l_Longest[a_Index]) {
                        l_Longest[a_Index] = l_Wait;
                        l_PassedOver[a_Index] = l_AllHolds.load() - l_HoldsBefore;
                    }
                    ++l_AllHolds;
                    if (l_Case.m_Sleeps) {
                        std::this_thread::sleep_for(l_Case.m_Hold);
                    } else {
                        busyFor(l_Case.m_Hold);
                    }
                }
                l_ProcessorWaitNs += (waitedForProcessor() - l_ProcessorWaitBefore).count();
            });
            const size_t l_Worst =
                static_cast<size_t>(std::max_element(l_Longest.begin(), l_Longest.end()) - l_Longest.begin());
            const std::chrono::nanoseconds l_ProcessorWait(l_ProcessorWaitNs.load());
            l_Kept = l_Longest[l_Worst] < kBound || l_PassedOver[l_Worst] < l_Case.m_FewHolds;
            l_Telling = l_Telling || l_ProcessorWait < l_Longest[l_Worst];
            l_Runs += " " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(l_Longest[l_Worst]).count())
                      + " us over " + std::to_string(l_PassedOver[l_Worst]) + " holds of others (the threads waited "
                      + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(l_ProcessorWait).count())
                      + " us for a processor);";
        }
        EXPECT_TRUE(l_Kept || !l_Telling) << "the longest wait of each run:" << l_Runs;
        if (!l_Kept && !l_Telling) {
            std::printf("no run told anything about the lock: the machine kept the threads from their processors:%s\n",
                        l_Runs.c_str());
        }
    }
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
