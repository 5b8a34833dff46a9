/* The stand-in executive "ph_exec.exe": its two executive entry points and
 * the control calls tests use to read and steer it. Tests find the control
 * calls at run time (the module is loaded by name). */
#ifndef QORPXITRM_SIM_PH_EXEC_PHEXECCONTROL_H
#define QORPXITRM_SIM_PH_EXEC_PHEXECCONTROL_H

#include <stdint.h>

/* The request block of EtsRTSimulatorServiceIOCTL(2001, 2001, block): one
 * 32-bit word each on 32-bit targets (function, 3 reserved, argument,
 * result, 1 reserved); argument and result pointer-sized on 64-bit targets. */
typedef struct tPhExecRequest {
    uint32_t function;
    uint32_t reserved[3];
    void* argument;
    uintptr_t result;
    uint32_t reserved2;
} tPhExecRequest;

/* Argument block of functions 10, 14, 21: (address, size); 20: (size, 0). */
typedef struct tPhExecArgument {
    uintptr_t first;
    uintptr_t second;
} tPhExecArgument;

/* One recorded service call. */
typedef struct tPhExecCall {
    uint32_t function;
    uintptr_t first;
    uintptr_t second;
    uintptr_t result;
} tPhExecCall;

/* Control calls, by name and type. */
#define PHEXEC_RESET "PhExecSim_Reset"                 /* void(void): forget calls, faults, version */
typedef void (*tPhExecReset)(void);
#define PHEXEC_CALL_COUNT "PhExecSim_CallCount"        /* calls of one function since the reset */
typedef uint32_t (*tPhExecCallCount)(uint32_t a_Function);
#define PHEXEC_LOG_SIZE "PhExecSim_LogSize"            /* recorded calls (at most 65536 kept) */
typedef uint32_t (*tPhExecLogSize)(void);
#define PHEXEC_LOG_ENTRY "PhExecSim_LogEntry"          /* 1 and the call, or 0 past the end */
typedef int (*tPhExecLogEntry)(uint32_t a_Index, tPhExecCall* a_pCall);
#define PHEXEC_FAIL_CALL "PhExecSim_FailCall"          /* the a_Nth next call of a_Function answers 0 */
typedef void (*tPhExecFailCall)(uint32_t a_Function, uint32_t a_Nth);
#define PHEXEC_OUTSTANDING "PhExecSim_Outstanding"     /* blocks from 20 not yet released by 21 */
typedef uint32_t (*tPhExecOutstanding)(void);
#define PHEXEC_VIOLATIONS "PhExecSim_Violations"       /* protocol faults seen (see phExec.cpp) */
typedef uint32_t (*tPhExecViolations)(void);
#define PHEXEC_SET_VERSION "PhExecSim_SetVersion"      /* what EtsGetUDFVersion answers */
typedef void (*tPhExecSetVersion)(uint32_t a_Version);

/* The interface library's calls EtsSetDebugName(thread handle, name) and
 * EtsGetTickCount64() (a steady clock in milliseconds plus an offset). */
#define PHEXEC_DEBUG_NAME_COUNT "PhExecSim_DebugNameCount" /* EtsSetDebugName calls since the reset */
typedef uint32_t (*tPhExecDebugNameCount)(void);
/* 1 and the last name (cut to a_Size - 1 bytes) with the system's id of
 * the named thread (Windows: GetThreadId of the handle; 0 elsewhere); 0
 * when there was no call. */
#define PHEXEC_LAST_DEBUG_NAME "PhExecSim_LastDebugName"
typedef int (*tPhExecLastDebugName)(char* a_pName, uint32_t a_Size, uint32_t* a_pThreadId);
#define PHEXEC_TICK_CALLS "PhExecSim_TickCalls"            /* EtsGetTickCount64 calls since the reset */
typedef uint32_t (*tPhExecTickCalls)(void);
#define PHEXEC_SET_TICK_OFFSET "PhExecSim_SetTickOffset"   /* added to what EtsGetTickCount64 answers */
typedef void (*tPhExecSetTickOffset)(uint64_t a_Milliseconds);

#endif /* QORPXITRM_SIM_PH_EXEC_PHEXECCONTROL_H */
