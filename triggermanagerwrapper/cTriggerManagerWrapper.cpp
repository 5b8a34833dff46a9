// Binding of other vendors' trigger manager libraries: loading, the
// connection table and the forwarding of requests to the vendor.
#include "triggermanagerwrapper/cTriggerManagerWrapper.h"

#include <boost/make_shared.hpp>

#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "qorapal/tJsonStatus.h"
#include "qorpxitrm.h"

namespace nQORPXITRM_4_0_1 {

using nQORAPAL000::tLockHolder;

// Keeps a table of open connections to vendor trigger libraries, in which each record owns one
// load of its library. OpenChassis fills a fresh record through Load, calls the vendor's open and
// only then enters the record in the table, so whatever is found there is completely bound. The
// forwarding methods fetch a shared reference through ConnectionForCall, which holds the lock for
// the lookup only, and then call the vendor unlocked. Both CloseChassis and the destructor end
// connections through CloseLocked with the lock held. Every pointer starts null because Load can
// stop early and the record's destructor tests m_Module.
cTriggerManagerWrapper::tTrigManLib::tTrigManLib()
    : m_Module(nullptr),
      m_VendorHandle(0),
      m_OpenChassis(nullptr),
      m_CloseChassis(nullptr),
      m_SetReservation(nullptr),
      m_SetReservationMultiple(nullptr),
      m_SetRoute(nullptr),
      m_ClearRoute(nullptr),
      m_GetLineInformation(nullptr),
      m_ClearAllRoutesAndReservations(nullptr),
      m_QorOpenChassis(nullptr),
      m_QorSetRoute(nullptr),
      m_QorClearRoute(nullptr),
      m_QorInitializeService(nullptr),
      m_QorStartService(nullptr),
      m_QorStopService(nullptr),
      m_QorFinalizeService(nullptr),
      m_Identity(0)
{
}

cTriggerManagerWrapper::tTrigManLib::~tTrigManLib()
{
    // Runs when the last shared reference goes, which can be at the end of a forwarding call and
    // so outside the table's lock.
    if (m_Module != nullptr) {
        qordynlib::unload(m_Module);
    }
}

cTriggerManagerWrapper::cTriggerManagerWrapper(tStatus& a_Status)
    : m_Connections(), m_Lock(a_Status), m_NextHandle(1)
{
}

cTriggerManagerWrapper::~cTriggerManagerWrapper()
{
    tLockHolder l_Holder(m_Lock);
    // CloseLocked erases the entry it is given, which invalidates that iterator, so begin() is
    // fetched anew on each pass.
    while (!m_Connections.empty()) {
        CloseLocked(m_Connections.begin());
    }
}

void cTriggerManagerWrapper::Load(const char* a_LibraryName, tTrigManLib& a_rLib, tStatus& a_Status)
{
    // Collects the outcome of the load and of the eight standard lookups; it reaches a_Status only
    // in the conversion at the end.
    tJsonStatus l_Status;
    a_rLib.m_Module = qordynlib::load(a_LibraryName, l_Status);
    // Each lookup does nothing once the status holds an error, so the first
    // missing standard entry point ends the binding.
    a_rLib.m_OpenChassis = qordynlib::symbolAs<tOpenChassis>(a_rLib.m_Module, "PXISA_ChassisTrig_OpenChassis", l_Status);
    a_rLib.m_CloseChassis =
        qordynlib::symbolAs<tCloseChassis>(a_rLib.m_Module, "PXISA_ChassisTrig_CloseChassis", l_Status);
    a_rLib.m_SetReservation =
        qordynlib::symbolAs<tSetReservation>(a_rLib.m_Module, "PXISA_ChassisTrig_SetReservation", l_Status);
    a_rLib.m_SetReservationMultiple = qordynlib::symbolAs<tSetReservationMultiple>(
        a_rLib.m_Module, "PXISA_ChassisTrig_SetReservationMultiple", l_Status);
    a_rLib.m_SetRoute = qordynlib::symbolAs<tSetRoute>(a_rLib.m_Module, "PXISA_ChassisTrig_SetRoute", l_Status);
    a_rLib.m_ClearRoute = qordynlib::symbolAs<tClearRoute>(a_rLib.m_Module, "PXISA_ChassisTrig_ClearRoute", l_Status);
    a_rLib.m_GetLineInformation =
        qordynlib::symbolAs<tGetLineInformation>(a_rLib.m_Module, "PXISA_ChassisTrig_GetLineInformation", l_Status);
    a_rLib.m_ClearAllRoutesAndReservations = qordynlib::symbolAs<tClearAllRoutesAndReservations>(
        a_rLib.m_Module, "PXISA_ChassisTrig_ClearAllRoutesAndReservations", l_Status);

    // Extensions are looked up only for a library that has all eight standard entry points, since
    // any other is dropped by OpenChassis anyway.
    if (!l_Status.isError()) {
        // The extension entry points are optional: each is looked up with a
        // status of its own whose outcome does not matter.
        {
            // With one status shared by all seven, the first missing extension would turn the
            // later lookups into no-ops and leave existing entry points null.
            tJsonStatus l_Optional;
            a_rLib.m_QorOpenChassis =
                qordynlib::symbolAs<tQorOpenChassis>(a_rLib.m_Module, "QORPXI_ChassisTrig_OpenChassis", l_Optional);
        }
        {
            tJsonStatus l_Optional;
            a_rLib.m_QorSetRoute =
                qordynlib::symbolAs<tQorSetRoute>(a_rLib.m_Module, "QORPXI_ChassisTrig_SetRoute", l_Optional);
        }
        {
            tJsonStatus l_Optional;
            a_rLib.m_QorClearRoute =
                qordynlib::symbolAs<tQorClearRoute>(a_rLib.m_Module, "QORPXI_ChassisTrig_ClearRoute", l_Optional);
        }
        {
            tJsonStatus l_Optional;
            a_rLib.m_QorInitializeService = qordynlib::symbolAs<tQorInitializeService>(
                a_rLib.m_Module, "QORPXI_ChassisTrig_InitializeService", l_Optional);
        }
        {
            tJsonStatus l_Optional;
            a_rLib.m_QorStartService = qordynlib::symbolAs<tQorStartService>(
                a_rLib.m_Module, "QORPXI_ChassisTrig_StartService", l_Optional);
        }
        {
            tJsonStatus l_Optional;
            a_rLib.m_QorStopService = qordynlib::symbolAs<tQorStopService>(
                a_rLib.m_Module, "QORPXI_ChassisTrig_StopService", l_Optional);
        }
        {
            tJsonStatus l_Optional;
            a_rLib.m_QorFinalizeService = qordynlib::symbolAs<tQorFinalizeService>(
                a_rLib.m_Module, "QORPXI_ChassisTrig_FinalizeService", l_Optional);
        }
    }
    // Only the standard lookups count here, so a library without any extension still opens without
    // an error.
    fromJsonStatus(l_Status, a_Status);
}

// The caller must hold the lock until the handle is in the table; nothing here reserves it.
uint32_t cTriggerManagerWrapper::TakeFreeHandle()
{
    // The table holds fewer than 2^32 - 1 records, so a free value exists.
    uint32_t l_Handle = m_NextHandle;
    // Unsigned wrap-around is relied on: starting at 4294967295 with that handle in use, the
    // increment gives 0, which is passed over, and then 1 is tried.
    while (l_Handle == 0 || m_Connections.find(l_Handle) != m_Connections.end()) {
        ++l_Handle;
    }
    // The search resumes after the last handle given out, so the handle of a closed connection is
    // not reused at once and a stale one tends to be refused. After 4294967295 this stores 0,
    // which the next search skips.
    m_NextHandle = l_Handle + 1;
    return l_Handle;
}

void cTriggerManagerWrapper::OpenChassis(const char* a_LibraryName, uint32_t a_ChassisNumber,
                                         const char* a_ClientLabel, uint32_t* a_pHandle, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_pHandle == nullptr) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    // A return inside the lambda leaves only the lambda; the status carries the outcome to the
    // caller.
    QOR_CATCH_INTO(a_Status, [&] {
        // Dropping the record on any failure below unloads the library
        // again; the vendor's close is not called then.
        boost::shared_ptr<tTrigManLib> l_Lib = boost::make_shared<tTrigManLib>();
        Load(a_LibraryName, *l_Lib, a_Status);
        if (a_Status.isError()) {
            return;
        }
        // Runs without the lock, so a slow vendor open does not hold up calls on other
        // connections.
        int32_t l_Code = l_Lib->m_OpenChassis(a_ChassisNumber, a_ClientLabel, &l_Lib->m_VendorHandle);
        // A positive code is a warning: 5 is recorded and the connection is still entered, while
        // -5 ends the open here.
        QOR_SET_STATUS(a_Status, l_Code);
        if (a_Status.isError()) {
            return;
        }
        // Held to the end of the lambda so that choosing the handle and inserting the record are
        // one step; otherwise two threads could choose the same handle.
        tLockHolder l_Holder(m_Lock);
        uint32_t l_Handle = TakeFreeHandle();
        l_Lib->m_Identity = l_Handle;
        // insert would leave an existing entry in place, so this relies on the handle being free.
        // The caller's handle is written last and stays untouched on failure.
        m_Connections.insert(tConnectionTable::value_type(l_Handle, l_Lib));
        *a_pHandle = l_Handle;
    });
}

