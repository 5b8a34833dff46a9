// The driver tools' allocator: character storage on the platform allocator,
// failures recorded as -52000 by this file. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_CONTAINERS_CALLOCATOR_H
#define QORPXITRM_PXIDRIVERTOOLS_CONTAINERS_CALLOCATOR_H

#include <cstddef>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

class cAllocator {
public:
    // a_Count bytes, or null with -52000 recorded (component "qorpxitrm",
    // this allocator's source file). Null and nothing recorded when the
    // status already holds an error.
    static char* allocate(size_t a_Count, tStatus& a_Status) noexcept;
    // Null does nothing.
    static void release(char* a_pStorage) noexcept;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_CONTAINERS_CALLOCATOR_H
