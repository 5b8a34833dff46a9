// Loading the trigger manager library through the project's loader and
// binding its fifteen exports by name. pxitrig tool.
#include "tools/pxitrig/cTriggerLibrary.h"

namespace nPxiTrig_1_0 {

#ifdef _WIN32
// Loads the trigger manager library and forwards each wrapper to the export bound for it. load
// fills m_Module and the pointer table m_Calls from the QORPXITRM_EXPORTS list, and unload empties
// both again. The wrappers call through that table without a test, so a successful load has to
// come first and the object must stay loaded while they are used.
const char* const cTriggerLibrary::kFileName = "qorpxitrm.dll";
#else
const char* const cTriggerLibrary::kFileName = "libqorpxitrm.so.4";
#endif

namespace {

// Takes the function type from the table member it fills, so the cast always matches the
// declaration of the export.
template <class tFunction>
void bindCall(qordynlib::tModule a_Module, const char* a_pName, tFunction& a_rCall, tJsonStatus& a_Status)
{
    a_rCall = reinterpret_cast<tFunction>(qordynlib::symbol(a_Module, a_pName, a_Status));
}

} // namespace

cTriggerLibrary::cTriggerLibrary() : m_Module(nullptr) {}

cTriggerLibrary::~cTriggerLibrary()
{
    unload();
}

// Replaces whatever was loaded: the previous library is gone even when the new one fails. On
// failure m_Name keeps its old value.
bool cTriggerLibrary::load(const std::string& a_Name, std::string& a_rError)
{
    unload();
    tJsonStatus l_Status;
    m_Module = qordynlib::load(a_Name.c_str(), l_Status);
// Inside the macro a_Name is the macro's parameter, the export's name, not this method's argument.
// One list thus yields both the lookup string and the table member.
#define QOR_PXITRIG_BIND_CALL(a_Name) bindCall(m_Module, #a_Name, m_Calls.a_Name, l_Status);
    QORPXITRM_EXPORTS(QOR_PXITRIG_BIND_CALL)
#undef QOR_PXITRIG_BIND_CALL
    if (l_Status.isError()) {
        // The text is taken before unload. One check serves the load and all lookups, which relies
        // on l_Status keeping an earlier error.
        a_rError = l_Status.detail();
        unload();
        return false;
    }
    m_Name = a_Name;
    return true;
}

void cTriggerLibrary::unload()
{
    if (m_Module != nullptr) {
        qordynlib::unload(m_Module);
        m_Module = nullptr;
    }
    // Resets the pointers even when no module was loaded, so no address into an unloaded library
    // remains.
    m_Calls = tCalls();
}

int32_t cTriggerLibrary::OpenChassis(uint32_t a_ChassisNumber, const char* a_pLabel, uint32_t* a_pHandle) const
{
    return m_Calls.PXISA_ChassisTrig_OpenChassis(a_ChassisNumber, a_pLabel, a_pHandle);
}

void cTriggerLibrary::CloseChassis(uint32_t a_Handle) const
{
    m_Calls.PXISA_ChassisTrig_CloseChassis(a_Handle);
}

// cTriggerService passes 1 in a_Reserve to reserve a line and 0 to release it.
int32_t cTriggerLibrary::SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve) const
{
    return m_Calls.PXISA_ChassisTrig_SetReservation(a_Handle, a_Bus, a_Line, a_Reserve);
}

int32_t cTriggerLibrary::SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses,
                                                const int32_t* a_pLines, int32_t* a_pFailedIndex) const
{
    return m_Calls.PXISA_ChassisTrig_SetReservationMultiple(a_Handle, a_Count, a_pBuses, a_pLines, a_pFailedIndex);
}

int32_t cTriggerLibrary::SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                  int32_t a_DestinationBus, int32_t a_DestinationLine) const
{
    return m_Calls.PXISA_ChassisTrig_SetRoute(a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine);
}

int32_t cTriggerLibrary::ClearRoute(uint32_t a_Handle, int32_t a_DestinationBus, int32_t a_DestinationLine) const
{
    return m_Calls.PXISA_ChassisTrig_ClearRoute(a_Handle, a_DestinationBus, a_DestinationLine);
}

// cTriggerService passes null for a_pLabel when it needs only the state and the source of a line.
int32_t cTriggerLibrary::GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                                            int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pLabel) const
{
    return m_Calls.PXISA_ChassisTrig_GetLineInformation(a_Handle, a_Bus, a_Line, a_pState, a_pSourceBus, a_pSourceLine,
                                                        a_pLabel);
}

int32_t cTriggerLibrary::ClearAllRoutesAndReservations(uint32_t a_Handle) const
{
    return m_Calls.PXISA_ChassisTrig_ClearAllRoutesAndReservations(a_Handle);
}

// Bound to the QORPXI open, which takes a chassis key and options; OpenChassis takes a number.
// cTriggerService passes option 1 for a persistent handle.
int32_t cTriggerLibrary::OpenChassisById(const char* a_pChassisId, const char* a_pLabel, uint32_t* a_pHandle,
                                         uint32_t a_Options) const
{
    return m_Calls.QORPXI_ChassisTrig_OpenChassis(a_pChassisId, a_pLabel, a_pHandle, a_Options);
}

int32_t cTriggerLibrary::SetRouteExtended(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                          int32_t a_DestinationBus, int32_t a_DestinationLine,
                                          int32_t a_RouteFlag) const
{
    return m_Calls.QORPXI_ChassisTrig_SetRoute(a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                                               a_RouteFlag);
}

// Names the source as well, whereas ClearRoute names only the destination.
int32_t cTriggerLibrary::ClearRouteExtended(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                            int32_t a_DestinationBus, int32_t a_DestinationLine) const
{
    return m_Calls.QORPXI_ChassisTrig_ClearRoute(a_Handle, a_SourceBus, a_SourceLine, a_DestinationBus,
                                                 a_DestinationLine);
}

int32_t cTriggerLibrary::InitializeService() const
{
    return m_Calls.QORPXI_ChassisTrig_InitializeService();
}

int32_t cTriggerLibrary::StartService() const
{
    return m_Calls.QORPXI_ChassisTrig_StartService();
}

void cTriggerLibrary::StopService() const
{
    m_Calls.QORPXI_ChassisTrig_StopService();
}

void cTriggerLibrary::FinalizeService() const
{
    m_Calls.QORPXI_ChassisTrig_FinalizeService();
}

} // namespace nPxiTrig_1_0
