/* Control interface of the stand-in for another vendor's trigger manager
 * library. A test loads the stand-in by the same bare name the library
 * under test uses (one module instance per process) and reaches these calls
 * by symbol lookup; it keeps its own load for as long as it wants the
 * stand-in's state to live, since unloading the last load forgets it. */
#ifndef QORPXITRM_SIM_VENDORTRIGMAN_QORSIMVENDOR_H
#define QORPXITRM_SIM_VENDORTRIGMAN_QORSIMVENDOR_H

#include <stdint.h>

#if defined(_WIN32)
#define QORSIM_VENDOR_CALL __cdecl
#if defined(QORSIM_VENDOR_COMPILE)
#define QORSIM_VENDOR_EXPORT __declspec(dllexport)
#else
#define QORSIM_VENDOR_EXPORT
#endif
#else
#define QORSIM_VENDOR_CALL
#if defined(QORSIM_VENDOR_COMPILE)
#define QORSIM_VENDOR_EXPORT __attribute__((visibility("default")))
#else
#define QORSIM_VENDOR_EXPORT
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every connection, line, recorded call and scripted result. */
typedef void(QORSIM_VENDOR_CALL* tQorSimVendor_Reset)(void);
/* The session of every open connection is lost: each later call on those
 * handles returns -8 (the close still closes). Every line state of every
 * chassis is forgotten. Connections opened afterwards work. */
typedef void(QORSIM_VENDOR_CALL* tQorSimVendor_LoseSession)(void);
/* From now on the named PXISA_ChassisTrig_* entry point answers a_Code: a
 * negative code refuses the call and changes nothing; a positive code lets
 * the call work and returns the warning instead of 0 (a failure of the call
 * itself still wins); 0 restores normal answers. Unknown names are ignored. */
typedef void(QORSIM_VENDOR_CALL* tQorSimVendor_SetResult)(const char* a_EntryPoint, int32_t a_Code);
/* The a_Nth call from now (1 = the next) of the named entry point answers
 * a_Code once, as SetResult would; it takes the place of a SetResult answer
 * for that call. */
typedef void(QORSIM_VENDOR_CALL* tQorSimVendor_SetResultOnCall)(const char* a_EntryPoint, int32_t a_Code,
                                                                 uint32_t a_Nth);
/* Every call received so far, one line each: "Name(arguments)=code". Copies
 * at most a_Size - 1 characters and a NUL; returns the full length. */
typedef uint32_t(QORSIM_VENDOR_CALL* tQorSimVendor_GetCallLog)(char* a_pBuffer, uint32_t a_Size);
/* Number of calls of the named entry point received so far. */
typedef uint32_t(QORSIM_VENDOR_CALL* tQorSimVendor_CallCount)(const char* a_EntryPoint);
/* Number of chassis connections open now. */
typedef uint32_t(QORSIM_VENDOR_CALL* tQorSimVendor_ConnectionCount)(void);
/* The stand-in's own view of a line: 0 free, 1 reserved, 2 reserved and
 * driven, -3 for a line outside 0 to 7 or a negative bus. Each output may
 * be null; a_pOwner receives at most 255 characters and a NUL. */
typedef int32_t(QORSIM_VENDOR_CALL* tQorSimVendor_GetLine)(uint32_t a_ChassisNumber, int32_t a_Bus, int32_t a_Line,
                                                           int32_t* a_pSourceBus, int32_t* a_pSourceLine,
                                                           char* a_pOwner);

#if defined(QORSIM_VENDOR_COMPILE)
QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_Reset(void);
QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_LoseSession(void);
QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_SetResult(const char* a_EntryPoint, int32_t a_Code);
QORSIM_VENDOR_EXPORT void QORSIM_VENDOR_CALL QorSimVendor_SetResultOnCall(const char* a_EntryPoint, int32_t a_Code,
                                                                          uint32_t a_Nth);
QORSIM_VENDOR_EXPORT uint32_t QORSIM_VENDOR_CALL QorSimVendor_GetCallLog(char* a_pBuffer, uint32_t a_Size);
QORSIM_VENDOR_EXPORT uint32_t QORSIM_VENDOR_CALL QorSimVendor_CallCount(const char* a_EntryPoint);
QORSIM_VENDOR_EXPORT uint32_t QORSIM_VENDOR_CALL QorSimVendor_ConnectionCount(void);
QORSIM_VENDOR_EXPORT int32_t QORSIM_VENDOR_CALL QorSimVendor_GetLine(uint32_t a_ChassisNumber, int32_t a_Bus,
                                                                     int32_t a_Line, int32_t* a_pSourceBus,
                                                                     int32_t* a_pSourceLine, char* a_pOwner);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_SIM_VENDORTRIGMAN_QORSIMVENDOR_H */
