// Concurrent clients: 1, 2, 4 and 8 client threads making requests through
// handles of their own, all on one chassis or spread over four, each doing
// some work of its own between calls (0, 5 or 20 us), as clients do. Every
// call is timed on its own; each row gives the calls per second against one
// thread with the same work, the 50th, 99th and 99.9th percentile and the
// longest call, and the smallest and largest client's share of the calls
// against an equal share; the median of five runs, column by column. The
// exported calls are serialised by one lock: with no work between calls
// one thread's rate is the ceiling, so only clients that work between
// calls have a throughput target. Benchmarks.
#include "bench/Benchmarks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/tRunningService.h"
#include "qorpxitrm.h"

namespace nQorBench {

namespace {

const uint32_t kThreadCounts[] = {1, 2, 4, 8};
const uint32_t kChassisCounts[] = {1, 4};
const uint32_t kWorkMicroseconds[] = {0, 5, 20};
const uint32_t kRuns = 5;           // per row; the median is printed
const double kSeconds = 0.4;        // measured time per run
// Targets: with 5 us of work, the calls/s of four and of eight clients
// against one; with four clients, the slowest calls; with work between
// calls, every client's share against an equal share.
const uint32_t kThroughputWork = 5;
const double kFourClientsThroughput = 3.0;
const double kEightClientsThroughput = 4.0;
const double kFourClientsP999 = 100000.0;    // ns
const double kFourClientsLongest = 1000000.0; // ns
const double kLeastShare = 0.5;
const double kMostShare = 1.5;

// Call times in nanoseconds: exact below 1,024 ns, then 32 steps per
// doubling up to about 4 s.
class tLatencyHistogram {
public:
    // 1,024 exact buckets and 22 * 32 stepped ones make 1,728 counters, all allocated here, so
    // add() never allocates while calls are being timed.
    tLatencyHistogram() : m_Counts(kExact + kDoublings * kSteps, 0), m_Total(0), m_Longest(0) {}

    // Takes no lock: runCase gives each client thread a histogram of its own and merges them only
    // after the joins.
    void add(uint64_t a_Nanoseconds)
    {
        ++m_Counts[bucketOf(a_Nanoseconds)];
        ++m_Total;
        if (a_Nanoseconds > m_Longest) {
            m_Longest = a_Nanoseconds;
        }
    }

    // Counters can be added index by index because every histogram has the same fixed bucket
    // layout. The longest call is the larger of the two, not a sum.
    void merge(const tLatencyHistogram& a_Other)
    {
        for (size_t l_Index = 0; l_Index < m_Counts.size(); ++l_Index) {
            m_Counts[l_Index] += a_Other.m_Counts[l_Index];
        }
        m_Total += a_Other.m_Total;
        if (a_Other.m_Longest > m_Longest) {
            m_Longest = a_Other.m_Longest;
        }
    }

    uint64_t total() const { return m_Total; }
    // The longest call, exact.
    uint64_t longest() const { return m_Longest; }

    // The upper edge of the bucket holding the call at fraction a_Fraction.
    double percentile(double a_Fraction) const
    {
        // A zero-based rank, rounded down: with 1,000 calls and a fraction of 0.5 it is 500, so
        // the loop looks for the 501st shortest call.
        const uint64_t l_Rank = static_cast<uint64_t>(a_Fraction * static_cast<double>(m_Total));
        uint64_t l_Seen = 0;
        for (size_t l_Index = 0; l_Index < m_Counts.size(); ++l_Index) {
            l_Seen += m_Counts[l_Index];
            // The comparison must be strict. At rank 0 the empty buckets before the shortest call
            // still have a count of 0 and must be passed over.
            if (l_Seen > l_Rank) {
                return upperEdge(l_Index);
            }
        }
        // Reached when no call was recorded or the fraction is 1.0; the result is then the edge of
        // the last bucket, 4,294,967,296 ns.
        return upperEdge(m_Counts.size() - 1);
    }

private:
    static const size_t kExact = 1024;
    static const size_t kDoublings = 22;
    static const size_t kSteps = 32;

