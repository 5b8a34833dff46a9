// Costs that grow with their input: loading an INI file of 1, 100 and
// 10,000 keys, and appending 10, 1,000 and 100,000 pairs to the detail of a
// tJsonStatus. The time per item must stay flat; each size is also shown
// beside a plain floor (reading and splitting the file's lines, building
// the same text in a growing string). Benchmarks.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"
#include "bench/tBenchTable.h"
#include "bench/tBenchSystem.h"
#include "bench/tRunningService.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "qorapal/tJsonStatus.h"

namespace nQorBench {

namespace {

// Passed to addGrowthRow for both series, which compares the smallest size with the largest.
const double kGrowthTarget = 1.5;

// The file as the library names it (below the disk root) and natively.
std::string iniSystemPath(uint32_t a_Keys)
{
    // iniLoad builds the same path below the root of its tBenchSystem, so the two spellings must
    // change together.
    return "/qor-rt/system/pxi/bench/keys-" + std::to_string(a_Keys) + ".ini";
}

// Two sections, the second holding all keys but one, each key with a
// short value: every key line is checked against the keys before it in its
// section.
std::string iniText(uint32_t a_Keys)
{
    std::string l_Text;
    for (uint32_t l_Key = 0; l_Key < a_Keys; ++l_Key) {
        char l_Line[96];
        // A heading goes before key 0 and before key 1, so a file of 10,000 keys has one in the
        // first section and 9,999 in the second, and a file of one key has a single section.
        if (l_Key < 2) {
            std::snprintf(l_Line, sizeof(l_Line), "[Section %u]\n", static_cast<unsigned>(l_Key));
            l_Text += l_Line;
        }
        std::snprintf(l_Line, sizeof(l_Line), "Key%05u=\"Value of key %05u\"\n", static_cast<unsigned>(l_Key),
                      static_cast<unsigned>(l_Key));
        l_Text += l_Line;
    }
    return l_Text;
}

// Writes the file once, before the timed loop, then loads it through a new cIniFile in each
// iteration, so no iteration starts from an object that already holds the keys.
void iniLoad(benchmark::State& a_State, uint32_t a_Keys)
{
    tBenchSystem l_System(1);
    writeFileBytes(l_System.root() + "/qor-rt/system/pxi/bench/keys-" + std::to_string(a_Keys) + ".ini",
                   iniText(a_Keys));
    const std::string l_Path = iniSystemPath(a_Keys);
    for (auto _ : a_State) {
        tStatus l_Status;
        nQorPxiDriverTools_1_0::cIniFile l_File;
        l_File.open(l_Path.c_str(), nQorPxiDriverTools_1_0::iIniFile::kModeReadOnly, l_Status);
        l_File.close();
        // Looked at after close(), so the status is checked once per iteration. The break is
        // needed because SkipWithError does not leave the loop by itself.
        if (l_Status.isError()) {
            a_State.SkipWithError(("cIniFile::open recorded " + std::to_string(l_Status.code)).c_str());
            break;
        }
    }
}

// Reads the same text with plain calls and splits it into lines, without looking at sections, keys
// or values.
void iniFloor(benchmark::State& a_State, uint32_t a_Keys)
{
    tBenchSystem l_System(1);
    const std::string l_Path = l_System.root() + "/qor-rt/system/pxi/bench/keys-" + std::to_string(a_Keys) + ".ini";
    writeFileBytes(l_Path, iniText(a_Keys));
    // Declared outside the loop so that clear() keeps the text's buffer and the vector's array for
    // the next iteration.
    std::string l_Text;
    std::vector<std::string> l_Lines;
    for (auto _ : a_State) {
        FILE* l_pFile = std::fopen(l_Path.c_str(), "rb");
        if (l_pFile == nullptr) {
            a_State.SkipWithError("cannot open the file");
            break;
        }
        l_Text.clear();
        char l_Chunk[4096];
        size_t l_Count = 0;
        while ((l_Count = std::fread(l_Chunk, 1, sizeof(l_Chunk), l_pFile)) > 0) {
            l_Text.append(l_Chunk, l_Count);
        }
        std::fclose(l_pFile);
        l_Lines.clear();
        size_t l_Start = 0;
        while (l_Start < l_Text.size()) {
            size_t l_End = l_Text.find('\n', l_Start);
            // Covers a last line without a line feed. The text from iniText() ends with one, so
            // there the last start equals the size and no empty line is added.
            if (l_End == std::string::npos) {
                l_End = l_Text.size();
            }
            l_Lines.push_back(l_Text.substr(l_Start, l_End - l_Start));
            l_Start = l_End + 1;
        }
        // Without this the compiler could drop the splitting, whose result is not used otherwise.
        benchmark::DoNotOptimize(l_Lines.data());
    }
}

// The keys are built before the timed loops so that formatting the numbers is not measured. They
// are all different: "key0", "key1" and so on.
std::vector<std::string> pairKeys(uint32_t a_Pairs)
{
    std::vector<std::string> l_Keys;
    for (uint32_t l_Pair = 0; l_Pair < a_Pairs; ++l_Pair) {
        l_Keys.push_back("key" + std::to_string(l_Pair));
    }
    return l_Keys;
}

// Each iteration fills a new tJsonStatus from empty, so its construction and destruction are part
// of the time.
void detailAppend(benchmark::State& a_State, uint32_t a_Pairs)
{
    const std::vector<std::string> l_Keys = pairKeys(a_Pairs);
    for (auto _ : a_State) {
        tJsonStatus l_Status;
        for (const std::string& l_Key : l_Keys) {
            if (!l_Status.appendString(l_Key.c_str(), "value")) {
                a_State.SkipWithError("appendString failed");
                break;
            }
        }
        benchmark::DoNotOptimize(l_Status.json);
    }
}

// The same text built in a string that grows by doubling.
void detailFloor(benchmark::State& a_State, uint32_t a_Pairs)
{
    const std::vector<std::string> l_Keys = pairKeys(a_Pairs);
    for (auto _ : a_State) {
        std::string l_Text = "{";
        for (const std::string& l_Key : l_Keys) {
            // A size above 1 means that a pair already follows the opening brace. Two pairs give
            // {"key0":"value","key1":"value"}.
            if (l_Text.size() > 1) {
                l_Text += ',';
            }
            l_Text += '"';
            l_Text += l_Key;
            l_Text += "\":\"value\"";
        }
        l_Text += '}';
        benchmark::DoNotOptimize(l_Text.data());
    }
}

// A tFunction takes only the benchmark state, so this wrapper and the three below carry the size
// as a template argument.
template <uint32_t tKeys>
void iniLoadOf(benchmark::State& a_State)
{
    iniLoad(a_State, tKeys);
}

template <uint32_t tKeys>
void iniFloorOf(benchmark::State& a_State)
{
    iniFloor(a_State, tKeys);
}

template <uint32_t tPairs>
void detailAppendOf(benchmark::State& a_State)
{
    detailAppend(a_State, tPairs);
}

template <uint32_t tPairs>
void detailFloorOf(benchmark::State& a_State)
{
    detailFloor(a_State, tPairs);
}

typedef void (*tFunction)(benchmark::State&);

// The three arrays run in parallel: entry n of the runs and of the floors must be built for size
// n. Taking them by reference to exactly three elements makes the compiler refuse any other
// length.
void registerSeries(const char* a_pName, const char* a_pLabel, const char* a_pItems, const uint32_t (&a_Sizes)[3],
                    const tFunction (&a_Runs)[3], const tFunction (&a_Floors)[3])
{
    for (size_t l_Index = 0; l_Index < 3; ++l_Index) {
        const std::string l_Name = std::string(a_pName) + "/" + std::to_string(a_Sizes[l_Index]);
        addBenchmark(l_Name, a_Runs[l_Index]);
        addBenchmark(l_Name + "/floor", a_Floors[l_Index]);
        // Rows find their measurements by name, so these strings must equal the ones registered
        // above, such as "growth/IniLoad/100" and "growth/IniLoad/100/floor".
        addInfoRow(std::string(a_pLabel) + " " + withThousands(a_Sizes[l_Index]) + " " + a_pItems, l_Name,
                   l_Name + "/floor", a_Sizes[l_Index]);
    }
    // Only the first and last sizes are compared, each with its item count so that time per item
    // can be worked out. The sizes must therefore be in ascending order.
    addGrowthRow(std::string("  per item, ") + withThousands(a_Sizes[0]) + " then " + withThousands(a_Sizes[2]) +
                     " " + a_pItems,
                 std::string(a_pName) + "/" + std::to_string(a_Sizes[0]), a_Sizes[0],
                 std::string(a_pName) + "/" + std::to_string(a_Sizes[2]), a_Sizes[2], kGrowthTarget);
}

} // namespace

void registerGrowthBenchmarks()
{
    addHeading("Costs growing with their input (time per item must stay flat)");
    // The sizes are repeated as template arguments in the two arrays below, and the compiler does
    // not check that they agree. Changing one means changing all three, or a row would show the
    // wrong count.
    static const uint32_t kKeys[3] = {1, 100, 10000};
    static const tFunction kIniRuns[3] = {iniLoadOf<1>, iniLoadOf<100>, iniLoadOf<10000>};
    static const tFunction kIniFloors[3] = {iniFloorOf<1>, iniFloorOf<100>, iniFloorOf<10000>};
    registerSeries("growth/IniLoad", "cIniFile open of a file of", "keys", kKeys, kIniRuns, kIniFloors);
    static const uint32_t kPairs[3] = {10, 1000, 100000};
    static const tFunction kDetailRuns[3] = {detailAppendOf<10>, detailAppendOf<1000>, detailAppendOf<100000>};
    static const tFunction kDetailFloors[3] = {detailFloorOf<10>, detailFloorOf<1000>, detailFloorOf<100000>};
    registerSeries("growth/DetailAppend", "tJsonStatus appendString of", "pairs", kPairs, kDetailRuns,
                   kDetailFloors);
}

} // namespace nQorBench
