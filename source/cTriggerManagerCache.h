// The one manager behind the exported calls: the chassis table, the handle
// table and the bindings the chassis share. Trigger manager core.
#ifndef QORPXITRM_SOURCE_CTRIGGERMANAGERCACHE_H
#define QORPXITRM_SOURCE_CTRIGGERMANAGERCACHE_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bindings/qorqpxi/Chassis.h"
#include "bindings/qorqpxi/DynamicQPXILibrary.h"
#include "bindings/qorqpxi/Session.h"
#include "qorapal/tLock.h"
#include "qorapal/tStatus.h"
#include "qorapal/tThreadSafety.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/iBootPersistentStorage.h"
#include "source/iTriggerChassis.h"

namespace nQORPXITRM_4_0_1 {

class cThirdPartyApplyStaticRoutesAsync;
class cTriggerManagerWrapper;
class cTriggerRouterWrapper;

// One open handle: the client it acts for, its chassis and whether every
// request through it is persistent.
struct tChassisHandleEntry {
    tClientLabel m_ClientLabel;        // label given at open; empty after the session was lost
    iTriggerChassis* m_TriggerChassis; // owned by m_Chassis; null after the session was lost
    bool m_Persistent;                 // bit 0 of the extension open's options
    bool m_HoldsOpen;                  // the handle holds one client open of its chassis
    bool m_OfService;                  // held by the service itself for a stored label; no client reaches it
};

// Locking: every operation runs under the service lock of the exported
// calls. Inside, m_HandleLock is always taken before m_ChassisLock. The
// background tasks take neither; they work on chassis objects of their own,
// and the opens only read their finished flag.

class cTriggerManagerCache {
public:
    // Loads the PXI query library, reads the stored settings, opens a query
    // session and binds other vendors' trigger managers. May throw
    // qorerr::Exception; a failure is otherwise left in a_Status and the
    // owner destroys the object.
    explicit cTriggerManagerCache(tStatus& a_Status);
    // Stops and joins the background tasks, drops every handle, closes and
    // shuts down every chassis.
    ~cTriggerManagerCache();
    cTriggerManagerCache(const cTriggerManagerCache&) = delete;
    cTriggerManagerCache& operator=(const cTriggerManagerCache&) = delete;

    void OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel, uint32_t* a_pHandle, tStatus& a_Status);
    void OpenChassisById(const char* a_ChassisId, const char* a_ClientLabel, uint32_t* a_pHandle, uint32_t a_Options, tStatus& a_Status);
    void CloseChassis(uint32_t a_Handle, tStatus& a_Status);

    void SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve, tStatus& a_Status);
    void SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses, const int32_t* a_pLines,
                                int32_t* a_pFailedIndex, tStatus& a_Status);

    void SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, int32_t a_RouteFlag, tStatus& a_Status);
    void ClearRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                    int32_t a_DestinationLine, tStatus& a_Status);
    void GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus,
                            int32_t* a_pSourceLine, char* a_pClientLabel, tStatus& a_Status);
    void ClearAllRoutesAndReservations(uint32_t a_Handle, tStatus& a_Status);

    // Service initialisation steps; each uses status records of its own.
    void ConvertIdentificationFile();
    void ApplyStoredStaticSettings();

private:
    // Found by a chassis key given as text without a copy of it.
    typedef std::map<std::string, boost::shared_ptr<iTriggerChassis>, std::less<> > tChassisTable;
    typedef std::map<uint32_t, tChassisHandleEntry> tHandleTable;
    // The present chassis by key, each key read once per start; the first
    // in list order for a key.
    typedef std::map<std::string, const qorqpxi::Chassis*, std::less<> > tPresentChassis;

    // Applies one stored entry to its present chassis (ApplyStoredStaticSettings):
    // at once on an own chassis, by a started task on another vendor's.
    // Throws qorerr::Exception or std::bad_alloc; the caller skips the entry.
    void ApplyStoredEntry(const iBootPersistentTriggerEntry& a_Entry, const tPresentChassis& a_Present)
        QOR_REQUIRES(m_HandleLock, m_ChassisLock);
    // Replaces the query session when it reports itself invalid.
    void EnsureSession();
    void CreateChassis(const qorqpxi::Chassis& a_Item, const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                       const std::string& a_Key, const char* a_ClientLabel, uint32_t a_Options, uint32_t* a_pHandle,
                       tStatus& a_Status) QOR_REQUIRES(m_HandleLock, m_ChassisLock);
    void AttachClient(const std::string& a_Key, const char* a_ClientLabel,
                      const boost::shared_ptr<iTriggerChassis>& a_Chassis, uint32_t a_Options, uint32_t* a_pHandle,
                      tStatus& a_Status) QOR_REQUIRES(m_HandleLock, m_ChassisLock);
    cTriggerRouterWrapper* FindOrCreateRouter(const iChassisIdentifier& a_Identifier);
    // -52003 when a static-settings task still works on that chassis.
    bool IsBusy(const iChassisIdentifier& a_Identifier) const;
    // Handle lookup shared by the requests: -3 unknown, -8 session lost.
    tChassisHandleEntry* FindUsableHandle(uint32_t a_Handle, tStatus& a_Status) QOR_REQUIRES(m_HandleLock);
    bool RecoverSession(tChassisHandleEntry& a_Entry, tStatus& a_Status);
    // After a route request or clear-all: when the status still holds -8
    // (the vendor session stays lost), the chassis is detached.
    void DetachWhenSessionStaysLost(tChassisHandleEntry& a_Entry, const tStatus& a_Status)
        QOR_REQUIRES(m_HandleLock);
    void DetachChassis(tChassisHandleEntry& a_Entry) QOR_REQUIRES(m_HandleLock);

    tChassisTable m_Chassis QOR_GUARDED_BY(m_ChassisLock);
    nQORAPAL000::tLock m_ChassisLock QOR_ACQUIRED_AFTER(m_HandleLock);
    std::map<std::string, boost::shared_ptr<cTriggerRouterWrapper> > m_Routers; // by driver name
    tHandleTable m_Handles QOR_GUARDED_BY(m_HandleLock);
    // Table nodes of closed handles (with their labels), taken again by the
    // next opens so that an open and a close allocate nothing.
    std::vector<tHandleTable::node_type> m_SpareHandles QOR_GUARDED_BY(m_HandleLock);
    nQORAPAL000::tLock m_HandleLock;
    qorqpxi::DynamicQPXILibrary m_QpxiLibrary;
    boost::shared_ptr<qorqpxi::Session> m_Session;
    boost::shared_ptr<cTriggerManagerWrapper> m_TriggerManagerWrapper;
    boost::shared_ptr<iBootPersistentStorage> m_Storage; // shared with m_Configuration
    cBootPersistentTriggerConfiguration m_Configuration;
    std::vector<boost::shared_ptr<cThirdPartyApplyStaticRoutesAsync> > m_StaticRouteTasks;
};

// The first chassis of the list whose key (string attribute 0x1005) equals
// a_Key; throws -3 "kPXISA_ErrorInvalidParameter" when none does.
const qorqpxi::Chassis& FindChassisItem(const qorqpxi::ChassisList& a_List, const std::string& a_Key);
// The same, null when none does (a failure of the query library still
// throws).
const qorqpxi::Chassis* FindChassisItemIfPresent(const qorqpxi::ChassisList& a_List, const std::string& a_Key);

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CTRIGGERMANAGERCACHE_H
