/* Control interface of the stand-in PCI bridge library "qorpcibrd.dll", and
 * the codes it answers on its own. A test loads the stand-in from the very
 * path the library under test loads it from (one module instance per
 * process) and reaches these calls by symbol lookup; it keeps its own load
 * for as long as it wants the stand-in's state to live, since unloading the
 * last load forgets it. The buses and bridges come from the "pciBridge"
 * section of the JSON file named by QOR_SIM_SYSTEM (see docs/simulated-system.md,
 * "The system file"). When QORSIM_PCIBRD_JOURNAL names a file, every
 * call is also appended to it as a line of the call log, and the line
 * "unloaded" is appended when the module is unloaded. */
#ifndef QORPXITRM_SIM_QORPCIBRD_QORSIMPCIBRD_H
#define QORPXITRM_SIM_QORPCIBRD_QORSIMPCIBRD_H

#include <stdint.h>

#if defined(_WIN32)
#define QORSIM_PCIBRD_CALL __cdecl
#if defined(QORSIM_PCIBRD_COMPILE)
#define QORSIM_PCIBRD_EXPORT __declspec(dllexport)
#else
#define QORSIM_PCIBRD_EXPORT
#endif
#else
#define QORSIM_PCIBRD_CALL
#if defined(QORSIM_PCIBRD_COMPILE)
#define QORSIM_PCIBRD_EXPORT __attribute__((visibility("default")))
#else
#define QORSIM_PCIBRD_EXPORT
#endif
#endif

/* Codes the stand-in answers on its own (besides -313002 for an absent or
 * too small array or buffer). */
#define QORSIM_PCIBRD_NOT_FOUND (-313010)    /* no bridge found (default; see "notFound") */
#define QORSIM_PCIBRD_BAD_SESSION (-313011)  /* session never opened, or closed */
#define QORSIM_PCIBRD_SYSTEM_FILE (-313012)  /* QOR_SIM_SYSTEM unset, unreadable or not a system description */
#define QORSIM_PCIBRD_BAD_BRIDGE (-313013)   /* bridge reference unknown */
#define QORSIM_PCIBRD_NULL_ARGUMENT (-313014) /* an out or count pointer missing */

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every recorded call, counter and injected fault. Sessions and
 * bridges still open stay open. */
typedef void(QORSIM_PCIBRD_CALL* tQorSimPciBrd_Reset)(void);
/* Adds one fault, written as a JSON object in the form of the "faults"
 * entries of the "pciBridge" section (docs/simulated-system.md). Returns 0, or -1 when the
 * text is not such an object. Kept until Reset. */
typedef int32_t(QORSIM_PCIBRD_CALL* tQorSimPciBrd_AddFault)(const char* a_FaultJson);
/* Calls of the named QorPciBrd_* entry point received since the last
 * Reset; null or "*" counts all. */
typedef uint32_t(QORSIM_PCIBRD_CALL* tQorSimPciBrd_CallCount)(const char* a_EntryPoint);
/* Sessions open now. */
typedef uint32_t(QORSIM_PCIBRD_CALL* tQorSimPciBrd_OpenSessionCount)(void);
/* Every call received since the last Reset, one line each ended by a line
 * feed: "QorPciBrd_Name(arguments)=result" with decimal values, text
 * arguments as they were given, "null" for an absent pointer; "=result"
 * absent for the calls without result. Copies at most a_Size - 1
 * characters and a NUL; returns the full length. */
typedef uint32_t(QORSIM_PCIBRD_CALL* tQorSimPciBrd_GetCallLog)(char* a_pBuffer, uint32_t a_Size);

#if defined(QORSIM_PCIBRD_COMPILE)
QORSIM_PCIBRD_EXPORT void QORSIM_PCIBRD_CALL QorSimPciBrd_Reset(void);
QORSIM_PCIBRD_EXPORT int32_t QORSIM_PCIBRD_CALL QorSimPciBrd_AddFault(const char* a_FaultJson);
QORSIM_PCIBRD_EXPORT uint32_t QORSIM_PCIBRD_CALL QorSimPciBrd_CallCount(const char* a_EntryPoint);
QORSIM_PCIBRD_EXPORT uint32_t QORSIM_PCIBRD_CALL QorSimPciBrd_OpenSessionCount(void);
QORSIM_PCIBRD_EXPORT uint32_t QORSIM_PCIBRD_CALL QorSimPciBrd_GetCallLog(char* a_pBuffer, uint32_t a_Size);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_SIM_QORPCIBRD_QORSIMPCIBRD_H */