void cTriggerManagerWrapper::CloseLocked(tConnectionTable::iterator a_Entry)
{
    boost::shared_ptr<tTrigManLib> l_Lib = a_Entry->second;
    // The close comes before the erase, while the table still holds the record and its library is
    // loaded. If no forwarding call holds a reference, the library is unloaded when l_Lib goes out
    // of scope.
    l_Lib->m_CloseChassis(l_Lib->m_VendorHandle);
    m_Connections.erase(a_Entry);
}

void cTriggerManagerWrapper::CloseChassis(uint32_t a_Handle)
{
    tLockHolder l_Holder(m_Lock);
    tConnectionTable::iterator l_Entry = m_Connections.find(a_Handle);
    // A second close of the same handle finds no entry and does not reach the vendor.
    if (l_Entry != m_Connections.end()) {
        CloseLocked(l_Entry);
    }
}

boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> cTriggerManagerWrapper::FindConnection(uint32_t a_Handle)
{
    tLockHolder l_Holder(m_Lock);
    tConnectionTable::const_iterator l_Entry = m_Connections.find(a_Handle);
    if (l_Entry == m_Connections.end()) {
        return boost::shared_ptr<tTrigManLib>();
    }
    // The reference is copied before the lock is released, so a close on another thread cannot
    // unload the library under the caller.
    return l_Entry->second;
}

