// Service initialisation and finalisation with 1, 10 and 100 stored chassis
// entries and 10 and 100 chassis description files, beside their floor:
// reading and parsing those files with cJSON and a plain line split, and
// the outside calls a start must make (a query session, the chassis and
// its slots' bus numbers, the router driver loaded, initialised, its
// routes cleared and finalised), made directly. Benchmarks.
#include <cjson/cJSON.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"
#include "bench/tBenchTable.h"
#include "bench/tRunningService.h"
#include "qordynlib/qordynlib.h"
#include "qorapal/tJsonStatus.h"
#include "qorpxitrm.h"

namespace nQorBench {

namespace {

// Times one start and stop of the service against a floor measured in the same iteration.
// registerServiceBenchmarks registers a benchmark for each pair of entry count and file count, and
// the template parameters carry the two numbers into initialization. That function builds the
// simulated disk, stops the service its fixture started, then alternates the timed start and stop
// with the floor: readPlainly for the files and tOutsideCalls::run for the library and driver
// calls. The strings made by name() tie the registered benchmarks to their table rows, so both
// sides have to build them through it.
const double kTarget = 1.5;
// The order matters: registerFiles pairs these values by index with its own list of instantiated
// functions.
const uint32_t kEntries[] = {1, 10, 100};

// The present chassis' entry (two reservations, one of them routed, made
// again at every initialisation) and a_Entries - 1 entries of absent chassis
// with three records each.
std::string storedSettings(uint32_t a_Entries)
{
    std::vector<tStoredEntry> l_Entries;
    l_Entries.push_back(tStoredEntry{kOwnChassisKey,
                                     "Stored Bench Client",
                                     {tStoredRecord{false, 0, 2, 0}, tStoredRecord{true, 1, 2, 0},
                                      tStoredRecord{false, 0, 3, 1}}});
    // The guard also keeps a count of 0 from wrapping around in the unsigned subtraction below.
    if (a_Entries > 1) {
        // absentEntries fills an entry to its limit before it starts the next, so 3 records for
        // each wanted entry give exactly that many: for 10 entries, 27 records in 9 absent ones.
        const std::vector<tStoredEntry> l_Absent = absentEntries(3 * (a_Entries - 1), 3);
        l_Entries.insert(l_Entries.end(), l_Absent.begin(), l_Absent.end());
    }
    return storedSettingsText(l_Entries);
}

// Reads in binary, so the bytes arrive untranslated. When the file cannot be opened the result is
// false and a_rText keeps its former content; callers must look at the result before using the
// text.
bool readWhole(const std::string& a_Path, std::string& a_rText)
{
    FILE* l_pFile = std::fopen(a_Path.c_str(), "rb");
    if (l_pFile == nullptr) {
        return false;
    }
    a_rText.clear();
    char l_Chunk[4096];
    size_t l_Count = 0;
    while ((l_Count = std::fread(l_Chunk, 1, sizeof(l_Chunk), l_pFile)) > 0) {
        // Appends the count really read, since the last chunk is usually shorter than the buffer.
        a_rText.append(l_Chunk, l_Count);
    }
    std::fclose(l_pFile);
    return true;
}

// The floor: the storage file read and parsed with cJSON, every
// description file read and split into lines.
bool readPlainly(const tBenchSystem& a_System, std::string& a_rText, std::vector<std::string>& a_rLines)
{
    bool l_Ok = readWhole(a_System.storagePath(), a_rText);
    // The parsed tree is dropped at once; only the cost of building it and whether it succeeded
    // matter. A null document, the result of text that is not JSON, makes the floor fail, and
    // cJSON_Delete accepts null.
    cJSON* l_pDocument = cJSON_Parse(a_rText.c_str());
    l_Ok = l_Ok && l_pDocument != nullptr;
    cJSON_Delete(l_pDocument);
    for (const std::string& l_Path : a_System.descriptionPaths()) {
        // The read stands first in the condition so that it still runs after an earlier failure,
        // while that failure stays in l_Ok.
        l_Ok = readWhole(l_Path, a_rText) && l_Ok;
        a_rLines.clear();
        size_t l_Start = 0;
        while (l_Start < a_rText.size()) {
            size_t l_End = a_rText.find('\n', l_Start);
            // A last line without a newline ends at the end of the text. For "a\nb" the lines are
            // "a" and "b"; for "a\n" the start moves to 2, the size of the text, and no empty line
            // follows.
            if (l_End == std::string::npos) {
                l_End = a_rText.size();
            }
            a_rLines.push_back(a_rText.substr(l_Start, l_End - l_Start));
            l_Start = l_End + 1;
        }
        // Keeps the compiler from removing the split, whose result is not used otherwise.
        benchmark::DoNotOptimize(a_rLines.data());
    }
    return l_Ok;
}

// The calls a start makes to the PXI query library and the router driver,
// bound directly.
class tOutsideCalls {
public:
    // Binds everything once, so that run() does not pay for the lookups of the query library. One
    // status goes through the load and all lookups and is examined at the end; a failure is kept
    // as text and not thrown. Callers must find error() empty before they call run(), which uses
    // the pointers unchecked.
    tOutsideCalls() : m_Query(nullptr)
    {
        tJsonStatus l_Status;
        // The bare name relies on prepareProcess having loaded the library by its full path
        // beforehand.
        m_Query = qordynlib::load("qorqpxi.dll", l_Status);
        m_OpenSession = qordynlib::symbolAs<tOpenSession>(m_Query, "qorqpxi_openPXISession", l_Status);
        m_OpenChassis = qordynlib::symbolAs<tOpenChassis>(m_Query, "qorqpxi_openChassisByNumber", l_Status);
        m_GetU32 = qordynlib::symbolAs<tGetU32>(m_Query, "qorqpxi_getU32Attribute", l_Status);
        m_GetString = qordynlib::symbolAs<tGetString>(m_Query, "qorqpxi_getStringAttribute", l_Status);
        m_GetContainer = qordynlib::symbolAs<tGetContainer>(m_Query, "qorqpxi_getItemContainer", l_Status);
        m_Begin = qordynlib::symbolAs<tBegin>(m_Query, "qorqpxi_ItemIterator_begin", l_Status);
        m_Next = qordynlib::symbolAs<tNext>(m_Query, "qorqpxi_ItemIterator_nextItem", l_Status);
        m_End = qordynlib::symbolAs<tBegin>(m_Query, "qorqpxi_ItemIterator_end", l_Status);
        m_Destroy = qordynlib::symbolAs<tClose>(m_Query, "qorqpxi_destroyItemContainer", l_Status);
        m_Close = qordynlib::symbolAs<tClose>(m_Query, "qorqpxi_close", l_Status);
        if (l_Status.isError()) {
            m_Error = std::string("cannot bind the query library: ") + l_Status.detail();
        }
    }
    ~tOutsideCalls() { qordynlib::unload(m_Query); }
    // A copy would unload the same module a second time in its destructor.
    tOutsideCalls(const tOutsideCalls&) = delete;
    tOutsideCalls& operator=(const tOutsideCalls&) = delete;

