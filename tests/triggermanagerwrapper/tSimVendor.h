// The test's own load of the stand-in vendor trigger manager: the same
// module instance the library under test loads by bare name, its control
// calls, and its standard calls for acting as another client. Test support
// of the vendor binding and the forwarding chassis.
#ifndef QORPXITRM_TESTS_TRIGGERMANAGERWRAPPER_TSIMVENDOR_H
#define QORPXITRM_TESTS_TRIGGERMANAGERWRAPPER_TSIMVENDOR_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "sim/vendortrigman/QorSimVendor.h"

namespace nQorTest {

const char* const kVendorLibrary = "vendortrigman.dll";
const char* const kVendorLibraryWithExtensions = "vendortrigman_ext.dll";
const char* const kVendorLibraryWithoutLineInformation = "vendortrigman_noline.dll";

// Entry point names as the stand-in records them.
const char* const kVendorOpen = "PXISA_ChassisTrig_OpenChassis";
const char* const kVendorClose = "PXISA_ChassisTrig_CloseChassis";
const char* const kVendorSetReservation = "PXISA_ChassisTrig_SetReservation";
const char* const kVendorSetReservationMultiple = "PXISA_ChassisTrig_SetReservationMultiple";
const char* const kVendorSetRoute = "PXISA_ChassisTrig_SetRoute";
const char* const kVendorClearRoute = "PXISA_ChassisTrig_ClearRoute";
const char* const kVendorGetLineInformation = "PXISA_ChassisTrig_GetLineInformation";
const char* const kVendorClearAll = "PXISA_ChassisTrig_ClearAllRoutesAndReservations";

// Loads the stand-in (keeping its state alive until destruction) and resets it.
class tSimVendor {
public:
    typedef int32_t(QORPXITRM_CALL* tOpen)(uint32_t, const char*, uint32_t*);
    typedef int32_t(QORPXITRM_CALL* tReserve)(uint32_t, int32_t, int32_t, int32_t);
    typedef int32_t(QORPXITRM_CALL* tRoute)(uint32_t, int32_t, int32_t, int32_t, int32_t);

    explicit tSimVendor(const char* a_pName = kVendorLibrary)
        : m_Module(nullptr),
          m_Reset(nullptr),
          m_LoseSession(nullptr),
          m_SetResult(nullptr),
          m_GetCallLog(nullptr),
          m_CallCount(nullptr),
          m_ConnectionCount(nullptr),
          m_GetLine(nullptr),
          m_Open(nullptr),
          m_Reserve(nullptr),
          m_Route(nullptr)
    {
        tJsonStatus l_Status;
        m_Module = qordynlib::load(a_pName, l_Status);
        m_Reset = qordynlib::symbolAs<tQorSimVendor_Reset>(m_Module, "QorSimVendor_Reset", l_Status);
        m_LoseSession = qordynlib::symbolAs<tQorSimVendor_LoseSession>(m_Module, "QorSimVendor_LoseSession", l_Status);
        m_SetResult = qordynlib::symbolAs<tQorSimVendor_SetResult>(m_Module, "QorSimVendor_SetResult", l_Status);
        m_GetCallLog = qordynlib::symbolAs<tQorSimVendor_GetCallLog>(m_Module, "QorSimVendor_GetCallLog", l_Status);
        m_CallCount = qordynlib::symbolAs<tQorSimVendor_CallCount>(m_Module, "QorSimVendor_CallCount", l_Status);
        m_ConnectionCount =
            qordynlib::symbolAs<tQorSimVendor_ConnectionCount>(m_Module, "QorSimVendor_ConnectionCount", l_Status);
        m_GetLine = qordynlib::symbolAs<tQorSimVendor_GetLine>(m_Module, "QorSimVendor_GetLine", l_Status);
        m_Open = qordynlib::symbolAs<tOpen>(m_Module, kVendorOpen, l_Status);
        m_Reserve = qordynlib::symbolAs<tReserve>(m_Module, kVendorSetReservation, l_Status);
        m_Route = qordynlib::symbolAs<tRoute>(m_Module, kVendorSetRoute, l_Status);
        if (l_Status.isError()) {
            ADD_FAILURE() << "stand-in " << a_pName << " not usable: " << l_Status.detail();
            qordynlib::unload(m_Module);
            m_Module = nullptr;
            return;
        }
        m_Reset();
    }

