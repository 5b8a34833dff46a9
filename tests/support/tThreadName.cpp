// Reads the calling thread's name: pthread_getname_np, or on Windows the
// thread description (GetThreadDescription, looked up at run time: older
// systems lack it). Test support.
#include "support/tThreadName.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace nQorTest {

bool currentThreadName(std::string& a_rName)
{
#if defined(_WIN32)
    typedef HRESULT(WINAPI * tGetThreadDescription)(HANDLE a_Thread, PWSTR * a_ppDescription);
    HMODULE l_Kernel = GetModuleHandleA("kernel32.dll");
    FARPROC l_Address = l_Kernel != nullptr ? GetProcAddress(l_Kernel, "GetThreadDescription") : nullptr;
    if (l_Address == nullptr) {
        return false;
    }
    tGetThreadDescription l_pGet = reinterpret_cast<tGetThreadDescription>(reinterpret_cast<void (*)()>(l_Address));
    PWSTR l_pDescription = nullptr;
    if (FAILED(l_pGet(GetCurrentThread(), &l_pDescription)) || l_pDescription == nullptr) {
        return false;
    }
    char l_Name[256] = {};
    int l_Length = WideCharToMultiByte(CP_UTF8, 0, l_pDescription, -1, l_Name, sizeof(l_Name), nullptr, nullptr);
    LocalFree(l_pDescription);
    if (l_Length <= 0) {
        return false;
    }
    a_rName = l_Name;
    return true;
#else
    char l_Name[64] = {};
    if (pthread_getname_np(pthread_self(), l_Name, sizeof(l_Name)) != 0) {
        return false;
    }
    a_rName = l_Name;
    return true;
#endif
}

} // namespace nQorTest
