// The logic both kinds of chassis share: identity, the stored entry, the
// recording of persistent requests and their re-application. Trigger chassis
// and routing back-ends.
#include "source/iTriggerChassis.h"

#include <vector>

#include <boost/make_shared.hpp>

#include "qorapal/tCatch.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"
#include "source/tRouteRules.h"

namespace nQORPXITRM_4_0_1 {

namespace {

// The stored lists of an entry as they were when it was made; put back
// when it goes out of scope unless kept. The copies are made before
// anything changes, so running out of memory there changes nothing.
class tEntryRollback {
public:
    explicit tEntryRollback(iBootPersistentTriggerEntry& a_rEntry)
        : m_rEntry(a_rEntry), m_Reservations(a_rEntry.GetReservations()), m_Routes(a_rEntry.GetRoutes()),
          m_Kept(false)
    {
    }
    ~tEntryRollback()
    {
        if (!m_Kept) {
            m_rEntry.RestoreSettings(m_Reservations, m_Routes);
        }
    }
    tEntryRollback(const tEntryRollback&) = delete;
    tEntryRollback& operator=(const tEntryRollback&) = delete;
    void keep() noexcept { m_Kept = true; }

private:
    iBootPersistentTriggerEntry& m_rEntry;
    std::vector<tStoredReservation> m_Reservations;
    std::vector<tStoredRoute> m_Routes;
    bool m_Kept;
};

} // namespace

tClientLabel MakeClientLabel(const char* a_Text)
{
    return boost::make_shared<const std::string>(a_Text != nullptr ? a_Text : "");
}

tClientLabel MakeClientLabel(const std::string& a_Text)
{
    return boost::make_shared<const std::string>(a_Text);
}

bool SameClient(const tClientLabel& a_Left, const tClientLabel& a_Right)
{
    // One label object is one text: the lines a client holds share its
    // handle's label, so the texts are compared only for different objects.
    return a_Left && a_Right && (a_Left.get() == a_Right.get() || *a_Left == *a_Right);
}

iTriggerChassis::iTriggerChassis(const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                                 cBootPersistentTriggerConfiguration& a_Configuration, tStatus& a_Status)
    : m_OpenCount(0), m_Identifier(a_Identifier), m_Configuration(a_Configuration), m_Entry()
{
    if (!m_Identifier) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorNotInitialized);
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        m_Entry = m_Configuration.GetOrCreateEntry(m_Identifier->m_ChassisKey.c_str(), a_Status);
    });
}

iTriggerChassis::~iTriggerChassis() {}

void iTriggerChassis::Initialize(tStatus&) {}

void iTriggerChassis::Shutdown() {}

void iTriggerChassis::OpenThirdParty(uint32_t, const char*, tStatus&) {}

void iTriggerChassis::Open(tStatus&) {}

void iTriggerChassis::NotifyPowerResume(tStatus&) {}

bool iTriggerChassis::Reconnect(uint32_t, const tClientLabel&)
{
    return false;
}

void iTriggerChassis::ApplyStaticSettings(tStatus& a_Status)
{
    if (a_Status.isError() || !m_Entry) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        // Copies: the chassis operations called below may store records and
        // so change the entry's lists while they are walked.
        const std::vector<tStoredReservation> l_Reservations = m_Entry->GetReservations();
        const std::vector<tStoredRoute> l_Routes = m_Entry->GetRoutes();
        // No stop on an error: every operation does nothing once the status
        // holds one, so the first failure is the code reported.
        for (const tStoredReservation& l_Reservation : l_Reservations) {
            const tClientLabel l_Label = MakeClientLabel(l_Reservation.clientLabel);
            SetReservation(l_Label, l_Reservation.bus, l_Reservation.line, 1, false, a_Status);
            for (const tStoredRoute& l_Route : l_Routes) {
                if (l_Route.destinationBus == l_Reservation.bus && l_Route.destinationLine == l_Reservation.line) {
                    SetRoute(l_Label, l_Route.sourceBus, l_Route.sourceLine, l_Route.destinationBus,
                             l_Route.destinationLine, l_Route.routeMode, false, a_Status);
                }
            }
        }
    });
}

