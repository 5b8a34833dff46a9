/* Public interface of the qorpxitrm trigger manager: the fifteen exported
 * calls, each documented where it is declared, the result codes they return
 * and the named values a caller passes or reads. Plain C; no other header
 * is part of the library's interface.
 *
 * Threads: every call may be made from any thread; the calls are serialised
 * inside. A thread cancelled (pthread_cancel) during a call finishes the
 * call first: the cancellation acts at the thread's next cancellation point
 * after the call returns. Asynchronous cancellation is not supported.
 * Signal handlers: calling the library from a signal handler is not
 * supported; the calls are not async-signal-safe (they take locks, allocate
 * memory and write files). */
#ifndef QORPXITRM_QORPXITRM_H
#define QORPXITRM_QORPXITRM_H

#include <stdint.h>

/* The library's version, the version of its packages: a program can refuse
 * at compile time a version it was not written for, for example
 *   #if QORPXITRM_VERSION < 40001
 *   #error "qorpxitrm 4.0.1 or later is needed"
 *   #endif
 * QORPXITRM_VERSION is MAJOR * 10000 + MINOR * 100 + PATCH. A new major
 * version is a new soname (libqorpxitrm.so.MAJOR). */
#define QORPXITRM_VERSION_MAJOR 4
#define QORPXITRM_VERSION_MINOR 0
#define QORPXITRM_VERSION_PATCH 1
#define QORPXITRM_VERSION \
    (QORPXITRM_VERSION_MAJOR * 10000 + QORPXITRM_VERSION_MINOR * 100 + QORPXITRM_VERSION_PATCH)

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
    X(kQorPxiTrm_ErrorRouterEntryPointMissing, -313069, "trigger router driver not loaded, or entry point missing") \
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

/* Values that a caller passes to the calls or reads from them, named so that
 * a client writes no bare numbers. Each entry: name, value, meaning. */
#define QORPXITRM_VALUES(X)                                                                                  \
    X(kQorPxiTrm_NoHandle, 0, "never a chassis handle: the open calls hand out 1, 2, ...")                 \
    X(kQorPxiTrm_LinesPerBus, 8, "trigger lines of each bus, numbered 0 to 7")                             \
    X(kQorPxiTrm_Release, 0, "a_Reserve of PXISA_ChassisTrig_SetReservation: release the line")             \
    X(kQorPxiTrm_Reserve, 1, "a_Reserve of PXISA_ChassisTrig_SetReservation: reserve the line")             \
    X(kQorPxiTrm_LineStateNotReserved, 0, "line state: not reserved")                                      \
    X(kQorPxiTrm_LineStateReserved, 1, "line state: reserved and not driven")                              \
    X(kQorPxiTrm_LineStateDriven, 2, "line state: reserved and driven by a route")                         \
    X(kQorPxiTrm_ClientLabelBufferSize, 256, "bytes of the client label buffer of GetLineInformation")     \
    X(kQorPxiTrm_ClientLabelMaxLength, 255, "longest client label, in bytes, without the terminating zero") \
    X(kQorPxiTrm_NoFailedIndex, -1, "failed index of SetReservationMultiple after success")                \
    X(kQorPxiTrm_OpenStandard, 0, "option of QORPXI_ChassisTrig_OpenChassis: requests are not stored")      \
    X(kQorPxiTrm_OpenPersistent, 1, "option of QORPXI_ChassisTrig_OpenChassis: requests are also stored")   \
    X(kQorPxiTrm_RouteModeOneSource, 0, "route mode: the destination has exactly one source")              \
    X(kQorPxiTrm_RouteModeTwoSources, 1, "route mode: the destination may take a second mode-1 source")    \
    X(kQorPxiTrm_AnySource, -1, "source bus and line of QORPXI_ChassisTrig_ClearRoute: whatever drives the destination") \
    X(kQorPxiTrm_StoredSettingsTaskFirstAttemptMs, 30000, "ms from the start to the first attempt of the task that applies another vendor's chassis' stored settings; the chassis is busy until the task ends") \
    X(kQorPxiTrm_StoredSettingsTaskRetryMs, 100, "ms between two attempts of that task") \
    X(kQorPxiTrm_StoredSettingsTaskGivesUpMs, 180000, "ms from the start to the end of that task if it never succeeds")