    // Finds the doubling that holds the value, then which of its 32 equal steps. For 3,000 ns the
    // base becomes 2,048 (doubling 1), the step is 952 * 32 / 2,048 = 14, and the bucket is 1,024
    // + 32 + 14 = 1,070. upperEdge() must mirror this layout.
    static size_t bucketOf(uint64_t a_Nanoseconds)
    {
        if (a_Nanoseconds < kExact) {
            return static_cast<size_t>(a_Nanoseconds);
        }
        size_t l_Doubling = 0;
        uint64_t l_Base = kExact;
        // Stops at doubling 21, whose base is 2,147,483,648 ns, so that longer times cannot index
        // past the end of m_Counts.
        while (l_Doubling + 1 < kDoublings && a_Nanoseconds >= 2 * l_Base) {
            l_Base *= 2;
            ++l_Doubling;
        }
        uint64_t l_Step = (a_Nanoseconds - l_Base) * kSteps / l_Base;
        // Only times of 4,294,967,296 ns or more get here. 5 s would give step 42; it is held at
        // 31 and lands in the last bucket, 1,727.
        if (l_Step >= kSteps) {
            l_Step = kSteps - 1;
        }
        return kExact + l_Doubling * kSteps + static_cast<size_t>(l_Step);
    }

    // Inverse of bucketOf(), rounded up to the end of the bucket: bucket 1,070 gives 2,048 + 2,048
    // * 15 / 32 = 3,008 ns for the 3,000 ns call. Above the exact range a percentile is therefore
    // too high by at most 1/32 of the base, about 3 percent.
    static double upperEdge(size_t a_Bucket)
    {
        if (a_Bucket < kExact) {
            // An exact bucket holds a single whole number of nanoseconds, so 700 ns is reported as
            // 701.
            return static_cast<double>(a_Bucket + 1);
        }
        const size_t l_Doubling = (a_Bucket - kExact) / kSteps;
        const size_t l_Step = (a_Bucket - kExact) % kSteps;
        const double l_Base = static_cast<double>(kExact) * static_cast<double>(uint64_t(1) << l_Doubling);
        return l_Base + l_Base * static_cast<double>(l_Step + 1) / static_cast<double>(kSteps);
    }

