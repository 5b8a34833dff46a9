// A chassis of another vendor: every request goes to that vendor's trigger
// manager library through the vendor binding; this class opens and closes
// the vendor's chassis connection as clients come and go and records
// persistent requests once the vendor accepted them. Trigger chassis and
// routing back-ends.
#ifndef QORPXITRM_SOURCE_CFORWARDINGTRIGGERCHASSIS_H
#define QORPXITRM_SOURCE_CFORWARDINGTRIGGERCHASSIS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qorapal/tStatus.h"
#include "source/iChassisIdentifier.h"
#include "source/iTriggerChassis.h"
#include "triggermanagerwrapper/cTriggerManagerWrapper.h"

namespace nQORPXITRM_4_0_1 {

// Keeps no line state and no lock of its own: the vendor keeps the state,
// the binding locks its table, and the manager keeps client requests and the
// static-settings task apart. The vendor sees one client per connection, the
// label given when the connection was opened; request labels only name the
// owner of what is stored.
class cForwardingTriggerChassis : public iTriggerChassis {
public:
    // Base construction (-52003 without identifier); -3 when the status is
    // still free of errors and a_Wrapper is null. A chassis whose
    // construction failed is not to be used.
    cForwardingTriggerChassis(const boost::shared_ptr<cTriggerManagerWrapper>& a_Wrapper,
                              const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                              cBootPersistentTriggerConfiguration& a_Configuration, tStatus& a_Status);
    ~cForwardingTriggerChassis() override;

    // The first open loads the vendor's library (named by the identifier)
    // and opens chassis a_ChassisNumber for a_ClientLabel: the loader's or
    // the vendor's code on failure. Each successful call counts one open.
    void OpenThirdParty(uint32_t a_ChassisNumber, const char* a_ClientLabel, tStatus& a_Status) override;
    // Gives back one open; the last one closes the vendor's connection. At a
    // count of 0 nothing happens.
    void Close() override;

    // Each request goes to the vendor (-3 while no connection is open); when
    // the vendor succeeds (a warning included) and a_Persistent is set, it is
    // recorded in the stored settings as well. A recording failure is
    // reported but leaves the vendor's change in place.
    void SetReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                        bool a_Persistent, tStatus& a_Status) override;
    void SetReservationMultiple(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                                const int32_t* a_pLines, bool a_Persistent, int32_t* a_pFailedIndex,
                                tStatus& a_Status) override;
    // The route mode is not passed on: the vendor's set-route call has none.
    void SetRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, int32_t a_RouteMode, bool a_Persistent, tStatus& a_Status) override;
    // The source is not passed on: the vendor clears whatever drives the
    // destination. The stored route into the destination is removed.
    void ClearRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                    int32_t a_DestinationLine, bool a_Persistent, tStatus& a_Status) override;
    // The vendor fills the outputs.
    void GetLineInformation(int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus,
                            int32_t* a_pSourceLine, char* a_pOwnerLabel, tStatus& a_Status) override;
    void ClearAllRoutesAndReservations(const tClientLabel& a_Label, bool a_Persistent, tStatus& a_Status) override;

    // Clears everything of the vendor's connection (under the label "Qor
    // Static Trigger Settings", outcome ignored), then re-makes the stored
    // settings through this chassis' own operations.
    void ApplyStaticSettings(tStatus& a_Status) override;
    // Close, open again, clear the connection and re-apply the stored
    // settings, with a status of its own; true when all of it succeeded.
    // Only a chassis with exactly one open gets a new vendor connection.
    bool Reconnect(uint32_t a_ChassisNumber, const tClientLabel& a_Label) override;

    // The binding's handle of the open vendor connection; 0 while none is open.
    uint32_t GetLibraryHandle() const { return m_LibraryHandle; }

private:
    // Records -3 and returns false when the chassis has no binding.
    bool HasWrapper(tStatus& a_Status) const;

    boost::shared_ptr<cTriggerManagerWrapper> m_TriggerManagerWrapper;  // the manager's one binding
    uint32_t m_LibraryHandle;                                           // 0 when no connection is open
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CFORWARDINGTRIGGERCHASSIS_H
