// The source of the platform allocator's raw blocks: the real-time
// executive's memory services when present, else the runtime heap. The
// default entries of the system-call table (tSystemCalls.h). Private to the
// platform layer.
#ifndef QORPXITRM_QORAPAL_TMEMORYBLOCKS_H
#define QORPXITRM_QORAPAL_TMEMORYBLOCKS_H

#include <cstddef>

namespace nQORAPAL000 {

// A block of a_Size bytes (a zero size still gets one); null when none.
void* allocateSystemBlock(size_t a_Size) noexcept;
// a_Size: the size it was allocated with; 0 where the heap is used.
void releaseSystemBlock(void* a_pBlock, size_t a_Size) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TMEMORYBLOCKS_H
