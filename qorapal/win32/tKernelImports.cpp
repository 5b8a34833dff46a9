// Kernel32 calls that the C runtime and the POSIX thread runtime linked into
// a module call directly, but that the controller's Win32 subset (of Windows
// XP's age) lacks, answered inside the module instead of imported. Compiled
// into every module that runs on the controller (the library and pxitrig),
// not into the internals' archive: the linker must see these definitions
// before it searches kernel32's import library.
//
// The runtime calls each of them through its import pointer __imp_NAME;
// defining that pointer (and NAME itself, for callers that jump through the
// import thunk) here means kernel32's import entry is never taken.
#include "qorapal/win32/tKernelTicks.h"

#include <cstdint>

#if defined(__i386__)
// stdcall names on 32-bit x86: _NAME@<argument bytes>.
#define QORAPAL_KERNEL_IMPORT(a_Name, a_Bytes) "__imp__" #a_Name "@" #a_Bytes
#else
#define QORAPAL_KERNEL_IMPORT(a_Name, a_Bytes) "__imp_" #a_Name
#endif

// The POSIX thread runtime's clock (timed waits, sleeps) asks for
// GetTickCount64, which came with Windows Vista.
extern "C" unsigned long long __stdcall GetTickCount64(void);

extern "C" unsigned long long __stdcall GetTickCount64(void)
{
    return nQORAPAL000::nKernelTicks::tickCount64();
}

extern "C" unsigned long long(__stdcall* const g_pQorImportGetTickCount64)(void) __asm__(
    QORAPAL_KERNEL_IMPORT(GetTickCount64, 0));
extern "C" unsigned long long(__stdcall* const g_pQorImportGetTickCount64)(void) = &GetTickCount64;