size_t cTriggerManagerWrapper::ConnectionCount()
{
    tLockHolder l_Holder(m_Lock);
    // A snapshot: other threads may open or close connections as soon as the lock is released.
    return m_Connections.size();
}

void cTriggerManagerWrapper::SetNextHandle(uint32_t a_Handle)
{
    tLockHolder l_Holder(m_Lock);
    // Any value is accepted, as TakeFreeHandle does the checking: after 0 here, the next
    // connection gets 1 if that is free.
    m_NextHandle = a_Handle;
}

boost::shared_ptr<cTriggerManagerWrapper::tTrigManLib> cTriggerManagerWrapper::ConnectionForCall(uint32_t a_Handle,
                                                                                              tStatus& a_Status)
{
    // An earlier error is kept and no lookup is made. Callers need to test only the returned
    // pointer, because when it is empty the status already says why.
    if (a_Status.isError()) {
        return boost::shared_ptr<tTrigManLib>();
    }
    boost::shared_ptr<tTrigManLib> l_Lib = FindConnection(a_Handle);
    if (!l_Lib) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
    }
    return l_Lib;
}

void cTriggerManagerWrapper::SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                                            tStatus& a_Status)
{
    const boost::shared_ptr<tTrigManLib> l_Lib = ConnectionForCall(a_Handle, a_Status);
    if (!l_Lib) {
        return;
    }
    // The pointer needs no null check, as only completely bound records enter the table. The
    // vendor gets its own handle, not a_Handle: separately loaded libraries may give out equal
    // numbers, which the table's handles keep apart.
    QOR_SET_STATUS(a_Status, l_Lib->m_SetReservation(l_Lib->m_VendorHandle, a_Bus, a_Line, a_Reserve));
}

