/* Control interface of the stand-in PXI query library "qorqpxi.dll", and
 * the codes it answers on its own. A test loads the stand-in by the same
 * bare name the library under test uses (one module instance per process)
 * and reaches these calls by symbol lookup; it keeps its own load for as
 * long as it wants the stand-in's state to live, since unloading the last
 * load forgets it. The simulated system itself is described by the JSON
 * file named by QOR_SIM_SYSTEM (see docs/simulated-system.md). */
#ifndef QORPXITRM_SIM_QORQPXI_QORSIMQPXI_H
#define QORPXITRM_SIM_QORQPXI_QORSIMQPXI_H

#include <stdint.h>

#if defined(_WIN32)
#define QORSIM_QPXI_CALL __cdecl
#if defined(QORSIM_QPXI_COMPILE)
#define QORSIM_QPXI_EXPORT __declspec(dllexport)
#else
#define QORSIM_QPXI_EXPORT
#endif
#else
#define QORSIM_QPXI_CALL
#if defined(QORSIM_QPXI_COMPILE)
#define QORSIM_QPXI_EXPORT __attribute__((visibility("default")))
#else
#define QORSIM_QPXI_EXPORT
#endif
#endif

/* The most bytes the call log holds (1 MiB). */
#define QORSIM_QPXI_LOG_MOST_BYTES (1024u * 1024u)

/* Codes the stand-in answers on its own. */
#define QORSIM_QPXI_BAD_HANDLE (-380700)        /* handle or container never opened, closed, or of the wrong kind */
#define QORSIM_QPXI_NOT_FOUND (-380701)         /* no chassis, slot or device with that number or address */
#define QORSIM_QPXI_SYSTEM_FILE (-380702)       /* QOR_SIM_SYSTEM unset, unreadable or not a system description */
#define QORSIM_QPXI_BAD_CONTAINER (-380703)     /* container id not offered by that item */
#define QORSIM_QPXI_ITERATOR_END (-380704)      /* nextItem at or past the end */
#define QORSIM_QPXI_NO_CONTAINING (-380705)     /* the item has no containing item of that kind */
#define QORSIM_QPXI_NULL_ARGUMENT (-380706)     /* address or iterator pointer missing */
#define QORSIM_QPXI_NO_ATTRIBUTE (-380756)      /* the item has no such attribute */

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets every recorded call, counter, injected fault and invalidation,
 * and the sessions no open item refers to any more. Items and containers
 * still open stay open. */
typedef void(QORSIM_QPXI_CALL* tQorSimQpxi_Reset)(void);
/* Adds one fault, written as a JSON object in the form of the system file's
 * "faults" entries (docs/simulated-system.md). Returns 0, or -1 when the text is not such an
 * object. Faults added here are kept until Reset; faults of the system file
 * belong to the sessions opened on that file. */
typedef int32_t(QORSIM_QPXI_CALL* tQorSimQpxi_AddFault)(const char* a_FaultJson);
/* Every session open now becomes invalid: its U32 attribute 0 reads 0.
 * Sessions opened afterwards are valid. */
typedef void(QORSIM_QPXI_CALL* tQorSimQpxi_InvalidateSessions)(void);
/* Calls of the named qorqpxi_* entry point received since the last Reset;
 * null or "*" counts all. The benchmarks' quiet variant counts only all
 * (a named entry point reads 0). */
typedef uint32_t(QORSIM_QPXI_CALL* tQorSimQpxi_CallCount)(const char* a_EntryPoint);
/* Item handles open now (opened, duplicated or listed, and not closed). */
typedef uint32_t(QORSIM_QPXI_CALL* tQorSimQpxi_OpenHandleCount)(void);
/* Containers open now (got or duplicated, and not destroyed). */
typedef uint32_t(QORSIM_QPXI_CALL* tQorSimQpxi_OpenContainerCount)(void);
/* qorqpxi_close and qorqpxi_destroyItemContainer calls, since the last
 * Reset, whose handle was not open (0 included). */
typedef uint32_t(QORSIM_QPXI_CALL* tQorSimQpxi_UnknownCloseCount)(void);
/* Every call received since the last Reset, one line each ended by a line
 * feed: "qorqpxi_name(arguments)=result" with decimal values, "=code" for a
 * failed call. The log holds at most QORSIM_QPXI_LOG_MOST_BYTES: past that
 * the oldest calls are dropped (half the bound at once) and the log begins
 * with the line "(earlier calls dropped)"; the counters keep every call.
 * Copies at most a_Size - 1 characters and a NUL; returns the full length. */
typedef uint32_t(QORSIM_QPXI_CALL* tQorSimQpxi_GetCallLog)(char* a_pBuffer, uint32_t a_Size);

#if defined(QORSIM_QPXI_COMPILE)
QORSIM_QPXI_EXPORT void QORSIM_QPXI_CALL QorSimQpxi_Reset(void);
QORSIM_QPXI_EXPORT int32_t QORSIM_QPXI_CALL QorSimQpxi_AddFault(const char* a_FaultJson);
QORSIM_QPXI_EXPORT void QORSIM_QPXI_CALL QorSimQpxi_InvalidateSessions(void);
QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_CallCount(const char* a_EntryPoint);
QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_OpenHandleCount(void);
QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_OpenContainerCount(void);
QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_UnknownCloseCount(void);
QORSIM_QPXI_EXPORT uint32_t QORSIM_QPXI_CALL QorSimQpxi_GetCallLog(char* a_pBuffer, uint32_t a_Size);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_SIM_QORQPXI_QORSIMQPXI_H */
