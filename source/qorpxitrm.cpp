// The fifteen exported calls. Each takes the service lock, builds a fresh
// status record, hands it to the manager and returns the code it ends with;
// nothing thrown inside ever leaves an export. Service interface.
#include "qorpxitrm.h"

#include <new>

#include "qorapal/qorerr.h"
#include "qorapal/tLock.h"
#include "qorapal/tStatus.h"
#include "source/cTriggerManagerCache.h"
#include "source/tServiceFrame.h"

using nQORAPAL000::tLockHolder;
using nQORPXITRM_4_0_1::cTriggerManagerCache;
using nQORPXITRM_4_0_1::tServiceFrame;

namespace {

// One exported call: the service lock for its whole run and a fresh record;
// nothing thrown inside leaves it.
template <class tCall>
int32_t runExported(tCall&& a_Call) noexcept
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        return a_Call(l_Status);
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

// The common shape: -52003 while no manager exists, else the manager's
// operation and the code its record ends with.
template <class tOperation>
int32_t forwardToManager(tOperation&& a_Operation) noexcept
{
    return runExported([&](tStatus& a_Status) -> int32_t {
        cTriggerManagerCache* const l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        a_Operation(*l_pManager, a_Status);
        return a_Status.code;
    });
}

} // namespace

extern "C" {

int32_t QORPXITRM_CALL PXISA_ChassisTrig_OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel,
                                                     uint32_t* a_pChassisHandle)
{
    return runExported([&](tStatus& a_Status) -> int32_t {
        // Screened before the record is used and whether or not the service runs.
        if (!tServiceFrame::isAcceptedClientLabel(a_ClientLabel)) {
            return kPXISA_ErrorInvalidParameter;
        }
        cTriggerManagerCache* const l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->OpenChassis(a_ChassisNumber, a_ClientLabel, a_pChassisHandle, a_Status);
        return a_Status.code;
    });
}

void QORPXITRM_CALL PXISA_ChassisTrig_CloseChassis(uint32_t a_ChassisHandle)
{
    (void)forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.CloseChassis(a_ChassisHandle, a_Status);
    });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                        int32_t a_Reserve)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.SetReservation(a_ChassisHandle, a_Bus, a_Line, a_Reserve, a_Status);
    });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservationMultiple(uint32_t a_ChassisHandle, int32_t a_Count,
                                                                const int32_t* a_pBuses, const int32_t* a_pLines,
                                                                int32_t* a_pFailedIndex)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.SetReservationMultiple(a_ChassisHandle, a_Count, a_pBuses, a_pLines, a_pFailedIndex, a_Status);
    });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                  int32_t a_DestinationBus, int32_t a_DestinationLine)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.SetRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, 0,
                           a_Status);
    });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_DestinationBus,
                                                    int32_t a_DestinationLine)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.ClearRoute(a_ChassisHandle, a_DestinationBus, a_DestinationLine, a_Status, -1, -1);
    });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_GetLineInformation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                            int32_t* a_pState, int32_t* a_pSourceBus,
                                                            int32_t* a_pSourceLine, char* a_pClientLabel)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.GetLineInformation(a_ChassisHandle, a_Bus, a_Line, a_pState, a_pSourceBus, a_pSourceLine,
                                     a_pClientLabel, a_Status);
    });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearAllRoutesAndReservations(uint32_t a_ChassisHandle)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.ClearAllRoutesAndReservations(a_ChassisHandle, a_Status);
    });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_OpenChassis(const char* a_ChassisId, const char* a_ClientLabel,
                                                      uint32_t* a_pChassisHandle, uint32_t a_Options)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.OpenChassisById(a_ChassisId, a_ClientLabel, a_pChassisHandle, a_Options, a_Status);
    });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                   int32_t a_DestinationBus, int32_t a_DestinationLine,
                                                   int32_t a_RouteFlag)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.SetRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                           a_RouteFlag, a_Status);
    });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                     int32_t a_SourceLine, int32_t a_DestinationBus,
                                                     int32_t a_DestinationLine)
{
    return forwardToManager([&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
        a_Manager.ClearRoute(a_ChassisHandle, a_DestinationBus, a_DestinationLine, a_Status, a_SourceBus,
                             a_SourceLine);
    });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_InitializeService(void)
{
    return runExported([](tStatus& a_Status) { return tServiceFrame::initialize(a_Status); });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_StartService(void)
{
    (void)runExported([](tStatus&) { return static_cast<int32_t>(kQorPxiTrm_Success); });
    return kQorPxiTrm_Success;
}

void QORPXITRM_CALL QORPXI_ChassisTrig_StopService(void)
{
    (void)runExported([](tStatus&) { return static_cast<int32_t>(kQorPxiTrm_Success); });
}

void QORPXITRM_CALL QORPXI_ChassisTrig_FinalizeService(void)
{
    (void)runExported([](tStatus&) {
        tServiceFrame::finalize();
        return static_cast<int32_t>(kQorPxiTrm_Success);
    });
}

} // extern "C"
