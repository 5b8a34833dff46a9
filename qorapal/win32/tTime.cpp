// Win32 backend of the time base: the executive's EtsGetTickCount64 when
// it is loaded, else GetTickCount64, else GetTickCount widened past its
// wrap. The executive's call, once found, is kept.
#include "qorapal/tTimeBackend.h"

#include <windows.h>

#include <atomic>

#include "qorapal/win32/tEtsCalls.h"

namespace nQORAPAL000 {
namespace nTimeBackend {

namespace {

typedef ULONGLONG(WINAPI* tKernelTickCount64)(void);

std::atomic<nEtsCalls::tGetTickCount64> s_pExecutiveTicks(nullptr);
std::atomic<bool> s_KernelLookedUp(false);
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
    if (!s_KernelLookedUp.load()) {
        // Looked up, not linked: the real-time system's Win32 subset may lack it.
        HMODULE l_Kernel = GetModuleHandleA("kernel32.dll");
        if (l_Kernel != nullptr) {
            s_pKernelTicks.store(nEtsCalls::procAs<tKernelTickCount64>(GetProcAddress(l_Kernel, "GetTickCount64")));
        }
        s_KernelLookedUp.store(true);
    }
    tKernelTickCount64 l_pKernel = s_pKernelTicks.load();
    return l_pKernel != nullptr ? static_cast<uint64_t>(l_pKernel()) : widenedTickCount();
}

} // namespace nTimeBackend
} // namespace nQORAPAL000
