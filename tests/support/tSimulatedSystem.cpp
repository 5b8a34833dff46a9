// Builds a private controller disk from a simulated-system file and reaches
// the controls of the stand-in PXI query and PCI bridge libraries. Test
// support.
#include "support/tSimulatedSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "qorapal/tJsonStatus.h"
#include "sim/qorpcibrd/QorSimPciBrd.h"
#include "sim/qorqpxi/QorSimQpxi.h"
#include "sim/qorsimdisk/QorSimDisk.h"

namespace nQorTest {

namespace {

// Names the variable through which the fixture publishes its system file: the constructor saves
// the old value, build() overwrites it and the destructor puts it back.
const char kSystemVariable[] = "QOR_SIM_SYSTEM";

// Reads in binary mode, so line ends arrive unchanged. A file that cannot be opened is reported as
// a test failure, yet the function goes on and returns an empty text.
std::string readText(const std::string& a_Path)
{
    std::ifstream l_Stream(std::filesystem::path(a_Path), std::ios::binary);
    EXPECT_TRUE(l_Stream.good()) << "cannot read " << a_Path;
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

// Looks only at the first character that is not white space and parses nothing: "\n {" counts as
// JSON, "qor-3segment.json" as a file name. An empty or blank text gives npos and so also counts
// as a file name.
bool looksLikeJson(const std::string& a_Text)
{
    const size_t l_First = a_Text.find_first_not_of(" \t\r\n");
    return l_First != std::string::npos && a_Text[l_First] == '{';
}

} // namespace

tSimulatedSystem::tSimulatedSystem(const std::string& a_System)
    : m_HadPreviousSystem(false), m_Qpxi(nullptr), m_PciBrd(nullptr)
{
    // This must come before build(), which overwrites the variable. The value is copied because
    // the pointer from getenv may not survive a later change of the environment; the flag tells an
    // unset variable from one set to an empty text.
    const char* l_pPrevious = std::getenv(kSystemVariable);
    if (l_pPrevious != nullptr) {
        m_HadPreviousSystem = true;
        m_PreviousSystem = l_pPrevious;
    }
    build(looksLikeJson(a_System) ? a_System : readText(examplePath(a_System)));
}

// This body runs before the members are destroyed, so both libraries are unloaded while m_Root
// still exists. A null module was never loaded, or failed to load, and is skipped.
tSimulatedSystem::~tSimulatedSystem()
{
    if (m_PciBrd != nullptr) {
        qordynlib::unload(m_PciBrd);
    }
    if (m_Qpxi != nullptr) {
        qordynlib::unload(m_Qpxi);
    }
    setEnvironment(kSystemVariable, m_HadPreviousSystem ? m_PreviousSystem.c_str() : nullptr);
}

std::string tSimulatedSystem::binFolder()
{
    // A missing variable fails the test without stopping it; "." then stands in, so that no null
    // pointer reaches std::string.
    const char* l_pBin = std::getenv("QOR_TEST_BIN");
    EXPECT_TRUE(l_pBin != nullptr) << "QOR_TEST_BIN is not set";
    return l_pBin != nullptr ? std::string(l_pBin) : std::string(".");
}

std::string tSimulatedSystem::examplePath(const std::string& a_Name)
{
    // An absolute path is returned unchanged. With QOR_SOURCE_DIR set to /src, "qor-3segment.json"
    // becomes /src/examples/qor-3segment.json.
    const std::filesystem::path l_Name(a_Name);
    if (l_Name.is_absolute()) {
        return a_Name;
    }
    const char* l_pSource = std::getenv("QOR_SOURCE_DIR");
    EXPECT_TRUE(l_pSource != nullptr) << "QOR_SOURCE_DIR is not set";
    return (std::filesystem::path(l_pSource != nullptr ? l_pSource : ".") / "examples" / l_Name).string();
}

void tSimulatedSystem::build(const std::string& a_Json)
{
    // The disk is built by the one library that builds every simulated
    // disk, into the root QOR_RT_ROOT names; of the variables that point a
    // process at it only QOR_SIM_SYSTEM is set here: the stand-in query
    // library is the one of the bin folder, loaded below.
    tQorSimDisk* l_pDisk = nullptr;
    char l_Error[1024];
    const int32_t l_Code = QorSimDisk_Create(m_Root.path().c_str(), 0, a_Json.c_str(), binFolder().c_str(), &l_pDisk,
                                             l_Error, sizeof(l_Error));
    // Only a negative code counts as failure. The check does not end the function, so the null
    // test of l_pDisk below decides which path is used.
    EXPECT_LE(0, l_Code) << "cannot build the simulated disk: " << l_Error;
    if (l_pDisk != nullptr) {
        // The path is asked for while the disk object still exists and kept in the fixture's own
        // string, since the object is destroyed on the next line.
        m_SystemFile = QorSimDisk_Path(l_pDisk, QORSIMDISK_SYSTEM_FILE);
        QorSimDisk_Destroy(l_pDisk);
    } else {
        m_SystemFile = m_Root.pathOf("qorsim/system.json");
    }
    setEnvironment(kSystemVariable, m_SystemFile.c_str());

    tJsonStatus l_Status;
    m_Qpxi = qordynlib::load("qorqpxi.dll", l_Status);
    EXPECT_TRUE(m_Qpxi != nullptr) << "cannot load the stand-in qorqpxi.dll: " << l_Status.detail();
    // If the load above failed, this reports a further test failure through qpxiSymbol() and calls
    // nothing.
    resetQpxi();
}

void tSimulatedSystem::replaceSystem(const std::string& a_Json) const
{
    // Neither m_SystemFile nor the environment variable changes here; only the text below the root
    // is written.
    m_Root.writeFile("qorsim/system.json", a_Json);
}

// Never loads the library itself, which build() has to have done. Null comes back only together
// with a reported test failure, so callers merely skip their call.
qordynlib::tSymbol tSimulatedSystem::qpxiSymbol(const char* a_pName) const
{
    if (m_Qpxi == nullptr) {
        ADD_FAILURE() << "the stand-in qorqpxi.dll is not loaded";
        return nullptr;
    }
    tJsonStatus l_Status;
    const qordynlib::tSymbol l_Symbol = qordynlib::symbol(m_Qpxi, a_pName, l_Status);
    EXPECT_TRUE(l_Symbol != nullptr) << "qorqpxi.dll lacks " << a_pName;
    return l_Symbol;
}

// Loads the library on first use, which is why this and its callers are not const. After a failed
// load m_PciBrd stays null, so the next call tries again.
qordynlib::tSymbol tSimulatedSystem::pciBrdSymbol(const char* a_pName)
{
    if (m_PciBrd == nullptr) {
        tJsonStatus l_Status;
        m_PciBrd = qordynlib::load("c:\\qor-rt\\system\\qorpcibrd.dll", l_Status);
        if (m_PciBrd == nullptr) {
            ADD_FAILURE() << "cannot load the stand-in qorpcibrd.dll: " << l_Status.detail();
            return nullptr;
        }
    }
    tJsonStatus l_Status;
    const qordynlib::tSymbol l_Symbol = qordynlib::symbol(m_PciBrd, a_pName, l_Status);
    EXPECT_TRUE(l_Symbol != nullptr) << "qorpcibrd.dll lacks " << a_pName;
    return l_Symbol;
}

namespace {

// Calls a control function found by the lookup (which has already failed
// the test when it is missing); 0 without one.
template <class tFunction, class... tArguments>
uint32_t callControl(qordynlib::tSymbol a_Symbol, tArguments... a_Arguments)
{
    // Nothing checks this cast: tFunction must match the real signature of the function looked up.
    // It is named by the caller, while the argument types are deduced.
    const tFunction l_pFunction = reinterpret_cast<tFunction>(a_Symbol);
    return l_pFunction != nullptr ? l_pFunction(a_Arguments...) : 0u;
}

} // namespace

void tSimulatedSystem::resetQpxi() const
{
    const tQorSimQpxi_Reset l_pReset = reinterpret_cast<tQorSimQpxi_Reset>(qpxiSymbol("QorSimQpxi_Reset"));
    if (l_pReset != nullptr) {
        l_pReset();
    }
}

void tSimulatedSystem::addQpxiFault(const std::string& a_FaultJson) const
{
    const tQorSimQpxi_AddFault l_pAdd = reinterpret_cast<tQorSimQpxi_AddFault>(qpxiSymbol("QorSimQpxi_AddFault"));
    if (l_pAdd != nullptr) {
        EXPECT_EQ(0, l_pAdd(a_FaultJson.c_str())) << "qorqpxi.dll refuses the fault " << a_FaultJson;
    }
}

void tSimulatedSystem::invalidateSessions() const
{
    const tQorSimQpxi_InvalidateSessions l_pInvalidate =
        reinterpret_cast<tQorSimQpxi_InvalidateSessions>(qpxiSymbol("QorSimQpxi_InvalidateSessions"));
    if (l_pInvalidate != nullptr) {
        l_pInvalidate();
    }
}

// A 0 may also mean that the control was not found, but the test has then already failed.
uint32_t tSimulatedSystem::qpxiCallCount(const char* a_EntryPoint) const
{
    return callControl<tQorSimQpxi_CallCount>(qpxiSymbol("QorSimQpxi_CallCount"), a_EntryPoint);
}

uint32_t tSimulatedSystem::qpxiOpenHandles() const
{
    return callControl<tQorSimQpxi_OpenHandleCount>(qpxiSymbol("QorSimQpxi_OpenHandleCount"));
}

uint32_t tSimulatedSystem::qpxiOpenContainers() const
{
    return callControl<tQorSimQpxi_OpenContainerCount>(qpxiSymbol("QorSimQpxi_OpenContainerCount"));
}

uint32_t tSimulatedSystem::qpxiUnknownCloses() const
{
    return callControl<tQorSimQpxi_UnknownCloseCount>(qpxiSymbol("QorSimQpxi_UnknownCloseCount"));
}

std::string tSimulatedSystem::qpxiCallLog() const
{
    const tQorSimQpxi_GetCallLog l_pGet =
        reinterpret_cast<tQorSimQpxi_GetCallLog>(qpxiSymbol("QorSimQpxi_GetCallLog"));
    if (l_pGet == nullptr) {
        return std::string();
    }
    // The first call, without a buffer, gives the size needed and the second fills it. A result of
    // 120 makes 121 zeroed bytes, so the text has room for a terminator; the returned string ends
    // at the first zero byte.
    std::vector<char> l_Buffer(l_pGet(nullptr, 0) + 1u);
    l_pGet(l_Buffer.data(), static_cast<uint32_t>(l_Buffer.size()));
    return std::string(l_Buffer.data());
}

void tSimulatedSystem::resetPciBrd()
{
    const tQorSimPciBrd_Reset l_pReset = reinterpret_cast<tQorSimPciBrd_Reset>(pciBrdSymbol("QorSimPciBrd_Reset"));
    if (l_pReset != nullptr) {
        l_pReset();
    }
}

void tSimulatedSystem::addPciBrdFault(const std::string& a_FaultJson)
{
    const tQorSimPciBrd_AddFault l_pAdd =
        reinterpret_cast<tQorSimPciBrd_AddFault>(pciBrdSymbol("QorSimPciBrd_AddFault"));
    if (l_pAdd != nullptr) {
        EXPECT_EQ(0, l_pAdd(a_FaultJson.c_str())) << "qorpcibrd.dll refuses the fault " << a_FaultJson;
    }
}

uint32_t tSimulatedSystem::pciBrdCallCount(const char* a_EntryPoint)
{
    return callControl<tQorSimPciBrd_CallCount>(pciBrdSymbol("QorSimPciBrd_CallCount"), a_EntryPoint);
}

// Asking for the count loads the library if no earlier call did.
uint32_t tSimulatedSystem::pciBrdOpenSessions()
{
    return callControl<tQorSimPciBrd_OpenSessionCount>(pciBrdSymbol("QorSimPciBrd_OpenSessionCount"));
}

std::string tSimulatedSystem::pciBrdCallLog()
{
    const tQorSimPciBrd_GetCallLog l_pGet =
        reinterpret_cast<tQorSimPciBrd_GetCallLog>(pciBrdSymbol("QorSimPciBrd_GetCallLog"));
    if (l_pGet == nullptr) {
        return std::string();
    }
    // Sized by a first call without a buffer, as in qpxiCallLog(); a size of 0 still leaves one
    // zero byte, which gives an empty string.
    std::vector<char> l_Buffer(l_pGet(nullptr, 0) + 1u);
    l_pGet(l_Buffer.data(), static_cast<uint32_t>(l_Buffer.size()));
    return std::string(l_Buffer.data());
}

} // namespace nQorTest
