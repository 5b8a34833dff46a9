// The manager's requests through a handle: reservations, routes, line
// information and clear-all, with the recovery of a lost vendor session.
// Trigger manager core.
#include "source/cTriggerManagerCache.h"

#include "qorapal/tCatch.h"
#include "source/cThirdPartyApplyStaticRoutesAsync.h"
#include "source/tRouteRules.h"

namespace nQORPXITRM_4_0_1 {

using nQORAPAL000::tLockHolder;

tChassisHandleEntry* cTriggerManagerCache::FindUsableHandle(uint32_t a_Handle, tStatus& a_Status)
{
    const tHandleTable::iterator l_Found = m_Handles.find(a_Handle);
    // The handle the service holds for a stored label was never given to a
    // client: a request through its number (a guess, or a client's handle
    // from before a restart) is one through an unknown handle.
    if (l_Found == m_Handles.end() || l_Found->second.m_OfService) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return nullptr;
    }
    if (!l_Found->second.m_TriggerChassis || !l_Found->second.m_ClientLabel) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorSessionLost);
        return nullptr;
    }
    return &l_Found->second;
}

bool cTriggerManagerCache::RecoverSession(tChassisHandleEntry& a_Entry, tStatus& a_Status)
{
    if (a_Status.code != kPXISA_ErrorSessionLost || !a_Entry.m_TriggerChassis) {
        return false;
    }
    const boost::shared_ptr<iChassisIdentifier>& l_Identifier = a_Entry.m_TriggerChassis->GetIdentifier();
    if (!l_Identifier || l_Identifier->m_IsQorChassis) {
        return false;
    }
    bool l_Reconnected = false;
    QOR_CATCH_INTO(a_Status, [&] {
        EnsureSession();
        const qorqpxi::ChassisList l_List = m_Session->getChassis();
        const qorqpxi::Chassis& l_Item = FindChassisItem(l_List, l_Identifier->m_ChassisKey);
        const uint32_t l_Number = l_Item.getU32Attribute(qorqpxi::Chassis::kChassisNumber);
        l_Reconnected = a_Entry.m_TriggerChassis->Reconnect(l_Number, a_Entry.m_ClientLabel);
    });
    if (l_Reconnected) {
        a_Status.clear();
    }
    return l_Reconnected;
}

void cTriggerManagerCache::DetachChassis(tChassisHandleEntry& a_Entry)
{
    iTriggerChassis* const l_pChassis = a_Entry.m_TriggerChassis;
    boost::shared_ptr<iTriggerChassis> l_KeepUntilDetached;
    {
        tLockHolder l_ChassisLock(m_ChassisLock);
        for (tChassisTable::iterator l_It = m_Chassis.begin(); l_It != m_Chassis.end(); ++l_It) {
            if (l_It->second.get() == l_pChassis) {
                // Dropped without Close or Shutdown: its vendor session is lost.
                l_KeepUntilDetached = l_It->second;
                m_Chassis.erase(l_It);
                break;
            }
        }
    }
    // Every handle on the dropped object loses it, not only the one through
    // which the loss was seen, so that none of them reaches a freed object.
    for (tHandleTable::value_type& l_Handle : m_Handles) {
        if (l_Handle.second.m_TriggerChassis == l_pChassis) {
            l_Handle.second.m_TriggerChassis = nullptr;
            l_Handle.second.m_ClientLabel.reset();
        }
    }
}

void cTriggerManagerCache::DetachWhenSessionStaysLost(tChassisHandleEntry& a_Entry, const tStatus& a_Status)
{
    // Routes are what a lost session leaves unknown on the hardware, so the
    // next open builds a new chassis object instead of trusting this one.
    // Reservations and line reads hold nothing on the hardware and leave the
    // chassis attached: the next route request finds out whether the loss
    // is for good.
    if (a_Status.code == kPXISA_ErrorSessionLost) {
        DetachChassis(a_Entry);
    }
}

// Every request through a handle: under m_HandleLock, held for the whole
// request, find the handle, ask its chassis for the handle's client (the
// entry's own label, which stays in place under the lock until
// DetachChassis), and ask once more when a lost vendor session could be
// recovered.

void cTriggerManagerCache::SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                                          tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tChassisHandleEntry* const l_pEntry = FindUsableHandle(a_Handle, a_Status);
    if (l_pEntry == nullptr) {
        return;
    }
    iTriggerChassis& l_Chassis = *l_pEntry->m_TriggerChassis;
    l_Chassis.SetReservation(l_pEntry->m_ClientLabel, a_Bus, a_Line, a_Reserve, l_pEntry->m_Persistent, a_Status);
    if (RecoverSession(*l_pEntry, a_Status)) {
        l_Chassis.SetReservation(l_pEntry->m_ClientLabel, a_Bus, a_Line, a_Reserve, l_pEntry->m_Persistent,
                                 a_Status);
    }
}

