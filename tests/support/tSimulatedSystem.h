// A whole simulated controller for one test: a private QOR_RT_ROOT disk
// built from a simulated-system file (chassis description files, other
// files, router drivers and the PCI bridge library in their folders),
// QOR_SIM_SYSTEM pointing at the file, and the controls of the stand-in PXI
// query and PCI bridge libraries. Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TSIMULATEDSYSTEM_H
#define QORPXITRM_TESTS_SUPPORT_TSIMULATEDSYSTEM_H

#include <cstdint>
#include <string>

#include "qordynlib/qordynlib.h"
#include "support/tTestRoot.h"

namespace nQorTest {

// Usage:
//   tSimulatedSystem l_System("qor-3segment.json");  // a file of examples/
//   l_System.addQpxiFault(R"({"entry":"qorqpxi_getStringAttribute","chassis":1,"slot":1,
//                             "attribute":"0x2006","code":-380756})");
//   ... call the library under test ...
//   EXPECT_EQ(0u, l_System.qpxiOpenHandles());
//
// Construction (failures are reported as test failures):
//   1. a fresh root folder, set as QOR_RT_ROOT (tTestRoot);
//   2. the controller disk built there from the system by the simulated
//      disk library (sim/qorsimdisk/QorSimDisk.h: the system file, the
//      description files, "files", the router drivers, the PCI bridge and
//      the bare-name stand-ins, all from the build's bin folder
//      QOR_TEST_BIN), and its system file named by QOR_SIM_SYSTEM;
//   3. the stand-in "qorqpxi.dll" loaded by bare name (found through
//      LD_LIBRARY_PATH or the program's folder) and reset, so that its
//      counters, log and faults start empty; it stays loaded until the
//      fixture ends, which keeps its state across the library's own loads.
// Destruction unloads what the fixture loaded, restores QOR_SIM_SYSTEM and
// removes the root folder.
class tSimulatedSystem {
public:
    // a_System: JSON text when it begins with '{' (after white space);
    // otherwise a file name, taken below the source tree's examples/ folder
    // (QOR_SOURCE_DIR) unless it is an absolute path.
    explicit tSimulatedSystem(const std::string& a_System);
    ~tSimulatedSystem();
    tSimulatedSystem(const tSimulatedSystem&) = delete;
    tSimulatedSystem& operator=(const tSimulatedSystem&) = delete;

    const tTestRoot& root() const { return m_Root; }
    // The path QOR_SIM_SYSTEM names.
    const std::string& systemFile() const { return m_SystemFile; }
    // Replaces the system file's content; sessions opened afterwards (of
    // either stand-in) see the new system. The disk is not rebuilt.
    void replaceSystem(const std::string& a_Json) const;

    // The build's bin folder (QOR_TEST_BIN) and a file of examples/.
    static std::string binFolder();
    static std::string examplePath(const std::string& a_Name);

    // PXI query stand-in (see sim/qorqpxi/QorSimQpxi.h).
    void resetQpxi() const;
    // Fails the test when the stand-in refuses the fault.
    void addQpxiFault(const std::string& a_FaultJson) const;
    void invalidateSessions() const;
    uint32_t qpxiCallCount(const char* a_EntryPoint) const;
    uint32_t qpxiOpenHandles() const;
    uint32_t qpxiOpenContainers() const;
    uint32_t qpxiUnknownCloses() const;
    std::string qpxiCallLog() const;

    // PCI bridge stand-in (see sim/qorpcibrd/QorSimPciBrd.h), loaded from
    // c:\qor-rt\system\qorpcibrd.dll at the first of these calls and kept
    // loaded until the fixture ends.
    void resetPciBrd();
    void addPciBrdFault(const std::string& a_FaultJson);
    uint32_t pciBrdCallCount(const char* a_EntryPoint);
    uint32_t pciBrdOpenSessions();
    std::string pciBrdCallLog();

private:
    void build(const std::string& a_Json);
    qordynlib::tSymbol qpxiSymbol(const char* a_pName) const;
    qordynlib::tSymbol pciBrdSymbol(const char* a_pName);

    tTestRoot m_Root;
    std::string m_SystemFile;
    bool m_HadPreviousSystem;
    std::string m_PreviousSystem;
    qordynlib::tModule m_Qpxi;   // the stand-in query library, loaded by the fixture
    qordynlib::tModule m_PciBrd; // the stand-in PCI bridge library, null until first used
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TSIMULATEDSYSTEM_H