template <class tChange>
bool iTriggerChassis::ChangeAndSave(tStatus& a_Status, tChange&& a_Change)
{
    bool l_SaveFailed = false;
    QOR_CATCH_INTO(a_Status, [&] {
        // A save that fails leaves the file as it was; the entry goes back
        // with it, so that the next save of any request does not write what
        // this one was refused, and the refused request can be made again.
        tEntryRollback l_Rollback(*m_Entry);
        a_Change();
        if (a_Status.isError()) {
            return;
        }
        l_SaveFailed = true; // until the save returns without an error
        m_Configuration.Save(a_Status);
        if (!a_Status.isError()) {
            l_SaveFailed = false;
            l_Rollback.keep();
        }
    });
    return l_SaveFailed;
}

bool iTriggerChassis::StoreReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line,
                                       int32_t a_Reserve, tStatus& a_Status)
{
    if (a_Status.isError() || !m_Entry) {
        return false;
    }
    return ChangeAndSave(a_Status, [&] {
        tStoredReservation l_Record;
        l_Record.clientLabel = a_Label ? *a_Label : std::string();
        l_Record.bus = a_Bus;
        l_Record.line = a_Line;
        if (a_Reserve == 1) {
            m_Entry->AddReservation(l_Record, a_Status);
        } else if (a_Reserve == 0) {
            m_Entry->RemoveReservation(l_Record, a_Status);
        }
    });
}

bool iTriggerChassis::StoreReservations(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                                        const int32_t* a_pLines, int32_t* a_pFailedIndex, tStatus& a_Status)
{
    if (a_Status.isError() || !m_Entry) {
        return false;
    }
    int32_t l_AddedCount = -1;
    const bool l_SaveFailed = ChangeAndSave(a_Status, [&] {
        std::vector<tStoredReservation> l_Records;
        for (int32_t l_Index = 0; l_Index < a_Count && !a_Status.isError(); ++l_Index) {
            tStoredReservation l_Record;
            l_Record.clientLabel = a_Label ? *a_Label : std::string();
            l_Record.bus = a_pBuses[l_Index];
            l_Record.line = a_pLines[l_Index];
            l_Records.push_back(l_Record);
        }
        m_Entry->AddReservations(l_Records, &l_AddedCount, a_Status);
    });
    if (a_Status.isError() && a_pFailedIndex != nullptr) {
        *a_pFailedIndex = l_AddedCount;
    }
    return l_SaveFailed;
}

namespace {

tStoredRoute MakeStoredRoute(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                             int32_t a_DestinationLine, int32_t a_RouteMode)
{
    tStoredRoute l_Route;
    l_Route.sourceBus = a_SourceBus;
    l_Route.sourceLine = a_SourceLine;
    l_Route.destinationBus = a_DestinationBus;
    l_Route.destinationLine = a_DestinationLine;
    l_Route.routeMode = a_RouteMode;
    return l_Route;
}

} // namespace

void iTriggerChassis::CheckRouteStorable(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                                         int32_t a_DestinationLine, int32_t a_RouteMode, tStatus& a_Status) const
{
    if (a_Status.isError() || !m_Entry) {
        return;
    }
    QOR_RECORD_REFUSAL(a_Status, CheckRouteMayBeStored(m_Entry->GetReservations(), m_Entry->GetRoutes(),
                                                       MakeStoredRoute(a_SourceBus, a_SourceLine, a_DestinationBus,
                                                                       a_DestinationLine, a_RouteMode)));
}

bool iTriggerChassis::StoreRoute(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                                 int32_t a_DestinationLine, int32_t a_RouteMode, tStatus& a_Status)
{
    if (a_Status.isError() || !m_Entry) {
        return false;
    }
    return ChangeAndSave(a_Status, [&] {
        if (QOR_RECORD_REFUSAL(a_Status, CheckStoredDestinationReserved(m_Entry->GetReservations(), a_DestinationBus,
                                                                        a_DestinationLine))) {
            m_Entry->AddRoute(
                MakeStoredRoute(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode),
                a_Status);
        }
    });
}

bool iTriggerChassis::RemoveStoredRoute(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                                        int32_t a_DestinationLine, tStatus& a_Status)
{
    if (a_Status.isError() || !m_Entry) {
        return false;
    }
    return ChangeAndSave(a_Status, [&] {
        m_Entry->RemoveRoute(MakeStoredRoute(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, 0),
                             a_Status);
    });
}

bool iTriggerChassis::ClearStoredSettings(tStatus& a_Status)
{
    if (a_Status.isError() || !m_Entry) {
        return false;
    }
    return ChangeAndSave(a_Status, [&] { m_Entry->Clear(a_Status); });
}

} // namespace nQORPXITRM_4_0_1