    const std::string& error() const { return m_Error; }

    // A session, chassis 1, its key and its slots' bus numbers; the router
    // driver loaded, initialised, the chassis opened, its routes cleared,
    // closed, finalised and unloaded.
    bool run()
    {
        // A fresh status for each run, so that an error does not carry over into the next
        // iteration.
        tJsonStatus l_Status;
        const uint32_t l_Session = m_OpenSession(0, &l_Status);
        const uint32_t l_Chassis = m_OpenChassis(l_Session, 1, &l_Status);
        const char* l_pKey = m_GetString(l_Chassis, 0x1005, &l_Status);
        // A null or empty key counts as a failure of the floor. It is tested here, while the
        // chassis is still open.
        bool l_Ok = l_pKey != nullptr && l_pKey[0] != '\0';
        const uint32_t l_Container = m_GetContainer(l_Chassis, 0x1000, &l_Status);
        uint32_t l_Iterator = m_Begin(l_Container, &l_Status);
        uint32_t l_Buses = 0;
        // The status is tested before the end comparison, so an error in any call of the loop body
        // ends the walk instead of leaving it to an iterator that may no longer advance.
        while (!l_Status.isError() && l_Iterator != m_End(l_Container, &l_Status)) {
            const uint32_t l_Slot = m_Next(l_Container, &l_Iterator, &l_Status);
            l_Buses += m_GetU32(l_Slot, 0x2005, &l_Status);
            // Each step hands out a slot handle of its own, closed before the next one is fetched.
            m_Close(l_Slot);
        }
        benchmark::DoNotOptimize(l_Buses);
        // Released in the reverse order of opening: container, chassis, session.
        m_Destroy(l_Container);
        m_Close(l_Chassis);
        m_Close(l_Session);
        // Taken into l_Ok now, because the same status object goes on to the driver's load and
        // lookups.
        l_Ok = l_Ok && !l_Status.isError();

        // This path lies on the simulated disk, so a tBenchSystem has to exist while run()
        // executes.
        qordynlib::tModule l_Driver = qordynlib::load(kRouterPath, l_Status);
        const tDriverInitialize l_Initialize =
            qordynlib::symbolAs<tDriverInitialize>(l_Driver, "ChassisRoute_Initialize", l_Status);
        const tDriverOpen l_Open = qordynlib::symbolAs<tDriverOpen>(l_Driver, "ChassisRoute_OpenChassis", l_Status);
        const tDriverClearAll l_ClearAll =
            qordynlib::symbolAs<tDriverClearAll>(l_Driver, "ChassisRoute_ClearAllRoutes", l_Status);
        const tDriverClose l_CloseDriverChassis =
            qordynlib::symbolAs<tDriverClose>(l_Driver, "ChassisRoute_CloseChassis", l_Status);
        const tDriverFinalize l_Finalize =
            qordynlib::symbolAs<tDriverFinalize>(l_Driver, "ChassisRoute_Finalize", l_Status);
        // Leaves before the first driver call, since a pointer that failed to bind must not be
        // called.
        if (l_Status.isError()) {
            qordynlib::unload(l_Driver);
            return false;
        }
        uint32_t l_Handle = 0;
        // Zero is success for the driver. The calls stand before "&& l_Ok" so that an earlier
        // failure does not skip them and the sequence from initialise to finalise stays complete.
        l_Ok = l_Initialize() == 0 && l_Ok;
        l_Ok = l_Open("MR00:00,08,1C,00", &l_Handle) == 0 && l_Ok;
        l_Ok = l_ClearAll(l_Handle) == 0 && l_Ok;
        l_CloseDriverChassis(l_Handle);
        l_Finalize();
        qordynlib::unload(l_Driver);
        return l_Ok;
    }

private:
    // These signatures must match the exports exactly: a symbol is looked up by name alone, so the
    // compiler cannot notice a wrong parameter or calling convention. tBegin serves the begin and
    // end functions, tClose every function that takes just a handle.
    typedef uint32_t(QORPXITRM_CALL* tOpenSession)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORPXITRM_CALL* tOpenChassis)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORPXITRM_CALL* tGetU32)(uint32_t, uint32_t, tJsonStatus*);
    typedef const char*(QORPXITRM_CALL* tGetString)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORPXITRM_CALL* tGetContainer)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORPXITRM_CALL* tBegin)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORPXITRM_CALL* tNext)(uint32_t, uint32_t*, tJsonStatus*);
    typedef void(QORPXITRM_CALL* tClose)(uint32_t);
    typedef int32_t(QORPXITRM_CALL* tDriverInitialize)();
    typedef int32_t(QORPXITRM_CALL* tDriverOpen)(const char*, uint32_t*);
    typedef int32_t(QORPXITRM_CALL* tDriverClearAll)(uint32_t);
    typedef void(QORPXITRM_CALL* tDriverClose)(uint32_t);
    typedef void(QORPXITRM_CALL* tDriverFinalize)();

    // Must stay loaded as long as the function pointers below are used, as they point into it.
    qordynlib::tModule m_Query;
    tOpenSession m_OpenSession = nullptr;
    tOpenChassis m_OpenChassis = nullptr;
    tGetU32 m_GetU32 = nullptr;
    tGetString m_GetString = nullptr;
    tGetContainer m_GetContainer = nullptr;
    tBegin m_Begin = nullptr;
    tNext m_Next = nullptr;
    tBegin m_End = nullptr;
    tClose m_Destroy = nullptr;
    tClose m_Close = nullptr;
    std::string m_Error;
};

