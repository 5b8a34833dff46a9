// The test's own load of the stand-in trigger router driver: copied from the
// build's bin folder into the private disk's drivers folder and loaded from
// the very path the library loads it from, so both share one module
// instance; its control calls. Test support of the router binding and the
// own chassis.
#ifndef QORPXITRM_TESTS_TRIGGERROUTERWRAPPER_TSIMROUTER_H
#define QORPXITRM_TESTS_TRIGGERROUTERWRAPPER_TSIMROUTER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "sim/triggerrouter/QorSimRouter.h"
#include "support/tTestRoot.h"

namespace nQorTest {

const char* const kSimRouter = "qorsimrouter";
const char* const kSimRouterWithoutPowerResume = "qorsimrouter_nopower";
const char* const kSimRouterWithoutInitialize = "qorsimrouter_noinit";

const char* const kRouteInitialize = "ChassisRoute_Initialize";
const char* const kRouteFinalize = "ChassisRoute_Finalize";
const char* const kRouteOpen = "ChassisRoute_OpenChassis";
const char* const kRouteClose = "ChassisRoute_CloseChassis";
const char* const kRouteSet = "ChassisRoute_SetRoute";
const char* const kRouteClear = "ChassisRoute_ClearRoute";
const char* const kRouteClearAll = "ChassisRoute_ClearAllRoutes";
const char* const kRoutePowerResume = "ChassisRoute_NotifyPowerResumeEvent";

// One route as the simulated hardware holds it.
struct tSimRoute {
    int32_t m_SourceBus;
    int32_t m_SourceLine;
    int32_t m_DestinationBus;
    int32_t m_DestinationLine;
    int32_t m_RouteMode;

    bool operator==(const tSimRoute& a_Other) const
    {
        return m_SourceBus == a_Other.m_SourceBus && m_SourceLine == a_Other.m_SourceLine &&
               m_DestinationBus == a_Other.m_DestinationBus && m_DestinationLine == a_Other.m_DestinationLine &&
               m_RouteMode == a_Other.m_RouteMode;
    }
};

inline std::ostream& operator<<(std::ostream& a_Stream, const tSimRoute& a_Route)
{
    return a_Stream << "(" << a_Route.m_SourceBus << "," << a_Route.m_SourceLine << ")->(" << a_Route.m_DestinationBus
                    << "," << a_Route.m_DestinationLine << ") mode " << a_Route.m_RouteMode;
}

// The content of a file, read in binary; empty when it cannot be read.
inline std::string readBinaryFile(const std::string& a_Path)
{
    std::ifstream l_File(a_Path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(l_File), std::istreambuf_iterator<char>());
}

// Copies the stand-in a_DriverName (file a_DriverName + ".dll" of the bin
// folder named by QOR_TEST_BIN) to a_Relative below the test's root.
inline void installSimRouter(const tTestRoot& a_Root, const std::string& a_DriverName, const std::string& a_Relative)
{
    const char* l_pBin = std::getenv("QOR_TEST_BIN");
    ASSERT_NE(l_pBin, nullptr) << "QOR_TEST_BIN is not set";
    const std::string l_Image = readBinaryFile(std::string(l_pBin) + "/" + a_DriverName + ".dll");
    ASSERT_FALSE(l_Image.empty()) << "stand-in " << a_DriverName << " not built in " << l_pBin;
    a_Root.writeFile(a_Relative, l_Image);
}

// Installs the stand-in in the drivers folder of the root, loads it from the
// library's path and resets it; unloads it at destruction.
class tSimRouter {
public:
    tSimRouter(const tTestRoot& a_Root, const char* a_pDriverName = kSimRouter)
        : m_Module(nullptr),
          m_Reset(nullptr),
          m_SetResult(nullptr),
          m_SetResultOnCall(nullptr),
          m_GetCallLog(nullptr),
          m_CallCount(nullptr),
          m_GetConnections(nullptr),
          m_OpenHandleCount(nullptr)
    {
        installSimRouter(a_Root, a_pDriverName, std::string("qor-rt/system/PXI/drivers/") + a_pDriverName + ".dll");
        const std::string l_Path = std::string("c:\\qor-rt\\system\\PXI\\drivers\\") + a_pDriverName + ".dll";
        tJsonStatus l_Status;
        m_Module = qordynlib::load(l_Path.c_str(), l_Status);
        m_Reset = qordynlib::symbolAs<tQorSimRouter_Reset>(m_Module, "QorSimRouter_Reset", l_Status);
        m_SetResult = qordynlib::symbolAs<tQorSimRouter_SetResult>(m_Module, "QorSimRouter_SetResult", l_Status);
        m_SetResultOnCall =
            qordynlib::symbolAs<tQorSimRouter_SetResultOnCall>(m_Module, "QorSimRouter_SetResultOnCall", l_Status);
        m_GetCallLog = qordynlib::symbolAs<tQorSimRouter_GetCallLog>(m_Module, "QorSimRouter_GetCallLog", l_Status);
        m_CallCount = qordynlib::symbolAs<tQorSimRouter_CallCount>(m_Module, "QorSimRouter_CallCount", l_Status);
        m_GetConnections =
            qordynlib::symbolAs<tQorSimRouter_GetConnections>(m_Module, "QorSimRouter_GetConnections", l_Status);
        m_OpenHandleCount =
            qordynlib::symbolAs<tQorSimRouter_OpenHandleCount>(m_Module, "QorSimRouter_OpenHandleCount", l_Status);
        if (l_Status.isError()) {
            ADD_FAILURE() << "stand-in " << a_pDriverName << " not usable: " << l_Status.detail();
            qordynlib::unload(m_Module);
            m_Module = nullptr;
            return;
        }
        m_Reset();
    }

