// A chassis of the maker's own: the reservation and route state of every
// trigger line of every bus segment, the checks of every request against it,
// and the physical routes made through the chassis' trigger router driver.
// Trigger chassis and routing back-ends.
//
// Locking: m_Lock (re-entrant) guards m_Lines and the driver calls that set
// or clear routes; ClearAllRoutesAndReservations calls ClearRoute while it
// holds the lock. Persistent records of SetReservation and SetRoute are made
// under the lock, those of ClearRoute and ClearAllRoutesAndReservations
// before it is taken.
//
// Driver connection: opened and closed once at construction to clear the
// hardware; then, in keep-open mode, held from Initialize to Shutdown,
// otherwise held from the first client Open to the Close that gives back the
// last one (and re-opened by Shutdown to clear what the clients left).
#ifndef QORPXITRM_SOURCE_CQORTRIGGERCHASSIS_H
#define QORPXITRM_SOURCE_CQORTRIGGERCHASSIS_H

#include <cstddef>
#include <array>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorapal/tLock.h"
#include "qorapal/tThreadSafety.h"
#include "qorapal/tStatus.h"
#include "source/iChassisIdentifier.h"
#include "source/iTriggerChassis.h"
#include "source/tLineState.h"

namespace nQORPXITRM_4_0_1 {

class cTriggerRouterWrapper;

class cQorTriggerChassis : public iTriggerChassis {
public:
    // a_pRouter (may be null) is not owned; the manager keeps it alive.
    // a_TriggerBuses are the chassis' bus numbers, a bus's position being its
    // segment index. Routing is enabled when the chassis has other than one
    // bus, the maker is "Qor" and a router is given; the driver is then
    // asked to clear every route the hardware still holds. Failures stay in
    // a_Status and the object is then not to be used.
    cQorTriggerChassis(cTriggerRouterWrapper* a_pRouter, const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                       const std::vector<uint32_t>& a_TriggerBuses, cBootPersistentTriggerConfiguration& a_Configuration,
                       tStatus& a_Status);
    // When initialised and not shut down: Close, then Shutdown.
    ~cQorTriggerChassis() override;

    void Initialize(tStatus& a_Status) override;
    // Releases the hold of Initialize, clears every client's routes and
    // reservations and closes the driver connection.
    void Shutdown() override;
    void Open(tStatus& a_Status) override;
    void Close() override;
    // -3 unknown bus or line; -5 already reserved by this client; -7 held by
    // another client; release: -4 not reserved, -6 still driven.
    void SetReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                        bool a_Persistent, tStatus& a_Status) override;
    // -3 for a count <= 0, a missing array or label, an unknown bus or line
    // and for consecutive duplicate lines; otherwise the codes of
    // SetReservation. Nothing is reserved unless every line passes.
    void SetReservationMultiple(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                                const int32_t* a_pLines, bool a_Persistent, int32_t* a_pFailedIndex,
                                tStatus& a_Status) override;
    // -2 routing disabled, same bus or reverse route present; -3 unknown bus
    // or line, no label; -4 destination not reserved by this client; -6
    // destination already driven; driver codes. Persistent: the stored
    // settings' refusals (-3, -6) before the driver is asked, and the
    // storage's code after it, the driver's route then taken away again.
    // The rules are those of source/tRouteRules.h.
    void SetRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                  int32_t a_DestinationLine, int32_t a_RouteMode, bool a_Persistent, tStatus& a_Status) override;
    // -2 routing disabled; -3 unknown bus or line, destination not reserved,
    // source not driving it or nothing driving it; -7 another client's line.
    void ClearRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                    int32_t a_DestinationLine, bool a_Persistent, tStatus& a_Status) override;
    void GetLineInformation(int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus,
                            int32_t* a_pSourceLine, char* a_pOwnerLabel, tStatus& a_Status) override;
    // Clears the routes into, and releases, every line of the label. -3 no
    // label; -8 when clearing a route failed (nothing is released then).
    void ClearAllRoutesAndReservations(const tClientLabel& a_Label, bool a_Persistent, tStatus& a_Status) override;
    // -8 when the driver fails for another reason than a missing entry point.
    void NotifyPowerResume(tStatus& a_Status) override;
    // Clears every route of the hardware, then re-makes the stored settings.
    void ApplyStaticSettings(tStatus& a_Status) override;

    // The segment index of a_Bus; -3 (and 0) for an unknown bus or a line
    // outside 0 to 7.
    size_t FindSegment(int32_t a_Bus, int32_t a_Line, tStatus& a_Status) const;
    // Whether the label may reserve (a_Reserve 1) or release (0) the line;
    // records -5, -7, -4, -6 or -3 (other reserve values). Requires: m_Lock.
    void CheckReservationChange(const tClientLabel& a_Label, int32_t a_Reserve, size_t a_Segment, int32_t a_Line,
                                tStatus& a_Status) const QOR_REQUIRES(m_Lock);

    bool IsRoutingEnabled() const { return m_RoutingEnabled; }
    bool IsConstructed() const { return m_Constructed; }
    bool IsInitialized() const { return m_Initialized; }
    bool KeepsRouterOpen() const { return m_KeepRouterOpen; }
    uint32_t GetRouterHandle() const { return m_RouterHandle; }
    const std::vector<uint32_t>& GetTriggerBuses() const { return m_TriggerBuses; }

private:
    typedef std::array<tLineState, 8> tSegmentLines;

    // Driver open into m_RouterHandle with the identifier's descriptor text.
    void OpenRouter(tStatus& a_Status);
    // Driver close of m_RouterHandle when the driver has that entry point.
    void CloseRouter();
    // The steps of SetReservationMultiple and ClearAllRoutesAndReservations
    // after the checks that need no memory; throw std::bad_alloc.
    void ReserveLines(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses, const int32_t* a_pLines,
                      bool a_Persistent, int32_t* a_pFailedIndex, tStatus& a_Status);
    void ClearLinesOfClient(const tClientLabel& a_Label, bool a_Persistent, tStatus& a_Status);

    bool m_RoutingEnabled;
    std::vector<uint32_t> m_TriggerBuses;  // position = segment index
    // One array of 8 per segment; empty until built.
    std::vector<tSegmentLines> m_Lines QOR_GUARDED_BY(m_Lock);
    mutable nQORAPAL000::tLock m_Lock;     // re-entrant; also around the route driver calls
    // The (segment, line) pairs of the request being served; room for every
    // line of the chassis from construction, so that a request allocates
    // nothing unless it names more lines than the chassis has.
    std::vector<std::pair<size_t, int32_t> > m_RequestLines QOR_GUARDED_BY(m_Lock);
    bool m_Constructed;
    cTriggerRouterWrapper* m_Router;       // not owned; null: no driver
    uint32_t m_RouterHandle;               // the driver's handle of the open connection
    bool m_Initialized;                    // Initialize ran and Shutdown has not
    bool m_KeepRouterOpen;                 // connection held from Initialize to Shutdown
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CQORTRIGGERCHASSIS_H
