/* Control interface of the stand-in trigger router driver. A test loads the
 * stand-in from the very path the library under test loads it from (one
 * module instance per process) and reaches these calls by symbol lookup; it
 * keeps its own load for as long as it wants the stand-in's state to live,
 * since unloading the last load forgets it. */
#ifndef QORPXITRM_SIM_TRIGGERROUTER_QORSIMROUTER_H
#define QORPXITRM_SIM_TRIGGERROUTER_QORSIMROUTER_H

#include <stdint.h>

#if defined(_WIN32)
#define QORSIM_ROUTER_CALL __cdecl
#if defined(QORSIM_ROUTER_COMPILE)
#define QORSIM_ROUTER_EXPORT __declspec(dllexport)
#else
#define QORSIM_ROUTER_EXPORT
#endif
#else
#define QORSIM_ROUTER_CALL
#if defined(QORSIM_ROUTER_COMPILE)
#define QORSIM_ROUTER_EXPORT __attribute__((visibility("default")))
#else
#define QORSIM_ROUTER_EXPORT
#endif
#endif

/* Codes the stand-in answers on its own. */
#define QORSIM_ROUTER_BAD_HANDLE (-313900)     /* handle never opened, or closed */
#define QORSIM_ROUTER_NULL_ARGUMENT (-313901)  /* resource or handle pointer missing */
#define QORSIM_ROUTER_DOUBLE_DRIVE (-313902)   /* destination already driven (not two mode-1 routes) */
#define QORSIM_ROUTER_NOT_CONNECTED (-313903)  /* cleared route does not exist */
#define QORSIM_ROUTER_BAD_LINE (-313904)       /* line outside 0 to 7 */
#define QORSIM_ROUTER_SAME_BUS (-313905)       /* source and destination on one bus */

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every connection, handle, recorded call and scripted result;
 * handles count again from 256. */
typedef void(QORSIM_ROUTER_CALL* tQorSimRouter_Reset)(void);
/* From now on the named ChassisRoute_* entry point answers a_Code: a
 * negative code refuses the call and changes nothing; a positive code lets
 * the call work and returns the warning (a failure of the call itself still
 * wins); 0 restores normal answers. */
typedef void(QORSIM_ROUTER_CALL* tQorSimRouter_SetResult)(const char* a_EntryPoint, int32_t a_Code);
/* The a_Nth call from now (1 = the next) of the named entry point answers
 * a_Code once, as SetResult would. */
typedef void(QORSIM_ROUTER_CALL* tQorSimRouter_SetResultOnCall)(const char* a_EntryPoint, int32_t a_Code,
                                                                 uint32_t a_Nth);
/* Every call received so far, one line each, ended by a line feed:
 * "ChassisRoute_Name(arguments)=code" ("=code" absent for the calls without
 * result; OpenChassis lists the resource text and the handle written, or -
 * when none was). Copies at most a_Size - 1 characters and a NUL; returns
 * the full length. */
typedef uint32_t(QORSIM_ROUTER_CALL* tQorSimRouter_GetCallLog)(char* a_pBuffer, uint32_t a_Size);
/* Number of calls of the named entry point received so far. */
typedef uint32_t(QORSIM_ROUTER_CALL* tQorSimRouter_CallCount)(const char* a_EntryPoint);
/* The routes the simulated hardware of the chassis a_Resource holds now, in
 * the order made: five values each (source bus, source line, destination
 * bus, destination line, route mode), at most a_MaxRoutes written. Returns
 * the number held. */
typedef int32_t(QORSIM_ROUTER_CALL* tQorSimRouter_GetConnections)(const char* a_Resource, int32_t* a_pValues,
                                                                  int32_t a_MaxRoutes);
/* Number of handles open now. */
typedef uint32_t(QORSIM_ROUTER_CALL* tQorSimRouter_OpenHandleCount)(void);

#if defined(QORSIM_ROUTER_COMPILE)
QORSIM_ROUTER_EXPORT void QORSIM_ROUTER_CALL QorSimRouter_Reset(void);
QORSIM_ROUTER_EXPORT void QORSIM_ROUTER_CALL QorSimRouter_SetResult(const char* a_EntryPoint, int32_t a_Code);
QORSIM_ROUTER_EXPORT void QORSIM_ROUTER_CALL QorSimRouter_SetResultOnCall(const char* a_EntryPoint, int32_t a_Code,
                                                                          uint32_t a_Nth);
QORSIM_ROUTER_EXPORT uint32_t QORSIM_ROUTER_CALL QorSimRouter_GetCallLog(char* a_pBuffer, uint32_t a_Size);
QORSIM_ROUTER_EXPORT uint32_t QORSIM_ROUTER_CALL QorSimRouter_CallCount(const char* a_EntryPoint);
QORSIM_ROUTER_EXPORT int32_t QORSIM_ROUTER_CALL QorSimRouter_GetConnections(const char* a_Resource, int32_t* a_pValues,
                                                                            int32_t a_MaxRoutes);
QORSIM_ROUTER_EXPORT uint32_t QORSIM_ROUTER_CALL QorSimRouter_OpenHandleCount(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_SIM_TRIGGERROUTER_QORSIMROUTER_H */
