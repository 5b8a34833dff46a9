// Stand-in trigger router driver that does nothing: every ChassisRoute_*
// entry point succeeds at once without state, record or lock, so that the
// benchmarks measure the library's own cost around a driver call. Each
// OpenChassis writes the handle 256.
#include <cstdint>

#include "triggerrouter/QorSimRouter.h"

#if defined(_WIN32)
#define QORSIM_DRIVER_EXPORT __declspec(dllexport)
#else
#define QORSIM_DRIVER_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_Initialize(void)
{
    return 0;
}

QORSIM_DRIVER_EXPORT void QORSIM_ROUTER_CALL ChassisRoute_Finalize(void)
{
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_OpenChassis(const char* a_Resource, uint32_t* a_pHandle)
{
    if (a_Resource == nullptr || a_pHandle == nullptr) {
        return -313901;
    }
    *a_pHandle = 256;
    return 0;
}

QORSIM_DRIVER_EXPORT void QORSIM_ROUTER_CALL ChassisRoute_CloseChassis(uint32_t)
{
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_SetRoute(uint32_t, int32_t, int32_t, int32_t, int32_t,
                                                                  int32_t)
{
    return 0;
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_ClearRoute(uint32_t, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_ClearAllRoutes(uint32_t)
{
    return 0;
}

QORSIM_DRIVER_EXPORT int32_t QORSIM_ROUTER_CALL ChassisRoute_NotifyPowerResumeEvent(uint32_t)
{
    return 0;
}

} // extern "C"
