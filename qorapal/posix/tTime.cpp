// POSIX backend of the time base: the tick count is CLOCK_MONOTONIC in
// milliseconds.
#include "qorapal/tTimeBackend.h"

#include <time.h>

namespace nQORAPAL000 {
namespace nTimeBackend {

uint64_t systemTickMilliseconds() noexcept
{
    timespec l_Now = {};
    clock_gettime(CLOCK_MONOTONIC, &l_Now);
    return static_cast<uint64_t>(l_Now.tv_sec) * 1000u + static_cast<uint64_t>(l_Now.tv_nsec) / 1000000u;
}

uint64_t wallClockMilliseconds() noexcept
{
    timespec l_Now = {};
    clock_gettime(CLOCK_REALTIME, &l_Now);
    return static_cast<uint64_t>(l_Now.tv_sec) * 1000u + static_cast<uint64_t>(l_Now.tv_nsec) / 1000000u;
}

} // namespace nTimeBackend
} // namespace nQORAPAL000
