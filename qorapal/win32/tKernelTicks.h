// The kernel's millisecond tick count for the Win32 backends and for the
// runtime's own use: GetTickCount64 where kernel32 offers it, else
// GetTickCount widened past its wrap. Nothing here imports GetTickCount64:
// the controller's Win32 subset is of Windows XP's age and lacks it.
#ifndef QORPXITRM_QORAPAL_WIN32_TKERNELTICKS_H
#define QORPXITRM_QORAPAL_WIN32_TKERNELTICKS_H

#include <cstdint>

namespace nQORAPAL000 {
namespace nKernelTicks {

// Milliseconds since the system started. GetTickCount64 is looked up in
// kernel32 once; without it the 32-bit count is widened: a count lower than
// the one seen before adds one wrap (2^32 ms, 49.7 days), so the result
// never runs backwards while it is read at least once per wrap.
uint64_t tickCount64() noexcept;

// Where tickCount64 takes its counts: a_pFind looks an entry point of
// kernel32 up by name (null: absent), a_pTicks32 reads the 32-bit count.
struct tSources {
    void* (*m_pFind)(const char* a_pName);
    uint32_t (*m_pTicks32)();
};

// Replaces the sources (null: kernel32's own) and forgets what was found and
// the wraps seen, so that the next call looks GetTickCount64 up again.
// For tests; Requires: no other thread reads the tick count meanwhile.
void replaceSources(const tSources* a_pSources) noexcept;

} // namespace nKernelTicks
} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_WIN32_TKERNELTICKS_H
