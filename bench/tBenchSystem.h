// The simulated controller a benchmark runs on: a private disk (QOR_RT_ROOT)
// with the maker's three-segment chassis of examples/qor-3segment.json, the
// router driver that does nothing, chassis description files and stored
// settings generated to size. Benchmarks.
#ifndef QORPXITRM_BENCH_TBENCHSYSTEM_H
#define QORPXITRM_BENCH_TBENCHSYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "sim/qorsimdisk/QorSimDisk.h"

namespace nQorBench {

// The chassis of the simulated system, as the exported calls name it.
extern const char* const kOwnChassisKey;
// The key of own chassis a_Index (0 to 31) of a system of several; index 0
// is kOwnChassisKey.
std::string ownChassisKey(uint32_t a_Index);
// The router driver installed for it, as the library loads it.
extern const char* const kRouterPath;

// One stored reservation or route, for generated stored settings.
struct tStoredRecord {
    bool m_IsRoute;
    int32_t m_SourceBus;  // routes only
    int32_t m_Bus;        // the reserved line, or the route's destination
    int32_t m_Line;
};

// One chassis entry of the storage file.
struct tStoredEntry {
    std::string m_ChassisKey;
    std::string m_ClientLabel;
    std::vector<tStoredRecord> m_Records;
};

// Process set-up, once before any system is built: remembers the build's
// module folder and source tree (compiled-in defaults, or QOR_BENCH_BIN and
// QOR_SOURCE_DIR) and loads the quiet stand-in PXI query library (no call
// log, the system file parsed again only when it changed) from the module
// folder, so that the library's load by bare name finds it, for the whole
// run. False with a message on failure.
bool prepareProcess(std::string& a_rError);

// Entries of absent chassis of the maker, a_Records records in all, at most
// 16 per entry (a reservation on each line of buses 1 and 2, every fourth
// line also routed from bus 3). Keys "PXIeChassis(BENCH-nnnn, Qor,
// QorChassis-18)".
std::vector<tStoredEntry> absentEntries(uint32_t a_Records, uint32_t a_MaxPerEntry = 16);

// The text of a storage file holding a_Entries, printed as the library
// prints it (formatted cJSON, line feeds).
std::string storedSettingsText(const std::vector<tStoredEntry>& a_Entries);

class tBenchSystem {
public:
    // A fresh disk with a_DescriptionFiles chassis description files (the
    // chassis' own and a_DescriptionFiles - 1 of other models) and, when
    // a_StoredSettings is not empty, that storage file (written in text mode).
    // a_Chassis (1 to 32) copies of the chassis, numbered from 1, keyed by
    // ownChassisKey.
    // Sets QOR_RT_ROOT and QOR_SIM_SYSTEM and loads the installed router
    // driver, which so stays in memory while the system lives, as a driver
    // of a running controller does (the library's own loads and unloads of
    // it then cost no mapping of the file). Throws std::runtime_error when
    // the disk cannot be built.
    explicit tBenchSystem(uint32_t a_DescriptionFiles, const std::string& a_StoredSettings = std::string(),
                          uint32_t a_Chassis = 1);
    // The disk of a_SystemText as the simulated disk library builds it from
    // the stand-ins of a_StandIns, with nothing added and no driver loaded:
    // the disk every builder of a simulated disk must agree on. Throws
    // std::runtime_error when it cannot be built.
    tBenchSystem(const std::string& a_SystemText, const std::string& a_StandIns);
    // Restores the environment and removes the disk.
    ~tBenchSystem();
    tBenchSystem(const tBenchSystem&) = delete;
    tBenchSystem& operator=(const tBenchSystem&) = delete;

    const std::string& root() const { return m_Root; }
    // Native paths of the storage file and of every description file.
    std::string storagePath() const;
    const std::vector<std::string>& descriptionPaths() const { return m_Descriptions; }
    // The storage file's bytes as they are on disk; empty when absent.
    std::string readStorageBytes() const;

private:
    // Builds the disk of a_SystemText and points the process at it.
    void build(const std::string& a_SystemText, const std::string& a_StandIns);
    // Writes a file at a system path of the disk.
    void writeFile(const std::string& a_SystemPath, const std::string& a_Bytes);

    tQorSimDisk* m_pDisk; // built by the simulated disk library, removed with it
    std::string m_Root;
    std::string m_SearchVariable;     // the module search path's variable, as the library names it
    std::string m_PreviousSearchPath; // its value before the disk was attached
    bool m_HadSearchPath;
    std::vector<std::string> m_Descriptions;
    qordynlib::tModule m_Driver; // our load of the installed router driver, null when none
};

// The bytes of a file, read in binary; empty when it cannot be read.
std::string readFileBytes(const std::string& a_Path);
// Writes a_Bytes to a_Path in binary, parents created; throws
// std::runtime_error on failure.
void writeFileBytes(const std::string& a_Path, const std::string& a_Bytes);

} // namespace nQorBench

#endif // QORPXITRM_BENCH_TBENCHSYSTEM_H