// Uses the steady clock, which adjustments of the wall clock do not move, and returns fractional
// seconds, the unit SetIterationTime expects.
double secondsSince(std::chrono::steady_clock::time_point a_Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a_Start).count();
}

// Each iteration initialises and finalises the service, then reads the
// same files plainly: the start and stop are the benchmark's time, the
// plain reading its floor.
void initialization(benchmark::State& a_State, uint32_t a_Entries, uint32_t a_Descriptions)
{
    tRunningService l_Service(a_Descriptions, storedSettings(a_Entries));
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    // The fixture has already started the service. It is stopped here so that the first timed call
    // is a real start.
    QORPXI_ChassisTrig_FinalizeService();
    tOutsideCalls l_Outside;
    if (!mayRun(a_State, l_Outside.error())) {
        // Started again on this way out too, because the fixture will finalise it.
        QORPXI_ChassisTrig_InitializeService();
        return;
    }
    // Declared outside the loop so that later iterations can reuse the memory and the floor is not
    // burdened with growing the buffers anew.
    std::string l_Text;
    std::vector<std::string> l_Lines;
    for (auto _ : a_State) {
        const std::chrono::steady_clock::time_point l_Start = std::chrono::steady_clock::now();
        const int32_t l_Code = QORPXI_ChassisTrig_InitializeService();
        // Runs before the code is examined, so the pair is complete within the measured time.
        QORPXI_ChassisTrig_FinalizeService();
        // Only the start and stop count as the iteration's time; the floor below falls outside it.
        // This needs UseManualTime at registration.
        a_State.SetIterationTime(secondsSince(l_Start));
        if (l_Code != 0) {
            a_State.SkipWithError(("InitializeService returned " + std::to_string(l_Code)).c_str());
            // The loop must be left right after SkipWithError. Breaking, unlike returning, still
            // reaches the initialisation after the loop.
            break;
        }
        const std::chrono::steady_clock::time_point l_FloorStart = std::chrono::steady_clock::now();
        if (!readPlainly(l_Service.system(), l_Text, l_Lines)) {
            a_State.SkipWithError("a file could not be read or parsed");
            break;
        }
        if (!l_Outside.run()) {
            a_State.SkipWithError("an outside call of the floor failed");
            break;
        }
        addFloorTime(a_State, secondsSince(l_FloorStart));
    }
    // Left initialised for the fixture's own finalisation.
    QORPXI_ChassisTrig_InitializeService();
}

