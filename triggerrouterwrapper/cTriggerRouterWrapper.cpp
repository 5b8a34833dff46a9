// Binding of one trigger router driver library. Trigger chassis and routing
// back-ends.
#include "triggerrouterwrapper/cTriggerRouterWrapper.h"

#include "qorapal/qorerr.h"

namespace nQORPXITRM_4_0_1 {

namespace {

const char* const kDriverFolder = "c:\\qor-rt\\system\\PXI\\drivers\\";

// Looks one entry point up with a status of its own: a missing entry point
// is no error until it is called.
template <class tFunction>
tFunction Bind(qordynlib::tModule a_Module, const char* a_Name)
{
    if (a_Module == nullptr) {
        return nullptr;
    }
    tJsonStatus l_Discarded;
    return qordynlib::symbolAs<tFunction>(a_Module, a_Name, l_Discarded);
}

} // namespace

cTriggerRouterWrapper::cTriggerRouterWrapper(const std::string& a_DriverName, tStatus& a_Status)
    : m_Module(nullptr),
      m_OpenChassis(nullptr),
      m_CloseChassis(nullptr),
      m_SetRoute(nullptr),
      m_ClearRoute(nullptr),
      m_ClearAllRoutes(nullptr),
      m_NotifyPowerResumeEvent(nullptr),
      m_Initialize(nullptr),
      m_Finalize(nullptr)
{
    if (a_Status.isError()) {
        return;
    }
    {
        const std::string l_Path = DriverPath(a_DriverName);
        tStatusTranslator l_Translator(a_Status);
        if (IsPlainDriverName(a_DriverName)) {
            m_Module = qordynlib::load(l_Path.c_str(), l_Translator.json());
        } else {
            // The name comes from a chassis description file; a name that
            // reaches outside the drivers folder is not a driver of this
            // system and is refused like a library that cannot be loaded.
            if (l_Translator.json().setWithSite(kQorPxiTrm_ErrorInvalidParameter, QOR_SITE("qorapalerr_invalidParameter"))) {
                l_Translator.json().appendString("path", l_Path.c_str());
            }
        }
    }
    m_OpenChassis = Bind<tOpenChassis>(m_Module, "ChassisRoute_OpenChassis");
    m_CloseChassis = Bind<tCloseChassis>(m_Module, "ChassisRoute_CloseChassis");
    m_SetRoute = Bind<tSetRoute>(m_Module, "ChassisRoute_SetRoute");
    m_ClearRoute = Bind<tClearRoute>(m_Module, "ChassisRoute_ClearRoute");
    m_ClearAllRoutes = Bind<tClearAllRoutes>(m_Module, "ChassisRoute_ClearAllRoutes");
    m_NotifyPowerResumeEvent = Bind<tNotifyPowerResumeEvent>(m_Module, "ChassisRoute_NotifyPowerResumeEvent");
    m_Initialize = Bind<tInitialize>(m_Module, "ChassisRoute_Initialize");
    m_Finalize = Bind<tFinalize>(m_Module, "ChassisRoute_Finalize");

    if (MayCall(m_Initialize != nullptr, a_Status)) {
        QOR_SET_STATUS(a_Status, m_Initialize());
    }
}

cTriggerRouterWrapper::~cTriggerRouterWrapper()
{
    if (m_Finalize != nullptr) {
        m_Finalize();
    }
    if (m_Module != nullptr) {
        qordynlib::unload(m_Module);
    }
}

std::string cTriggerRouterWrapper::DriverPath(const std::string& a_DriverName)
{
    return kDriverFolder + a_DriverName + ".dll";
}

bool cTriggerRouterWrapper::IsPlainDriverName(const std::string& a_DriverName)
{
    if (a_DriverName.empty() || a_DriverName == "..") {
        return false;
    }
    return a_DriverName.find_first_of("/\\:") == std::string::npos;
}

bool cTriggerRouterWrapper::MayCall(bool a_Bound, tStatus& a_Status)
{
    // A driver library that did not load has no entry points, so each call
    // on it is one on a missing entry point; the loader's own code went to
    // the construction's status only.
    if (!a_Bound) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorRouterEntryPointMissing);
    }
    return !a_Status.isError();
}

void cTriggerRouterWrapper::OpenChassis(const char* a_Resource, uint32_t* a_pHandle, tStatus& a_Status)
{
    if (MayCall(m_OpenChassis != nullptr, a_Status)) {
        QOR_SET_STATUS(a_Status, m_OpenChassis(a_Resource, a_pHandle));
    }
}

void cTriggerRouterWrapper::CloseChassis(uint32_t a_Handle)
{
    if (m_CloseChassis != nullptr) {
        m_CloseChassis(a_Handle);
    }
}

void cTriggerRouterWrapper::SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                     int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteMode,
                                     tStatus& a_Status)
{
    if (MayCall(m_SetRoute != nullptr, a_Status)) {
        QOR_SET_STATUS(a_Status,
                       m_SetRoute(a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode));
    }
}

void cTriggerRouterWrapper::ClearRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                       int32_t a_DestinationBus, int32_t a_DestinationLine, tStatus& a_Status)
{
    if (MayCall(m_ClearRoute != nullptr, a_Status)) {
        QOR_SET_STATUS(a_Status, m_ClearRoute(a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine));
    }
}

void cTriggerRouterWrapper::ClearAllRoutes(uint32_t a_Handle, tStatus& a_Status)
{
    if (MayCall(m_ClearAllRoutes != nullptr, a_Status)) {
        QOR_SET_STATUS(a_Status, m_ClearAllRoutes(a_Handle));
    }
}

void cTriggerRouterWrapper::NotifyPowerResumeEvent(uint32_t a_Handle, tStatus& a_Status)
{
    if (MayCall(m_NotifyPowerResumeEvent != nullptr, a_Status)) {
        QOR_SET_STATUS(a_Status, m_NotifyPowerResumeEvent(a_Handle));
    }
}

} // namespace nQORPXITRM_4_0_1
