// Win32 backend of the time base: the executive's EtsGetTickCount64 when
// present, else GetTickCount64, else GetTickCount widened past its wrap;
// the choice is made once, on first use.
#include "qorapal/tTimeBackend.h"

#include <windows.h>

#include <atomic>

#include "qorapal/win32/tEtsCalls.h"

namespace nQORAPAL000 {
namespace nTimeBackend {

namespace {

typedef ULONGLONG(WINAPI* tKernelTickCount64)(void);

enum tSource { kUnknown, kExecutive, kKernel64, kKernel32 };

std::atomic<int> s_Source(kUnknown);
std::atomic<nEtsCalls::tGetTickCount64> s_pExecutiveTicks(nullptr);
std::atomic<tKernelTickCount64> s_pKernelTicks(nullptr);

// GetTickCount wraps after 49.7 days; the high word counts the wraps seen.
std::atomic<uint64_t> s_LastWideTicks(0);

uint64_t widenedTickCount() noexcept
{
    uint64_t l_Last = s_LastWideTicks.load();
    for (;;) {
        uint32_t l_Now = GetTickCount();
        uint64_t l_High = l_Last & ~static_cast<uint64_t>(0xFFFFFFFFu);
        if (l_Now < static_cast<uint32_t>(l_Last)) {
            l_High += static_cast<uint64_t>(1) << 32;
        }
        uint64_t l_Wide = l_High | l_Now;
        if (s_LastWideTicks.compare_exchange_weak(l_Last, l_Wide)) {
            return l_Wide;
        }
    }
}

int chooseSource() noexcept
{
    nEtsCalls::tGetTickCount64 l_pExecutive =
        nEtsCalls::procAs<nEtsCalls::tGetTickCount64>(nEtsCalls::findExecutiveCall("EtsGetTickCount64"));
    if (l_pExecutive != nullptr) {
        s_pExecutiveTicks.store(l_pExecutive);
        return kExecutive;
    }
    // Looked up, not linked: the real-time system's Win32 subset may lack it.
    HMODULE l_Kernel = GetModuleHandleA("kernel32.dll");
    tKernelTickCount64 l_pKernel =
        l_Kernel != nullptr ? nEtsCalls::procAs<tKernelTickCount64>(GetProcAddress(l_Kernel, "GetTickCount64"))
                            : nullptr;
    if (l_pKernel != nullptr) {
        s_pKernelTicks.store(l_pKernel);
        return kKernel64;
    }
    return kKernel32;
}

} // namespace

uint64_t systemTickMilliseconds() noexcept
{
    int l_Source = s_Source.load();
    if (l_Source == kUnknown) {
        // Every thread that gets here finds the same answer; the last store wins.
        l_Source = chooseSource();
        s_Source.store(l_Source);
    }
    switch (l_Source) {
    case kExecutive: return s_pExecutiveTicks.load()();
    case kKernel64: return s_pKernelTicks.load()();
    default: return widenedTickCount();
    }
}

} // namespace nTimeBackend
} // namespace nQORAPAL000
