// The kernel's tick count: GetTickCount64 looked up at run time (never
// imported), GetTickCount widened past its wrap where it is absent.
#include "qorapal/win32/tKernelTicks.h"

#include <windows.h>

#include <atomic>

namespace nQORAPAL000 {
namespace nKernelTicks {

namespace {

// kernel32's GetTickCount64 (stdcall, as every kernel32 call).
typedef ULONGLONG(WINAPI* tTickCount64)(void);

void* findInKernel(const char* a_pName)
{
    HMODULE l_Kernel = GetModuleHandleA("kernel32.dll");
    return l_Kernel != nullptr ? reinterpret_cast<void*>(GetProcAddress(l_Kernel, a_pName)) : nullptr;
}

uint32_t kernelTicks32()
{
    return GetTickCount();
}

const tSources s_KernelSources = {&findInKernel, &kernelTicks32};

// Constant-initialised: the runtime may ask for the count while the module's
// constructors have not run yet.
std::atomic<const tSources*> s_pSources(&s_KernelSources);
std::atomic<bool> s_LookedUp(false);
std::atomic<tTickCount64> s_pTicks64(nullptr);
// The last widened count: its high word counts the wraps seen.
std::atomic<uint64_t> s_LastWide(0);

uint64_t widenedTicks(const tSources& a_Sources) noexcept
{
    uint64_t l_Last = s_LastWide.load();
    for (;;) {
        const uint32_t l_Now = a_Sources.m_pTicks32();
        uint64_t l_High = l_Last & ~static_cast<uint64_t>(0xFFFFFFFFu);
        if (l_Now < static_cast<uint32_t>(l_Last)) {
            l_High += static_cast<uint64_t>(1) << 32;
        }
        const uint64_t l_Wide = l_High | l_Now;
        if (s_LastWide.compare_exchange_weak(l_Last, l_Wide)) {
            return l_Wide;
        }
    }
}

} // namespace

uint64_t tickCount64() noexcept
{
    const tSources* l_pSources = s_pSources.load();
    if (!s_LookedUp.load()) {
        // Two threads may both look it up: they find the same address.
        s_pTicks64.store(reinterpret_cast<tTickCount64>(l_pSources->m_pFind("GetTickCount64")));
        s_LookedUp.store(true);
    }
    const tTickCount64 l_pTicks64 = s_pTicks64.load();
    return l_pTicks64 != nullptr ? static_cast<uint64_t>(l_pTicks64()) : widenedTicks(*l_pSources);
}

void replaceSources(const tSources* a_pSources) noexcept
{
    s_pSources.store(a_pSources != nullptr ? a_pSources : &s_KernelSources);
    s_pTicks64.store(nullptr);
    s_LastWide.store(0);
    s_LookedUp.store(false);
}

} // namespace nKernelTicks
} // namespace nQORAPAL000