#define QORPXITRM_DEFINE_VALUE(name, value, text) enum { name = (value) };
QORPXITRM_VALUES(QORPXITRM_DEFINE_VALUE)
#undef QORPXITRM_DEFINE_VALUE

/* How to read the calls below.
 *
 * Every call takes the library's one process-wide lock, so the calls may
 * be made from any thread; at most one is inside the library at a time. Before QORPXI_ChassisTrig_InitializeService has
 * succeeded, and after QORPXI_ChassisTrig_FinalizeService, every such call
 * returns kQorPxiTrm_ErrorNotInitialized (the exceptions are named).
 *
 * A chassis is the maker's own (the library keeps its line state and has
 * the routes made by the chassis' trigger router driver) or another
 * vendor's (every request is forwarded to that vendor's trigger manager
 * library). "Outside codes" are the codes of those libraries and of the PXI
 * query library, passed through unchanged. When several things fail in one
 * call, the first failure is the code returned. docs/api.md describes each
 * call at length. */

/* --- Standard PXI trigger management calls ------------------------------ */

/* PXISA_ChassisTrig_OpenChassis: opens a chassis of the maker's own, by its
 * number, for a client. The handle is never persistent. The first open of a
 * chassis creates its line state (no line reserved, every route the
 * hardware still holds cleared); it stays when the last handle is closed.
 *
 * a_ChassisNumber   the chassis' number in the PXI system
 * a_ClientLabel     the client label: 1 to kQorPxiTrm_ClientLabelMaxLength
 *                   bytes, not the text " ", no double quote; handles opened
 *                   with the same label act as one client
 * a_pChassisHandle  receives the handle (never kQorPxiTrm_NoHandle on
 *                   success)
 *
 * Returns:
 *   kQorPxiTrm_Success               opened; *a_pChassisHandle holds the handle
 *   kPXISA_ErrorInvalidParameter     the label is refused (checked first, even
 *                                    before initialisation); a_pChassisHandle
 *                                    is null; no chassis has this number or
 *                                    it cannot be served
 *   kPXISA_ErrorUnsupported          another vendor's chassis (open it with
 *                                    QORPXI_ChassisTrig_OpenChassis and
 *                                    kQorPxiTrm_OpenPersistent)
 *   kQorPxiTrm_ErrorNotInitialized   not initialised; or a background task is
 *                                    still making this chassis' stored
 *                                    settings again (chassis busy)
 *   kQorPxiTrm_ErrorUnexpected       memory ran out
 *   outside codes                    the PXI query library; the router driver
 *                                    (kQorPxiTrm_ErrorRouterEntryPointMissing
 *                                    when it lacks an entry point) */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel, uint32_t* a_pChassisHandle);

/* PXISA_ChassisTrig_CloseChassis: closes the handle. The client's
 * reservations and routes stay: they belong to the label, not to the
 * handle. An unknown handle, or a call before initialisation, does nothing.
 *
 * a_ChassisHandle   the handle
 *
 * Returns nothing. */
QORPXITRM_EXPORT void QORPXITRM_CALL PXISA_ChassisTrig_CloseChassis(uint32_t a_ChassisHandle);

/* PXISA_ChassisTrig_SetReservation: reserves or releases one trigger line
 * for the handle's client. Through a persistent handle the reservation is
 * also stored, and a release removes the stored reservation of the line.
 *
 * a_ChassisHandle   the handle
 * a_Bus             a trigger bus number of the chassis
 * a_Line            the line, 0 to kQorPxiTrm_LinesPerBus - 1
 * a_Reserve         kQorPxiTrm_Reserve or kQorPxiTrm_Release
 *
 * Returns:
 *   kQorPxiTrm_Success               done
 *   kPXISA_ErrorInvalidParameter     unknown handle, bus or line; a_Reserve is
 *                                    neither value
 *   kPXISA_ErrorLineNotReserved      release of a line that is not reserved
 *   kPXISA_ErrorLineAlreadyReserved  the client holds the line already (or,
 *                                    persistent, a reservation of it is stored)
 *   kPXISA_ErrorLineDriven           release of a line that a route drives
 *   kPXISA_ErrorLineReservedByOther  another client holds the line
 *   kPXISA_ErrorSessionLost          the handle's chassis session was lost
 *   kQorPxiTrm_ErrorNotInitialized   not initialised
 *   kQorPxiTrm_ErrorOSFault          persistent: the storage file cannot be
 *                                    written (the line is left unchanged)
 *   outside codes                    another vendor's library */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve);

