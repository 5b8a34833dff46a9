// The fifteen exported calls. Each takes the service lock, builds a fresh
// status record, hands it to the manager and returns the code it ends with;
// nothing thrown inside ever leaves an export. Service interface.
#include "qorpxitrm.h"

#include "qorapal/qorerr.h"
#include "qorapal/tCancellation.h"
#include "qorapal/tCatch.h"
#include "qorapal/tLock.h"
#include "qorapal/tStatus.h"
#include "source/cTriggerManagerCache.h"
#include "source/tCallLog.h"
#include "source/tServiceFrame.h"

using nQORAPAL000::tLockHolder;
using nQORPXITRM_4_0_1::cTriggerManagerCache;
using nQORPXITRM_4_0_1::logFailedCall;
using nQORPXITRM_4_0_1::tCallArguments;
using nQORPXITRM_4_0_1::tServiceFrame;

namespace {

// One exported call: the service lock for its whole run and a fresh record;
// nothing thrown inside leaves it. A call that ends with an error is logged
// when the diagnostic log is on (a_Describe names its arguments). The
// caller's thread cannot be cancelled inside: a cancellation would unwind
// through code that may not throw, holding the service lock or halfway
// through a save; it acts once the call has returned.
template <class tDescribe, class tCall>
int32_t runExported(const char* a_Name, tDescribe&& a_Describe, tCall&& a_Call) noexcept
{
    // Declared first and so destroyed last: the hold still covers the release of the lock and the
    // log line written after the handler.
    const nQORAPAL000::tCancellationHold l_NoCancellation;
    tStatus l_Status;
    int32_t l_Result = kQorPxiTrm_ErrorUnexpected;
    try {
        // Taken inside the try block for two reasons. An exception from obtaining the lock becomes
        // a return code like any other, and unwinding gives the lock back before the handler below
        // runs.
        tLockHolder l_Lock(tServiceFrame::serviceLock());
        // The caller receives what a_Call returns, which need not be the record's code. A call
        // refused before it uses the record returns its own error and leaves the record fresh, so
        // the log line can show two different codes.
        l_Result = a_Call(l_Status);
        // Under the lock: the lines stand in the order of the calls.
        logFailedCall(a_Name, l_Result, l_Status, a_Describe);
        return l_Result;
    } catch (...) {
        // codeOfThrown() is given no exception object, so it has to be called here, while the
        // handler still holds the current exception. The record goes along, since it may already
        // carry an error from before the throw.
        l_Result = tServiceFrame::resultAfterException(l_Status, nQORAPAL000::codeOfThrown());
    }
    // The lock is already released here, so this line may land among the lines of calls from other
    // threads. It may stand outside the try block because logFailedCall is noexcept.
    logFailedCall(a_Name, l_Result, l_Status, a_Describe);
    return l_Result;
}

// Calls without arguments.
void noArguments(tCallArguments&)
{
}

// The common shape: -52003 while no manager exists, else the manager's
// operation and the code its record ends with.
template <class tDescribe, class tOperation>
int32_t forwardToManager(const char* a_Name, tDescribe&& a_Describe, tOperation&& a_Operation) noexcept
{
    // The lambda may capture by reference because runExported finishes with it before it returns.
    // Whatever the operation throws is caught there, so this function needs no handler of its own.
    return runExported(a_Name, a_Describe, [&](tStatus& a_Status) -> int32_t {
        // Fetched anew by each call and under the service lock. Finalisation takes the same lock,
        // so no other thread can run it between this test and the end of the operation; a pointer
        // kept beyond the call would lose that protection.
        cTriggerManagerCache* const l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            // The record stays untouched, so in the log only the outer code tells that the manager
            // was absent.
            return kQorPxiTrm_ErrorNotInitialized;
        }
        a_Operation(*l_pManager, a_Status);
        // Operations report through the record alone. Only a negative code counts as an error for
        // the log; zero and positive codes reach the caller without a log line.
        return a_Status.code;
    });
}

} // namespace

extern "C" {

// Uses runExported directly because the label test has to come before the manager test. With a
// refused label and no manager the caller gets kPXISA_ErrorInvalidParameter, not
// kQorPxiTrm_ErrorNotInitialized; forwardToManager would give the latter.
int32_t QORPXITRM_CALL PXISA_ChassisTrig_OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel,
                                                     uint32_t* a_pChassisHandle)
{
    // Runs only when the call failed and the log is on, so a successful call never formats its
    // arguments. The label is read as text, while the handle pointer is noted only as given or
    // null because the call writes through it.
    const auto l_Describe = [&](tCallArguments& a_Arguments) {
        a_Arguments.number("chassisNumber", a_ChassisNumber)
            .text("clientLabel", a_ClientLabel)
            .pointer("chassisHandle", a_pChassisHandle);
    };
    return runExported("PXISA_ChassisTrig_OpenChassis", l_Describe, [&](tStatus& a_Status) -> int32_t {
        // Screened before the record is used and whether or not the service runs.
        if (!tServiceFrame::isAcceptedClientLabel(a_ClientLabel)) {
            return kPXISA_ErrorInvalidParameter;
        }
        cTriggerManagerCache* const l_pManager = tServiceFrame::manager();
        if (l_pManager == nullptr) {
            return kQorPxiTrm_ErrorNotInitialized;
        }
        // The output pointer is handed on as the caller gave it. On the two early returns above
        // nothing is written through it, so the caller's handle variable keeps its old value.
        l_pManager->OpenChassis(a_ChassisNumber, a_ClientLabel, a_pChassisHandle, a_Status);
        return a_Status.code;
    });
}

