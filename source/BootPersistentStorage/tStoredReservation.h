// A stored reservation: who holds which trigger line. Boot-persistent
// configuration; a value type, copied freely.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TSTOREDRESERVATION_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TSTOREDRESERVATION_H

#include <cstdint>
#include <string>

namespace nQORPXITRM_4_0_1 {

struct tStoredReservation {
    std::string clientLabel; // label of the client that made the reservation
    int32_t bus;             // trigger bus number
    int32_t line;            // trigger line number
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TSTOREDRESERVATION_H
