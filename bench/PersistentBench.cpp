// Reservations and routes through a persistent handle, with 10 to 10,000
// records in the storage file, beside their floor: the same bytes written
// to a temporary file, flushed to the medium, moved over the old file and
// the folder's names flushed to the medium, with plain calls. Every row
// twice: with the flushes, and with the file and folder flush left out on
// both sides (the CPU's part of a save), the library's then through its
// benchmarks' twin, whose table of system calls the program can reach.
// Benchmarks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/Benchmarks.h"
#include "bench/tBenchTable.h"
#include "bench/tRunningService.h"
#include "qorapal/tFileSystem.h"
#include "qorapal/tJsonStatus.h"
#include "qorapal/tSystemCalls.h"
#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"

namespace nQorBench {

namespace {

const double kTarget = 1.1;          // with the flushes
const double kUnflushedTarget = 1.5; // without: the CPU's part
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

// The benchmarks' twin of the library (same code, one more export: its
// table of system calls), loaded once before any disk is built.
class tUnflushedLibrary {
public:
    typedef int32_t(QORPXITRM_CALL* tInitialize)();
    typedef void(QORPXITRM_CALL* tFinalize)();
    typedef int32_t(QORPXITRM_CALL* tOpen)(const char*, const char*, uint32_t*, uint32_t);
    typedef int32_t(QORPXITRM_CALL* tReserve)(uint32_t, int32_t, int32_t, int32_t);
    typedef int32_t(QORPXITRM_CALL* tSetRoute)(uint32_t, int32_t, int32_t, int32_t, int32_t);
    typedef int32_t(QORPXITRM_CALL* tClearRoute)(uint32_t, int32_t, int32_t);
    typedef void*(QORPXITRM_CALL* tSystemCallsOf)();

    tUnflushedLibrary() : m_Module(nullptr), m_pCalls(nullptr)
    {
        const char* const l_pBin = std::getenv("QOR_BENCH_BIN");
        const std::string l_Path = std::string(l_pBin != nullptr && l_pBin[0] != '\0' ? l_pBin : QOR_BENCH_BIN_DEFAULT)
                                   + "/libqorpxitrm_bench_unflushed.so";
        tJsonStatus l_Status;
        m_Module = qordynlib::load(l_Path.c_str(), l_Status);
        m_Initialize = qordynlib::symbolAs<tInitialize>(m_Module, "QORPXI_ChassisTrig_InitializeService", l_Status);
        m_Finalize = qordynlib::symbolAs<tFinalize>(m_Module, "QORPXI_ChassisTrig_FinalizeService", l_Status);
        m_Open = qordynlib::symbolAs<tOpen>(m_Module, "QORPXI_ChassisTrig_OpenChassis", l_Status);
        m_Reserve = qordynlib::symbolAs<tReserve>(m_Module, "PXISA_ChassisTrig_SetReservation", l_Status);
        m_SetRoute = qordynlib::symbolAs<tSetRoute>(m_Module, "PXISA_ChassisTrig_SetRoute", l_Status);
        m_ClearRoute = qordynlib::symbolAs<tClearRoute>(m_Module, "PXISA_ChassisTrig_ClearRoute", l_Status);
        const tSystemCallsOf l_CallsOf = qordynlib::symbolAs<tSystemCallsOf>(m_Module, "QorBench_SystemCalls", l_Status);
        if (l_Status.isError()) {
            m_Error = std::string("cannot bind the library's twin: ") + l_Status.detail();
            return;
        }
        m_pCalls = static_cast<nQORAPAL000::tSystemCalls*>(l_CallsOf());
    }