void cTriggerManagerCache::SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses,
                                                  const int32_t* a_pLines, int32_t* a_pFailedIndex, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tChassisHandleEntry* const l_pEntry = FindUsableHandle(a_Handle, a_Status);
    if (l_pEntry == nullptr) {
        return;
    }
    iTriggerChassis& l_Chassis = *l_pEntry->m_TriggerChassis;
    l_Chassis.SetReservationMultiple(l_pEntry->m_ClientLabel, a_Count, a_pBuses, a_pLines, l_pEntry->m_Persistent,
                                     a_pFailedIndex, a_Status);
    if (RecoverSession(*l_pEntry, a_Status)) {
        l_Chassis.SetReservationMultiple(l_pEntry->m_ClientLabel, a_Count, a_pBuses, a_pLines,
                                         l_pEntry->m_Persistent, a_pFailedIndex, a_Status);
    }
}

void cTriggerManagerCache::SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                    int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteFlag,
                                    tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tChassisHandleEntry* const l_pEntry = FindUsableHandle(a_Handle, a_Status);
    if (l_pEntry == nullptr ||
        (l_pEntry->m_Persistent && !QOR_RECORD_REFUSAL(a_Status, CheckStorableRouteMode(a_RouteFlag)))) {
        return;
    }
    iTriggerChassis& l_Chassis = *l_pEntry->m_TriggerChassis;
    l_Chassis.SetRoute(l_pEntry->m_ClientLabel, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                       a_RouteFlag, l_pEntry->m_Persistent, a_Status);
    if (RecoverSession(*l_pEntry, a_Status)) {
        l_Chassis.SetRoute(l_pEntry->m_ClientLabel, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                           a_RouteFlag, l_pEntry->m_Persistent, a_Status);
    }
    DetachWhenSessionStaysLost(*l_pEntry, a_Status);
}

void cTriggerManagerCache::ClearRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                      int32_t a_DestinationBus, int32_t a_DestinationLine, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tChassisHandleEntry* const l_pEntry = FindUsableHandle(a_Handle, a_Status);
    if (l_pEntry == nullptr ||
        (l_pEntry->m_Persistent &&
         !QOR_RECORD_REFUSAL(a_Status, CheckStoredClearNamesNoSource(a_SourceBus, a_SourceLine)))) {
        return;
    }
    iTriggerChassis& l_Chassis = *l_pEntry->m_TriggerChassis;
    l_Chassis.ClearRoute(l_pEntry->m_ClientLabel, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine,
                         l_pEntry->m_Persistent, a_Status);
    if (RecoverSession(*l_pEntry, a_Status)) {
        l_Chassis.ClearRoute(l_pEntry->m_ClientLabel, a_SourceBus, a_SourceLine, a_DestinationBus,
                             a_DestinationLine, l_pEntry->m_Persistent, a_Status);
    }
    DetachWhenSessionStaysLost(*l_pEntry, a_Status);
}

void cTriggerManagerCache::GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                                              int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pClientLabel,
                                              tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tChassisHandleEntry* const l_pEntry = FindUsableHandle(a_Handle, a_Status);
    if (l_pEntry == nullptr) {
        return;
    }
    // Any client may read any line; a lost session is answered as it is.
    l_pEntry->m_TriggerChassis->GetLineInformation(a_Bus, a_Line, a_pState, a_pSourceBus, a_pSourceLine,
                                                   a_pClientLabel, a_Status);
}

void cTriggerManagerCache::ClearAllRoutesAndReservations(uint32_t a_Handle, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tChassisHandleEntry* const l_pEntry = FindUsableHandle(a_Handle, a_Status);
    if (l_pEntry == nullptr) {
        return;
    }
    iTriggerChassis& l_Chassis = *l_pEntry->m_TriggerChassis;
    l_Chassis.ClearAllRoutesAndReservations(l_pEntry->m_ClientLabel, l_pEntry->m_Persistent, a_Status);
    if (RecoverSession(*l_pEntry, a_Status)) {
        l_Chassis.ClearAllRoutesAndReservations(l_pEntry->m_ClientLabel, l_pEntry->m_Persistent, a_Status);
    }
    DetachWhenSessionStaysLost(*l_pEntry, a_Status);
}

} // namespace nQORPXITRM_4_0_1
