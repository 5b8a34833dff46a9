// The requests through a handle that is not persistent, on the maker's
// chassis with three segments and the router driver that does nothing,
// beside their floor: per exported call the three locks every request
// takes (service, handle table, chassis), uncontended and nested, each the
// cheapest correct re-entrant lock; one lookup in an ordered map; and the
// work the rules require of the request: the driver call of a route, the
// label copy of a line's information, one array access and comparison per
// line of a multiple reservation and the scan of the chassis' lines by
// the clear-all, the handle table's search, insertion and removal of an
// open and a close. The process has started and joined a thread before
// (main.cpp), so that locks pay their atomic instructions as in any host
// service. Benchmarks.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "bench/Benchmarks.h"
#include "bench/tBenchTable.h"
#include "bench/tRunningService.h"
#include "qordynlib/qordynlib.h"
#include "qorapal/tJsonStatus.h"
#include "qorpxitrm.h"

namespace nQorBench {

namespace {

const double kLineTarget = 1.3;     // a request on one line
const double kManyLinesTarget = 1.5; // eight lines and their clear-all; an open and a close

typedef int32_t(QORPXITRM_CALL* tDriverSetRoute)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t(QORPXITRM_CALL* tDriverClearRoute)(uint32_t, int32_t, int32_t, int32_t, int32_t);

// The cheapest correct re-entrant lock: one compare-and-swap to take it, one
// store to give it back, the owner's own word for a nested hold. (It spins
// when taken by another thread; the floor is measured without contention.)
class tFloorLock {
public:
    tFloorLock() : m_Owner(nullptr), m_Depth(0) {}

    void acquire()
    {
        const void* const l_Self = &t_Token;
        if (m_Owner.load(std::memory_order_relaxed) == l_Self) {
            ++m_Depth;
            return;
        }
        const void* l_Free = nullptr;
        while (!m_Owner.compare_exchange_weak(l_Free, l_Self, std::memory_order_acquire,
                                              std::memory_order_relaxed)) {
            l_Free = nullptr;
        }
        m_Depth = 1;
    }

    void release()
    {
        if (--m_Depth == 0) {
            m_Owner.store(nullptr, std::memory_order_release);
        }
    }

private:
    static thread_local char t_Token; // its address names the thread
    std::atomic<const void*> m_Owner;
    uint32_t m_Depth;
};

thread_local char tFloorLock::t_Token = 0;

template <class tLockType>
class tFloorHold {
public:
    explicit tFloorHold(tLockType& a_Lock) : m_Lock(a_Lock) { m_Lock.acquire(); }
    ~tFloorHold() { m_Lock.release(); }
    tFloorHold(const tFloorHold&) = delete;
    tFloorHold& operator=(const tFloorHold&) = delete;

private:
    tLockType& m_Lock;
};

// The platform's re-entrant mutex behind the floor lock's interface, for
// the row that shows what the library's choice of lock costs.
class tPlatformFloorLock {
public:
    void acquire() { m_Mutex.lock(); }
    void release() { m_Mutex.unlock(); }

private:
    std::recursive_mutex m_Mutex;
};

// What a handle entry of the floor's table holds.
struct tFloorHandle {
    int32_t m_Chassis;
    bool m_Persistent;
};

const size_t kFloorLines = 24; // three segments of eight lines
const char kFloorLabel[] = "Bench Client";

// The least one exported call could do: take the service lock, the
// handle table's lock and the chassis' lock, find the handle in an ordered
// map, and what the request itself must do.
template <class tLockType>
class tFloorOf {
    typedef tFloorHold<tLockType> tHold;

public:
    tFloorOf() : m_System(1), m_Driver(nullptr), m_SetRoute(nullptr), m_ClearRoute(nullptr)
    {
        m_Handles[1] = tFloorHandle{1, false};
        for (int32_t& l_Owner : m_Owners) {
            l_Owner = 0;
        }
        tJsonStatus l_Status;
        m_Driver = qordynlib::load(kRouterPath, l_Status);
        m_SetRoute = qordynlib::symbolAs<tDriverSetRoute>(m_Driver, "ChassisRoute_SetRoute", l_Status);
        m_ClearRoute = qordynlib::symbolAs<tDriverClearRoute>(m_Driver, "ChassisRoute_ClearRoute", l_Status);
        if (l_Status.isError()) {
            m_Error = std::string("cannot bind the driver: ") + l_Status.detail();
        }
    }
    ~tFloorOf() { qordynlib::unload(m_Driver); }
    tFloorOf(const tFloorOf&) = delete;
    tFloorOf& operator=(const tFloorOf&) = delete;

