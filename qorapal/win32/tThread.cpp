// Win32 backend of the thread controller: _beginthreadex, GetThreadPriority
// and SetThreadPriority, the executive's EtsSetDebugName (SetThreadDescription
// when the executive is absent), WaitForSingleObject and CloseHandle; Sleep.
#include "qorapal/tThread.h"

#include <windows.h>

#include <process.h>

#include <new>

#include "qorapal/tMemory.h"
#include "qorapal/tThreadBackend.h"
#include "qorapal/win32/tEtsCalls.h"

namespace nQORAPAL000 {

struct tThreadImpl {
    HANDLE m_Handle;
    DWORD m_Id;
};

namespace {

typedef HRESULT(WINAPI* tSetThreadDescription)(HANDLE a_Thread, PCWSTR a_pDescription);

unsigned __stdcall win32ThreadStart(void* a_pArgument)
{
    threadEntry(static_cast<iThread*>(a_pArgument));
    return 0;
}

void releaseImpl(tThreadImpl* a_pThread) noexcept
{
    a_pThread->~tThreadImpl();
    release(a_pThread);
}

// The name as UTF-16 for SetThreadDescription; false when it does not fit.
bool widenName(const char* a_Name, wchar_t (&a_rWide)[64]) noexcept
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, a_Name, -1, a_rWide, 64) > 0;
}

} // namespace

namespace nThreadBackend {

tThreadImpl* createThread(iThread* a_pWork, uint32_t& a_rThreadId) noexcept
{
    tStatus l_Status;
    void* l_pMemory = allocate(sizeof(tThreadImpl), l_Status);
    if (l_pMemory == nullptr) {
        return nullptr;
    }
    tThreadImpl* l_pThread = new (l_pMemory) tThreadImpl;
    unsigned l_Id = 0;
    // No security attributes, the default stack size, running at once.
    uintptr_t l_Handle = _beginthreadex(nullptr, 0, &win32ThreadStart, a_pWork, 0, &l_Id);
    if (l_Handle == 0) {
        releaseImpl(l_pThread);
        return nullptr;
    }
    l_pThread->m_Handle = reinterpret_cast<HANDLE>(l_Handle);
    l_pThread->m_Id = l_Id;
    a_rThreadId = l_Id;
    return l_pThread;
}

bool hasNormalPriority(tThreadImpl* a_pThread) noexcept
{
    // THREAD_PRIORITY_ERROR_RETURN is not the normal priority either.
    return GetThreadPriority(a_pThread->m_Handle) == THREAD_PRIORITY_NORMAL;
}

bool setNormalPriority(tThreadImpl* a_pThread) noexcept
{
    return SetThreadPriority(a_pThread->m_Handle, THREAD_PRIORITY_NORMAL) != 0;
}

void setDebugName(tThreadImpl* a_pThread, const char* a_Name) noexcept
{
    nEtsCalls::tSetDebugName l_pEtsName =
        nEtsCalls::procAs<nEtsCalls::tSetDebugName>(nEtsCalls::findExecutiveCall("EtsSetDebugName"));
    if (l_pEtsName != nullptr) {
        (void)l_pEtsName(a_pThread->m_Handle, a_Name);
        return;
    }
    // Outside the real-time system: the nearest Win32 call, where the
    // system has it (Windows 10 1607 and later, Wine).
    HMODULE l_Kernel = GetModuleHandleA("kernel32.dll");
    tSetThreadDescription l_pDescribe =
        l_Kernel != nullptr
            ? nEtsCalls::procAs<tSetThreadDescription>(GetProcAddress(l_Kernel, "SetThreadDescription"))
            : nullptr;
    wchar_t l_Wide[64];
    if (l_pDescribe != nullptr && widenName(a_Name, l_Wide)) {
        (void)l_pDescribe(a_pThread->m_Handle, l_Wide);
    }
}

void closeThread(tThreadImpl* a_pThread) noexcept
{
    CloseHandle(a_pThread->m_Handle);
    releaseImpl(a_pThread);
}

void joinThread(tThreadImpl* a_pThread) noexcept
{
    // A thread cannot wait for itself; its handle is then only closed.
    if (a_pThread->m_Id != GetCurrentThreadId()) {
        WaitForSingleObject(a_pThread->m_Handle, INFINITE);
    }
    CloseHandle(a_pThread->m_Handle);
    releaseImpl(a_pThread);
}

} // namespace nThreadBackend

void sleepMilliseconds(uint32_t a_Milliseconds) noexcept
{
    Sleep(a_Milliseconds);
}

} // namespace nQORAPAL000
