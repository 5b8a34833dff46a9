// A chassis of another vendor: requests forwarded to the vendor's trigger
// manager library, persistent requests recorded after the vendor's success.
#include "source/cForwardingTriggerChassis.h"

#include <string>

#include "qorapal/tCatch.h"
#include "qorpxitrm.h"

namespace nQORPXITRM_4_0_1 {

namespace {

// Turns each trigger request into a call on the vendor binding, made with the one library handle
// this chassis holds. The open count governs that handle: the first open obtains it, the last
// close drops it, and the requests in between share it. Requests return early on an earlier error
// or a null binding, then call the vendor, and touch the stored settings only if the vendor
// succeeded and the request is persistent. Where a reservation or route cannot be saved, the
// vendor call is reversed. Reconnecting chains close, open, clear and the re-applying of stored
// settings.
const char* const kStaticSettingsLabel = "Qor Static Trigger Settings";

} // namespace

cForwardingTriggerChassis::cForwardingTriggerChassis(const boost::shared_ptr<cTriggerManagerWrapper>& a_Wrapper,
                                                     const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                                                     cBootPersistentTriggerConfiguration& a_Configuration,
                                                     tStatus& a_Status)
    : iTriggerChassis(a_Identifier, a_Configuration, a_Status), m_TriggerManagerWrapper(a_Wrapper), m_LibraryHandle(0)
{
    // The error check comes first so that a code recorded by the base constructor is not replaced
    // by this one.
    if (!a_Status.isError() && !m_TriggerManagerWrapper) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
    }
}

cForwardingTriggerChassis::~cForwardingTriggerChassis() {}

bool cForwardingTriggerChassis::HasWrapper(tStatus& a_Status) const
{
    if (!m_TriggerManagerWrapper) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
        return false;
    }
    return true;
}

void cForwardingTriggerChassis::OpenThirdParty(uint32_t a_ChassisNumber, const char* a_ClientLabel,
                                               tStatus& a_Status)
{
    // The order matters: with an error already present, HasWrapper is not called and so cannot
    // overwrite the code.
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    // Only an open at count 0 reaches the vendor; later ones just add to the count, and their
    // chassis number and label go unused. Two opens and two closes take the count through 1, 2, 1,
    // 0, with one vendor open and one vendor close.
    if (m_OpenCount == 0) {
        if (!m_Identifier) {
            QOR_SET_STATUS(a_Status, kPXISA_ErrorInvalidParameter);
            return;
        }
        QOR_CATCH_INTO(a_Status, [&] {
            // The local string keeps the text behind c_str() alive for the whole OpenChassis call.
            const std::string l_Library = m_Identifier->GetTriggerManagerLibrary();
            m_TriggerManagerWrapper->OpenChassis(l_Library.c_str(), a_ChassisNumber, a_ClientLabel, &m_LibraryHandle,
                                                 a_Status);
        });
    }
    // A failed open is not counted, so it needs no matching Close, and after a failed first open
    // the next call tries the vendor again.
    if (!a_Status.isError()) {
        ++m_OpenCount;
    }
}

void cForwardingTriggerChassis::Close()
{
    // A surplus Close stops here, so the count cannot drop below 0.
    if (m_OpenCount == 0) {
        return;
    }
    --m_OpenCount;
    if (m_OpenCount == 0) {
        if (m_TriggerManagerWrapper) {
            m_TriggerManagerWrapper->CloseChassis(m_LibraryHandle);
        }
        // Reset only after CloseChassis has used the handle, so that 0 again means no open
        // connection.
        m_LibraryHandle = 0;
    }
}

void cForwardingTriggerChassis::SetReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line,
                                               int32_t a_Reserve, bool a_Persistent, tStatus& a_Status)
{
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    // The vendor call carries no label; a_Label is used only for the stored record.
    m_TriggerManagerWrapper->SetReservation(m_LibraryHandle, a_Bus, a_Line, a_Reserve, a_Status);
    if (!a_Status.isError() && a_Persistent) {
        // A record the stored settings refuse leaves the vendor's change;
        // a save that failed stored nothing, and the vendor gives the line
        // back, so that the client's line is as before the request.
        if (StoreReservation(a_Label, a_Bus, a_Line, a_Reserve, a_Status) && a_Reserve == 1) {
            // The undo has its own status, so a_Status keeps the code of the failed save. Only a
            // reservation (a_Reserve 1) is undone; after a failed save of any other request the
            // line is not reserved again.
            tStatus l_Undo;
            m_TriggerManagerWrapper->SetReservation(m_LibraryHandle, a_Bus, a_Line, 0, l_Undo);
        }
    }
}

