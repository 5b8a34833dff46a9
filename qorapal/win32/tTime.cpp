// Win32 backend of the time base: the executive's EtsGetTickCount64 when
// it is loaded, else the kernel's count (tKernelTicks: GetTickCount64 where
// it exists, else GetTickCount widened). The executive's call, once found,
// is kept.
#include "qorapal/tTimeBackend.h"

#include <windows.h>

#include <atomic>

#include "qorapal/win32/tEtsCalls.h"
#include "qorapal/win32/tKernelTicks.h"

namespace nQORAPAL000 {
namespace nTimeBackend {

namespace {

std::atomic<nEtsCalls::tGetTickCount64> s_pExecutiveTicks(nullptr);

} // namespace

uint64_t systemTickMilliseconds() noexcept
{
    nEtsCalls::tGetTickCount64 l_pExecutive = s_pExecutiveTicks.load();
    if (l_pExecutive == nullptr) {
        // Looked for again while absent: the executive may be loaded later.
        l_pExecutive = nEtsCalls::procAs<nEtsCalls::tGetTickCount64>(nEtsCalls::findExecutiveCall("EtsGetTickCount64"));
        if (l_pExecutive != nullptr) {
            s_pExecutiveTicks.store(l_pExecutive);
        }
    }
    if (l_pExecutive != nullptr) {
        return l_pExecutive();
    }
    return nKernelTicks::tickCount64();
}

uint64_t wallClockMilliseconds() noexcept
{
    // FILETIME: 100-ns units since 1601-01-01; 11644473600 s before 1970.
    FILETIME l_Now;
    GetSystemTimeAsFileTime(&l_Now);
    const uint64_t l_Units = (static_cast<uint64_t>(l_Now.dwHighDateTime) << 32) | l_Now.dwLowDateTime;
    const uint64_t l_Epoch = 116444736000000000ull;
    return l_Units > l_Epoch ? (l_Units - l_Epoch) / 10000u : 0;
}

} // namespace nTimeBackend
} // namespace nQORAPAL000
