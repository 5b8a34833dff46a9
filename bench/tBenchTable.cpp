// The benchmark table: rows registered by the benchmark files, the runs
// collected over their repetitions, and the printed comparison. Benchmarks.
#include "bench/tBenchTable.h"

#include <algorithm>
#include <cstdio>

namespace nQorBench {

namespace {

// Keeps a list of table rows, collects benchmark timings, and prints the two joined by benchmark
// name. The add functions append to one process-wide list, and nothing is measured at that point.
// During the run the reporter stores each repetition's time, or its error, under the benchmark's
// name. Afterwards printTable walks the rows in the order they were added, asks the reporter for
// medians by name, and works out ratios and verdicts. Rows must therefore be added before
// printing, and their names must match the registered ones exactly, or the row shows as not
// measured.
enum tRowKind { kHeading, kRatio, kInfo, kGrowth };

// One struct serves all four kinds, and m_Kind decides how printTable reads the rest. The add
// functions fill it by position, so a change in the order of the fields must be carried into each
// of them.
struct tRow {
    tRowKind m_Kind;
    std::string m_Label;
    std::string m_First;   // the operation, or the smallest size
    std::string m_Second;  // the floor, or the largest size
    // Read for kRatio and kGrowth only; headings and info rows store 0.0 here, which is never
    // compared.
    double m_Target;
    uint64_t m_FirstItems;
    uint64_t m_SecondItems;
};

std::vector<tRow>& rows()
{
    // Built on the first call, so rows can be added even from static initialisers in other source
    // files, whatever order those run in.
    static std::vector<tRow> s_Rows;
    return s_Rows;
}

double toNanoseconds(double a_Value, benchmark::TimeUnit a_Unit)
{
    switch (a_Unit) {
    case benchmark::kNanosecond: return a_Value;
    case benchmark::kMicrosecond: return a_Value * 1e3;
    case benchmark::kMillisecond: return a_Value * 1e6;
    case benchmark::kSecond: return a_Value * 1e9;
    }
    // Reached only for a unit outside the four cases; the value is then taken as nanoseconds
    // already.
    return a_Value;
}

// A duration with three significant digits and its unit.
std::string formatTime(double a_Nanoseconds)
{
    // Negative is the reporter's mark for no usable measurement, so it prints as a dash and not as
    // a time.
    if (a_Nanoseconds < 0) {
        return "-";
    }
    static const char* const kUnits[] = {"ns", "us", "ms", "s"};
    double l_Value = a_Nanoseconds;
    size_t l_Unit = 0;
    // Stops at the last unit, so very long times stay in seconds. For example 1234567 ns is
    // divided twice, giving 1.234567 and the unit ms, printed as "1.23 ms".
    while (l_Value >= 1000.0 && l_Unit + 1 < sizeof(kUnits) / sizeof(kUnits[0])) {
        l_Value /= 1000.0;
        ++l_Unit;
    }
    char l_Text[32];
    if (l_Value >= 100.0) {
        std::snprintf(l_Text, sizeof(l_Text), "%.0f %s", l_Value, kUnits[l_Unit]);
    } else if (l_Value >= 10.0) {
        std::snprintf(l_Text, sizeof(l_Text), "%.1f %s", l_Value, kUnits[l_Unit]);
    } else {
        std::snprintf(l_Text, sizeof(l_Text), "%.2f %s", l_Value, kUnits[l_Unit]);
    }
    return l_Text;
}

std::string formatRatio(double a_Ratio)
{
    char l_Text[32];
    std::snprintf(l_Text, sizeof(l_Text), "%.2fx", a_Ratio);
    return l_Text;
}

std::string padded(const std::string& a_Text, size_t a_Width)
{
    // Text already as wide as the column is returned whole, never cut; the test also keeps the
    // unsigned subtraction from wrapping.
    return a_Text.size() >= a_Width ? a_Text : a_Text + std::string(a_Width - a_Text.size(), ' ');
}

std::string rightAligned(const std::string& a_Text, size_t a_Width)
{
    return a_Text.size() >= a_Width ? a_Text : std::string(a_Width - a_Text.size(), ' ') + a_Text;
}

} // namespace

const char* const kFloorCounter = "floor";

void addFloorTime(benchmark::State& a_State, double a_Seconds)
{
    benchmark::Counter& l_Counter = a_State.counters[kFloorCounter];
    // The first call creates the counter at zero and later calls add to it, so a loop may call
    // this once per iteration. kAvgIterations makes the library divide the sum by the iteration
    // count: 1000 iterations adding 2e-6 s each are reported as 2e-6, which ReportRuns turns into
    // 2000 ns.
    l_Counter.value += a_Seconds;
    l_Counter.flags = benchmark::Counter::kAvgIterations;
}

void addRatioRow(const std::string& a_Label, const std::string& a_Operation, const std::string& a_Floor,
                 double a_Target, uint64_t a_Items)
{
    rows().push_back(tRow{kRatio, a_Label, a_Operation, a_Floor, a_Target, a_Items, a_Items});
}

void addInfoRow(const std::string& a_Label, const std::string& a_Operation, const std::string& a_Floor,
                uint64_t a_Items)
{
    rows().push_back(tRow{kInfo, a_Label, a_Operation, a_Floor, 0.0, a_Items, a_Items});
}

void addGrowthRow(const std::string& a_Label, const std::string& a_Smallest, uint64_t a_SmallestItems,
                  const std::string& a_Largest, uint64_t a_LargestItems, double a_Target)
{
    rows().push_back(tRow{kGrowth, a_Label, a_Smallest, a_Largest, a_Target, a_SmallestItems, a_LargestItems});
}

std::string withThousands(uint64_t a_Count)
{
    std::string l_Digits = std::to_string(a_Count);
    // Works from the right, so an insertion never shifts the positions still to be visited.
    // 1234567 becomes 1234,567 and then 1,234,567. Stopping at 3 keeps 100000 from getting a
    // leading comma.
    for (size_t l_Position = l_Digits.size(); l_Position > 3; l_Position -= 3) {
        l_Digits.insert(l_Position - 3, ",");
    }
    return l_Digits;
}

void addHeading(const std::string& a_Text)
{
    rows().push_back(tRow{kHeading, a_Text, std::string(), std::string(), 0.0, 0, 0});
}

bool tCollectingReporter::ReportContext(const Context&)
{
    // Returning false would make the library run no benchmarks at all.
    return true;
}

void tCollectingReporter::ReportRuns(const std::vector<Run>& a_Runs)
{
    for (const Run& l_Run : a_Runs) {
        // With repetitions the library also reports aggregates such as mean and standard
        // deviation; letting them in would mix them with the samples the median is taken from.
        if (l_Run.run_type != Run::RT_Iteration) {
            continue;
        }
        const std::string& l_Name = l_Run.run_name.function_name;
        if (l_Run.error_occurred) {
            // A failed run leaves no time, and one failed repetition is enough for nanoseconds()
            // to reject the benchmark. A later failure replaces the message of an earlier one.
            m_Failures[l_Name] = l_Run.error_message;
            continue;
        }
        // GetAdjustedRealTime is already per iteration but in the run's own unit, so it is
        // converted to let rows compare benchmarks registered with different units.
        m_Times[l_Name].push_back(toNanoseconds(l_Run.GetAdjustedRealTime(), l_Run.time_unit));
        const benchmark::UserCounters::const_iterator l_Floor = l_Run.counters.find(kFloorCounter);
        if (l_Floor != l_Run.counters.end()) {
            m_Times[l_Name + "/floor"].push_back(l_Floor->second.value * 1e9);
        }
    }
}

double tCollectingReporter::nanoseconds(const std::string& a_Name) const
{
    const std::map<std::string, std::vector<double> >::const_iterator l_Found = m_Times.find(a_Name);
    if (l_Found == m_Times.end() || l_Found->second.empty() || m_Failures.count(a_Name) != 0) {
        return -1.0;
    }
    // Sorts a copy because the method is const and the stored runs keep their order. The median of
    // 5, 9, 7 is 7; of 4, 10, 6, 8 it is (6 + 8) / 2 = 7.
    std::vector<double> l_Times = l_Found->second;
    std::sort(l_Times.begin(), l_Times.end());
    const size_t l_Middle = l_Times.size() / 2;
    return l_Times.size() % 2 == 1 ? l_Times[l_Middle] : (l_Times[l_Middle - 1] + l_Times[l_Middle]) / 2.0;
}

std::string tCollectingReporter::failure(const std::string& a_Name) const
{
    const std::map<std::string, std::string>::const_iterator l_Found = m_Failures.find(a_Name);
    return l_Found == m_Failures.end() ? std::string() : l_Found->second;
}

uint32_t printTable(const tCollectingReporter& a_Runs, std::ostream& a_Out)
{
    const size_t kLabel = 58;
    const size_t kColumn = 11;
    uint32_t l_Missed = 0;
    uint32_t l_Checked = 0;
    a_Out << padded("operation", kLabel) << rightAligned("time/op", kColumn) << rightAligned("per item", kColumn)
          << rightAligned("floor", kColumn) << rightAligned("ratio", kColumn - 2) << rightAligned("target", kColumn - 2)
          << "  result\n";
    // 58 + 55 - 4 + 8 = 117 characters, the width of the heading line: the two narrower columns
    // take off 4, and "  result" adds 8.
    a_Out << std::string(kLabel + 5 * kColumn - 4 + 8, '-') << "\n";
    for (const tRow& l_Row : rows()) {
        if (l_Row.m_Kind == kHeading) {
            a_Out << l_Row.m_Label << "\n";
            continue;
        }
        const double l_First = a_Runs.nanoseconds(l_Row.m_First);
        const double l_Second = a_Runs.nanoseconds(l_Row.m_Second);
        std::string l_Time;
        std::string l_PerItem;
        std::string l_Floor;
        // Stays negative unless both measurements are usable; the verdict below relies on that to
        // tell an unmeasured row from a measured one.
        double l_Ratio = -1.0;
        if (l_Row.m_Kind == kRatio || l_Row.m_Kind == kInfo) {
            l_Time = formatTime(l_First);
            l_PerItem = l_Row.m_FirstItems > 1 && l_First >= 0
                            ? formatTime(l_First / static_cast<double>(l_Row.m_FirstItems))
                            : std::string();
            l_Floor = formatTime(l_Second);
            if (l_First >= 0 && l_Second > 0) {
                l_Ratio = l_First / l_Second;
            }
        } else {
            if (l_First >= 0 && l_Second >= 0) {
                // Both item counts are divisors, so a growth row needs them above zero. With 1000
                // ns for 10 items and 150000 ns for 1000 items, the costs are 100 ns and 150 ns
                // per item and the growth is 1.50x.
                const double l_SmallPerItem = l_First / static_cast<double>(l_Row.m_FirstItems);
                const double l_LargePerItem = l_Second / static_cast<double>(l_Row.m_SecondItems);
                l_Time = formatTime(l_SmallPerItem);
                l_PerItem = formatTime(l_LargePerItem);
                if (l_SmallPerItem > 0) {
                    l_Ratio = l_LargePerItem / l_SmallPerItem;
                }
            }
        }
        std::string l_Result;
        std::string l_Target;
        if (l_Ratio < 0) {
            const std::string l_Failure = a_Runs.failure(l_Row.m_First) + a_Runs.failure(l_Row.m_Second);
            l_Result = l_Failure.empty() ? "not measured" : "failed: " + l_Failure;
            // An unmeasured target counts as missed, so a benchmark that did not run cannot pass
            // unnoticed. It is not counted as checked, so the missed total can exceed the checked
            // one.
            if (l_Row.m_Kind != kInfo) {
                ++l_Missed;
            }
        } else if (l_Row.m_Kind != kInfo) {
            ++l_Checked;
            // Compares the unrounded ratio: 1.504 against a target of 1.50 prints as 1.50x and is
            // still MISSED.
            const bool l_Met = l_Ratio <= l_Row.m_Target;
            l_Result = l_Met ? "ok" : "MISSED";
            if (!l_Met) {
                ++l_Missed;
            }
        }
        if (l_Row.m_Kind != kInfo) {
            l_Target = (l_Row.m_Kind == kGrowth ? "growth " : "") + std::string("<=") + formatRatio(l_Row.m_Target);
        }
        a_Out << padded("  " + l_Row.m_Label, kLabel) << rightAligned(l_Time, kColumn)
              << rightAligned(l_PerItem, kColumn) << rightAligned(l_Floor, kColumn)
              << rightAligned(l_Ratio < 0 ? "-" : formatRatio(l_Ratio), kColumn - 2)
              << rightAligned(l_Target, kColumn + 5) << "  " << l_Result << "\n";
    }
    a_Out << std::string(kLabel + 5 * kColumn - 4 + 8, '-') << "\n";
    a_Out << "growth rows: the time per item at the smallest size (time/op column) and at the largest\n"
          << "(per item column); their ratio must stay within the target.\n";
    a_Out << l_Checked << " targets checked, " << l_Missed << " missed or not measured\n";
    return l_Missed;
}

} // namespace nQorBench
