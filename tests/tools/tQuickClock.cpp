// The time base of qorpxitrm_quickclock, the library's twin for the tool's
// tests: the same code and the same fifteen exports, with a clock that runs
// ten times faster than the system's from the moment the twin is
// loaded. The stored-settings task of another vendor's chassis then waits
// 3 s instead of 30 s and gives up after 18 s instead of 3 min, so that
// the tool's waiting is tested through the exported calls alone. Test
// support, linked into the twin only.
#include <cstdint>

#include "qorapal/tTime.h"
#include "qorapal/tTimeBackend.h"

namespace {

const uint64_t kRate = 10;

uint64_t g_StartMs = 0;

uint64_t quickTicks()
{
    const uint64_t l_Now = nQORAPAL000::nTimeBackend::systemTickMilliseconds();
    return g_StartMs + (l_Now - g_StartMs) * kRate;
}

// Installed while the twin is loaded, before any export can run.
struct tQuickClock {
    tQuickClock()
    {
        g_StartMs = nQORAPAL000::nTimeBackend::systemTickMilliseconds();
        nQORAPAL000::setTickSource(quickTicks);
    }
    ~tQuickClock() { nQORAPAL000::setTickSource(nullptr); }
};

const tQuickClock g_QuickClock;

} // namespace
