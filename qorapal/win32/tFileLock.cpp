// Win32 backend of the lock file: CreateFileA with no sharing at all. While
// the handle is open every other open of the file, in this process or in
// another one, fails with a sharing violation; the system closes the handle
// when the process ends.
#include "qorapal/tFileLock.h"

#include <windows.h>

#include <new>
#include <string>

#include "qorapal/tFileSystem.h"

namespace nQORAPAL000 {

tFileLock::tFileLock() noexcept : m_Handle(kNoHandle)
{
}

tFileLock::~tFileLock()
{
    release();
}

tFileLock::tResult tFileLock::acquire(const char* a_Path) noexcept
{
    if (isHeld()) {
        return kLocked;
    }
    if (a_Path == nullptr) {
        return kUnavailable;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        HANDLE l_File = CreateFileA(l_Native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (l_File == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
            // A disk this process may not write: an open for reading
            // without sharing locks as well.
            l_File = CreateFileA(l_Native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        }
        if (l_File == INVALID_HANDLE_VALUE) {
            const DWORD l_Error = GetLastError();
            return (l_Error == ERROR_SHARING_VIOLATION || l_Error == ERROR_LOCK_VIOLATION) ? kHeldElsewhere
                                                                                           : kUnavailable;
        }
        m_Handle = reinterpret_cast<intptr_t>(l_File);
        return kLocked;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kUnavailable;
    }
}

void tFileLock::release() noexcept
{
    if (!isHeld()) {
        return;
    }
    CloseHandle(reinterpret_cast<HANDLE>(m_Handle));
    m_Handle = kNoHandle;
}

} // namespace nQORAPAL000