    ~tSimVendor() { unload(); }

    // Gives up the test's own load early (the stand-in forgets its state
    // once nobody else holds it); the control calls are unusable afterwards.
    void unload()
    {
        if (m_Module != nullptr) {
            m_Reset();
            qordynlib::unload(m_Module);
            m_Module = nullptr;
        }
    }

    tSimVendor(const tSimVendor&) = delete;
    tSimVendor& operator=(const tSimVendor&) = delete;

    bool usable() const { return m_Module != nullptr; }

    void loseSession() { m_LoseSession(); }
    void setResult(const char* a_pEntryPoint, int32_t a_Code) { m_SetResult(a_pEntryPoint, a_Code); }
    uint32_t callCount(const char* a_pEntryPoint) { return m_CallCount(a_pEntryPoint); }
    uint32_t connectionCount() { return m_ConnectionCount(); }

    std::string callLog()
    {
        uint32_t l_Length = m_GetCallLog(nullptr, 0);
        std::vector<char> l_Buffer(l_Length + 1);
        m_GetCallLog(l_Buffer.data(), static_cast<uint32_t>(l_Buffer.size()));
        return std::string(l_Buffer.data());
    }

    // The recorded calls, one entry per line of the log.
    std::vector<std::string> calls()
    {
        std::vector<std::string> l_Calls;
        std::string l_Log = callLog();
        size_t l_Start = 0;
        for (size_t l_End = l_Log.find('\n'); l_End != std::string::npos; l_End = l_Log.find('\n', l_Start)) {
            l_Calls.push_back(l_Log.substr(l_Start, l_End - l_Start));
            l_Start = l_End + 1;
        }
        return l_Calls;
    }

    // The stand-in's own view of a line: its state, source and owner.
    struct tLine {
        int32_t m_State;
        int32_t m_SourceBus;
        int32_t m_SourceLine;
        std::string m_Owner;
    };
    tLine line(uint32_t a_ChassisNumber, int32_t a_Bus, int32_t a_Line)
    {
        char l_Owner[256] = {0};
        tLine l_Line;
        l_Line.m_State = m_GetLine(a_ChassisNumber, a_Bus, a_Line, &l_Line.m_SourceBus, &l_Line.m_SourceLine, l_Owner);
        l_Line.m_Owner = l_Owner;
        return l_Line;
    }

    // The stand-in's standard calls, to act as a client of its own.
    int32_t open(uint32_t a_ChassisNumber, const char* a_pLabel, uint32_t* a_pHandle)
    {
        return m_Open(a_ChassisNumber, a_pLabel, a_pHandle);
    }
    int32_t reserve(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line) { return m_Reserve(a_Handle, a_Bus, a_Line, 1); }
    int32_t route(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine)
    {
        return m_Route(a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine);
    }

private:
    qordynlib::tModule m_Module;
    tQorSimVendor_Reset m_Reset;
    tQorSimVendor_LoseSession m_LoseSession;
    tQorSimVendor_SetResult m_SetResult;
    tQorSimVendor_GetCallLog m_GetCallLog;
    tQorSimVendor_CallCount m_CallCount;
    tQorSimVendor_ConnectionCount m_ConnectionCount;
    tQorSimVendor_GetLine m_GetLine;
    tOpen m_Open;
    tReserve m_Reserve;
    tRoute m_Route;
};

// Whether a module of that name is loaded in the process now.
inline bool isModuleLoaded(const char* a_pName)
{
    return qordynlib::findLoaded(a_pName) != nullptr;
}

} // namespace nQorTest

#endif // QORPXITRM_TESTS_TRIGGERMANAGERWRAPPER_TSIMVENDOR_H