    std::vector<uint64_t> m_Counts;
    uint64_t m_Total;
    uint64_t m_Longest;
};

struct tRunResult {
    std::string m_Error;
    double m_CallsPerSecond;
    double m_P50;
    double m_P99;
    double m_P999;
    double m_Longest;
    double m_LeastShare; // the smallest client's calls over an equal share
    double m_MostShare;  // the largest client's
};

typedef std::chrono::steady_clock tClock;

// The client's own work between two calls: a_Microseconds of computing.
void workFor(uint32_t a_Microseconds)
{
    if (a_Microseconds == 0) {
        return;
    }
    const tClock::time_point l_Until = tClock::now() + std::chrono::microseconds(a_Microseconds);
    while (tClock::now() < l_Until) {
    }
}

// One client: reserve its own line, read it, release it, with its own work
// after each call, until told to stop; every call timed.
void runClient(uint32_t a_Handle, int32_t a_Line, uint32_t a_Work, std::atomic<uint32_t>& a_Ready,
               std::atomic<bool>& a_Go, std::atomic<bool>& a_Stop, tLatencyHistogram& a_Histogram,
               std::string& a_rError)
{
    ++a_Ready;
    while (!a_Go.load()) {
        std::this_thread::yield();
    }
    int32_t l_State = 0;
    int32_t l_SourceBus = 0;
    int32_t l_SourceLine = 0;
    char l_Label[256];
    while (!a_Stop.load(std::memory_order_relaxed)) {
        for (int l_Call = 0; l_Call < 3; ++l_Call) {
            const tClock::time_point l_Start = tClock::now();
            int32_t l_Code = 0;
            if (l_Call == 0) {
                l_Code = PXISA_ChassisTrig_SetReservation(a_Handle, 1, a_Line, 1);
            } else if (l_Call == 1) {
                l_Code = PXISA_ChassisTrig_GetLineInformation(a_Handle, 1, a_Line, &l_State, &l_SourceBus,
                                                              &l_SourceLine, l_Label);
            } else {
                l_Code = PXISA_ChassisTrig_SetReservation(a_Handle, 1, a_Line, 0);
            }
            const tClock::time_point l_End = tClock::now();
            a_Histogram.add(static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(l_End - l_Start).count()));
            if (l_Code != 0 || (l_Call == 1 && l_State != 1)) {
                a_rError = "call " + std::to_string(l_Call) + " returned " + std::to_string(l_Code);
                return;
            }
            workFor(a_Work);
        }
    }
}

tRunResult runOnce(uint32_t a_Threads, uint32_t a_Chassis, uint32_t a_Work)
{
    tRunResult l_Result{std::string(), 0, 0, 0, 0, 0, 0, 0};
    tRunningService l_Service(1, std::string(), a_Chassis);
    std::vector<uint32_t> l_Handles;
    for (uint32_t l_Index = 0; l_Index < a_Threads && l_Service.ok(); ++l_Index) {
        const std::string l_Label = "Bench Client " + std::to_string(l_Index);
        l_Handles.push_back(l_Service.open(l_Label.c_str(), 0, l_Index % a_Chassis));
    }
    if (!l_Service.ok()) {
        l_Result.m_Error = l_Service.error();
        return l_Result;
    }
    std::vector<tLatencyHistogram> l_Histograms(a_Threads);
    std::vector<std::string> l_Errors(a_Threads);
    std::atomic<uint32_t> l_Ready(0);
    std::atomic<bool> l_Go(false);
    std::atomic<bool> l_Stop(false);
    std::vector<std::thread> l_Threads;
    for (uint32_t l_Index = 0; l_Index < a_Threads; ++l_Index) {
        // Eight lines per bus: clients beyond the eighth on one chassis
        // would share a line.
        l_Threads.emplace_back(runClient, l_Handles[l_Index], static_cast<int32_t>(l_Index / a_Chassis % 8),
                               a_Work, std::ref(l_Ready), std::ref(l_Go), std::ref(l_Stop),
                               std::ref(l_Histograms[l_Index]), std::ref(l_Errors[l_Index]));
    }
    while (l_Ready.load() < a_Threads) {
        std::this_thread::yield();
    }
    const tClock::time_point l_Start = tClock::now();
    l_Go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    l_Stop = true;
    for (std::thread& l_Thread : l_Threads) {
        l_Thread.join();
    }
    const double l_Elapsed = std::chrono::duration<double>(tClock::now() - l_Start).count();
    tLatencyHistogram l_All;
    uint64_t l_Least = ~static_cast<uint64_t>(0);
    uint64_t l_Most = 0;
    for (uint32_t l_Index = 0; l_Index < a_Threads; ++l_Index) {
        if (!l_Errors[l_Index].empty() && l_Result.m_Error.empty()) {
            l_Result.m_Error = l_Errors[l_Index];
        }
        l_All.merge(l_Histograms[l_Index]);
        l_Least = std::min(l_Least, l_Histograms[l_Index].total());
        l_Most = std::max(l_Most, l_Histograms[l_Index].total());
    }
    const double l_EqualShare = static_cast<double>(l_All.total()) / static_cast<double>(a_Threads);
    l_Result.m_CallsPerSecond = static_cast<double>(l_All.total()) / l_Elapsed;
    l_Result.m_P50 = l_All.percentile(0.5);
    l_Result.m_P99 = l_All.percentile(0.99);
    l_Result.m_P999 = l_All.percentile(0.999);
    l_Result.m_Longest = static_cast<double>(l_All.longest());
    l_Result.m_LeastShare = l_EqualShare > 0 ? static_cast<double>(l_Least) / l_EqualShare : 0;
    l_Result.m_MostShare = l_EqualShare > 0 ? static_cast<double>(l_Most) / l_EqualShare : 0;
    return l_Result;
}

double medianOf(const std::vector<tRunResult>& a_Runs, double tRunResult::*a_pField)
{
    std::vector<double> l_Values;
    for (const tRunResult& l_Run : a_Runs) {
        l_Values.push_back(l_Run.*a_pField);
    }
    std::sort(l_Values.begin(), l_Values.end());
    return l_Values[l_Values.size() / 2];
}

// kRuns runs of one row; each column the median over the runs.
tRunResult runRow(uint32_t a_Threads, uint32_t a_Chassis, uint32_t a_Work)
{
    std::vector<tRunResult> l_Runs;
    for (uint32_t l_Run = 0; l_Run < kRuns; ++l_Run) {
        l_Runs.push_back(runOnce(a_Threads, a_Chassis, a_Work));
        if (!l_Runs.back().m_Error.empty()) {
            return l_Runs.back();
        }
    }
    tRunResult l_Median;
    l_Median.m_CallsPerSecond = medianOf(l_Runs, &tRunResult::m_CallsPerSecond);
    l_Median.m_P50 = medianOf(l_Runs, &tRunResult::m_P50);
    l_Median.m_P99 = medianOf(l_Runs, &tRunResult::m_P99);
    l_Median.m_P999 = medianOf(l_Runs, &tRunResult::m_P999);
    l_Median.m_Longest = medianOf(l_Runs, &tRunResult::m_Longest);
    l_Median.m_LeastShare = medianOf(l_Runs, &tRunResult::m_LeastShare);
    l_Median.m_MostShare = medianOf(l_Runs, &tRunResult::m_MostShare);
    return l_Median;
}

// Plain nanoseconds are kept up to 10,000 so that short calls keep their digits: 3008 prints as
// "3008 ns", 12500 as "12.5 us" and 2500000 as "2.50 ms".
std::string formatNanoseconds(double a_Value)
{
    char l_Text[32];
    if (a_Value >= 1e6) {
        std::snprintf(l_Text, sizeof(l_Text), "%.2f ms", a_Value / 1e6);
    } else if (a_Value >= 10000.0) {
        std::snprintf(l_Text, sizeof(l_Text), "%.1f us", a_Value / 1000.0);
    } else {
        std::snprintf(l_Text, sizeof(l_Text), "%.0f ns", a_Value);
    }
    return l_Text;
}

} // namespace

