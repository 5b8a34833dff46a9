// Service initialisation and finalisation with 1, 4, 16 and 32 present
// chassis and 0, 100, 1,000 and 10,000 stored records, and with 10 and 100
// chassis description files, beside their floor (tStartFloor: the work the
// rules require of a start and a stop, made with plain calls), and the query
// calls of both at the largest size. Benchmarks.
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"
#include "bench/tBenchTable.h"
#include "bench/tRunningService.h"
#include "bench/tStartFloor.h"
#include "qordynlib/qordynlib.h"
#include "qorapal/tJsonStatus.h"
#include "qorpxitrm.h"
#include "sim/qorqpxi/QorSimQpxi.h"

namespace nQorBench {

namespace {

const double kTarget = 1.5;
// Only the last element is read, as the largest size in printStartQueryCalls. The benchmarked
// counts are the template arguments in registerServiceBenchmarks, so a new count has to be added
// there as well.
const uint32_t kChassis[] = {1, 4, 16, 32};
// Order and length must match l_Runs in registerChassis, which is indexed alongside this array.
// The last element has to stay the largest, since printStartQueryCalls takes it as such.
const uint32_t kRecords[] = {0, 100, 1000, 10000};
const uint32_t kDescriptionFiles = 10;
// Records stored for each present chassis: two reservations, one of them
// routed, made again at every initialisation.
const uint32_t kRecordsPerChassis = 3;

// a_Records stored records: kRecordsPerChassis on each present chassis (as
// many as the records allow), the rest on absent chassis of the maker.
std::string storedSettings(uint32_t a_Chassis, uint32_t a_Records)
{
    // Present chassis are served first and absent ones get what is left: 4 chassis with 100
    // records give 4 x 3 = 12 on present and 88 on absent chassis. With 0 records the text still
    // holds an empty entry array.
    std::vector<tStoredEntry> l_Entries;
    uint32_t l_Left = a_Records;
    for (uint32_t l_Index = 0; l_Index < a_Chassis && l_Left >= kRecordsPerChassis; ++l_Index) {
        l_Entries.push_back(tStoredEntry{ownChassisKey(l_Index),
                                         "Stored Bench Client",
                                         {tStoredRecord{false, 0, 2, 0}, tStoredRecord{true, 1, 2, 0},
                                          tStoredRecord{false, 0, 3, 1}}});
        l_Left -= kRecordsPerChassis;
    }
    if (l_Left > 0) {
        const std::vector<tStoredEntry> l_Absent = absentEntries(l_Left);
        l_Entries.insert(l_Entries.end(), l_Absent.begin(), l_Absent.end());
    }
    return storedSettingsText(l_Entries);
}

double secondsSince(std::chrono::steady_clock::time_point a_Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a_Start).count();
}

// Each iteration initialises and finalises the service, then runs the
// floor: the start and stop are the benchmark's time, the floor its floor.
void startAndStop(benchmark::State& a_State, uint32_t a_Chassis, uint32_t a_Records, uint32_t a_Files)
{
    tRunningService l_Service(a_Files, storedSettings(a_Chassis, a_Records), a_Chassis);
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    // The fixture hands over an initialised service; it is stopped here so that the floor is built
    // and the loop begins with the service down. Both ways out below initialise it again.
    QORPXI_ChassisTrig_FinalizeService();
    tStartFloor l_Floor(l_Service.system());
    if (!mayRun(a_State, l_Floor.error())) {
        QORPXI_ChassisTrig_InitializeService();
        return;
    }
    for (auto _ : a_State) {
        const std::chrono::steady_clock::time_point l_Start = std::chrono::steady_clock::now();
        const int32_t l_Code = QORPXI_ChassisTrig_InitializeService();
        QORPXI_ChassisTrig_FinalizeService();
        a_State.SetIterationTime(secondsSince(l_Start));
        if (l_Code != 0) {
            a_State.SkipWithError(("InitializeService returned " + std::to_string(l_Code)).c_str());
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            break;
        }
        const std::chrono::steady_clock::time_point l_FloorStart = std::chrono::steady_clock::now();
        if (!l_Floor.run()) {
            a_State.SkipWithError("a file or an outside call of the floor failed");
            break;
        }
        addFloorTime(a_State, secondsSince(l_FloorStart));
    }
    // Left initialised for the fixture's own finalisation.
    QORPXI_ChassisTrig_InitializeService();
}

std::string name(uint32_t a_Chassis, uint32_t a_Records, uint32_t a_Files)
{
    // Builds for example service/InitializeFinalize/4chassis/100records/10files. The ratio and
    // growth rows refer to a benchmark by this text, so it must come out the same at registration
    // and in the rows.
    return "service/InitializeFinalize/" + std::to_string(a_Chassis) + "chassis/" + std::to_string(a_Records) +
           "records/" + std::to_string(a_Files) + "files";
}

std::string label(uint32_t a_Chassis, uint32_t a_Records)
{
    return "Initialize + Finalize, " + std::to_string(a_Chassis) + " chassis, " + withThousands(a_Records) +
           " records";
}

// addBenchmark is given a plain function of the state alone, so the sizes are fixed as template
// arguments and each combination becomes a function of its own.
template <uint32_t tChassis, uint32_t tRecords, uint32_t tFiles>
void startAndStopOf(benchmark::State& a_State)
{
    startAndStop(a_State, tChassis, tRecords, tFiles);
}

typedef void (*tFunction)(benchmark::State&);

template <uint32_t tChassis>
void registerChassis()
{
    const tFunction l_Runs[] = {startAndStopOf<tChassis, 0, kDescriptionFiles>,
                                startAndStopOf<tChassis, 100, kDescriptionFiles>,
                                startAndStopOf<tChassis, 1000, kDescriptionFiles>,
                                startAndStopOf<tChassis, 10000, kDescriptionFiles>};
    for (size_t l_Index = 0; l_Index < sizeof(kRecords) / sizeof(kRecords[0]); ++l_Index) {
        const std::string l_Name = name(tChassis, kRecords[l_Index], kDescriptionFiles);
        // Manual time makes Google Benchmark use the value from SetIterationTime; otherwise the
        // floor run in each iteration would count as well.
        addBenchmark(l_Name, l_Runs[l_Index])->UseManualTime();
        addRatioRow(label(tChassis, kRecords[l_Index]), l_Name, l_Name + "/floor", kTarget);
    }
}

// The calls the PXI query library receives during a_Run.
template <class tRun>
uint32_t queryCalls(tQorSimQpxi_Reset a_Reset, tQorSimQpxi_CallCount a_Count, tRun&& a_Run)
{
    a_Reset();
    a_Run();
    return a_Count("*");
}

} // namespace