void cForwardingTriggerChassis::SetReservationMultiple(const tClientLabel& a_Label, int32_t a_Count,
                                                       const int32_t* a_pBuses, const int32_t* a_pLines,
                                                       bool a_Persistent, int32_t* a_pFailedIndex, tStatus& a_Status)
{
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    // The same a_pFailedIndex goes to the vendor and, for a persistent request, then to
    // StoreReservations, so either step can report the failing element.
    m_TriggerManagerWrapper->SetReservationMultiple(m_LibraryHandle, a_Count, a_pBuses, a_pLines, a_pFailedIndex,
                                                    a_Status);
    if (!a_Status.isError() && a_Persistent) {
        if (StoreReservations(a_Label, a_Count, a_pBuses, a_pLines, a_pFailedIndex, a_Status)) {
            // The save failed and stored nothing: the vendor gives every
            // line back.
            for (int32_t l_Index = 0; l_Index < a_Count; ++l_Index) {
                // A new status for each line keeps one failed release from affecting the next.
                // With a_Count 3, indexes 0, 1 and 2 are each released whatever the others
                // returned.
                tStatus l_Undo;
                m_TriggerManagerWrapper->SetReservation(m_LibraryHandle, a_pBuses[l_Index], a_pLines[l_Index], 0,
                                                        l_Undo);
            }
        }
    }
}

void cForwardingTriggerChassis::SetRoute(const tClientLabel&, int32_t a_SourceBus, int32_t a_SourceLine,
                                         int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteMode,
                                         bool a_Persistent, tStatus& a_Status)
{
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    m_TriggerManagerWrapper->SetRoute(m_LibraryHandle, a_SourceBus, a_SourceLine, a_DestinationBus,
                                      a_DestinationLine, a_Status);
    if (!a_Status.isError() && a_Persistent) {
        // The route mode matters only here: it goes into the stored route, while the vendor call
        // above did not receive it.
        if (StoreRoute(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_RouteMode, a_Status)) {
            // The save failed and stored nothing: the vendor takes the
            // route away again.
            tStatus l_Undo;
            // The destination alone identifies the route to take away, as at most one source
            // drives it.
            m_TriggerManagerWrapper->ClearRoute(m_LibraryHandle, a_DestinationBus, a_DestinationLine, l_Undo);
        }
    }
}

void cForwardingTriggerChassis::ClearRoute(const tClientLabel&, int32_t a_SourceBus, int32_t a_SourceLine,
                                           int32_t a_DestinationBus, int32_t a_DestinationLine, bool a_Persistent,
                                           tStatus& a_Status)
{
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    m_TriggerManagerWrapper->ClearRoute(m_LibraryHandle, a_DestinationBus, a_DestinationLine, a_Status);
    if (!a_Status.isError() && a_Persistent) {
        // Reached only once the vendor has cleared the route, so a refused clear leaves the stored
        // route in place.
        RemoveStoredRoute(a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_Status);
    }
}

void cForwardingTriggerChassis::GetLineInformation(int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                                                   int32_t* a_pSourceBus, int32_t* a_pSourceLine,
                                                   char* a_pOwnerLabel, tStatus& a_Status)
{
    // On this early return the output parameters are left as the caller set them.
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    m_TriggerManagerWrapper->GetLineInformation(m_LibraryHandle, a_Bus, a_Line, a_pState, a_pSourceBus,
                                                a_pSourceLine, a_pOwnerLabel, a_Status);
}

void cForwardingTriggerChassis::ClearAllRoutesAndReservations(const tClientLabel&, bool a_Persistent,
                                                              tStatus& a_Status)
{
    if (a_Status.isError() || !HasWrapper(a_Status)) {
        return;
    }
    m_TriggerManagerWrapper->ClearAllRoutesAndReservations(m_LibraryHandle, a_Status);
    // Stored settings outlive a failed vendor clear, and also a successful one that is not
    // persistent.
    if (!a_Status.isError() && a_Persistent) {
        ClearStoredSettings(a_Status);
    }
}

void cForwardingTriggerChassis::ApplyStaticSettings(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        const tClientLabel l_Label = MakeClientLabel(kStaticSettingsLabel);
        // Whatever the vendor's connection holds goes first; its outcome
        // does not matter.
        tStatus l_ClearStatus;
        // Passing false is essential: a persistent clear would erase the very settings that are
        // applied next. The separate status lets the work go on when the vendor refuses.
        ClearAllRoutesAndReservations(l_Label, false, l_ClearStatus);
    });
    iTriggerChassis::ApplyStaticSettings(a_Status);
}

// With one open, Close brings the count to 0 and the open that follows gets a new handle. With
// two, the count goes 2, 1, 2 and the old handle stays. If the new open fails after a count of 1,
// the chassis is left closed with handle 0.
bool cForwardingTriggerChassis::Reconnect(uint32_t a_ChassisNumber, const tClientLabel& a_Label)
{
    tStatus l_Status;
    QOR_CATCH_INTO(l_Status, [&] {
        Close();
        // A null label becomes an empty text, so OpenThirdParty gets a valid pointer.
        const std::string l_LabelText = a_Label ? *a_Label : std::string();
        OpenThirdParty(a_ChassisNumber, l_LabelText.c_str(), l_Status);
        if (l_Status.isError()) {
            // Leaves only the lambda; the function still goes on to its final return, which yields
            // false.
            return;
        }
        // Unlike the clear inside ApplyStaticSettings, this one must succeed, or the reconnect
        // fails before any setting is applied. It is not persistent, so the stored settings remain
        // for the next step.
        ClearAllRoutesAndReservations(a_Label, false, l_Status);
        if (l_Status.isError()) {
            return;
        }
        ApplyStaticSettings(l_Status);
    });
    return !l_Status.isError();
}

} // namespace nQORPXITRM_4_0_1
