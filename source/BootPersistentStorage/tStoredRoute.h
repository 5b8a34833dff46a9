// A stored route from one trigger line to another. Boot-persistent
// configuration; a value type, copied freely.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TSTOREDROUTE_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TSTOREDROUTE_H

#include <cstdint>

namespace nQORPXITRM_4_0_1 {

struct tStoredRoute {
    int32_t sourceBus;
    int32_t sourceLine;
    int32_t destinationBus;
    int32_t destinationLine;
    int32_t routeMode; // "Flag" in the file; 1 is never stored
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TSTOREDROUTE_H
