// The floor of a service start and stop: the work the design requires of
// them, made with plain calls. The storage file read and parsed with cJSON;
// the chassis description folder listed, each file read and split into
// lines; the PXI query library's calls the rules prescribe (a session, its
// chassis listed with a duplicated handle per item, each present chassis'
// key read once, and for each present chassis with stored reservations the
// identifier's attributes, slot 1, the slots listed for the entry bridge and
// again for the trigger buses); the router driver loaded once with the
// system loader directly, initialised, each such chassis opened, its routes
// cleared, its stored routes made, closed, and the driver finalised and
// unloaded. Benchmarks.
#ifndef QORPXITRM_BENCH_TSTARTFLOOR_H
#define QORPXITRM_BENCH_TSTARTFLOOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/tBenchSystem.h"
#include "qorapal/tJsonStatus.h"
#include "qordynlib/qordynlib.h"

namespace nQorBench {

class tStartFloor {
public:
    // Binds the query library (the one the process has loaded) and finds
    // the driver's native path on a_System's disk; error() tells a failure.
    explicit tStartFloor(const tBenchSystem& a_System);
    ~tStartFloor();
    tStartFloor(const tStartFloor&) = delete;
    tStartFloor& operator=(const tStartFloor&) = delete;

    const std::string& error() const { return m_Error; }

    // One start and stop; false when a file or an outside call failed.
    bool run();

private:
    // A stored reservation or route of a present chassis, as the floor
    // applies it.
    struct tRoute {
        int32_t m_SourceBus;
        int32_t m_SourceLine;
        int32_t m_Bus;
        int32_t m_Line;
    };
    struct tEntry {
        std::string m_Key;
        std::vector<tRoute> m_Routes;
    };

    bool readFiles();
    bool queryAndRoute();
    // Lists a container the way the rules do: each item duplicated into
    // the result and the listed handle closed.
    bool list(uint32_t a_Item, uint32_t a_Container, std::vector<uint32_t>& a_rItems);
    void closeAll(std::vector<uint32_t>& a_rItems);

    const tBenchSystem& m_System;
    std::string m_Folder;     // the chassis description folder, native
    std::string m_DriverPath; // the router driver, native
    qordynlib::tModule m_Query;
    std::string m_Error;

    // Working storage kept between runs, as a service keeps its own.
    std::string m_Text;
    std::vector<std::string> m_Lines;
    std::vector<tEntry> m_Entries;

    typedef uint32_t(QORDYNLIB_CALL* tOpenSession)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tGetU32)(uint32_t, uint32_t, tJsonStatus*);
    typedef const char*(QORDYNLIB_CALL* tGetString)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tGetContainer)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tBegin)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tNext)(uint32_t, uint32_t*, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tDuplicate)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tOpenSlot)(uint32_t, uint32_t, tJsonStatus*);
    typedef void(QORDYNLIB_CALL* tClose)(uint32_t);
    tOpenSession m_OpenSession = nullptr;
    tGetU32 m_GetU32 = nullptr;
    tGetString m_GetString = nullptr;
    tGetContainer m_GetContainer = nullptr;
    tBegin m_Begin = nullptr;
    tNext m_Next = nullptr;
    tBegin m_End = nullptr;
    tDuplicate m_Duplicate = nullptr;
    tOpenSlot m_OpenSlot = nullptr;
    tClose m_Destroy = nullptr;
    tClose m_Close = nullptr;
};

} // namespace nQorBench

#endif // QORPXITRM_BENCH_TSTARTFLOOR_H