// For 10 entries and 100 files this gives "service/InitializeFinalize/10entries/100files", with
// "/floor" appended for the floor.
std::string name(uint32_t a_Entries, uint32_t a_Descriptions, bool a_Floor)
{
    return "service/InitializeFinalize/" + std::to_string(a_Entries) + "entries/" + std::to_string(a_Descriptions) +
           "files" + (a_Floor ? "/floor" : "");
}

// Turns the two numbers into a distinct function, because a plain function pointer cannot carry
// arguments.
template <uint32_t tEntries, uint32_t tDescriptions>
void initializationOf(benchmark::State& a_State)
{
    initialization(a_State, tEntries, tDescriptions);
}

typedef void (*tFunction)(benchmark::State&);

template <uint32_t tDescriptions>
void registerFiles()
{
    // Must list the same entry counts in the same order as kEntries, since the loop below takes
    // names from one and functions from the other.
    const tFunction l_Runs[] = {initializationOf<1, tDescriptions>, initializationOf<10, tDescriptions>,
                                initializationOf<100, tDescriptions>};
    for (size_t l_Index = 0; l_Index < sizeof(kEntries) / sizeof(kEntries[0]); ++l_Index) {
        const uint32_t l_Entries = kEntries[l_Index];
        // Without manual time the library would count the floor's work in the loop as part of the
        // benchmark.
        addBenchmark(name(l_Entries, tDescriptions, false), l_Runs[l_Index])->UseManualTime();
        addRatioRow("Initialize + Finalize, " + std::to_string(l_Entries) + (l_Entries == 1 ? " entry, " : " entries, ") +
                        std::to_string(tDescriptions) + " files",
                    name(l_Entries, tDescriptions, false), name(l_Entries, tDescriptions, true), kTarget);
    }
    // Both names have the same file count, so only the number of entries differs between the two.
    addGrowthRow("  per entry, 1 then 100 entries, " + std::to_string(tDescriptions) + " files",
                 name(1, tDescriptions, false), 1,
                 name(100, tDescriptions, false), 100, 1.5);
}

} // namespace

// Has to run before the benchmarks are started. The growth rows per file come last because each
// compares a benchmark from the first registerFiles call with one from the second, at the same
// entry count.
void registerServiceBenchmarks()
{
    addHeading("Service start and stop (stored entries, chassis description files)");
    registerFiles<10>();
    registerFiles<100>();
    for (uint32_t l_Entries : kEntries) {
        addGrowthRow("  per file, 10 then 100 files, " + std::to_string(l_Entries) +
                         (l_Entries == 1 ? " entry" : " entries"),
                     name(l_Entries, 10, false), 10, name(l_Entries, 100, false), 100, 1.5);
    }
}

} // namespace nQorBench