// There is no return value, so the code of a failed close is dropped here. Such a failure shows
// only in the diagnostic log, and only when that is on.
void QORPXITRM_CALL PXISA_ChassisTrig_CloseChassis(uint32_t a_ChassisHandle)
{
    (void)forwardToManager(
        "PXISA_ChassisTrig_CloseChassis",
        [&](tCallArguments& a_Arguments) { a_Arguments.number("chassisHandle", a_ChassisHandle); },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.CloseChassis(a_ChassisHandle, a_Status);
        });
}

// a_Reserve goes on unchanged and is not narrowed to 0 or 1 here, so the log shows the exact value
// the caller passed.
int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                        int32_t a_Reserve)
{
    return forwardToManager(
        "PXISA_ChassisTrig_SetReservation",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("bus", a_Bus)
                .number("line", a_Line)
                .number("reserve", a_Reserve);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.SetReservation(a_ChassisHandle, a_Bus, a_Line, a_Reserve, a_Status);
        });
}

// The two arrays are parallel: entry i of a_pBuses and entry i of a_pLines name one line, so each
// needs a_Count entries. Without a manager the call ends before a_pFailedIndex is written, so a
// caller must look at the return code before it trusts the index.
int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetReservationMultiple(uint32_t a_ChassisHandle, int32_t a_Count,
                                                                const int32_t* a_pBuses, const int32_t* a_pLines,
                                                                int32_t* a_pFailedIndex)
{
    // The arrays are not read here: with a bad count or handle the call
    // may never have read them.
    return forwardToManager(
        "PXISA_ChassisTrig_SetReservationMultiple",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("count", a_Count)
                .pointer("buses", a_pBuses)
                .pointer("lines", a_pLines)
                .pointer("failedIndex", a_pFailedIndex);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.SetReservationMultiple(a_ChassisHandle, a_Count, a_pBuses, a_pLines, a_pFailedIndex, a_Status);
        });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                  int32_t a_DestinationBus, int32_t a_DestinationLine)
{
    return forwardToManager(
        "PXISA_ChassisTrig_SetRoute",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("sourceBus", a_SourceBus)
                .number("sourceLine", a_SourceLine)
                .number("destinationBus", a_DestinationBus)
                .number("destinationLine", a_DestinationLine);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            // The fixed 0 is the route mode for a single source. A caller who wants a second
            // source on the same destination needs mode 1, which only QORPXI_ChassisTrig_SetRoute
            // can pass.
            a_Manager.SetRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, 0,
                               a_Status);
        });
}

int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_DestinationBus,
                                                    int32_t a_DestinationLine)
{
    return forwardToManager(
        "PXISA_ChassisTrig_ClearRoute",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("destinationBus", a_DestinationBus)
                .number("destinationLine", a_DestinationLine);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.ClearRoute(a_ChassisHandle, -1, -1, a_DestinationBus, a_DestinationLine, a_Status);
        });
}

// a_pClientLabel comes without a length; the chassis interface expects a buffer of 256 characters.
// Without a manager none of the outputs is written, so their contents mean nothing after that
// error.
int32_t QORPXITRM_CALL PXISA_ChassisTrig_GetLineInformation(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                            int32_t* a_pState, int32_t* a_pSourceBus,
                                                            int32_t* a_pSourceLine, char* a_pClientLabel)
{
    return forwardToManager(
        "PXISA_ChassisTrig_GetLineInformation",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("bus", a_Bus)
                .number("line", a_Line)
                .pointer("state", a_pState)
                .pointer("sourceBus", a_pSourceBus)
                .pointer("sourceLine", a_pSourceLine)
                .pointer("clientLabel", a_pClientLabel);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.GetLineInformation(a_ChassisHandle, a_Bus, a_Line, a_pState, a_pSourceBus, a_pSourceLine,
                                         a_pClientLabel, a_Status);
        });
}

// The handle is the only input: the manager has to find both the chassis and the client's label
// from it, as the chassis operation needs a label.
int32_t QORPXITRM_CALL PXISA_ChassisTrig_ClearAllRoutesAndReservations(uint32_t a_ChassisHandle)
{
    return forwardToManager(
        "PXISA_ChassisTrig_ClearAllRoutesAndReservations",
        [&](tCallArguments& a_Arguments) { a_Arguments.number("chassisHandle", a_ChassisHandle); },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.ClearAllRoutesAndReservations(a_ChassisHandle, a_Status);
        });
}

