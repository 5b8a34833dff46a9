// Reservations and routes through a persistent handle, with 10 to 10,000
// records in the storage file, beside their floor: the same bytes written
// to a temporary file, flushed to the medium, moved over the old file and
// the folder's names flushed to the medium, with plain calls. Benchmarks.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"
#include "bench/tBenchTable.h"
#include "bench/tRunningService.h"
#include "qorapal/tFileSystem.h"
#include "qorpxitrm.h"

namespace nQorBench {

namespace {

const double kTarget = 1.1;
const uint32_t kSizes[] = {10, 100, 1000, 10000};

enum tKind { kReservation, kRoute };

// The stored settings before the first request: a_Records records in all,
// one of them (for routes) the reservation of the route's destination,
// made in prepare().
std::string initialSettings(uint32_t a_Records, tKind a_Kind)
{
    return storedSettingsText(absentEntries(a_Kind == kRoute ? a_Records - 1 : a_Records));
}

// A running service with a persistent handle ready for the requests.
struct tPersistentSetup {
    tPersistentSetup(uint32_t a_Records, tKind a_Kind) : m_Service(1, initialSettings(a_Records, a_Kind)), m_Kind(a_Kind)
    {
        m_Handle = m_Service.open("Bench Client", 1);
        if (a_Kind == kRoute) {
            m_Service.expect(PXISA_ChassisTrig_SetReservation(m_Handle, 2, 4, 1), "SetReservation");
        }
    }

    int32_t first()
    {
        return m_Kind == kReservation ? PXISA_ChassisTrig_SetReservation(m_Handle, 1, 5, 1)
                                      : PXISA_ChassisTrig_SetRoute(m_Handle, 1, 4, 2, 4);
    }

    int32_t second()
    {
        return m_Kind == kReservation ? PXISA_ChassisTrig_SetReservation(m_Handle, 1, 5, 0)
                                      : PXISA_ChassisTrig_ClearRoute(m_Handle, 2, 4);
    }

    tRunningService m_Service;
    tKind m_Kind;
    uint32_t m_Handle;
};

// What the plain calls do for one save: write, flush to the medium, close,
// rename over the old file, flush the folder (whose names the rename
// changed) to the medium.
bool replaceWithPlainCalls(const std::string& a_Temporary, const std::string& a_Target, const std::string& a_Bytes)
{
    FILE* l_pFile = std::fopen(a_Temporary.c_str(), "wb");
    if (l_pFile == nullptr) {
        return false;
    }
    bool l_Ok = std::fwrite(a_Bytes.data(), 1, a_Bytes.size(), l_pFile) == a_Bytes.size();
    l_Ok = nQORAPAL000::flushToMedium(l_pFile) && l_Ok;
    l_Ok = std::fclose(l_pFile) == 0 && l_Ok;
    return l_Ok && std::rename(a_Temporary.c_str(), a_Target.c_str()) == 0
           && nQORAPAL000::flushFolderOfNativeFile(a_Target.c_str());
}

double secondsSince(std::chrono::steady_clock::time_point a_Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a_Start).count();
}

// Each iteration makes the two requests and then writes, with the plain
// calls, the bytes their two saves wrote, to the same file: the disk's
// moods fall on both alike. The requests are the benchmark's time, the
// plain writes its floor.
void request(benchmark::State& a_State, uint32_t a_Records, tKind a_Kind)
{
    tPersistentSetup l_Setup(a_Records, a_Kind);
    l_Setup.m_Service.expect(l_Setup.first(), "the first request");
    const std::string l_First = l_Setup.m_Service.system().readStorageBytes();
    l_Setup.m_Service.expect(l_Setup.second(), "the second request");
    const std::string l_Second = l_Setup.m_Service.system().readStorageBytes();
    if (!mayRun(a_State, l_Setup.m_Service.error())) {
        return;
    }
    const std::string l_Target = l_Setup.m_Service.system().storagePath();
    const std::string l_Temporary = l_Target + ".tmp";
    for (auto _ : a_State) {
        const std::chrono::steady_clock::time_point l_Start = std::chrono::steady_clock::now();
        const int32_t l_FirstCode = l_Setup.first();
        const int32_t l_Code = l_FirstCode != 0 ? l_FirstCode : l_Setup.second();
        a_State.SetIterationTime(secondsSince(l_Start));
        if (l_Code != 0) {
            a_State.SkipWithError(("a request returned " + std::to_string(l_Code)).c_str());
            break;
        }
        const std::chrono::steady_clock::time_point l_FloorStart = std::chrono::steady_clock::now();
        if (!replaceWithPlainCalls(l_Temporary, l_Target, l_First) ||
            !replaceWithPlainCalls(l_Temporary, l_Target, l_Second)) {
            a_State.SkipWithError("a plain write failed");
            break;
        }
        addFloorTime(a_State, secondsSince(l_FloorStart));
    }
}

std::string name(tKind a_Kind, uint32_t a_Records, bool a_Floor)
{
    return std::string("persistent/") + (a_Kind == kReservation ? "SetReservation/" : "SetRoute/") +
           std::to_string(a_Records) + (a_Floor ? "/floor" : "");
}

template <tKind tTheKind, uint32_t tRecords>
void requestOf(benchmark::State& a_State)
{
    request(a_State, tRecords, tTheKind);
}

template <tKind tTheKind>
void registerKind(const char* a_pLabel)
{
    typedef void (*tFunction)(benchmark::State&);
    const tFunction l_Requests[] = {requestOf<tTheKind, 10>, requestOf<tTheKind, 100>, requestOf<tTheKind, 1000>,
                                    requestOf<tTheKind, 10000>};
    for (size_t l_Index = 0; l_Index < sizeof(kSizes) / sizeof(kSizes[0]); ++l_Index) {
        const uint32_t l_Records = kSizes[l_Index];
        addBenchmark(name(tTheKind, l_Records, false), l_Requests[l_Index])->UseManualTime();
        addRatioRow(std::string(a_pLabel) + ", " + withThousands(l_Records) + " records",
                    name(tTheKind, l_Records, false), name(tTheKind, l_Records, true), kTarget);
    }
    addGrowthRow("  per record, 10 then 10,000 records", name(tTheKind, 10, false), 10,
                 name(tTheKind, 10000, false), 10000, 1.5);
}

} // namespace

void registerPersistentBenchmarks()
{
    addHeading("Persistent handle (every request rewrites the storage file)");
    registerKind<kReservation>("SetReservation reserve + release");
    registerKind<kRoute>("SetRoute + ClearRoute");
}

} // namespace nQorBench
