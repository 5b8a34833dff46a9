// The manager: construction and teardown, the chassis table, opening and
// closing handles. Requests are in cTriggerManagerCacheRequests.cpp, service
// initialisation in cTriggerManagerCacheInitialization.cpp. Trigger manager
// core.
#include "source/cTriggerManagerCache.h"

#include <new>
#include <set>

#include <boost/make_shared.hpp>

#include "bindings/qorqpxi/Slot.h"
#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"
#include "source/BuildChassisIdentifier.h"
#include "source/cForwardingTriggerChassis.h"
#include "source/cQorTriggerChassis.h"
#include "source/cThirdPartyApplyStaticRoutesAsync.h"
#include "triggermanagerwrapper/cTriggerManagerWrapper.h"
#include "triggerrouterwrapper/cTriggerRouterWrapper.h"

namespace nQORPXITRM_4_0_1 {

using nQORAPAL000::tLockHolder;

namespace {

// This option does two jobs: CreateChassis makes an entry for another vendor's chassis only when
// it is set, and AttachClient marks the handle persistent by it.
const uint32_t kPersistentOption = 1;
// Nodes of closed handles kept for the next opens.
const size_t kSpareHandles = 8;

boost::shared_ptr<iBootPersistentStorage> MakeStorage()
{
    return boost::make_shared<cBootPersistentStorage>();
}

} // namespace

// The result points into a_List, so the list must outlive its use. Callers keep the list in a
// named local for that reason.
const qorqpxi::Chassis* FindChassisItemIfPresent(const qorqpxi::ChassisList& a_List, const std::string& a_Key)
{
    for (const qorqpxi::Chassis& l_Item : a_List) {
        if (l_Item.getStringAttribute(qorqpxi::Chassis::kChassisKey) == a_Key) {
            return &l_Item;
        }
    }
    return nullptr;
}

const qorqpxi::Chassis& FindChassisItem(const qorqpxi::ChassisList& a_List, const std::string& a_Key)
{
    const qorqpxi::Chassis* const l_pItem = FindChassisItemIfPresent(a_List, a_Key);
    if (l_pItem == nullptr) {
        QOR_THROW_CODE(kPXISA_ErrorInvalidParameter);
    }
    return *l_pItem;
}

// The members are built in the order of their declaration: the library must exist before the
// session that is opened on it, and m_Storage before m_Configuration, which receives it.
cTriggerManagerCache::cTriggerManagerCache(tStatus& a_Status)
    : m_ChassisLock(a_Status), m_HandleLock(a_Status),
      // A missing query library or entry point leaves the constructor as an
      // exception; the service frame records it.
      m_QpxiLibrary(tJsonStatus()), m_Storage(MakeStorage()),
      m_Configuration(boost::make_shared<cBootPersistentTriggerEntryFactory>(), m_Storage)
{
    // A session that cannot be opened leaves the other vendors' binding
    // unbuilt; either failure is recorded with its code.
    QOR_CATCH_INTO(a_Status, [&] {
        m_Session = boost::make_shared<qorqpxi::Session>(m_QpxiLibrary);
        m_TriggerManagerWrapper = boost::make_shared<cTriggerManagerWrapper>(a_Status);
    });
}

// The chassis are shut down here rather than left to the member destructors: m_Routers and
// m_Configuration are declared after m_Chassis and so are destroyed before it, while the chassis
// were built on both.
cTriggerManagerCache::~cTriggerManagerCache()
{
    for (const boost::shared_ptr<cThirdPartyApplyStaticRoutesAsync>& l_Task : m_StaticRouteTasks) {
        // A task looks at the stop flag only between its sleeps and attempts, so Join may wait for
        // the step in progress. A task whose thread never started has nothing to join.
        l_Task->RequestStop();
        if (l_Task->IsStarted()) {
            l_Task->Join();
        }
    }
    {
        tLockHolder l_HandleLock(m_HandleLock);
        // Handles go before the chassis because their entries hold plain pointers into m_Chassis.
        // The spare nodes still carry such pointers too.
        m_Handles.clear();
        m_SpareHandles.clear();
    }
    tLockHolder l_ChassisLock(m_ChassisLock);
    while (!m_Chassis.empty()) {
        const tChassisTable::iterator l_First = m_Chassis.begin();
        // This copy keeps the chassis alive until the end of the pass, after its table entry has
        // been erased.
        const boost::shared_ptr<iTriggerChassis> l_Chassis = l_First->second;
        l_Chassis->Close();
        l_Chassis->Shutdown();
        m_Chassis.erase(l_First);
    }
}

void cTriggerManagerCache::EnsureSession()
{
    // The new session is assigned only once it has been built, so a constructor that throws leaves
    // the old pointer in place and the next call tries again.
    if (!m_Session || m_Session->getU32Attribute(qorqpxi::Session::kSessionValid) == 0) {
        m_Session = boost::make_shared<qorqpxi::Session>(m_QpxiLibrary);
    }
}

// Compares by Equals, not by pointer, since a task works on a chassis object of its own. A started
// task counts as busy during its initial wait as well, until Run sets the finished flag, which it
// also does after an exception.
bool cTriggerManagerCache::IsBusy(const iChassisIdentifier& a_Identifier) const
{
    for (const boost::shared_ptr<cThirdPartyApplyStaticRoutesAsync>& l_Task : m_StaticRouteTasks) {
        // A task whose thread never started never finishes; it holds nothing.
        if (l_Task->IsStarted() && !l_Task->IsFinished() && l_Task->GetChassis() &&
            l_Task->GetChassis()->GetIdentifier()->Equals(a_Identifier)) {
            return true;
        }
    }
    return false;
}

// Turns the chassis number into the table key, then either attaches the client to the chassis
// already in the table or creates one. The options are passed on as 0, so the handle is not
// persistent, and another vendor's chassis can be joined only if it is already in the table.
void cTriggerManagerCache::OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel, uint32_t* a_pHandle,
                                       tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!a_pHandle || !a_ClientLabel || !*a_ClientLabel) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    // The handle lock comes first, as everywhere in this class. Both are held to the end, so the
    // table cannot change between the look-up of the key and the insertion.
    tLockHolder l_HandleLock(m_HandleLock);
    tLockHolder l_ChassisLock(m_ChassisLock);
    if (!QOR_CATCH_INTO(a_Status, [&] { EnsureSession(); })) {
        return;
    }
    boost::shared_ptr<qorqpxi::Chassis> l_Item;
    boost::shared_ptr<iChassisIdentifier> l_Identifier;
    // Not QOR_CATCH_INTO: a chassis that cannot be read is an unusable chassis number, whatever the code.
    if (!QOR_CATCH_INTO_AS(a_Status, kPXISA_ErrorInvalidParameter, [&] {
            l_Item = boost::make_shared<qorqpxi::Chassis>(m_Session->openChassisByNumber(a_ChassisNumber));
            l_Identifier = BuildChassisIdentifier(*l_Item);
        })) {
        return;
    }
    // Tested before the table is searched, so a running task turns the open away even when the
    // chassis is already in the table.
    if (IsBusy(*l_Identifier)) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorNotInitialized);
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        m_HandleLock.assertHeld(); // the lambda runs under the caller's holds
        m_ChassisLock.assertHeld();
        const std::string l_Key = l_Item->getStringAttribute(qorqpxi::Chassis::kChassisKey);
        // An empty key could not tell one chassis from another in the table.
        if (l_Key.empty()) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
            return;
        }
        const tChassisTable::const_iterator l_Found = m_Chassis.find(l_Key);
        if (l_Found != m_Chassis.end()) {
            AttachClient(l_Key, a_ClientLabel, l_Found->second, 0, a_pHandle, a_Status);
        } else {
            CreateChassis(*l_Item, l_Identifier, l_Key, a_ClientLabel, 0, a_pHandle, a_Status);
        }
    });
}

