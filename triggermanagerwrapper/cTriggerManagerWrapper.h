// Binding of other vendors' trigger manager libraries: one load of the
// vendor's library per opened chassis connection, its PXISA_ChassisTrig_*
// entry points, and the table of open connections. Trigger chassis and
// routing back-ends.
#ifndef QORPXITRM_TRIGGERMANAGERWRAPPER_CTRIGGERMANAGERWRAPPER_H
#define QORPXITRM_TRIGGERMANAGERWRAPPER_CTRIGGERMANAGERWRAPPER_H

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "qorapal/tLock.h"
#include "qorapal/tThreadSafety.h"
#include "qorapal/tStatus.h"
#include "qordynlib/qordynlib.h"

namespace nQORPXITRM_4_0_1 {

// The table is guarded by a re-entrant lock of its own. Vendor calls other
// than the close run outside the lock, holding a shared reference to the
// connection so that its library stays loaded during the call. Every
// operation with a status returns at once when the status holds an error;
// a code returned by the vendor is recorded as it stands (a positive code
// stays a warning).
class cTriggerManagerWrapper {
public:
    typedef int32_t(QORDYNLIB_CALL* tOpenChassis)(uint32_t a_ChassisNumber, const char* a_ClientLabel,
                                                  uint32_t* a_pChassisHandle);
    typedef void(QORDYNLIB_CALL* tCloseChassis)(uint32_t a_ChassisHandle);
    typedef int32_t(QORDYNLIB_CALL* tSetReservation)(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                     int32_t a_Reserve);
    typedef int32_t(QORDYNLIB_CALL* tSetReservationMultiple)(uint32_t a_ChassisHandle, int32_t a_Count,
                                                             const int32_t* a_pBuses, const int32_t* a_pLines,
                                                             int32_t* a_pFailedIndex);
    typedef int32_t(QORDYNLIB_CALL* tSetRoute)(uint32_t a_ChassisHandle, int32_t a_SourceBus, int32_t a_SourceLine,
                                               int32_t a_DestinationBus, int32_t a_DestinationLine);
    typedef int32_t(QORDYNLIB_CALL* tClearRoute)(uint32_t a_ChassisHandle, int32_t a_DestinationBus,
                                                 int32_t a_DestinationLine);
    typedef int32_t(QORDYNLIB_CALL* tGetLineInformation)(uint32_t a_ChassisHandle, int32_t a_Bus, int32_t a_Line,
                                                         int32_t* a_pState, int32_t* a_pSourceBus,
                                                         int32_t* a_pSourceLine, char* a_pClientLabel);
    typedef int32_t(QORDYNLIB_CALL* tClearAllRoutesAndReservations)(uint32_t a_ChassisHandle);

    typedef int32_t(QORDYNLIB_CALL* tQorOpenChassis)(const char* a_ChassisId, const char* a_ClientLabel,
                                                     uint32_t* a_pChassisHandle, uint32_t a_Options);
    typedef int32_t(QORDYNLIB_CALL* tQorSetRoute)(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                  int32_t a_SourceLine, int32_t a_DestinationBus,
                                                  int32_t a_DestinationLine, int32_t a_RouteFlag);
    typedef int32_t(QORDYNLIB_CALL* tQorClearRoute)(uint32_t a_ChassisHandle, int32_t a_SourceBus,
                                                    int32_t a_SourceLine, int32_t a_DestinationBus,
                                                    int32_t a_DestinationLine);
    typedef int32_t(QORDYNLIB_CALL* tQorInitializeService)();
    typedef int32_t(QORDYNLIB_CALL* tQorStartService)();
    typedef void(QORDYNLIB_CALL* tQorStopService)();
    typedef void(QORDYNLIB_CALL* tQorFinalizeService)();

    // One opened vendor chassis connection. The library is unloaded when the
    // record is destroyed; the vendor's close is the wrapper's business.
    struct tTrigManLib {
        tTrigManLib();
        ~tTrigManLib();
        tTrigManLib(const tTrigManLib&) = delete;
        tTrigManLib& operator=(const tTrigManLib&) = delete;

        qordynlib::tModule m_Module;  // null until loaded
        uint32_t m_VendorHandle;      // from the vendor's PXISA_ChassisTrig_OpenChassis

        // The eight standard entry points; all bound once the record is in the table.
        tOpenChassis m_OpenChassis;
        tCloseChassis m_CloseChassis;
        tSetReservation m_SetReservation;
        tSetReservationMultiple m_SetReservationMultiple;
        tSetRoute m_SetRoute;
        tClearRoute m_ClearRoute;
        tGetLineInformation m_GetLineInformation;
        tClearAllRoutesAndReservations m_ClearAllRoutesAndReservations;

