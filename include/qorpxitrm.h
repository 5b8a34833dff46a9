/* Public interface of the qorpxitrm trigger manager: the fifteen exported
 * calls and the result codes they return. Plain C; no other header is
 * part of the library's interface. */
#ifndef QORPXITRM_QORPXITRM_H
#define QORPXITRM_QORPXITRM_H

#include <stdint.h>

/* Calling convention of every exported call: the C default convention. */
#if defined(_WIN32)
#define QORPXITRM_CALL __cdecl
#else
#define QORPXITRM_CALL
#endif

/* QORPXITRM_COMPILE_LIBRARY is defined only while building a module that
 * exports these calls (the library itself, or a stand-in built from the
 * same prototypes); every other user sees the import side. */
#if defined(_WIN32)
#if defined(QORPXITRM_COMPILE_LIBRARY)
#define QORPXITRM_EXPORT __declspec(dllexport)
#else
#define QORPXITRM_EXPORT __declspec(dllimport)
#endif
#else
#if defined(QORPXITRM_COMPILE_LIBRARY)
#define QORPXITRM_EXPORT __attribute__((visibility("default")))
#else
#define QORPXITRM_EXPORT
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. 0 is success, negative codes are errors, positive codes
 * are warnings. Codes of outside libraries (router drivers, other vendors'
 * trigger managers, the PCI bridge and PXI query libraries) are passed
 * through unchanged. */
#define QORPXITRM_CODES(X)                                                                      \
    X(kQorPxiTrm_Success, 0, "success")                                                         \
    X(kPXISA_ErrorUnsupported, -2, "the chassis or request is not supported")                   \
    X(kPXISA_ErrorInvalidParameter, -3, "an argument is null, empty, out of range or unknown")  \
    X(kPXISA_ErrorLineNotReserved, -4, "the line is not reserved by this client")               \
    X(kPXISA_ErrorLineAlreadyReserved, -5, "the line is already reserved by this client")       \
    X(kPXISA_ErrorLineDriven, -6, "the line is driven by a route")                              \
    X(kPXISA_ErrorLineReservedByOther, -7, "the line is reserved by another client")            \
    X(kPXISA_ErrorSessionLost, -8, "the chassis session was lost")                              \
    X(kQorPxiTrm_ErrorUnexpected, -52000, "out of memory or unexpected failure")                \
    X(kQorPxiTrm_ErrorMemoryPrepare, -52001, "new memory could not be prepared")                \
    X(kQorPxiTrm_ErrorNotInitialized, -52003, "service not initialised, or chassis busy")       \
    X(kQorPxiTrm_ErrorJsonType, -52004, "stored settings: wrong JSON type")                     \
    X(kQorPxiTrm_ErrorInvalidParameter, -52005, "invalid JSON, or a library could not be loaded") \
    X(kQorPxiTrm_ErrorJsonItemNotFound, -52006, "stored settings: JSON member not found")       \
    X(kQorPxiTrm_ErrorOSFault, -52008, "operating-system failure (file or thread)")             \
    X(kQorPxiTrm_ErrorThreadStarted, -52016, "a thread was already started")                    \
    X(kQorPciBrd_ErrorBufferTooSmall, -313002, "PCI bridge library: buffer absent or too small") \
    X(kQorPciBrd_ErrorEntryPointMissing, -313008, "PCI bridge library: entry point missing")    \
    X(kQorPxiTrm_ErrorRouterEntryPointMissing, -313069, "trigger router driver: entry point missing") \
    X(kQorIni_ErrorDocumentNotCreated, -313314, "INI file: document not created")               \
    X(kQorIni_ErrorPathEmpty, -313315, "INI file: path null or empty")                          \
    X(kQorIni_ErrorLoadFailed, -313316, "INI file: loading failed")                             \
    X(kQorIni_ErrorNoDocument, -313317, "INI file: no document open")                           \
    X(kQorIni_ErrorReadOnly, -313318, "INI file: opened read-only")                             \
    X(kQorIni_ErrorWriteFailed, -313319, "INI file: write failed")                              \
    X(kQorIni_ErrorNotDecimal, -313320, "INI file: not a decimal number")                       \
    X(kQorIni_ErrorSectionNotFound, -313321, "INI file: section not found")                     \
    X(kQorIni_ErrorKeyNotFound, -313322, "INI file: section or key not found")                  \
    X(kQorIni_ErrorNoNumber, -313323, "INI file: no number")                                    \
    X(kQorText_ErrorNoTranslation, -313325, "text without valid translation, or bad slot path") \
    X(kQorFs_ErrorPatternEmpty, -313326, "file search: pattern empty")                          \
    X(kQorFs_ErrorSearchFailed, -313327, "file search failed")                                  \
    X(kQorPxiTrm_ErrorInternal, -313328, "conversion failure, or no device database")           \
    X(kQorDb_ErrorNotAdmitted, -313330, "description file not admitted")                        \
    X(kQorDb_ErrorDescriptionNotFound, -313331, "no chassis description found")                 \
    X(kQorFs_WarningNoMatch, 313300, "file search: no file matched (warning)")

#define QORPXITRM_DEFINE_CODE(name, value, text) enum { name = (value) };
QORPXITRM_CODES(QORPXITRM_DEFINE_CODE)
#undef QORPXITRM_DEFINE_CODE

/* The fifteen exported calls, by name, in the order of their prototypes
 * below. The build generates the export files and the export checks from
 * this list, and tools bind the calls through it, so a call added here and
 * below is exported and checked everywhere. */
#define QORPXITRM_EXPORTS(X)                        \
    X(PXISA_ChassisTrig_OpenChassis)                \
    X(PXISA_ChassisTrig_CloseChassis)               \
    X(PXISA_ChassisTrig_SetReservation)             \
    X(PXISA_ChassisTrig_SetReservationMultiple)     \
    X(PXISA_ChassisTrig_SetRoute)                   \
    X(PXISA_ChassisTrig_ClearRoute)                 \
    X(PXISA_ChassisTrig_GetLineInformation)         \
    X(PXISA_ChassisTrig_ClearAllRoutesAndReservations) \
    X(QORPXI_ChassisTrig_OpenChassis)               \
    X(QORPXI_ChassisTrig_SetRoute)                  \
    X(QORPXI_ChassisTrig_ClearRoute)                \
    X(QORPXI_ChassisTrig_InitializeService)         \
    X(QORPXI_ChassisTrig_StartService)              \
    X(QORPXI_ChassisTrig_StopService)               \
    X(QORPXI_ChassisTrig_FinalizeService)

/* Standard PXI trigger management calls. */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel, uint32_t* a_pChassisHandle);
QORPXITRM_EXPORT void QORPXITRM_CALL PXISA_ChassisTrig_CloseChassis(uint32_t a_ChassisHandle);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservationMultiple(uint32_t a_ChassisHandle, int32_t a_Count, const int32_t* a_pBuses, const int32_t* a_pLines, int32_t* a_pFailedIndex);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_DestinationBus, int32_t a_DestinationLine);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_GetLineInformation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pClientLabel);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearAllRoutesAndReservations(uint32_t a_ChassisHandle);

/* Extension and service calls. */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_OpenChassis(const char* a_ChassisId, const char* a_ClientLabel, uint32_t* a_pChassisHandle, uint32_t a_Options);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteFlag);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_InitializeService(void);
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_StartService(void);
QORPXITRM_EXPORT void QORPXITRM_CALL QORPXI_ChassisTrig_StopService(void);
QORPXITRM_EXPORT void QORPXITRM_CALL QORPXI_ChassisTrig_FinalizeService(void);

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_QORPXITRM_H */
