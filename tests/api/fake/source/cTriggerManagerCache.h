// Test double of the trigger manager with the operations the service frame
// calls: each logs its call and does what the test asked for. Compiled in
// place of the real manager into the service frame's own test only.
#ifndef QORPXITRM_TESTS_API_FAKE_SOURCE_CTRIGGERMANAGERCACHE_H
#define QORPXITRM_TESTS_API_FAKE_SOURCE_CTRIGGERMANAGERCACHE_H

#include <cstdint>

#include "qorapal/tStatus.h"

namespace nQORPXITRM_4_0_1 {

class cTriggerManagerCache {
public:
    explicit cTriggerManagerCache(tStatus& a_Status);
    ~cTriggerManagerCache();
    cTriggerManagerCache(const cTriggerManagerCache&) = delete;
    cTriggerManagerCache& operator=(const cTriggerManagerCache&) = delete;

    void OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel, uint32_t* a_pHandle, tStatus& a_Status);
    void OpenChassisById(const char* a_ChassisId, const char* a_ClientLabel, uint32_t* a_pHandle, uint32_t a_Options,
                         tStatus& a_Status);
    void CloseChassis(uint32_t a_Handle, tStatus& a_Status);
    void SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve, tStatus& a_Status);
    void SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses, const int32_t* a_pLines,
                                int32_t* a_pFailedIndex, tStatus& a_Status);
    void SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, int32_t a_RouteFlag, tStatus& a_Status);
    void ClearRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                    int32_t a_DestinationLine, tStatus& a_Status);
    void GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus,
                            int32_t* a_pSourceLine, char* a_pClientLabel, tStatus& a_Status);
    void ClearAllRoutesAndReservations(uint32_t a_Handle, tStatus& a_Status);
    void ConvertIdentificationFile();
    void ApplyStoredStaticSettings();
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_TESTS_API_FAKE_SOURCE_CTRIGGERMANAGERCACHE_H