        // The seven extension entry points, each null when the library lacks
        // it; bound for completeness, never called.
        tQorOpenChassis m_QorOpenChassis;
        tQorSetRoute m_QorSetRoute;
        tQorClearRoute m_QorClearRoute;
        tQorInitializeService m_QorInitializeService;
        tQorStartService m_QorStartService;
        tQorStopService m_QorStopService;
        tQorFinalizeService m_QorFinalizeService;

        // The handle this record goes by in the table: never 0, and never
        // the handle of another record in the table.
        uint32_t m_Identity;
    };

    // Sets up the table's lock (only when a_Status holds no error).
    explicit cTriggerManagerWrapper(tStatus& a_Status);
    // Closes every connection left in the table, as CloseChassis does.
    ~cTriggerManagerWrapper();
    cTriggerManagerWrapper(const cTriggerManagerWrapper&) = delete;
    cTriggerManagerWrapper& operator=(const cTriggerManagerWrapper&) = delete;

    // Loads a_LibraryName exactly as given (a bare name is found the way the
    // platform finds libraries), binds the eight standard entry points (the
    // loader's code, -52005, when one is missing; the later ones are then not
    // looked up) and the extension ones that exist, opens the vendor's
    // chassis a_ChassisNumber for a_ClientLabel and enters the connection in
    // the table; *a_pHandle receives its handle. On any failure no connection
    // is kept and the library is released again (the vendor's close is not
    // called). Out of memory: -52000. A null a_pHandle: -3.
    void OpenChassis(const char* a_LibraryName, uint32_t a_ChassisNumber, const char* a_ClientLabel,
                     uint32_t* a_pHandle, tStatus& a_Status);
    // Calls the vendor's close under the lock and removes the connection; the
    // library is unloaded when no call is using it any more. An unknown
    // handle does nothing.
    void CloseChassis(uint32_t a_Handle);

    // The forwarding operations: -3 for a handle that is not in the table;
    // otherwise the vendor's entry point with the connection's vendor handle
    // and the other arguments as given, and its code recorded.
    void SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve, tStatus& a_Status);
    void SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses, const int32_t* a_pLines,
                                int32_t* a_pFailedIndex, tStatus& a_Status);
    void SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, tStatus& a_Status);
    void ClearRoute(uint32_t a_Handle, int32_t a_DestinationBus, int32_t a_DestinationLine, tStatus& a_Status);
    void GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                            int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pClientLabel,
                            tStatus& a_Status);
    void ClearAllRoutesAndReservations(uint32_t a_Handle, tStatus& a_Status);

    // The connection of a handle (a shared reference taken under the lock),
    // or null when the handle is not in the table.
    boost::shared_ptr<tTrigManLib> FindConnection(uint32_t a_Handle);
    // Number of connections in the table.
    size_t ConnectionCount();

    // The handle the next connection is offered first; a value that is 0 or
    // already in the table is passed over. For tests of the handle space.
    void SetNextHandle(uint32_t a_Handle);

private:
    // The connection of a request, kept alive by the reference; empty when
    // the status holds an error, and -3 recorded for an unknown handle.
    boost::shared_ptr<tTrigManLib> ConnectionForCall(uint32_t a_Handle, tStatus& a_Status);
    typedef std::map<uint32_t, boost::shared_ptr<tTrigManLib> > tConnectionTable;

    // Binds the entry points of a freshly loaded library into a_rLib; the
    // loader's status is carried into a_Status.
    static void Load(const char* a_LibraryName, tTrigManLib& a_rLib, tStatus& a_Status);
    // Under the lock: the next free handle, never 0 and never in the table.
    uint32_t TakeFreeHandle() QOR_REQUIRES(m_Lock);
    // Under the lock: the vendor's close and removal from the table.
    void CloseLocked(tConnectionTable::iterator a_Entry) QOR_REQUIRES(m_Lock);

    tConnectionTable m_Connections QOR_GUARDED_BY(m_Lock);
    nQORAPAL000::tLock m_Lock;  // re-entrant, over m_Connections and m_NextHandle
    uint32_t m_NextHandle QOR_GUARDED_BY(m_Lock); // where the search for a free handle starts
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_TRIGGERMANAGERWRAPPER_CTRIGGERMANAGERWRAPPER_H
