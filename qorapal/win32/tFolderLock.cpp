// Win32 backend of the folder lock: the lock file in the folder, opened by
// CreateFileA for reading and writing and shared for reading only. While
// the handle is open every other open for writing, in this process or in
// another one, fails with a sharing violation, and the file cannot be
// deleted or renamed; the system closes the handle when the process ends.
// The holder writes its process id into the file, where a refused service
// reads it.
#include "qorapal/tFolderLock.h"

#include <windows.h>

#include <cstdio>

namespace nQORAPAL000 {

namespace {

bool isFolder(const char* a_Path) noexcept
{
    const DWORD l_Attributes = GetFileAttributesA(a_Path);
    return l_Attributes != INVALID_FILE_ATTRIBUTES && (l_Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The process id the holder wrote into the lock file, or 0.
uint32_t recordedHolder(const char* a_LockFile) noexcept
{
    const HANDLE l_File = CreateFileA(a_LockFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (l_File == INVALID_HANDLE_VALUE) {
        return 0;
    }
    char l_Text[16] = "";
    DWORD l_Read = 0;
    const BOOL l_Done = ReadFile(l_File, l_Text, sizeof(l_Text) - 1, &l_Read, nullptr);
    CloseHandle(l_File);
    uint32_t l_Holder = 0;
    for (DWORD l_Index = 0; l_Done && l_Index < l_Read && l_Text[l_Index] >= '0' && l_Text[l_Index] <= '9'; ++l_Index) {
        l_Holder = l_Holder * 10u + static_cast<uint32_t>(l_Text[l_Index] - '0');
    }
    return l_Holder;
}

// Replaces the lock file's content with this process' id. A failure only
// leaves the id unknown to a refused service.
void recordHolder(HANDLE a_File) noexcept
{
    char l_Text[16];
    const int l_Length = std::snprintf(l_Text, sizeof(l_Text), "%lu\r\n", GetCurrentProcessId());
    LARGE_INTEGER l_Start;
    l_Start.QuadPart = 0;
    DWORD l_Written = 0;
    if (l_Length > 0 && SetFilePointerEx(a_File, l_Start, nullptr, FILE_BEGIN) && SetEndOfFile(a_File)) {
        (void)WriteFile(a_File, l_Text, static_cast<DWORD>(l_Length), &l_Written, nullptr);
    }
}

} // namespace

tFolderLock::tResult tFolderLock::lockNativeFolder(const char* a_Folder, const char* a_LockFile, intptr_t& a_rHandle,
                                                   uint32_t& a_rHolder) noexcept
{
    const DWORD l_FolderAttributes = GetFileAttributesA(a_Folder);
    if (l_FolderAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD l_Error = GetLastError();
        return (l_Error == ERROR_FILE_NOT_FOUND || l_Error == ERROR_PATH_NOT_FOUND) ? kFolderMissing
                                                                                     : kAccessDenied;
    }
    if ((l_FolderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return kNotAFolder;
    }
    bool l_Writable = true;
    HANDLE l_File = CreateFileA(a_LockFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (l_File == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED && !isFolder(a_LockFile)) {
        // A disk this process may not write: an open for reading without
        // any sharing locks as well (a shared read would let a second
        // reader in).
        l_Writable = false;
        l_File = CreateFileA(a_LockFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (l_File == INVALID_HANDLE_VALUE) {
        const DWORD l_Error = GetLastError();
        if (l_Error == ERROR_SHARING_VIOLATION || l_Error == ERROR_LOCK_VIOLATION) {
            a_rHolder = recordedHolder(a_LockFile);
            return kHeldElsewhere;
        }
        if (isFolder(a_LockFile)) {
            return kLockFileObstructed;
        }
        return l_Error == ERROR_ACCESS_DENIED ? kAccessDenied : kSystemFailure;
    }
    if (GetFileType(l_File) != FILE_TYPE_DISK) {
        CloseHandle(l_File);
        return kLockFileObstructed;
    }
    if (l_Writable) {
        recordHolder(l_File);
    }
    a_rHandle = reinterpret_cast<intptr_t>(l_File);
    return kLocked;
}

void tFolderLock::closeNative(intptr_t a_Handle) noexcept
{
    CloseHandle(reinterpret_cast<HANDLE>(a_Handle));
}

} // namespace nQORAPAL000