void cTriggerManagerWrapper::SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses,
                                                    const int32_t* a_pLines, int32_t* a_pFailedIndex,
                                                    tStatus& a_Status)
{
    const boost::shared_ptr<tTrigManLib> l_Lib = ConnectionForCall(a_Handle, a_Status);
    if (!l_Lib) {
        return;
    }
    // a_pFailedIndex is left to the vendor; when no connection is found it is not written.
    QOR_SET_STATUS(a_Status,
                   l_Lib->m_SetReservationMultiple(l_Lib->m_VendorHandle, a_Count, a_pBuses, a_pLines, a_pFailedIndex));
}

void cTriggerManagerWrapper::SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                      int32_t a_DestinationBus, int32_t a_DestinationLine, tStatus& a_Status)
{
    const boost::shared_ptr<tTrigManLib> l_Lib = ConnectionForCall(a_Handle, a_Status);
    if (!l_Lib) {
        return;
    }
    // Uses the standard entry point, which has no parameter for the route flag of the extension
    // variant.
    QOR_SET_STATUS(a_Status, l_Lib->m_SetRoute(l_Lib->m_VendorHandle, a_SourceBus, a_SourceLine, a_DestinationBus,
                                               a_DestinationLine));
}

void cTriggerManagerWrapper::ClearRoute(uint32_t a_Handle, int32_t a_DestinationBus, int32_t a_DestinationLine,
                                        tStatus& a_Status)
{
    const boost::shared_ptr<tTrigManLib> l_Lib = ConnectionForCall(a_Handle, a_Status);
    if (!l_Lib) {
        return;
    }
    // The standard entry point identifies a route by its destination alone; the extension variant
    // also takes the source.
    QOR_SET_STATUS(a_Status, l_Lib->m_ClearRoute(l_Lib->m_VendorHandle, a_DestinationBus, a_DestinationLine));
}

void cTriggerManagerWrapper::GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                                                int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pClientLabel,
                                                tStatus& a_Status)
{
    const boost::shared_ptr<tTrigManLib> l_Lib = ConnectionForCall(a_Handle, a_Status);
    if (!l_Lib) {
        return;
    }
    // The output pointers go to the vendor as given and stay unwritten when no connection was
    // found. No length goes with a_pClientLabel, so the caller must provide enough room for the
    // label.
    QOR_SET_STATUS(a_Status, l_Lib->m_GetLineInformation(l_Lib->m_VendorHandle, a_Bus, a_Line, a_pState,
                                                         a_pSourceBus, a_pSourceLine, a_pClientLabel));
}

void cTriggerManagerWrapper::ClearAllRoutesAndReservations(uint32_t a_Handle, tStatus& a_Status)
{
    const boost::shared_ptr<tTrigManLib> l_Lib = ConnectionForCall(a_Handle, a_Status);
    if (!l_Lib) {
        return;
    }
    // The connection itself stays open and in the table; its handle remains valid until
    // CloseChassis.
    QOR_SET_STATUS(a_Status, l_Lib->m_ClearAllRoutesAndReservations(l_Lib->m_VendorHandle));
}

} // namespace nQORPXITRM_4_0_1
