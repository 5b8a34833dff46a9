// Win32 backend of the system-call table: GetFileAttributesA,
// FindFirstFileA, CreateFileA with CREATE_NEW, WriteFile, FlushFileBuffers,
// CloseHandle, DeleteFileA and MoveFileExA with replace-existing and
// write-through, and the platform allocator's block source. A move written
// through is on the medium when it returns: the folder needs no flush, and
// its entries make no call.
#include "qorapal/tSystemCalls.h"

#include <windows.h>

#include <errno.h>

#include "qorapal/tMemoryBlocks.h"
#include "qorapal/win32/tLastError.h"

namespace nQORAPAL000 {

namespace {

HANDLE handleOf(tNativeHandle a_File)
{
    return reinterpret_cast<HANDLE>(a_File);
}

bool systemPathExists(const char* a_pNative)
{
    return GetFileAttributesA(a_pNative) != INVALID_FILE_ATTRIBUTES;
}

tNativeHandle systemOpenListing(const char* a_pNative, void* a_pFirstEntry)
{
    const HANDLE l_Find = FindFirstFileA(a_pNative, static_cast<WIN32_FIND_DATAA*>(a_pFirstEntry));
    return l_Find == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<tNativeHandle>(l_Find);
}

tNativeHandle systemCreateNew(const char* a_pNative)
{
    // CREATE_NEW fails on anything at the name, a link included.
    const HANDLE l_File = CreateFileA(a_pNative, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (l_File == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return kNoHandle;
    }
    return reinterpret_cast<tNativeHandle>(l_File);
}

int64_t systemWriteGathered(tNativeHandle a_File, const tBytes* a_pRuns, size_t a_Count)
{
    int64_t l_Total = 0;
    for (size_t l_Index = 0; l_Index < a_Count; ++l_Index) {
        const char* l_pData = a_pRuns[l_Index].m_pData;
        size_t l_Left = a_pRuns[l_Index].m_Size;
        while (l_Left > 0) {
            const DWORD l_Chunk = l_Left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(l_Left);
            DWORD l_Written = 0;
            if (WriteFile(handleOf(a_File), l_pData, l_Chunk, &l_Written, nullptr) == 0) {
                setErrnoFromLastError();
                return -1;
            }
            if (l_Written == 0) {
                return l_Total; // a short write: the caller reports a full disk
            }
            l_pData += l_Written;
            l_Left -= l_Written;
            l_Total += l_Written;
        }
    }
    return l_Total;
}

bool systemFlushFile(tNativeHandle a_File)
{
    if (FlushFileBuffers(handleOf(a_File)) == 0) {
        setErrnoFromLastError();
        return false;
    }
    return true;
}

bool systemCloseFile(tNativeHandle a_File)
{
    if (CloseHandle(handleOf(a_File)) == 0) {
        setErrnoFromLastError();
        return false;
    }
    return true;
}

bool systemRemoveFile(const char* a_pNative)
{
    if (DeleteFileA(a_pNative) == 0) {
        setErrnoFromLastError();
        return false;
    }
    return true;
}

bool systemReplaceFile(const char* a_pFrom, const char* a_pTo)
{
    // Write-through: the call returns only once the move is on the medium.
    if (MoveFileExA(a_pFrom, a_pTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        setErrnoFromLastError();
        return false;
    }
    return true;
}

tNativeHandle systemOpenFolder(const char*)
{
    return 0;
}

bool systemFlushFolder(tNativeHandle)
{
    return true;
}

void systemCloseFolder(tNativeHandle)
{
}

// Constant-initialised: the allocator calls through the table before any
// constructor of the library runs.
constexpr tSystemCalls kSystemCalls = {
    systemPathExists, systemOpenListing, systemCreateNew,  systemWriteGathered, systemFlushFile,
    systemCloseFile,  systemRemoveFile,  systemReplaceFile, systemOpenFolder,   systemFlushFolder,
    systemCloseFolder, allocateSystemBlock, releaseSystemBlock,
};
tSystemCalls s_Calls = kSystemCalls;

} // namespace

tSystemCalls& systemCalls() noexcept
{
    return s_Calls;
}

const tSystemCalls& defaultSystemCalls() noexcept
{
    return kSystemCalls;
}

} // namespace nQORAPAL000
