// The one table the benchmark program prints: every operation beside its
// floor measured in the same run, the ratio and the target, and the growth
// of every cost that grows with its input. Benchmarks.
#ifndef QORPXITRM_BENCH_TBENCHTABLE_H
#define QORPXITRM_BENCH_TBENCHTABLE_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace nQorBench {

// A row comparing an operation with its floor: ratio = time / floor.
// a_Items > 1 also prints the time per item (pairs, keys, records).
void addRatioRow(const std::string& a_Label, const std::string& a_Operation, const std::string& a_Floor,
                 double a_Target, uint64_t a_Items = 1);
// A row for a cost growing with its input: the time per item at the
// largest size over the time per item at the smallest, at most a_Target.
void addGrowthRow(const std::string& a_Label, const std::string& a_Smallest, uint64_t a_SmallestItems,
                  const std::string& a_Largest, uint64_t a_LargestItems, double a_Target);
// A row comparing an operation with its floor for information only: the
// ratio is shown, no target applies (costs judged by their growth).
void addInfoRow(const std::string& a_Label, const std::string& a_Operation, const std::string& a_Floor,
                uint64_t a_Items = 1);
// 10000 as "10,000".
std::string withThousands(uint64_t a_Count);
// A section heading in the table.
void addHeading(const std::string& a_Text);

// Collects the runs without printing them: the median real time per
// iteration (in nanoseconds) of every benchmark over its repetitions. A
// benchmark that times its floor in the same loop reports it as the
// counter kFloorCounter (seconds per iteration); it is collected under the
// benchmark's name followed by "/floor".
extern const char* const kFloorCounter;

// Adds a_Seconds to the floor time of the running benchmark (see above).
void addFloorTime(benchmark::State& a_State, double a_Seconds);

class tCollectingReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& a_Context) override;
    void ReportRuns(const std::vector<Run>& a_Runs) override;
    void Finalize() override {}

    // Median nanoseconds per iteration, or a negative value when the
    // benchmark did not run or failed.
    double nanoseconds(const std::string& a_Name) const;
    // The error message of a failed benchmark, or empty.
    std::string failure(const std::string& a_Name) const;

private:
    std::map<std::string, std::vector<double> > m_Times;
    std::map<std::string, std::string> m_Failures;
};

// Prints the table of every row added; returns the number of targets
// missed (rows whose benchmarks did not run are listed as not measured).
uint32_t printTable(const tCollectingReporter& a_Runs, std::ostream& a_Out);

} // namespace nQorBench

#endif // QORPXITRM_BENCH_TBENCHTABLE_H