/* PXISA_ChassisTrig_SetReservationMultiple: reserves a_Count lines together,
 * all or none; the k-th is line a_pLines[k] of bus a_pBuses[k]. A pair
 * repeated right after itself is refused.
 *
 * a_ChassisHandle   the handle
 * a_Count           the number of pairs, at least 1
 * a_pBuses          a_Count bus numbers
 * a_pLines          a_Count line numbers
 * a_pFailedIndex    may be null; receives kQorPxiTrm_NoFailedIndex on
 *                   success, else the index of the pair that failed
 *
 * Returns:
 *   kQorPxiTrm_Success               every line reserved
 *   kPXISA_ErrorInvalidParameter     unknown handle; a_Count below 1 or an
 *                                    array null; an unknown bus or line; two
 *                                    adjacent pairs equal
 *   kPXISA_ErrorLineAlreadyReserved  the client holds a line already (or,
 *                                    persistent, a reservation of it is stored)
 *   kPXISA_ErrorLineReservedByOther  another client holds a line
 *   kPXISA_ErrorSessionLost          the handle's chassis session was lost
 *   kQorPxiTrm_ErrorNotInitialized   not initialised
 *   kQorPxiTrm_ErrorUnexpected       memory ran out
 *   kQorPxiTrm_ErrorOSFault          persistent: the storage file cannot be
 *                                    written; nothing is reserved
 *   outside codes                    another vendor's library */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservationMultiple(uint32_t a_ChassisHandle, int32_t a_Count, const int32_t* a_pBuses, const int32_t* a_pLines, int32_t* a_pFailedIndex);

/* PXISA_ChassisTrig_SetRoute: drives the destination line from the source
 * line on another bus of the chassis, with kQorPxiTrm_RouteModeOneSource.
 * The client must hold the destination line; the source line need not be
 * reserved. Checked in this order: the chassis can route, the lines exist,
 * the buses differ, the client holds the destination, the destination is
 * not driven, the reverse route does not exist; a persistent handle also
 * needs a stored reservation of the destination.
 *
 * a_ChassisHandle   the handle
 * a_SourceBus       bus of the driving line
 * a_SourceLine      the driving line
 * a_DestinationBus  bus of the driven line
 * a_DestinationLine the driven line
 *
 * Returns:
 *   kQorPxiTrm_Success               the route is made
 *   kPXISA_ErrorUnsupported          the chassis cannot route; both lines on
 *                                    one bus; the reverse route exists
 *   kPXISA_ErrorInvalidParameter     unknown handle, bus or line; persistent:
 *                                    the destination has no stored reservation
 *   kPXISA_ErrorLineNotReserved      the client does not hold the destination
 *   kPXISA_ErrorLineDriven           the destination is already driven (or,
 *                                    persistent, a route into it is stored)
 *   kPXISA_ErrorSessionLost          the chassis session was lost and could
 *                                    not be recovered: the chassis is dropped
 *                                    and every handle on it answers this code
 *                                    until it is closed
 *   kQorPxiTrm_ErrorNotInitialized   not initialised
 *   kQorPxiTrm_ErrorOSFault          persistent: the storage file cannot be
 *                                    written
 *   outside codes                    the trigger router driver; another
 *                                    vendor's library */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine);

/* PXISA_ChassisTrig_ClearRoute: removes whatever drives the destination line
 * (both sources of a line driven by two mode-1 routes); the line stays
 * reserved. A persistent handle removes the stored route as well, before
 * the driver is asked.
 *
 * a_ChassisHandle   the handle
 * a_DestinationBus  bus of the driven line
 * a_DestinationLine the driven line
 *
 * Returns:
 *   kQorPxiTrm_Success               the line is no longer driven
 *   kPXISA_ErrorUnsupported          the chassis cannot route
 *   kPXISA_ErrorInvalidParameter     unknown handle, bus or line; the line is
 *                                    not reserved, or nothing drives it
 *   kPXISA_ErrorLineReservedByOther  another client holds the line
 *   kPXISA_ErrorSessionLost          the chassis session was lost and could
 *                                    not be recovered (as for SetRoute)
 *   kQorPxiTrm_ErrorNotInitialized   not initialised
 *   kQorPxiTrm_ErrorOSFault          persistent: the storage file cannot be
 *                                    written
 *   outside codes                    the trigger router driver; another
 *                                    vendor's library */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_DestinationBus, int32_t a_DestinationLine);