// Differs from OpenChassis in that the caller already has the key: a chassis in the table is
// attached straight away, and the query list is read only when the chassis must be created.
void cTriggerManagerCache::OpenChassisById(const char* a_ChassisId, const char* a_ClientLabel, uint32_t* a_pHandle,
                                           uint32_t a_Options, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    // Only bit 0 is defined: options 0 and 1 pass, 2 and above are refused.
    if (!a_pHandle || !a_ClientLabel || !*a_ClientLabel || !a_ChassisId || !*a_ChassisId || a_Options > 1) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    tLockHolder l_ChassisLock(m_ChassisLock);
    QOR_CATCH_INTO(a_Status, [&] {
        m_HandleLock.assertHeld(); // the lambda runs under the caller's holds
        m_ChassisLock.assertHeld();
        const tChassisTable::const_iterator l_Found = m_Chassis.find(a_ChassisId);
        if (l_Found != m_Chassis.end()) {
            // The table's own key is passed, which spares building a string from the caller's
            // text.
            AttachClient(l_Found->first, a_ClientLabel, l_Found->second, a_Options, a_pHandle, a_Status);
            return;
        }
        const std::string l_Key(a_ChassisId);
        EnsureSession();
        const qorqpxi::ChassisList l_List = m_Session->getChassis();
        const qorqpxi::Chassis& l_Item = FindChassisItem(l_List, l_Key);
        const boost::shared_ptr<iChassisIdentifier> l_Identifier = BuildChassisIdentifier(l_Item);
        if (IsBusy(*l_Identifier)) {
            QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorNotInitialized);
            return;
        }
        CreateChassis(l_Item, l_Identifier, l_Key, a_ClientLabel, a_Options, a_pHandle, a_Status);
    });
}

