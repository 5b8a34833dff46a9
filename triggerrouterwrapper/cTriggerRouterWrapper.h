// Binding of one trigger router driver library: loads it from the drivers
// folder, binds its ChassisRoute_* entry points and turns their return codes
// into status records. Trigger chassis and routing back-ends.
#ifndef QORPXITRM_TRIGGERROUTERWRAPPER_CTRIGGERROUTERWRAPPER_H
#define QORPXITRM_TRIGGERROUTERWRAPPER_CTRIGGERROUTERWRAPPER_H

#include <cstdint>
#include <string>

#include "qorapal/tStatus.h"
#include "qordynlib/qordynlib.h"

namespace nQORPXITRM_4_0_1 {

// No lock of its own: callers serialise (the own chassis under its lock, all
// under the process-wide lock). Every operation with a status records
// -313069 when the entry point is not bound -- the driver lacks it, or the
// library could not be loaded at all (or its name was refused), so that
// nothing is bound -- and otherwise the driver's own code (negative error,
// positive warning); nothing reaches the driver when the status already
// holds an error. Only the construction's status tells a library that did
// not load (the loader's -52005) from a missing entry point.
class cTriggerRouterWrapper {
public:
    typedef int32_t(QORDYNLIB_CALL* tOpenChassis)(const char* a_Resource, uint32_t* a_pHandle);
    typedef void(QORDYNLIB_CALL* tCloseChassis)(uint32_t a_Handle);
    typedef int32_t(QORDYNLIB_CALL* tSetRoute)(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                               int32_t a_DestinationBus, int32_t a_DestinationLine,
                                               int32_t a_RouteMode);
    typedef int32_t(QORDYNLIB_CALL* tClearRoute)(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                 int32_t a_DestinationBus, int32_t a_DestinationLine);
    typedef int32_t(QORDYNLIB_CALL* tClearAllRoutes)(uint32_t a_Handle);
    typedef int32_t(QORDYNLIB_CALL* tNotifyPowerResumeEvent)(uint32_t a_Handle);
    typedef int32_t(QORDYNLIB_CALL* tInitialize)();
    typedef void(QORDYNLIB_CALL* tFinalize)();

    // Loads "c:\qor-rt\system\PXI\drivers\" + a_DriverName + ".dll" (the
    // loader's -52005 on failure, detail dropped into a_Status), binds the
    // entry points that exist and calls ChassisRoute_Initialize (-313069
    // when the driver lacks it). A name that is not a plain file name (a
    // folder separator, a drive colon or a ".." part) is refused with -52005
    // and loads nothing. A wrapper whose construction failed stays usable:
    // its calls fail with -313069.
    cTriggerRouterWrapper(const std::string& a_DriverName, tStatus& a_Status);
    // ChassisRoute_Finalize when bound, then unloads the library.
    ~cTriggerRouterWrapper();
    cTriggerRouterWrapper(const cTriggerRouterWrapper&) = delete;
    cTriggerRouterWrapper& operator=(const cTriggerRouterWrapper&) = delete;

    // The path the driver of that name is loaded from.
    static std::string DriverPath(const std::string& a_DriverName);
    // True when a_DriverName names a file of the drivers folder only.
    static bool IsPlainDriverName(const std::string& a_DriverName);

    bool IsLoaded() const { return m_Module != nullptr; }

    void OpenChassis(const char* a_Resource, uint32_t* a_pHandle, tStatus& a_Status);
    // Whether the driver has ChassisRoute_CloseChassis.
    bool HasCloseChassis() const { return m_CloseChassis != nullptr; }
    // ChassisRoute_CloseChassis when bound; nothing otherwise. No status.
    void CloseChassis(uint32_t a_Handle);
    void SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, int32_t a_RouteMode, tStatus& a_Status);
    void ClearRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                    int32_t a_DestinationLine, tStatus& a_Status);
    void ClearAllRoutes(uint32_t a_Handle, tStatus& a_Status);
    void NotifyPowerResumeEvent(uint32_t a_Handle, tStatus& a_Status);

private:
    // Records -313069 when a_Bound is false; true when the call may go ahead.
    bool MayCall(bool a_Bound, tStatus& a_Status);

    qordynlib::tModule m_Module;  // null when not loaded
    tOpenChassis m_OpenChassis;
    tCloseChassis m_CloseChassis;
    tSetRoute m_SetRoute;
    tClearRoute m_ClearRoute;
    tClearAllRoutes m_ClearAllRoutes;
    tNotifyPowerResumeEvent m_NotifyPowerResumeEvent;
    tInitialize m_Initialize;
    tFinalize m_Finalize;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_TRIGGERROUTERWRAPPER_CTRIGGERROUTERWRAPPER_H
