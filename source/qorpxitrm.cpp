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

extern "C" {

int32_t QORPXITRM_CALL PXISA_ChassisTrig_OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel,
                                                     uint32_t* a_pChassisHandle)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        if (!tServiceFrame::isAcceptedClientLabel(a_ClientLabel)) {
            return kPXISA_ErrorInvalidParameter;
        }
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->OpenChassis(a_ChassisNumber, a_ClientLabel, a_pChassisHandle, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

void QORPXITRM_CALL PXISA_ChassisTrig_CloseChassis(uint32_t a_ChassisHandle)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager != nullptr) {
            l_pManager->CloseChassis(a_ChassisHandle, l_Status);
        }
    } catch (const qorerr::Exception&) {
    } catch (const std::bad_alloc&) {
    } catch (...) {
    }
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                        int32_t a_Reserve)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->SetReservation(a_ChassisHandle, a_Bus, a_Line, a_Reserve, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservationMultiple(uint32_t a_ChassisHandle, int32_t a_Count,
                                                                const int32_t* a_pBuses, const int32_t* a_pLines,
                                                                int32_t* a_pFailedIndex)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->SetReservationMultiple(a_ChassisHandle, a_Count, a_pBuses, a_pLines, a_pFailedIndex, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                  int32_t a_DestinationBus, int32_t a_DestinationLine)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->SetRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, 0,
                             l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_DestinationBus,
                                                    int32_t a_DestinationLine)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->ClearRoute(a_ChassisHandle, a_DestinationBus, a_DestinationLine, l_Status, -1, -1);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_GetLineInformation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                            int32_t* a_pState, int32_t* a_pSourceBus,
                                                            int32_t* a_pSourceLine, char* a_pClientLabel)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->GetLineInformation(a_ChassisHandle, a_Bus, a_Line, a_pState, a_pSourceBus, a_pSourceLine,
                                       a_pClientLabel, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearAllRoutesAndReservations(uint32_t a_ChassisHandle)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->ClearAllRoutesAndReservations(a_ChassisHandle, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_OpenChassis(const char* a_ChassisId, const char* a_ClientLabel,
                                                      uint32_t* a_pChassisHandle, uint32_t a_Options)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->OpenChassisById(a_ChassisId, a_ClientLabel, a_pChassisHandle, a_Options, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                   int32_t a_DestinationBus, int32_t a_DestinationLine,
                                                   int32_t a_RouteFlag)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->SetRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                             a_RouteFlag, l_Status);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                     int32_t a_SourceLine, int32_t a_DestinationBus,
                                                     int32_t a_DestinationLine)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        cTriggerManagerCache* l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        l_pManager->ClearRoute(a_ChassisHandle, a_DestinationBus, a_DestinationLine, l_Status, a_SourceBus,
                               a_SourceLine);
        return l_Status.code;
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_InitializeService(void)
{
    tStatus l_Status;
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        return tServiceFrame::initialize(l_Status);
    } catch (const qorerr::Exception& l_Exception) {
        return tServiceFrame::resultAfterException(l_Status, l_Exception.code());
    } catch (const std::bad_alloc&) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    } catch (...) {
        return tServiceFrame::resultAfterException(l_Status, kQorPxiTrm_ErrorUnexpected);
    }
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_StartService(void)
{
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        return kQorPxiTrm_Success;
    } catch (...) {
        return kQorPxiTrm_Success;
    }
}

void QORPXITRM_CALL QORPXI_ChassisTrig_StopService(void)
{
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
    } catch (...) {
    }
}

void QORPXITRM_CALL QORPXI_ChassisTrig_FinalizeService(void)
{
    try {
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        tServiceFrame::finalize();
    } catch (...) {
    }
}

} // extern "C"
