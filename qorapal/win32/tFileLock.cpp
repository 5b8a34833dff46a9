// Win32 backend of the lock file: CreateFileA with no sharing at all. While
// the handle is open every other open of the file, in this process or in
// another one, fails with a sharing violation; the system closes the handle
// when the process ends.
#include "qorapal/tFileLock.h"

#include <windows.h>

namespace nQORAPAL000 {

tFileLock::tResult tFileLock::lockNativeFile(const char* a_Native, intptr_t& a_Handle)
{
    HANDLE l_File = CreateFileA(a_Native, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (l_File == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A disk this process may not write: an open for reading without
        // sharing locks as well.
        l_File = CreateFileA(a_Native, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (l_File == INVALID_HANDLE_VALUE) {
        const DWORD l_Error = GetLastError();
        return (l_Error == ERROR_SHARING_VIOLATION || l_Error == ERROR_LOCK_VIOLATION) ? kHeldElsewhere
                                                                                       : kUnavailable;
    }
    a_Handle = reinterpret_cast<intptr_t>(l_File);
    return kLocked;
}

void tFileLock::closeNativeFile(intptr_t a_Handle) noexcept
{
    CloseHandle(reinterpret_cast<HANDLE>(a_Handle));
}

} // namespace nQORAPAL000
