// What each time backend (posix/, win32/) supplies to the shared time base
// in tTime.cpp. Private to the platform layer.
#ifndef QORPXITRM_QORAPAL_TTIMEBACKEND_H
#define QORPXITRM_QORAPAL_TTIMEBACKEND_H

#include <cstdint>

namespace nQORAPAL000 {
namespace nTimeBackend {

// The system's monotonic tick count in milliseconds.
uint64_t systemTickMilliseconds() noexcept;
// The wall-clock time in milliseconds since 1970-01-01 00:00 UTC.
uint64_t wallClockMilliseconds() noexcept;

} // namespace nTimeBackend
} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TTIMEBACKEND_H
