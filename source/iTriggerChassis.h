// The one interface through which the manager acts on a chassis, and the
// logic both kinds of chassis share: the identifier, the stored entry of the
// boot-persistent configuration and the recording and re-application of
// persistent reservations and routes. Trigger chassis and routing back-ends.
#ifndef QORPXITRM_SOURCE_ITRIGGERCHASSIS_H
#define QORPXITRM_SOURCE_ITRIGGERCHASSIS_H

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "qorapal/tStatus.h"
#include "source/iChassisIdentifier.h"
#include "source/tClientLabel.h"

namespace nQORPXITRM_4_0_1 {

class cBootPersistentTriggerConfiguration;
class iBootPersistentTriggerEntry;

// A new label holding a copy of a_Text (null text: the empty text).
// Throws std::bad_alloc when memory runs out.
tClientLabel MakeClientLabel(const char* a_Text);
tClientLabel MakeClientLabel(const std::string& a_Text);

// True when both labels exist and their texts are equal.
bool SameClient(const tClientLabel& a_Left, const tClientLabel& a_Right);

// Every operation that takes a status returns at once, changing nothing,
// when the status already holds an error (unless a derived class states
// otherwise). Route values: source bus, source line, destination bus,
// destination line, route mode (0 one source; 1 a second mode-1 source may
// drive the same destination).
class iTriggerChassis {
public:
    virtual ~iTriggerChassis();
    iTriggerChassis(const iTriggerChassis&) = delete;
    iTriggerChassis& operator=(const iTriggerChassis&) = delete;

    // Called once by the manager right after construction. Base: no-op.
    virtual void Initialize(tStatus& a_Status);
    // Called when the manager drops the chassis (after Close). Base: no-op.
    virtual void Shutdown();
    // A client open of another vendor's chassis. Base: no-op.
    virtual void OpenThirdParty(uint32_t a_ChassisNumber, const char* a_ClientLabel, tStatus& a_Status);
    // A client open of one of the maker's chassis. Base: no-op.
    virtual void Open(tStatus& a_Status);
    // Gives back one client open.
    virtual void Close() = 0;
    // a_Reserve 1 reserves the line for the label, 0 releases it.
    virtual void SetReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                                bool a_Persistent, tStatus& a_Status) = 0;
    // Reserves a_Count lines at once, all or nothing; *a_pFailedIndex (may
    // be null) receives the index that failed, or -1 on success.
    virtual void SetReservationMultiple(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                                        const int32_t* a_pLines, bool a_Persistent, int32_t* a_pFailedIndex,
                                        tStatus& a_Status) = 0;
    virtual void SetRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
                          int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteMode, bool a_Persistent,
                          tStatus& a_Status) = 0;
    // A source of (-1, -1) means whatever drives the destination.
    virtual void ClearRoute(const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
                            int32_t a_DestinationBus, int32_t a_DestinationLine, bool a_Persistent,
                            tStatus& a_Status) = 0;
    // State 0 free, 1 reserved, 2 reserved and driven (source then filled).
    // Every output may be null; a_pOwnerLabel is a buffer of 256 characters.
    virtual void GetLineInformation(int32_t a_Bus, int32_t a_Line, int32_t* a_pState, int32_t* a_pSourceBus,
                                    int32_t* a_pSourceLine, char* a_pOwnerLabel, tStatus& a_Status) = 0;
    virtual void ClearAllRoutesAndReservations(const tClientLabel& a_Label, bool a_Persistent,
                                               tStatus& a_Status) = 0;
    // Passes a power-resume event on to the hardware. Base: no-op.
    virtual void NotifyPowerResume(tStatus& a_Status);
    // Re-makes the stored reservations in stored order, each followed at once
    // by the stored routes into its line, under the labels that made them.
    virtual void ApplyStaticSettings(tStatus& a_Status);
    // Re-opens a lost vendor connection; true when the request may be
    // repeated. Base: false, status untouched.
    virtual bool Reconnect(uint32_t a_ChassisNumber, const tClientLabel& a_Label);

    // The chassis' identity; never null after a successful construction.
    const boost::shared_ptr<iChassisIdentifier>& GetIdentifier() const { return m_Identifier; }
    // The chassis' stored settings; null when construction failed.
    const boost::shared_ptr<iBootPersistentTriggerEntry>& GetEntry() const { return m_Entry; }
    // Number of client opens currently held.
    uint32_t GetOpenCount() const { return m_OpenCount; }

protected:
    // Records -52003 without identifier; otherwise takes the configuration's
    // entry for the identifier's chassis key (created when none exists).
    iTriggerChassis(const boost::shared_ptr<iChassisIdentifier>& a_Identifier,
                    cBootPersistentTriggerConfiguration& a_Configuration, tStatus& a_Status);

    // Helpers for persistent requests; each ends with the configuration's
    // Save. When the change or the save fails, the entry is put back as it
    // was before the call: a request that fails stores nothing, in memory
    // as on disk. Each returns true when the entry accepted the change and
    // only the save failed.
    // Reserve 1 stores the reservation (-5 when one is stored for the line),
    // 0 removes the stored one of the line, any other value changes nothing.
    bool StoreReservation(const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                          tStatus& a_Status);
    // Stores all a_Count reservations or none; on failure *a_pFailedIndex
    // (may be null) receives the index of the record that failed.
    bool StoreReservations(const tClientLabel& a_Label, int32_t a_Count, const int32_t* a_pBuses,
                           const int32_t* a_pLines, int32_t* a_pFailedIndex, tStatus& a_Status);
    // Whether StoreRoute would accept the route, without changing anything:
    // the codes of CheckRouteMayBeStored (source/tRouteRules.h).
    void CheckRouteStorable(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                            int32_t a_DestinationLine, int32_t a_RouteMode, tStatus& a_Status) const;
    // -3 when the destination has no stored reservation; the entry refuses
    // route mode 1 (-3) and a second route into the destination (-6).
    bool StoreRoute(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus, int32_t a_DestinationLine,
                    int32_t a_RouteMode, tStatus& a_Status);
    // Removes the stored route into the destination, whatever its source.
    bool RemoveStoredRoute(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                           int32_t a_DestinationLine, tStatus& a_Status);
    // Removes every stored reservation and route of the chassis.
    bool ClearStoredSettings(tStatus& a_Status);

private:
    // Runs a_Change on the entry, then the configuration's Save; puts the
    // entry's lists back when either recorded an error or threw.
    // True when a_Change succeeded and the save failed.
    template <class tChange>
    bool ChangeAndSave(tStatus& a_Status, tChange&& a_Change);

protected:
    uint32_t m_OpenCount;                                // client opens held; use defined by each derived class
    boost::shared_ptr<iChassisIdentifier> m_Identifier;
    cBootPersistentTriggerConfiguration& m_Configuration; // the manager's; outlives every chassis
    boost::shared_ptr<iBootPersistentTriggerEntry> m_Entry;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_ITRIGGERCHASSIS_H