// Chassis that name the same driver share one wrapper. The returned pointer stays owned by
// m_Routers, and null means that the identifier names no driver.
cTriggerRouterWrapper* cTriggerManagerCache::FindOrCreateRouter(const iChassisIdentifier& a_Identifier)
{
    const std::string l_Name = a_Identifier.GetTriggerRouterName();
    if (l_Name.empty()) {
        return nullptr;
    }
    // The look-up leaves an empty slot for a new name. If building the wrapper throws, the slot
    // stays empty and the next call tries again.
    boost::shared_ptr<cTriggerRouterWrapper>& l_Router = m_Routers[l_Name];
    if (!l_Router) {
        // A driver that cannot be loaded or initialised still gives a
        // wrapper; its calls then fail.
        tStatus l_Ignored;
        l_Router = boost::make_shared<cTriggerRouterWrapper>(l_Name, l_Ignored);
    }
    return l_Router.get();
}

// Builds the chassis object for its kind, initialises it, enters it in the table and attaches the
// first client. Before the insertion a failure only drops the local pointer, so the table never
// holds a chassis that failed to initialise.
void cTriggerManagerCache::CreateChassis(const qorqpxi::Chassis& a_Item,
                                         const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                                         const std::string& a_Key, const char* a_ClientLabel, uint32_t a_Options,
                                         uint32_t* a_pHandle, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    boost::shared_ptr<iTriggerChassis> l_Chassis;
    if (a_Identifier->m_IsQorChassis) {
        // Not QOR_CATCH_INTO: buses that cannot be read make the chassis unusable, whatever the code.
        if (!QOR_CATCH_INTO_AS(a_Status, kPXISA_ErrorInvalidParameter, [&] {
                // The set removes duplicates and sorts, and the position in the resulting vector
                // becomes the segment index. Slots on buses 2, 1, 1, 0 and 3 give 1, 2, 3, so bus
                // 2 is segment 1; bus 0 is left out.
                std::set<uint32_t> l_Buses;
                for (const qorqpxi::Slot& l_Slot : a_Item.getSlots()) {
                    const uint32_t l_Bus = l_Slot.getU32Attribute(qorqpxi::Slot::kTriggerBus);
                    if (l_Bus != 0) {
                        l_Buses.insert(l_Bus);
                    }
                }
                cTriggerRouterWrapper* const l_pRouter = FindOrCreateRouter(*a_Identifier);
                l_Chassis = boost::make_shared<cQorTriggerChassis>(
                    l_pRouter, a_Identifier, std::vector<uint32_t>(l_Buses.begin(), l_Buses.end()), m_Configuration,
                    a_Status);
            })) {
            return;
        }
    } else {
        if ((a_Options & kPersistentOption) == 0) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorUnsupported);
            return;
        }
        const std::string l_Vendor = a_Identifier->GetVendorName();
        if (l_Vendor.empty() || l_Vendor == "None") {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorUnsupported);
            return;
        }
        l_Chassis =
            boost::make_shared<cForwardingTriggerChassis>(m_TriggerManagerWrapper, a_Identifier, m_Configuration, a_Status);
    }
    QOR_CATCH_INTO(a_Status, [&] {
        m_HandleLock.assertHeld(); // the lambda runs under the caller's holds
        m_ChassisLock.assertHeld();
        // The constructors report failures through a_Status instead of throwing, so it must be
        // tested before the object is used.
        if (!a_Status.isError()) {
            l_Chassis->Initialize(a_Status);
        }
        if (a_Status.isError()) {
            return;
        }
        // Both opens come here only after finding the key absent under the same locks. The chassis
        // must be in the table before the attach, because the handle entry keeps only a plain
        // pointer to it.
        if (m_Chassis.insert(tChassisTable::value_type(a_Key, l_Chassis)).second) {
            AttachClient(a_Key, a_ClientLabel, l_Chassis, a_Options, a_pHandle, a_Status);
            if (a_Status.isError()) {
                // Dropped without Close or Shutdown: no client ever held it.
                m_Chassis.erase(a_Key);
            }
        }
    });
}

