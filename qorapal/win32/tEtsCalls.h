// The real-time system's own calls that the Win32 backends find at run time
// in the executive "ph_exec.exe", and the typed run-time lookup. Private to
// the Win32 backends.
#ifndef QORPXITRM_QORAPAL_WIN32_TETSCALLS_H
#define QORPXITRM_QORAPAL_WIN32_TETSCALLS_H

#include <windows.h>

#include <cstdint>

namespace nQORAPAL000 {
namespace nEtsCalls {

// The executive's calls use the C calling convention, as its other entry
// points ("EtsGetUDFVersion", "EtsRTSimulatorServiceIOCTL") do.
typedef int (*tSetDebugName)(HANDLE a_Thread, const char* a_pName);
typedef uint64_t (*tGetTickCount64)(void);

// An entry point found at run time as the function type it has (through
// the generic function pointer type, which converts to any other).
template <class tFunction>
tFunction procAs(FARPROC a_Address) noexcept
{
    return reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(a_Address));
}

// An entry point of the running executive, or null; loads nothing and
// takes no reference on the module.
inline FARPROC findExecutiveCall(const char* a_pName) noexcept
{
    HMODULE l_Executive = GetModuleHandleA("ph_exec.exe");
    return l_Executive != nullptr ? GetProcAddress(l_Executive, a_pName) : nullptr;
}

} // namespace nEtsCalls
} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_WIN32_TETSCALLS_H
