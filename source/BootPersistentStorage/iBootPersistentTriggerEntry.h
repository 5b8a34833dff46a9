// The interface of one chassis' stored trigger settings: its reservations
// and routes, keyed by the chassis key text. Boot-persistent configuration.
// Every operation that takes a status does nothing (and returns an empty
// result) when the status already holds an error. No locking: callers hold
// the process-wide service lock.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTTRIGGERENTRY_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTTRIGGERENTRY_H

#include <cstdint>
#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "qorapal/tStatus.h"
#include "source/BootPersistentStorage/iBootPersistentStorage.h"
#include "source/BootPersistentStorage/tStoredReservation.h"
#include "source/BootPersistentStorage/tStoredRoute.h"

namespace nQORPXITRM_4_0_1 {

class iBootPersistentTriggerEntry {
public:
    virtual ~iBootPersistentTriggerEntry() {}

    // The chassis key ("ChassisID" in the file), fixed at construction.
    virtual const char* GetChassisID() const = 0;

    // A new object {"ChassisID", ["Reservations"], ["Routes"]} owned by the
    // caller (delete with cJSON_Delete); null when a_Status holds an error
    // (out of memory records -52000).
    virtual cJSON* ToJson(tStatus& a_Status) = 0;

    // At least one reservation or one route is stored.
    virtual bool HasSettings() const = 0;

    // The stored reservations, in stored order; at most one per (bus, line).
    virtual const std::vector<tStoredReservation>& GetReservations() const = 0;

    // Appends a_Reservation; a stored record of the same bus and line
    // (whatever its label) records -5 instead.
    virtual void AddReservation(const tStoredReservation& a_Reservation, tStatus& a_Status) = 0;

    // Adds every record in order, all or nothing: on the first failure the
    // list is restored and *a_pAddedCount holds the index of the failing
    // record; when all were added *a_pAddedCount is -1. a_pAddedCount may be null.
    virtual void AddReservations(const std::vector<tStoredReservation>& a_Reservations, int32_t* a_pAddedCount,
                                 tStatus& a_Status) = 0;

    // Removes the first stored record of the same bus and line, whatever its
    // label; none is no error.
    virtual void RemoveReservation(const tStoredReservation& a_Reservation, tStatus& a_Status) = 0;

    // The stored routes, in stored order; at most one per destination.
    virtual const std::vector<tStoredRoute>& GetRoutes() const = 0;

    // Appends a_Route. routeMode 1 records -3; a stored route into the same
    // destination bus and line records -6.
    virtual void AddRoute(const tStoredRoute& a_Route, tStatus& a_Status) = 0;

    // Removes the first stored route into the same destination bus and line
    // (source and mode not compared); none is no error.
    virtual void RemoveRoute(const tStoredRoute& a_Route, tStatus& a_Status) = 0;

    // Removes every reservation and route; returns how many reservations
    // were stored (0 when a_Status already holds an error).
    virtual int32_t Clear(tStatus& a_Status) = 0;
    // Puts back lists taken from GetReservations and GetRoutes before a
    // change, by exchanging them with the entry's own (a_rReservations and
    // a_rRoutes then hold the changed lists). Undoes a change whose save
    // failed, without allocating.
    virtual void RestoreSettings(std::vector<tStoredReservation>& a_rReservations,
                                 std::vector<tStoredRoute>& a_rRoutes) noexcept = 0;
    // The formatted print of ToJson's object as it stands in the storage
    // file, an element of the entry array (each line after the first
    // indented two levels deeper, each line feed stored as CR LF), kept by
    // an entry that can keep it until it changes. Null when the entry keeps
    // none (the caller then uses ToJson), or when a_Status holds an error
    // (memory: -52000).
    virtual tStoredText GetPrintedElement(tStatus& a_Status)
    {
        (void)a_Status;
        return tStoredText();
    }
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTTRIGGERENTRY_H