    const std::string& error() const { return m_Error; }

    int32_t request(uint32_t a_Handle)
    {
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::const_iterator l_Found = m_Handles.find(a_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        return l_Found->second.m_Chassis - 1;
    }

    // A line's information: the request and the copy of its owner's label.
    int32_t lineInformation(uint32_t a_Handle, char* a_pLabel)
    {
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::const_iterator l_Found = m_Handles.find(a_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        std::memcpy(a_pLabel, kFloorLabel, sizeof(kFloorLabel));
        return l_Found->second.m_Chassis - 1;
    }

    // A request over a_Count lines: one array access and one comparison
    // per line.
    int32_t lines(uint32_t a_Handle, const int32_t* a_pBuses, const int32_t* a_pLines, int32_t a_Count,
                  int32_t a_Owner)
    {
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::const_iterator l_Found = m_Handles.find(a_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        for (int32_t l_Index = 0; l_Index < a_Count; ++l_Index) {
            int32_t& l_Owner = m_Owners[((a_pBuses[l_Index] - 1) * 8 + a_pLines[l_Index]) & 31];
            if (l_Owner == a_Owner) {
                return -4;
            }
            l_Owner = a_Owner;
        }
        benchmark::ClobberMemory();
        return l_Found->second.m_Chassis - 1;
    }

    // The clear-all: a scan of the chassis' lines for the client's.
    int32_t clearAll(uint32_t a_Handle, int32_t a_Owner)
    {
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::const_iterator l_Found = m_Handles.find(a_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        for (size_t l_Line = 0; l_Line < kFloorLines; ++l_Line) {
            if (m_Owners[l_Line] == a_Owner) {
                m_Owners[l_Line] = 0;
            }
        }
        benchmark::ClobberMemory();
        return l_Found->second.m_Chassis - 1;
    }

    // An open and a close: the smallest free handle searched and inserted,
    // then removed.
    int32_t openClose()
    {
        uint32_t l_Handle = 1;
        {
            tHold l_Service(m_ServiceLock);
            tHold l_Table(m_HandleLock);
            tHold l_Chassis(m_ChassisLock);
            for (std::map<uint32_t, tFloorHandle>::const_iterator l_Entry = m_Handles.begin();
                 l_Entry != m_Handles.end() && l_Entry->first == l_Handle; ++l_Entry) {
                ++l_Handle;
            }
            m_Handles.emplace(l_Handle, tFloorHandle{1, false});
        }
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::iterator l_Found = m_Handles.find(l_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        m_Handles.erase(l_Found);
        return 0;
    }

    int32_t setRoute(uint32_t a_Handle)
    {
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::const_iterator l_Found = m_Handles.find(a_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        return m_SetRoute(256, 1, 4, 2, 4, l_Found->second.m_Persistent ? 1 : 0);
    }

    int32_t clearRoute(uint32_t a_Handle)
    {
        tHold l_Service(m_ServiceLock);
        tHold l_Table(m_HandleLock);
        const std::map<uint32_t, tFloorHandle>::const_iterator l_Found = m_Handles.find(a_Handle);
        if (l_Found == m_Handles.end()) {
            return -3;
        }
        tHold l_Chassis(m_ChassisLock);
        return m_ClearRoute(256, 1, 4, 2, l_Found->second.m_Chassis + 3);
    }

private:
    tBenchSystem m_System;
    tLockType m_ServiceLock;
    tLockType m_HandleLock;
    tLockType m_ChassisLock;
    std::map<uint32_t, tFloorHandle> m_Handles;
    int32_t m_Owners[32];
    qordynlib::tModule m_Driver;
    tDriverSetRoute m_SetRoute;
    tDriverClearRoute m_ClearRoute;
    std::string m_Error;
};

typedef tFloorOf<tFloorLock> tFloor;

// Runs a_Body once per iteration; stops at the first non-zero result.
template <class tBody>
void runRequests(benchmark::State& a_State, tBody a_Body)
{
    for (auto _ : a_State) {
        const int32_t l_Code = a_Body();
        if (l_Code != 0) {
            a_State.SkipWithError(("a request returned " + std::to_string(l_Code)).c_str());
            break;
        }
    }
}

void lineInformation(benchmark::State& a_State)
{
    tRunningService l_Service(1);
    const uint32_t l_Handle = l_Service.open("Bench Client", 0);
    l_Service.expect(PXISA_ChassisTrig_SetReservation(l_Handle, 2, 3, 1), "SetReservation");
    l_Service.expect(PXISA_ChassisTrig_SetRoute(l_Handle, 1, 3, 2, 3), "SetRoute");
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    runRequests(a_State, [&] {
        int32_t l_State = 0;
        int32_t l_SourceBus = 0;
        int32_t l_SourceLine = 0;
        char l_Label[256];
        const int32_t l_Code = PXISA_ChassisTrig_GetLineInformation(l_Handle, 2, 3, &l_State, &l_SourceBus,
                                                                    &l_SourceLine, l_Label);
        benchmark::DoNotOptimize(l_Label);
        return l_Code != 0 ? l_Code : l_State - 2;
    });
}

void lineInformationFloor(benchmark::State& a_State)
{
    tFloor l_Floor;
    if (!mayRun(a_State, l_Floor.error())) {
        return;
    }
    runRequests(a_State, [&] {
        char l_Label[256];
        const int32_t l_Code = l_Floor.lineInformation(1, l_Label);
        benchmark::DoNotOptimize(l_Label);
        return l_Code;
    });
}

void lineInformationPlatformFloor(benchmark::State& a_State)
{
    tFloorOf<tPlatformFloorLock> l_Floor;
    if (!mayRun(a_State, l_Floor.error())) {
        return;
    }
    runRequests(a_State, [&] {
        char l_Label[256];
        const int32_t l_Code = l_Floor.lineInformation(1, l_Label);
        benchmark::DoNotOptimize(l_Label);
        return l_Code;
    });
}

void reservation(benchmark::State& a_State)
{
    tRunningService l_Service(1);
    const uint32_t l_Handle = l_Service.open("Bench Client", 0);
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    runRequests(a_State, [&] {
        const int32_t l_Code = PXISA_ChassisTrig_SetReservation(l_Handle, 1, 5, 1);
        return l_Code != 0 ? l_Code : PXISA_ChassisTrig_SetReservation(l_Handle, 1, 5, 0);
    });
}

void twoRequestsFloor(benchmark::State& a_State)
{
    tFloor l_Floor;
    if (!mayRun(a_State, l_Floor.error())) {
        return;
    }
    runRequests(a_State, [&] { return l_Floor.request(1) | l_Floor.request(1); });
}

void route(benchmark::State& a_State)
{
    tRunningService l_Service(1);
    const uint32_t l_Handle = l_Service.open("Bench Client", 0);
    l_Service.expect(PXISA_ChassisTrig_SetReservation(l_Handle, 2, 4, 1), "SetReservation");
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    runRequests(a_State, [&] {
        const int32_t l_Code = PXISA_ChassisTrig_SetRoute(l_Handle, 1, 4, 2, 4);
        return l_Code != 0 ? l_Code : PXISA_ChassisTrig_ClearRoute(l_Handle, 2, 4);
    });
}

void routeFloor(benchmark::State& a_State)
{
    tFloor l_Floor;
    if (!mayRun(a_State, l_Floor.error())) {
        return;
    }
    runRequests(a_State, [&] { return l_Floor.setRoute(1) | l_Floor.clearRoute(1); });
}

const int32_t kMultipleBuses[8] = {1, 1, 1, 1, 2, 2, 3, 3};
const int32_t kMultipleLines[8] = {0, 1, 2, 3, 0, 1, 6, 7};

// The floor of the eight lines and their clear-all.
void multipleFloor(benchmark::State& a_State)
{
    tFloor l_Floor;
    if (!mayRun(a_State, l_Floor.error())) {
        return;
    }
    runRequests(a_State, [&] {
        return l_Floor.lines(1, kMultipleBuses, kMultipleLines, 8, 1) | l_Floor.clearAll(1, 1);
    });
}

// Eight lines in one request, given back by the clear-all of the handle.
void reservationMultiple(benchmark::State& a_State)
{
    tRunningService l_Service(1);
    const uint32_t l_Handle = l_Service.open("Bench Client", 0);
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    runRequests(a_State, [&] {
        int32_t l_Failed = 0;
        const int32_t l_Code =
            PXISA_ChassisTrig_SetReservationMultiple(l_Handle, 8, kMultipleBuses, kMultipleLines, &l_Failed);
        return l_Code != 0 ? l_Code : PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle);
    });
}

void openCloseFloor(benchmark::State& a_State)
{
    tFloor l_Floor;
    if (!mayRun(a_State, l_Floor.error())) {
        return;
    }
    runRequests(a_State, [&] { return l_Floor.openClose(); });
}

// A second handle opened by key and closed while the first keeps the
// chassis open.
void openClose(benchmark::State& a_State)
{
    tRunningService l_Service(1);
    l_Service.open("Bench Client", 0);
    if (!mayRun(a_State, l_Service.error())) {
        return;
    }
    runRequests(a_State, [&] {
        uint32_t l_Handle = 0;
        const int32_t l_Code = QORPXI_ChassisTrig_OpenChassis(kOwnChassisKey, "Second Client", &l_Handle, 0);
        PXISA_ChassisTrig_CloseChassis(l_Handle);
        return l_Code;
    });
}

} // namespace

void registerRequestBenchmarks()
{
    addHeading("Requests through a handle (maker's chassis, 3 segments, driver that does nothing)");
    addBenchmark("request/GetLineInformation", lineInformation);
    addBenchmark("request/GetLineInformation/floor", lineInformationFloor);
    addRatioRow("GetLineInformation", "request/GetLineInformation", "request/GetLineInformation/floor",
                kLineTarget);
    addBenchmark("request/GetLineInformation/platform-lock floor", lineInformationPlatformFloor);
    addInfoRow("  floor with the platform's re-entrant mutex", "request/GetLineInformation",
               "request/GetLineInformation/platform-lock floor");
    addBenchmark("request/SetReservation", reservation);
    addBenchmark("request/TwoCalls/floor", twoRequestsFloor);
    addRatioRow("SetReservation reserve + release", "request/SetReservation", "request/TwoCalls/floor",
                kLineTarget);
    addBenchmark("request/SetRoute", route);
    addBenchmark("request/SetRoute/floor", routeFloor);
    addRatioRow("SetRoute + ClearRoute", "request/SetRoute", "request/SetRoute/floor", kLineTarget);
    addBenchmark("request/SetReservationMultiple", reservationMultiple);
    addBenchmark("request/Multiple/floor", multipleFloor);
    addRatioRow("SetReservationMultiple of 8 lines + ClearAll", "request/SetReservationMultiple",
                "request/Multiple/floor", kManyLinesTarget);
    addBenchmark("request/OpenClose", openClose);
    addBenchmark("request/OpenClose/floor", openCloseFloor);
    addRatioRow("open (by key) + close of a handle", "request/OpenClose", "request/OpenClose/floor",
                kManyLinesTarget);
}

} // namespace nQorBench
