// One chassis' stored reservations and routes, read from and written to a
// chassis entry object of the storage file. Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERENTRY_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERENTRY_H

#include <cstdint>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "qorapal/tStatus.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"

namespace nQORPXITRM_4_0_1 {

class cBootPersistentTriggerEntry : public iBootPersistentTriggerEntry {
public:
    // An entry with the key and no records. Throws only std::bad_alloc.
    explicit cBootPersistentTriggerEntry(const char* a_ChassisID);

    // An entry read from a chassis entry object (see LoadJson). A null item
    // records -52005; any other failure records its code (-52004, -52006,
    // -52000 for memory) and keeps what was read before it. Does nothing
    // when a_Status already holds an error.
    cBootPersistentTriggerEntry(const cJSON* a_pItem, tStatus& a_Status);

    ~cBootPersistentTriggerEntry() override;

    // Reads "ChassisID", then "Reservations" and "Routes" when present,
    // skipping a reservation of a (bus, line) already stored, a route with
    // "Flag" 1 and a route into a destination already stored. Throws
    // qorerr::Exception with the code and error constant of the first
    // malformed member (a number outside the 32-bit range: -52004
    // "jsonErrorsTypeMismatch"); records read before it stay.
    void LoadJson(const cJSON* a_pItem);

    const char* GetChassisID() const override;
    cJSON* ToJson(tStatus& a_Status) override;
    bool HasSettings() const override;
    const std::vector<tStoredReservation>& GetReservations() const override;
    void AddReservation(const tStoredReservation& a_Reservation, tStatus& a_Status) override;
    void AddReservations(const std::vector<tStoredReservation>& a_Reservations, int32_t* a_pAddedCount,
                         tStatus& a_Status) override;
    void RemoveReservation(const tStoredReservation& a_Reservation, tStatus& a_Status) override;
    const std::vector<tStoredRoute>& GetRoutes() const override;
    void AddRoute(const tStoredRoute& a_Route, tStatus& a_Status) override;
    void RemoveRoute(const tStoredRoute& a_Route, tStatus& a_Status) override;
    int32_t Clear(tStatus& a_Status) override;
    void RestoreSettings(std::vector<tStoredReservation>& a_rReservations,
                         std::vector<tStoredRoute>& a_rRoutes) noexcept override;
    // Printed once and kept until a record is added or removed, or the
    // lists are put back.
    tStoredText GetPrintedElement(tStatus& a_Status) override;

private:
    std::string m_ChassisID;                       // chassis key, compared exactly
    std::vector<tStoredReservation> m_Reservations; // at most one per (bus, line)
    std::vector<tStoredRoute> m_Routes;            // at most one per destination; never routeMode 1
    tStoredText m_Printed;                         // GetPrintedElement's text; null after every change of the lists
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERENTRY_H
