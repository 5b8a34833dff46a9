// The platform allocator: every allocation of the library goes through it.
// Uses the real-time executive's extension services when present, the
// runtime heap otherwise. Platform layer.
#ifndef QORPXITRM_QORAPAL_TMEMORY_H
#define QORPXITRM_QORAPAL_TMEMORY_H

#include <cstddef>
#include <cstdint>

#include "qorapal/tStatus.h"

namespace nQORAPAL000 {

// Status in error: null. Null result records -52000.
void* rawAllocate(size_t a_Size, tStatus& a_Status) noexcept;
void rawRelease(void* a_pAddress, size_t a_Size) noexcept;
// rawAllocate, then (with extension services) function 10; -52001 when that fails.
void* preparedAllocate(size_t a_Size, tStatus& a_Status) noexcept;
// With extension services: a header (32-bit total size, prepared flag; 8
// bytes, 16 on 64-bit targets to keep the default alignment) before the
// block; a total above 0xFFFFFFFF records -52000.
void* allocate(size_t a_Size, tStatus& a_Status) noexcept;
// Null does nothing.
void release(void* a_pAddress) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TMEMORY_H
