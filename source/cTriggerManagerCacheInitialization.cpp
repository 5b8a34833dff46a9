// Service initialisation: the one-time conversion of the legacy
// identification file and the application of the stored settings. Trigger
// manager core.
#include "source/cTriggerManagerCache.h"

#include <new>

#include <boost/make_shared.hpp>

#include "qorapal/qorerr.h"
#include "source/BuildChassisIdentifier.h"
#include "source/cForwardingTriggerChassis.h"
#include "source/cIdentificationFileConverter.h"
#include "source/cThirdPartyApplyStaticRoutesAsync.h"

namespace nQORPXITRM_4_0_1 {

void cTriggerManagerCache::ConvertIdentificationFile()
{
    cIdentificationFileConverter(m_Configuration, *m_Storage).Convert();
}

void cTriggerManagerCache::ApplyStoredStaticSettings()
{
    // The list may grow while own chassis are created below; walk a copy.
    const std::vector<boost::shared_ptr<iBootPersistentTriggerEntry> > l_Entries = m_Configuration.GetEntries();
    qorqpxi::ChassisList l_List;
    tPresentChassis l_Present;
    try {
        EnsureSession();
        l_List = m_Session->getChassis();
    } catch (const qorerr::Exception&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // Each present chassis' key is read once, not once per stored entry. A
    // key that cannot be read ends the list there: an entry of that chassis
    // or of one after it is skipped, as when it is not present.
    try {
        for (size_t l_Index = 0; l_Index < l_List.size() && !l_Entries.empty(); ++l_Index) {
            const qorqpxi::Chassis& l_Item = l_List[l_Index];
            l_Present.emplace(l_Item.getStringAttribute(qorqpxi::Chassis::kChassisKey), &l_Item);
        }
    } catch (const qorerr::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    // The tables change as own chassis are created, as in an open, and in
    // the same lock order.
    nQORAPAL000::tLockHolder l_HandleLock(m_HandleLock);
    nQORAPAL000::tLockHolder l_ChassisLock(m_ChassisLock);
    for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : l_Entries) {
        // The failures of one entry (its chassis not present, its identifier
        // not buildable, its settings refused) skip it and are not reported;
        // the other entries are applied all the same.
        try {
            ApplyStoredEntry(*l_Entry, l_Present);
        } catch (const qorerr::Exception&) {
        } catch (const std::bad_alloc&) {
        }
    }
}

void cTriggerManagerCache::ApplyStoredEntry(const iBootPersistentTriggerEntry& a_Entry,
                                            const tPresentChassis& a_Present)
{
    // An entry with routes only is not applied.
    if (a_Entry.GetReservations().empty()) {
        return;
    }
    const std::string l_Label = a_Entry.GetReservations().front().clientLabel;
    const std::string l_Key = a_Entry.GetChassisID();
    // An entry of a chassis not present is common (a chassis taken away
    // keeps its entry); it is passed over without a throw.
    const tPresentChassis::const_iterator l_Found = a_Present.find(l_Key);
    if (l_Found == a_Present.end()) {
        return;
    }
    const qorqpxi::Chassis* const l_pFound = l_Found->second;
    const boost::shared_ptr<qorqpxi::Chassis> l_Item = boost::make_shared<qorqpxi::Chassis>(*l_pFound);
    const boost::shared_ptr<iChassisIdentifier> l_Identifier = BuildChassisIdentifier(*l_Item);
    if (!l_Identifier) {
        return;
    }
    tStatus l_Status;
    if (!l_Identifier->m_IsQorChassis) {
        const boost::shared_ptr<iTriggerChassis> l_Chassis = boost::make_shared<cForwardingTriggerChassis>(
            m_TriggerManagerWrapper, l_Identifier, m_Configuration, l_Status);
        const boost::shared_ptr<cThirdPartyApplyStaticRoutesAsync> l_Task =
            boost::make_shared<cThirdPartyApplyStaticRoutesAsync>(
                l_Chassis, l_Item->getU32Attribute(qorqpxi::Chassis::kChassisNumber), l_Label);
        m_StaticRouteTasks.push_back(l_Task);
        l_Task->Start(*l_Task, l_Status);
        return;
    }
    // An own chassis already in the table is live: its stored settings were
    // applied when it was created, and applying them again would clear every
    // client's routes in the hardware.
    if (m_Chassis.count(l_Key) != 0) {
        return;
    }
    uint32_t l_Handle = 0;
    CreateChassis(*l_Item, l_Identifier, l_Key, l_Label.c_str(), 1, &l_Handle, l_Status);
    // The handle registered for the stored label is the service's own: no
    // exported call reaches it (a request through its number is refused as
    // through an unknown handle), so nobody can act under the stored label
    // or close it.
    const tHandleTable::iterator l_Own = l_Handle != 0 ? m_Handles.find(l_Handle) : m_Handles.end();
    if (l_Own != m_Handles.end()) {
        l_Own->second.m_OfService = true;
    }
    const tChassisTable::const_iterator l_Created = m_Chassis.find(l_Key);
    if (l_Status.isError() || l_Created == m_Chassis.end()) {
        return;
    }
    l_Created->second->ApplyStaticSettings(l_Status);
    l_Created->second->Close();
    // The open the handle held is given back here, so that the router
    // connection follows the clients' opens alone.
    if (l_Own != m_Handles.end()) {
        l_Own->second.m_HoldsOpen = false;
    }
}

} // namespace nQORPXITRM_4_0_1