/* PXISA_ChassisTrig_GetLineInformation: reads one line; any client may read
 * any line. Each output may be null and is then not written.
 *
 * a_ChassisHandle   the handle
 * a_Bus             a trigger bus number of the chassis
 * a_Line            the line, 0 to kQorPxiTrm_LinesPerBus - 1
 * a_pState          receives kQorPxiTrm_LineStateNotReserved,
 *                   kQorPxiTrm_LineStateReserved or kQorPxiTrm_LineStateDriven
 * a_pSourceBus      receives the driving line's bus, for
 *                   kQorPxiTrm_LineStateDriven only (of two sources the first)
 * a_pSourceLine     receives the driving line, for kQorPxiTrm_LineStateDriven
 *                   only
 * a_pClientLabel    a buffer of kQorPxiTrm_ClientLabelBufferSize bytes;
 *                   receives the owner's label, or the empty text for a free
 *                   line
 *
 * Returns:
 *   kQorPxiTrm_Success               the outputs are written
 *   kPXISA_ErrorInvalidParameter     unknown handle, bus or line
 *   kPXISA_ErrorSessionLost          the handle's chassis session was lost
 *   kQorPxiTrm_ErrorNotInitialized   not initialised
 *   outside codes                    another vendor's library */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_GetLineInformation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pClientLabel);

/* PXISA_ChassisTrig_ClearAllRoutesAndReservations: removes every route into
 * a line that the handle's client holds and releases all its reservations
 * on the chassis; other clients keep theirs. A persistent handle also
 * removes every stored setting of the chassis, whichever client stored it.
 *
 * a_ChassisHandle   the handle
 *
 * Returns:
 *   kQorPxiTrm_Success               done (also when the client held nothing)
 *   kPXISA_ErrorInvalidParameter     unknown handle
 *   kPXISA_ErrorSessionLost          a route could not be removed: the chassis
 *                                    is dropped with every client's lines on
 *                                    it, and every handle on it answers this
 *                                    code until it is closed; or the chassis
 *                                    session was lost
 *   kQorPxiTrm_ErrorNotInitialized   not initialised
 *   kQorPxiTrm_ErrorUnexpected       memory ran out
 *   kQorPxiTrm_ErrorOSFault          persistent: the storage file cannot be
 *                                    written (nothing is cleared then)
 *   outside codes                    another vendor's library */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearAllRoutesAndReservations(uint32_t a_ChassisHandle);

/* --- Extension and service calls ----------------------------------------- */

/* QORPXI_ChassisTrig_OpenChassis: opens a chassis by its chassis key, the
 * only way to open another vendor's chassis. With kQorPxiTrm_OpenPersistent
 * every request through the handle is also stored and made again at every
 * initialisation.
 *
 * a_ChassisId       the chassis key, compared byte for byte, for example
 *                   "PXIeChassis(QC18-000123, Qor, QorChassis-18)"
 * a_ClientLabel     the client label, any non-empty text (not screened)
 * a_pChassisHandle  receives the handle
 * a_Options         kQorPxiTrm_OpenStandard or kQorPxiTrm_OpenPersistent
 *
 * Returns:
 *   kQorPxiTrm_Success               opened
 *   kPXISA_ErrorInvalidParameter     a_pChassisHandle, the key or the label is
 *                                    null or empty; a_Options is neither
 *                                    value; no present chassis has this key
 *   kPXISA_ErrorUnsupported          another vendor's chassis with
 *                                    kQorPxiTrm_OpenStandard, or its vendor has
 *                                    no trigger manager library
 *   kQorPxiTrm_ErrorNotInitialized   not initialised; or the chassis is busy
 *                                    (its stored settings are being made again)
 *   kQorPxiTrm_ErrorInvalidParameter the vendor's trigger manager library
 *                                    cannot be loaded or lacks a call
 *   kQorPxiTrm_ErrorUnexpected       memory ran out
 *   outside codes                    the PXI query library; the vendor library
 *                                    refusing the open; the router driver */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_OpenChassis(const char* a_ChassisId, const char* a_ClientLabel, uint32_t* a_pChassisHandle, uint32_t a_Options);