namespace {

// The machine's load average over the last minute, as the kernel gives it
// (empty where it does not): clients need free cores to overlap their work.
std::string loadAverage()
{
    std::ifstream l_File("/proc/loadavg");
    std::string l_Load;
    l_File >> l_Load;
    return l_Load;
}

} // namespace

uint32_t printConcurrencyTable(std::ostream& a_Out)
{
    char l_Line[256];
    std::snprintf(l_Line, sizeof(l_Line), "%-30s %9s %7s %9s %9s %9s %9s %11s  %s\n",
                  "clients, chassis, own work", "calls/s", "vs 1", "p50", "p99", "p99.9", "longest",
                  "share min-max", "result");
    a_Out << "\nConcurrent clients (reserve, read, release; the client's own work after each call), median of "
          << kRuns << " runs of " << kSeconds << " s, every call timed\n"
          << "targets: with " << kThroughputWork << " us of work 4 clients >= " << kFourClientsThroughput
          << "x and 8 clients >= " << kEightClientsThroughput << "x one client's calls/s; with 4 clients p99.9 < "
          << formatNanoseconds(kFourClientsP999) << " and longest < " << formatNanoseconds(kFourClientsLongest)
          << "; with work, every client's share " << kLeastShare << "x to " << kMostShare << "x an equal share\n"
          << "load average when the table began: " << (loadAverage().empty() ? "unknown" : loadAverage()) << " on "
          << std::thread::hardware_concurrency() << " cores\n"
          << l_Line << std::string(118, '-') << "\n";
    uint32_t l_Checked = 0;
    uint32_t l_Missed = 0;
    for (uint32_t l_Work : kWorkMicroseconds) {
        for (uint32_t l_Chassis : kChassisCounts) {
            tRunResult l_Single{std::string(), 0, 0, 0, 0, 0, 0, 0};
            for (uint32_t l_Threads : kThreadCounts) {
                const tRunResult l_Result = runRow(l_Threads, l_Chassis, l_Work);
                if (l_Threads == 1) {
                    l_Single = l_Result;
                }
                const std::string l_Label = std::to_string(l_Threads) + ", " + std::to_string(l_Chassis) + ", "
                                            + std::to_string(l_Work) + " us";
                if (!l_Result.m_Error.empty() || !l_Single.m_Error.empty()) {
                    a_Out << "  " << l_Label << ": not measured: "
                          << (l_Result.m_Error.empty() ? l_Single.m_Error : l_Result.m_Error) << "\n";
                    ++l_Missed;
                    continue;
                }
                const double l_Throughput = l_Result.m_CallsPerSecond / l_Single.m_CallsPerSecond;
                std::string l_Verdict;
                const auto l_Check = [&](bool a_Met, const char* a_What) {
                    ++l_Checked;
                    if (!a_Met) {
                        ++l_Missed;
                        l_Verdict += l_Verdict.empty() ? "MISSED " : ", ";
                        l_Verdict += a_What;
                    }
                };
                if (l_Work == kThroughputWork && l_Threads == 4) {
                    l_Check(l_Throughput >= kFourClientsThroughput, "calls/s");
                }
                if (l_Work == kThroughputWork && l_Threads == 8) {
                    l_Check(l_Throughput >= kEightClientsThroughput, "calls/s");
                }
                if (l_Threads == 4) {
                    l_Check(l_Result.m_P999 < kFourClientsP999, "p99.9");
                    l_Check(l_Result.m_Longest < kFourClientsLongest, "longest");
                }
                if (l_Work > 0 && l_Threads > 1) {
                    l_Check(l_Result.m_LeastShare >= kLeastShare && l_Result.m_MostShare <= kMostShare, "share");
                }
                if (l_Verdict.empty() && (l_Threads == 4 || (l_Work > 0 && l_Threads > 1))) {
                    l_Verdict = "ok";
                }
                char l_Rate[32];
                std::snprintf(l_Rate, sizeof(l_Rate), "%.2f M", l_Result.m_CallsPerSecond / 1e6);
                char l_RateRatio[16];
                std::snprintf(l_RateRatio, sizeof(l_RateRatio), "%.2fx", l_Throughput);
                char l_Share[32];
                std::snprintf(l_Share, sizeof(l_Share), "%.2f-%.2f", l_Result.m_LeastShare, l_Result.m_MostShare);
                std::snprintf(l_Line, sizeof(l_Line), "  %-28s %9s %7s %9s %9s %9s %9s %11s  %s\n",
                              l_Label.c_str(), l_Rate, l_RateRatio, formatNanoseconds(l_Result.m_P50).c_str(),
                              formatNanoseconds(l_Result.m_P99).c_str(), formatNanoseconds(l_Result.m_P999).c_str(),
                              formatNanoseconds(l_Result.m_Longest).c_str(), l_Share, l_Verdict.c_str());
                a_Out << l_Line;
            }
        }
    }
    a_Out << std::string(118, '-') << "\n"
          << "times include the two clock readings around each call; " << l_Checked << " targets checked, "
          << l_Missed << " missed or not measured\n";
    return l_Missed;
}

} // namespace nQorBench