// Enters the handle first and opens the chassis last, so every failure after the insertion is
// undone in one place at the end.
void cTriggerManagerCache::AttachClient(const std::string& a_Key, const char* a_ClientLabel,
                                        const boost::shared_ptr<iTriggerChassis>& a_Chassis, uint32_t a_Options,
                                        uint32_t* a_pHandle, tStatus& a_Status)
{
    uint32_t l_Handle = 0;
    bool l_Inserted = false;
    // A failure of the query library while listing is recorded here, so
    // that the handle inserted below is removed again.
    QOR_CATCH_INTO(a_Status, [&] {
        m_HandleLock.assertHeld(); // the lambda runs under the caller's holds
        m_ChassisLock.assertHeld();
        // Takes the lowest free number from 1 up: with 1, 2 and 4 in use the next handle is 3.
        // Numbers of closed handles are therefore given out again, and 0 is left to mean no
        // handle.
        l_Handle = 1;
        while (m_Handles.count(l_Handle) != 0) {
            ++l_Handle;
        }
        // Reserved once, at the first attach. CloseChassis fills the vector only up to this
        // capacity, so keeping a node there never allocates.
        if (m_SpareHandles.capacity() == 0) {
            m_SpareHandles.reserve(kSpareHandles);
        }
        // The node of a closed handle when there is one, else a new one.
        tHandleTable::iterator l_Slot;
        if (!m_SpareHandles.empty()) {
            tHandleTable::node_type l_Node = std::move(m_SpareHandles.back());
            m_SpareHandles.pop_back();
            // The key of a node may be changed only while the node is outside the map.
            l_Node.key() = l_Handle;
            const tHandleTable::insert_return_type l_Result = m_Handles.insert(std::move(l_Node));
            l_Slot = l_Result.position;
            l_Inserted = l_Result.inserted;
        } else {
            const auto l_Result = m_Handles.emplace(l_Handle, tChassisHandleEntry());
            l_Slot = l_Result.first;
            l_Inserted = l_Result.second;
        }
        // A spare node's label is kept when it has the same text: labels of
        // one text are one client.
        tChassisHandleEntry& l_Entry = l_Slot->second;
        if (!l_Entry.m_ClientLabel || *l_Entry.m_ClientLabel != a_ClientLabel) {
            l_Entry.m_ClientLabel = MakeClientLabel(a_ClientLabel);
        }
        // Every field is written again, because a reused node still holds the values of the handle
        // it served before, including its old chassis pointer.
        l_Entry.m_TriggerChassis = a_Chassis.get();
        l_Entry.m_Persistent = (a_Options & kPersistentOption) != 0;
        l_Entry.m_HoldsOpen = true;
        l_Entry.m_OfService = false;
        if (!a_Status.isError()) {
            *a_pHandle = l_Handle;
        }
        if (a_Chassis->GetIdentifier()->m_IsQorChassis) {
            a_Chassis->Open(a_Status);
        } else {
            // The vendor's library opens by chassis number while the table knows only the key, so
            // the current number is looked up afresh. A chassis no longer listed makes
            // FindChassisItem throw, which ends in the removal below.
            EnsureSession();
            const qorqpxi::ChassisList l_List = m_Session->getChassis();
            const qorqpxi::Chassis& l_Item = FindChassisItem(l_List, a_Key);
            a_Chassis->OpenThirdParty(l_Item.getU32Attribute(qorqpxi::Chassis::kChassisNumber), a_ClientLabel,
                                      a_Status);
        }
    });
    // l_Inserted stays false when the failure came before the entry existed; then there is nothing
    // to take back.
    if (a_Status.isError() && l_Inserted) {
        m_Handles.erase(l_Handle);
        *a_pHandle = 0;
    }
}

// The chassis stays in the table even when its last handle closes, so a later open attaches to it
// without creating it again.
void cTriggerManagerCache::CloseChassis(uint32_t a_Handle, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    tLockHolder l_HandleLock(m_HandleLock);
    const tHandleTable::iterator l_Found = m_Handles.find(a_Handle);
    // The service's own handle is no client's: closing it is closing an
    // unknown handle.
    if (l_Found == m_Handles.end() || l_Found->second.m_OfService) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return;
    }
    // The pointer is null once the session was lost; then only the handle itself is given up.
    if (l_Found->second.m_TriggerChassis && l_Found->second.m_HoldsOpen) {
        tLockHolder l_ChassisLock(m_ChassisLock);
        l_Found->second.m_TriggerChassis->Close();
    }
    // Extracting moves the node out without freeing it or its label. When the spare list is full
    // the node is destroyed instead.
    if (m_SpareHandles.size() < m_SpareHandles.capacity()) {
        m_SpareHandles.push_back(m_Handles.extract(l_Found));
    } else {
        m_Handles.erase(l_Found);
    }
}

} // namespace nQORPXITRM_4_0_1