/* QORPXI_ChassisTrig_SetRoute: PXISA_ChassisTrig_SetRoute with the route
 * mode given. kQorPxiTrm_RouteModeTwoSources: a destination driven in that
 * mode accepts one second route in that mode from another source. Other
 * values are not checked and reach the router driver (and, persistent, the
 * storage file) as they are. Another vendor's library gets no mode.
 *
 * a_ChassisHandle   the handle
 * a_SourceBus       bus of the driving line
 * a_SourceLine      the driving line
 * a_DestinationBus  bus of the driven line
 * a_DestinationLine the driven line
 * a_RouteFlag       kQorPxiTrm_RouteModeOneSource or
 *                   kQorPxiTrm_RouteModeTwoSources
 *
 * Returns: as PXISA_ChassisTrig_SetRoute, and
 *   kPXISA_ErrorInvalidParameter     a persistent handle with
 *                                    kQorPxiTrm_RouteModeTwoSources (checked
 *                                    before the chassis is asked)
 *   kPXISA_ErrorLineDriven           the destination is driven and this is not
 *                                    the second of two mode-1 routes */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteFlag);

/* QORPXI_ChassisTrig_ClearRoute: with a source, removes only the route from
 * that source (of two mode-1 sources the other one stays); with
 * kQorPxiTrm_AnySource for both source values it is
 * PXISA_ChassisTrig_ClearRoute. A persistent handle clears a route only by
 * its destination. Another vendor's library gets no source.
 *
 * a_ChassisHandle   the handle
 * a_SourceBus       bus of the driving line, or kQorPxiTrm_AnySource
 * a_SourceLine      the driving line, or kQorPxiTrm_AnySource
 * a_DestinationBus  bus of the driven line
 * a_DestinationLine the driven line
 *
 * Returns: as PXISA_ChassisTrig_ClearRoute, and
 *   kPXISA_ErrorInvalidParameter     a persistent handle with a source; the
 *                                    given source does not drive the line */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine);

/* QORPXI_ChassisTrig_InitializeService: starts the service. Loads the PXI
 * query library and opens a session, binds the other vendors' trigger
 * managers, reads the stored settings, converts a legacy identification
 * file once, and makes the stored settings again: on the maker's chassis at
 * once, on other vendors' chassis by a background task that waits 30 s and
 * then tries for up to 3 minutes. Failures of the conversion and of the
 * re-application are not reported. Called again while initialised, it
 * keeps every handle and runs the conversion and the re-application again.
 *
 * Returns:
 *   kQorPxiTrm_Success               the service is initialised (or already was)
 *   kQorPxiTrm_ErrorNotInitialized   the service could not start and stays
 *                                    uninitialised: another service runs on
 *                                    this controller disk (it holds the lock
 *                                    of the storage folder), the storage
 *                                    folder cannot be locked (missing, not a
 *                                    folder, not readable), the PXI query
 *                                    library is missing, the storage file is
 *                                    malformed, ...
 *   kQorPxiTrm_ErrorUnexpected       memory ran out while creating the
 *                                    description database; the service is
 *                                    initialised nevertheless */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_InitializeService(void);

/* QORPXI_ChassisTrig_StartService: changes nothing (initialisation starts
 * the background tasks).
 *
 * Returns:
 *   kQorPxiTrm_Success               always, initialised or not */
QORPXITRM_EXPORT int32_t QORPXITRM_CALL QORPXI_ChassisTrig_StartService(void);

/* QORPXI_ChassisTrig_StopService: changes nothing.
 *
 * Returns nothing. */
QORPXITRM_EXPORT void QORPXITRM_CALL QORPXI_ChassisTrig_StopService(void);

/* QORPXI_ChassisTrig_FinalizeService: stops the service. Stops and joins the
 * background tasks, drops every handle, clears every route and reservation
 * on the maker's chassis and lets go of the other vendors' libraries; the
 * stored settings stay. A second call does nothing; handles from before do
 * not come back when the service is initialised again.
 *
 * Returns nothing. */
QORPXITRM_EXPORT void QORPXITRM_CALL QORPXI_ChassisTrig_FinalizeService(void);

#ifdef __cplusplus
}
#endif

#endif /* QORPXITRM_QORPXITRM_H */