void registerServiceBenchmarks()
{
    addHeading("Service start and stop (present chassis, stored records, " + std::to_string(kDescriptionFiles) +
               " chassis description files)");
    registerChassis<1>();
    registerChassis<4>();
    registerChassis<16>();
    registerChassis<32>();
    // With 100 records the mix shifts too: 1 chassis has 3 records on present and 97 on absent
    // chassis, 32 chassis have 96 and 4.
    addGrowthRow("  per chassis, 1 then 32 chassis, 100 records", name(1, 100, kDescriptionFiles), 1,
                 name(32, 100, kDescriptionFiles), 32, 1.5);
    // Only 3 records lie on the present chassis at both sizes, so the growth comes from records of
    // absent chassis, 97 against 9,997.
    addGrowthRow("  per record, 100 then 10,000 records, 1 chassis", name(1, 100, kDescriptionFiles), 100,
                 name(1, 10000, kDescriptionFiles), 10000, 1.5);
    addHeading("Service start and stop (chassis description files)");
    // registerChassis uses kDescriptionFiles throughout, so the 100-file run is registered here;
    // the 10-file run it is compared with comes from registerChassis<1>.
    addBenchmark(name(1, 100, 100), startAndStopOf<1, 100, 100>)->UseManualTime();
    addRatioRow(label(1, 100) + ", 100 files", name(1, 100, 100), name(1, 100, 100) + "/floor", kTarget);
    addGrowthRow("  per file, 10 then 100 files, 1 chassis, 100 records", name(1, 100, kDescriptionFiles),
                 kDescriptionFiles, name(1, 100, 100), 100, 1.5);
}

void printStartQueryCalls(std::ostream& a_Out)
{
    const uint32_t l_Chassis = kChassis[sizeof(kChassis) / sizeof(kChassis[0]) - 1];
    const uint32_t l_Records = kRecords[sizeof(kRecords) / sizeof(kRecords[0]) - 1];
    tJsonStatus l_Status;
    const qordynlib::tModule l_Query = qordynlib::load("qorqpxi.dll", l_Status);
    // One status collects the outcome of the load and both lookups and is tested once below,
    // before either pointer is called.
    const tQorSimQpxi_Reset l_Reset = qordynlib::symbolAs<tQorSimQpxi_Reset>(l_Query, "QorSimQpxi_Reset", l_Status);
    const tQorSimQpxi_CallCount l_Count =
        qordynlib::symbolAs<tQorSimQpxi_CallCount>(l_Query, "QorSimQpxi_CallCount", l_Status);
    const std::string l_What = "query calls of a start and stop at " + std::to_string(l_Chassis) + " chassis and " +
                               withThousands(l_Records) + " records: ";
    if (l_Status.isError()) {
        a_Out << l_What << "not counted (" << l_Status.detail() << ")\n";
        qordynlib::unload(l_Query);
        return;
    }
    // Held by pointer so that it can be destroyed before the query module is unloaded at the end.
    std::unique_ptr<tRunningService> l_pService(
        new tRunningService(kDescriptionFiles, storedSettings(l_Chassis, l_Records), l_Chassis));
    if (!l_pService->ok()) {
        a_Out << l_What << "not counted (" << l_pService->error() << ")\n";
    } else {
        QORPXI_ChassisTrig_FinalizeService();
        const uint32_t l_Library = queryCalls(l_Reset, l_Count, [] {
            QORPXI_ChassisTrig_InitializeService();
            QORPXI_ChassisTrig_FinalizeService();
        });
        // Built before queryCalls resets the counter, so calls made by its construction are not
        // counted as the floor's.
        tStartFloor l_Floor(l_pService->system());
        bool l_FloorOk = l_Floor.error().empty();
        // A floor that failed to build is not run, and the output then says failed instead of
        // showing a misleadingly low count.
        const uint32_t l_FloorCalls = queryCalls(l_Reset, l_Count, [&] { l_FloorOk = l_FloorOk && l_Floor.run(); });
        QORPXI_ChassisTrig_InitializeService();
        a_Out << l_What << "library " << withThousands(l_Library) << ", floor "
              << (l_FloorOk ? withThousands(l_FloorCalls) : std::string("failed")) << "\n";
    }
    l_pService.reset();
    qordynlib::unload(l_Query);
}

} // namespace nQorBench