// Goes through forwardToManager, so the manager test comes first here: without a manager the
// result is kQorPxiTrm_ErrorNotInitialized whatever the label, unlike
// PXISA_ChassisTrig_OpenChassis. The options are passed on without being interpreted.
int32_t QORPXITRM_CALL QORPXI_ChassisTrig_OpenChassis(const char* a_ChassisId, const char* a_ClientLabel,
                                                      uint32_t* a_pChassisHandle, uint32_t a_Options)
{
    return forwardToManager(
        "QORPXI_ChassisTrig_OpenChassis",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.text("chassisId", a_ChassisId)
                .text("clientLabel", a_ClientLabel)
                .pointer("chassisHandle", a_pChassisHandle)
                .number("options", a_Options);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.OpenChassisById(a_ChassisId, a_ClientLabel, a_pChassisHandle, a_Options, a_Status);
        });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_SetRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                                   int32_t a_DestinationBus, int32_t a_DestinationLine,
                                                   int32_t a_RouteFlag)
{
    return forwardToManager(
        "QORPXI_ChassisTrig_SetRoute",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("sourceBus", a_SourceBus)
                .number("sourceLine", a_SourceLine)
                .number("destinationBus", a_DestinationBus)
                .number("destinationLine", a_DestinationLine)
                .number("routeFlag", a_RouteFlag);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            // The caller's flag takes the place of the route mode. With flag 0 this is the same
            // manager call as PXISA_ChassisTrig_SetRoute makes.
            a_Manager.SetRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                               a_RouteFlag, a_Status);
        });
}

// Names the source as well, which matters when two mode-1 sources drive one destination and only
// one of them is to go. Passing (-1, -1) as the source makes the same manager call as
// PXISA_ChassisTrig_ClearRoute.
int32_t QORPXITRM_CALL QORPXI_ChassisTrig_ClearRoute(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                     int32_t a_SourceLine, int32_t a_DestinationBus,
                                                     int32_t a_DestinationLine)
{
    return forwardToManager(
        "QORPXI_ChassisTrig_ClearRoute",
        [&](tCallArguments& a_Arguments) {
            a_Arguments.number("chassisHandle", a_ChassisHandle)
                .number("sourceBus", a_SourceBus)
                .number("sourceLine", a_SourceLine)
                .number("destinationBus", a_DestinationBus)
                .number("destinationLine", a_DestinationLine);
        },
        [&](cTriggerManagerCache& a_Manager, tStatus& a_Status) {
            a_Manager.ClearRoute(a_ChassisHandle, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                                 a_Status);
        });
}

int32_t QORPXITRM_CALL QORPXI_ChassisTrig_InitializeService(void)
{
    // The cause is fetched inside the lambda, hence after the start was attempted. Read before
    // runExported, it could not tell why this attempt failed.
    const auto l_Describe = [](tCallArguments& a_Arguments) { a_Arguments.cause(tServiceFrame::startFailureCause()); };
    // Does not use forwardToManager, which would refuse the call for want of the very manager that
    // a start has to provide. The result is what initialize returns, not the record's code.
    return runExported("QORPXI_ChassisTrig_InitializeService", l_Describe,
                       [](tStatus& a_Status) { return tServiceFrame::initialize(a_Status); });
}

// Start and stop change nothing: the background tasks start with
// initialisation. Each still takes the service lock, so that it returns
// only once a call already running in another thread has ended; a host may
// use them as that barrier.
int32_t QORPXITRM_CALL QORPXI_ChassisTrig_StartService(void)
{
    (void)runExported("QORPXI_ChassisTrig_StartService", noArguments,
                      [](tStatus&) { return static_cast<int32_t>(kQorPxiTrm_Success); });
    // Success is returned whatever runExported gave back; an exception while taking the lock would
    // show only in the log.
    return kQorPxiTrm_Success;
}

// The manager is left in place, so calls made after a stop still reach it.
void QORPXITRM_CALL QORPXI_ChassisTrig_StopService(void)
{
    (void)runExported("QORPXI_ChassisTrig_StopService", noArguments,
                      [](tStatus&) { return static_cast<int32_t>(kQorPxiTrm_Success); });
}

void QORPXITRM_CALL QORPXI_ChassisTrig_FinalizeService(void)
{
    (void)runExported("QORPXI_ChassisTrig_FinalizeService", noArguments, [](tStatus&) {
        // Called without asking for a manager first, so finalize also runs when the service was
        // never initialised. The lock makes it wait for a call still running in another thread.
        tServiceFrame::finalize();
        // A constant success means that only an exception thrown by finalize can produce a log
        // line.
        return static_cast<int32_t>(kQorPxiTrm_Success);
    });
}

} // extern "C"