    ~tSimRouter()
    {
        if (m_Module != nullptr) {
            m_Reset();
            qordynlib::unload(m_Module);
        }
    }

    tSimRouter(const tSimRouter&) = delete;
    tSimRouter& operator=(const tSimRouter&) = delete;

    bool usable() const { return m_Module != nullptr; }
    void reset() { if (usable()) m_Reset(); }
    void setResult(const char* a_pEntry, int32_t a_Code) { if (usable()) m_SetResult(a_pEntry, a_Code); }
    void setResultOnCall(const char* a_pEntry, int32_t a_Code, uint32_t a_Nth)
    {
        if (usable()) m_SetResultOnCall(a_pEntry, a_Code, a_Nth);
    }
    uint32_t callCount(const char* a_pEntry) const { return usable() ? m_CallCount(a_pEntry) : 0; }
    uint32_t openHandleCount() const { return usable() ? m_OpenHandleCount() : 0; }

    // Every recorded call, one entry per line.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> l_Calls;
        if (!usable()) {
            return l_Calls;
        }
        const uint32_t l_Length = m_GetCallLog(nullptr, 0);
        std::string l_Text(l_Length + 1, '\0');
        m_GetCallLog(&l_Text[0], l_Length + 1);
        l_Text.resize(l_Length);
        std::istringstream l_Lines(l_Text);
        std::string l_Line;
        while (std::getline(l_Lines, l_Line)) {
            l_Calls.push_back(l_Line);
        }
        return l_Calls;
    }

    // The recorded calls from position a_First on.
    std::vector<std::string> callsFrom(size_t a_First) const
    {
        const std::vector<std::string> l_All = calls();
        return a_First < l_All.size() ? std::vector<std::string>(l_All.begin() + a_First, l_All.end())
                                      : std::vector<std::string>();
    }

    // The routes the simulated hardware of chassis a_Resource holds.
    std::vector<tSimRoute> connections(const std::string& a_Resource) const
    {
        std::vector<tSimRoute> l_Routes;
        if (!usable()) {
            return l_Routes;
        }
        const int32_t l_Count = m_GetConnections(a_Resource.c_str(), nullptr, 0);
        std::vector<int32_t> l_Values(static_cast<size_t>(l_Count) * 5 + 1);
        m_GetConnections(a_Resource.c_str(), l_Values.data(), l_Count);
        for (int32_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            const int32_t* l_pRoute = &l_Values[static_cast<size_t>(l_Index) * 5];
            l_Routes.push_back(tSimRoute{l_pRoute[0], l_pRoute[1], l_pRoute[2], l_pRoute[3], l_pRoute[4]});
        }
        return l_Routes;
    }

private:
    qordynlib::tModule m_Module;
    tQorSimRouter_Reset m_Reset;
    tQorSimRouter_SetResult m_SetResult;
    tQorSimRouter_SetResultOnCall m_SetResultOnCall;
    tQorSimRouter_GetCallLog m_GetCallLog;
    tQorSimRouter_CallCount m_CallCount;
    tQorSimRouter_GetConnections m_GetConnections;
    tQorSimRouter_OpenHandleCount m_OpenHandleCount;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_TRIGGERROUTERWRAPPER_TSIMROUTER_H