    qordynlib::tModule m_Module; // kept loaded for the run
    tInitialize m_Initialize;
    tFinalize m_Finalize;
    tOpen m_Open;
    tReserve m_Reserve;
    tSetRoute m_SetRoute;
    tClearRoute m_ClearRoute;
    nQORAPAL000::tSystemCalls* m_pCalls;
    std::string m_Error;
};

tUnflushedLibrary& unflushedLibrary()
{
    static tUnflushedLibrary s_Library;
    return s_Library;
}

bool flushNothing(nQORAPAL000::tNativeHandle)
{
    return true;
}

// The file and folder flush left out of a table until the end of the scope.
class tFlushesLeftOut {
public:
    explicit tFlushesLeftOut(nQORAPAL000::tSystemCalls& a_rCalls) : m_rCalls(a_rCalls), m_Saved(a_rCalls)
    {
        m_rCalls.flushFile = flushNothing;
        m_rCalls.flushFolder = flushNothing;
    }
    ~tFlushesLeftOut() { m_rCalls = m_Saved; }
    tFlushesLeftOut(const tFlushesLeftOut&) = delete;
    tFlushesLeftOut& operator=(const tFlushesLeftOut&) = delete;

private:
    nQORAPAL000::tSystemCalls& m_rCalls;
    const nQORAPAL000::tSystemCalls m_Saved;
};

// As request(), with both sides' flushes left out: the twin serves the
// requests (the linked library's table is out of the program's reach).
void requestUnflushed(benchmark::State& a_State, uint32_t a_Records, tKind a_Kind)
{
    tUnflushedLibrary& l_Library = unflushedLibrary();
    if (!mayRun(a_State, l_Library.m_Error)) {
        return;
    }
    std::string l_Error;
    tBenchSystem* l_pSystem = nullptr;
    try {
        l_pSystem = new tBenchSystem(1, initialSettings(a_Records, a_Kind));
    } catch (const std::exception& l_Failure) {
        l_Error = l_Failure.what();
    }
    int32_t l_Code = l_Error.empty() ? l_Library.m_Initialize() : 0;
    uint32_t l_Handle = 0;
    if (l_Error.empty() && l_Code == 0) {
        l_Code = l_Library.m_Open(kOwnChassisKey, "Bench Client", &l_Handle, 1);
    }
    if (l_Error.empty() && l_Code == 0 && a_Kind == kRoute) {
        l_Code = l_Library.m_Reserve(l_Handle, 2, 4, 1);
    }
    const auto l_First = [&] {
        return a_Kind == kReservation ? l_Library.m_Reserve(l_Handle, 1, 5, 1) : l_Library.m_SetRoute(l_Handle, 1, 4, 2, 4);
    };
    const auto l_Second = [&] {
        return a_Kind == kReservation ? l_Library.m_Reserve(l_Handle, 1, 5, 0) : l_Library.m_ClearRoute(l_Handle, 2, 4);
    };
    std::string l_FirstBytes;
    std::string l_SecondBytes;
    if (l_Error.empty() && l_Code == 0) {
        l_Code = l_First();
        l_FirstBytes = l_pSystem->readStorageBytes();
    }
    if (l_Error.empty() && l_Code == 0) {
        l_Code = l_Second();
        l_SecondBytes = l_pSystem->readStorageBytes();
    }
    if (l_Error.empty() && l_Code != 0) {
        l_Error = "the twin's set-up returned " + std::to_string(l_Code);
    }
    if (mayRun(a_State, l_Error)) {
        const std::string l_Target = l_pSystem->storagePath();
        const std::string l_Temporary = l_Target + ".tmp";
        tFlushesLeftOut l_LibraryFlushes(*l_Library.m_pCalls);
        tFlushesLeftOut l_FloorFlushes(nQORAPAL000::systemCalls());
        for (auto _ : a_State) {
            const std::chrono::steady_clock::time_point l_Start = std::chrono::steady_clock::now();
            const int32_t l_FirstCode = l_First();
            const int32_t l_RequestCode = l_FirstCode != 0 ? l_FirstCode : l_Second();
            a_State.SetIterationTime(secondsSince(l_Start));
            if (l_RequestCode != 0) {
                a_State.SkipWithError(("a request returned " + std::to_string(l_RequestCode)).c_str());
                break;
            }
            const std::chrono::steady_clock::time_point l_FloorStart = std::chrono::steady_clock::now();
            if (!replaceWithPlainCalls(l_Temporary, l_Target, l_FirstBytes) ||
                !replaceWithPlainCalls(l_Temporary, l_Target, l_SecondBytes)) {
                a_State.SkipWithError("a plain write failed");
                break;
            }
            addFloorTime(a_State, secondsSince(l_FloorStart));
        }
    }
    if (l_pSystem != nullptr) {
        l_Library.m_Finalize();
        delete l_pSystem;
    }
}

std::string name(tKind a_Kind, uint32_t a_Records, bool a_Floor, bool a_Unflushed = false)
{
    return std::string("persistent/") + (a_Unflushed ? "unflushed/" : "")
           + (a_Kind == kReservation ? "SetReservation/" : "SetRoute/") + std::to_string(a_Records)
           + (a_Floor ? "/floor" : "");
}

template <tKind tTheKind, uint32_t tRecords>
void requestOf(benchmark::State& a_State)
{
    request(a_State, tRecords, tTheKind);
}

template <tKind tTheKind, uint32_t tRecords>
void unflushedRequestOf(benchmark::State& a_State)
{
    requestUnflushed(a_State, tRecords, tTheKind);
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

template <tKind tTheKind>
void registerUnflushedKind(const char* a_pLabel)
{
    typedef void (*tFunction)(benchmark::State&);
    const tFunction l_Requests[] = {unflushedRequestOf<tTheKind, 10>, unflushedRequestOf<tTheKind, 100>,
                                    unflushedRequestOf<tTheKind, 1000>, unflushedRequestOf<tTheKind, 10000>};
    for (size_t l_Index = 0; l_Index < sizeof(kSizes) / sizeof(kSizes[0]); ++l_Index) {
        const uint32_t l_Records = kSizes[l_Index];
        addBenchmark(name(tTheKind, l_Records, false, true), l_Requests[l_Index])->UseManualTime();
        addRatioRow(std::string(a_pLabel) + ", " + withThousands(l_Records) + " records",
                    name(tTheKind, l_Records, false, true), name(tTheKind, l_Records, true, true), kUnflushedTarget);
    }
}

} // namespace

void registerPersistentBenchmarks()
{
    addHeading("Persistent handle (every request rewrites the storage file)");
    registerKind<kReservation>("SetReservation reserve + release");
    registerKind<kRoute>("SetRoute + ClearRoute");
    // Loaded now, before any benchmark sets the disk's root for the paths
    // the loader maps.
    unflushedLibrary();
    addHeading("Persistent handle, file and folder flushes left out on both sides (the CPU's part)");
    registerUnflushedKind<kReservation>("SetReservation reserve + release");
    registerUnflushedKind<kRoute>("SetRoute + ClearRoute");
}

} // namespace nQorBench
