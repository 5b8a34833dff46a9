// Win32 backend of the file services: system paths placed below QOR_RT_ROOT
// when it is set, stdio streams, GetFileAttributesExA and
// GetFileInformationByHandle, CreateFileA with CREATE_NEW, and
// FindFirstFileA / FindNextFileA. The calls of the files written (creation
// of new files, FlushFileBuffers, DeleteFileA, MoveFileExA with
// replace-existing and write-through) and the search's first call go
// through the system-call table.
#include "qorapal/tFileSystem.h"

#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "qorapal/qorascii.h"
#include "qorapal/tFileSystemBackend.h"
#include "qorapal/tSystemCalls.h"
#include "qorapal/win32/tLastError.h"

namespace nQORAPAL000 {

namespace {

bool isSeparator(char a_Char) noexcept
{
    return a_Char == '\\' || a_Char == '/';
}

// The ANSI calls of Win32 refuse paths of MAX_PATH characters or more; the
// runtime's stdio is held to the same limit, so that every call on a path
// agrees about it (Wine's runtime would otherwise open longer ones).
bool fitsAnsiCalls(const std::string& a_Path) noexcept
{
    return a_Path.size() < MAX_PATH;
}

} // namespace

void setErrnoFromLastError() noexcept
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        errno = ENOENT;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        errno = ENOMEM;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    default:
        errno = EIO;
        break;
    }
}

// Built in place in its result, its only allocation: a persistent request
// maps the paths of its save at every request. Below the root, empty
// components and "." are dropped and ".." resolved, never above the root,
// as Windows itself would resolve it: placed below a root, the path keeps
// the length of what it names.
std::string mapPath(const char* a_Path)
{
    if (a_Path == nullptr) {
        return std::string();
    }
    const size_t l_Length = std::strlen(a_Path);
    const auto l_AsGiven = [&]() {
        std::string l_Path(a_Path, l_Length);
        for (char& l_Char : l_Path) {
            if (l_Char == '/') {
                l_Char = '\\';
            }
        }
        return l_Path;
    };
    const char* l_pRoot = std::getenv("QOR_RT_ROOT");
    if (l_pRoot == nullptr || l_pRoot[0] == '\0') {
        return l_AsGiven(); // the paths of the controller itself
    }
    // UNC names (\\server\share) and relative paths are not system paths.
    const bool l_Unc = l_Length >= 2 && isSeparator(a_Path[0]) && isSeparator(a_Path[1]);
    size_t l_Start = 0;
    if (l_Length >= 2 && a_Path[1] == ':' && isAsciiLetter(a_Path[0])) {
        l_Start = 2;
        if (l_Length == 2 || !isSeparator(a_Path[2])) {
            return l_AsGiven(); // drive-relative ("C:name"): not a system path
        }
    } else if (l_Unc || l_Length == 0 || !isSeparator(a_Path[0])) {
        return l_AsGiven();
    }
    size_t l_RootLength = std::strlen(l_pRoot);
    while (l_RootLength > 0 && isSeparator(l_pRoot[l_RootLength - 1])) {
        --l_RootLength;
    }
    std::string l_Result;
    l_Result.reserve(l_RootLength + (l_Length - l_Start) + 2);
    for (size_t l_Index = 0; l_Index < l_RootLength; ++l_Index) {
        l_Result += l_pRoot[l_Index] == '/' ? '\\' : l_pRoot[l_Index];
    }
    const size_t l_Base = l_Result.size();
    while (l_Start < l_Length) {
        size_t l_End = l_Start;
        while (l_End < l_Length && !isSeparator(a_Path[l_End])) {
            ++l_End;
        }
        const char* const l_pName = a_Path + l_Start;
        const size_t l_NameLength = l_End - l_Start;
        l_Start = l_End + 1;
        if (l_NameLength == 0 || (l_NameLength == 1 && l_pName[0] == '.')) {
            continue;
        }
        if (l_NameLength == 2 && l_pName[0] == '.' && l_pName[1] == '.') {
            const size_t l_Last = l_Result.find_last_of('\\');
            l_Result.resize(l_Last == std::string::npos || l_Last < l_Base ? l_Base : l_Last);
            continue;
        }
        l_Result += '\\';
        l_Result.append(l_pName, l_NameLength);
    }
    if (l_Result.size() == l_Base || isSeparator(a_Path[l_Length - 1])) {
        l_Result += '\\';
    }
    return l_Result;
}

std::string mapOwnFileName(const char* a_Path)
{
    // The file system ignores case: no spelling is ever looked for.
    return mapPath(a_Path);
}

FILE* openFile(const char* a_Path, const char* a_Mode) noexcept
{
    if (a_Path == nullptr || a_Mode == nullptr) {
        return nullptr;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        if (!fitsAnsiCalls(l_Native)) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        return fopen(l_Native.c_str(), a_Mode);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

FILE* openRegularFileForReading(const char* a_Path, uint64_t a_MaxSize) noexcept
{
    if (a_Path == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        if (!fitsAnsiCalls(l_Native)) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        // Opened with every sharing mode, as fopen does; a folder does not
        // open without backup semantics and is recognised by its attributes.
        const DWORD l_Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        HANDLE l_Handle = CreateFileA(l_Native.c_str(), GENERIC_READ, l_Sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (l_Handle == INVALID_HANDLE_VALUE) {
            const DWORD l_Error = GetLastError();
            const DWORD l_Attributes = GetFileAttributesA(l_Native.c_str());
            if (l_Attributes != INVALID_FILE_ATTRIBUTES && (l_Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                setFileRefusal(kFileNotRegular);
                return nullptr;
            }
            SetLastError(l_Error);
            setErrnoFromLastError();
            return nullptr;
        }
        BY_HANDLE_FILE_INFORMATION l_Info;
        const bool l_Disk = GetFileType(l_Handle) == FILE_TYPE_DISK && GetFileInformationByHandle(l_Handle, &l_Info) &&
                            (l_Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (!l_Disk) {
            CloseHandle(l_Handle);
            setFileRefusal(kFileNotRegular);
            return nullptr;
        }
        const uint64_t l_Size = (static_cast<uint64_t>(l_Info.nFileSizeHigh) << 32) | l_Info.nFileSizeLow;
        if (l_Size > a_MaxSize) {
            CloseHandle(l_Handle);
            setFileRefusal(kFileTooLarge);
            return nullptr;
        }
        const int l_File = _open_osfhandle(reinterpret_cast<intptr_t>(l_Handle), _O_RDONLY | _O_BINARY);
        if (l_File == -1) {
            CloseHandle(l_Handle);
            errno = EMFILE;
            return nullptr;
        }
        FILE* const l_pFile = _fdopen(l_File, "rb");
        if (l_pFile == nullptr) {
            _close(l_File); // closes the handle too
        }
        return l_pFile;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

tFileKind examineFile(const char* a_Path, uint64_t& a_rSize) noexcept
{
    a_rSize = 0;
    if (a_Path == nullptr) {
        return kKindMissing;
    }
    try {
        WIN32_FILE_ATTRIBUTE_DATA l_Info;
        if (!GetFileAttributesExA(mapPath(a_Path).c_str(), GetFileExInfoStandard, &l_Info)) {
            const DWORD l_Error = GetLastError();
            return (l_Error == ERROR_FILE_NOT_FOUND || l_Error == ERROR_PATH_NOT_FOUND) ? kKindMissing : kKindOther;
        }
        if ((l_Info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
            return kKindOther;
        }
        a_rSize = (static_cast<uint64_t>(l_Info.nFileSizeHigh) << 32) | l_Info.nFileSizeLow;
        return kKindRegular;
    } catch (...) {
        return kKindOther;
    }
}

bool appendLineBounded(const char* a_Path, const std::string& a_Line, uint64_t a_MaxSize) noexcept
{
    if (a_Path == nullptr || a_Path[0] == '\0') {
        return false;
    }
    // A host path, used as given; appended as one write, shared with other
    // writers and readers.
    const DWORD l_Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE l_Handle = CreateFileA(a_Path, FILE_APPEND_DATA | GENERIC_WRITE, l_Sharing, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (l_Handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool l_Ok = GetFileType(l_Handle) == FILE_TYPE_DISK;
    LARGE_INTEGER l_Size;
    l_Ok = l_Ok && GetFileSizeEx(l_Handle, &l_Size) != 0;
    if (l_Ok && static_cast<uint64_t>(l_Size.QuadPart) >= a_MaxSize) {
        LARGE_INTEGER l_Start;
        l_Start.QuadPart = 0;
        l_Ok = SetFilePointerEx(l_Handle, l_Start, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(l_Handle) != 0;
    }
    if (l_Ok) {
        LARGE_INTEGER l_End;
        l_End.QuadPart = 0;
        DWORD l_Written = 0;
        l_Ok = SetFilePointerEx(l_Handle, l_End, nullptr, FILE_END) != 0 &&
               WriteFile(l_Handle, a_Line.data(), static_cast<DWORD>(a_Line.size()), &l_Written, nullptr) != 0 &&
               l_Written == a_Line.size();
    }
    CloseHandle(l_Handle);
    return l_Ok;
}

bool flushToMedium(FILE* a_pFile) noexcept
{
    if (a_pFile == nullptr || fflush(a_pFile) != 0) {
        return false;
    }
    return systemCalls().flushFile(static_cast<tNativeHandle>(_get_osfhandle(_fileno(a_pFile))));
}

bool getFileStatus(const char* a_Path, tFileStatus& a_rStatus) noexcept
{
    if (a_Path == nullptr) {
        return false;
    }
    try {
        WIN32_FILE_ATTRIBUTE_DATA l_Info;
        if (!GetFileAttributesExA(mapPath(a_Path).c_str(), GetFileExInfoStandard, &l_Info)) {
            setErrnoFromLastError();
            return false;
        }
        a_rStatus.size = (static_cast<uint64_t>(l_Info.nFileSizeHigh) << 32) | l_Info.nFileSizeLow;
        a_rStatus.lastWriteTime = (static_cast<uint64_t>(l_Info.ftLastWriteTime.dwHighDateTime) << 32) |
                                  l_Info.ftLastWriteTime.dwLowDateTime;
        return true;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (...) {
        return false;
    }
}

bool getOpenFileStatus(FILE* a_pFile, tFileStatus& a_rStatus) noexcept
{
    if (a_pFile == nullptr) {
        return false;
    }
    const intptr_t l_Handle = _get_osfhandle(_fileno(a_pFile));
    BY_HANDLE_FILE_INFORMATION l_Info;
    if (l_Handle == -1 || !GetFileInformationByHandle(reinterpret_cast<HANDLE>(l_Handle), &l_Info)) {
        return false;
    }
    // The same size and last-write time as GetFileAttributesExA gives.
    a_rStatus.size = (static_cast<uint64_t>(l_Info.nFileSizeHigh) << 32) | l_Info.nFileSizeLow;
    a_rStatus.lastWriteTime = (static_cast<uint64_t>(l_Info.ftLastWriteTime.dwHighDateTime) << 32) |
                              l_Info.ftLastWriteTime.dwLowDateTime;
    return true;
}

bool removeFile(const char* a_Path) noexcept
{
    if (a_Path == nullptr) {
        return false;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        if (!fitsAnsiCalls(l_Native)) {
            errno = ENAMETOOLONG;
            return false;
        }
        return systemCalls().removeFile(l_Native.c_str());
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (...) {
        return false;
    }
}

bool renameFile(const char* a_From, const char* a_To) noexcept
{
    if (a_From == nullptr || a_To == nullptr) {
        return false;
    }
    try {
        // Without MOVEFILE_REPLACE_EXISTING an existing target is kept.
        if (MoveFileExA(mapPath(a_From).c_str(), mapPath(a_To).c_str(), 0) == 0) {
            setErrnoFromLastError();
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (...) {
        return false;
    }
}

bool createFileExclusive(const char* a_Path, uint32_t& a_rError) noexcept
{
    a_rError = ERROR_PATH_NOT_FOUND;
    if (a_Path == nullptr) {
        return false;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        if (!fitsAnsiCalls(l_Native)) {
            a_rError = ERROR_FILENAME_EXCED_RANGE;
            errno = ENAMETOOLONG;
            return false;
        }
        HANDLE l_File = CreateFileA(l_Native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (l_File == INVALID_HANDLE_VALUE) {
            a_rError = GetLastError();
            setErrnoFromLastError();
            return false;
        }
        CloseHandle(l_File);
        a_rError = 0;
        return true;
    } catch (const std::bad_alloc&) {
        a_rError = ERROR_NOT_ENOUGH_MEMORY;
        errno = ENOMEM;
        return false;
    } catch (...) {
        a_rError = ERROR_GEN_FAILURE;
        return false;
    }
}

FILE* createNewFile(const char* a_Path) noexcept
{
    if (a_Path == nullptr) {
        return nullptr;
    }
    try {
        const std::string l_Native = mapPath(a_Path);
        if (!fitsAnsiCalls(l_Native)) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        // The stream writes to the new file only.
        const tNativeHandle l_File = systemCalls().createNew(l_Native.c_str());
        if (l_File == kNoHandle) {
            return nullptr;
        }
        const int l_Descriptor = _open_osfhandle(l_File, _O_WRONLY | _O_BINARY);
        if (l_Descriptor < 0) {
            systemCalls().closeFile(l_File);
            systemCalls().removeFile(l_Native.c_str());
            errno = EIO;
            return nullptr;
        }
        FILE* l_pFile = _fdopen(l_Descriptor, "wb");
        if (l_pFile == nullptr) {
            _close(l_Descriptor); // closes the handle too
            systemCalls().removeFile(l_Native.c_str());
            errno = EIO;
            return nullptr;
        }
        return l_pFile;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

tReplaceResult replaceFile(const char* a_From, const char* a_To) noexcept
{
    if (a_From == nullptr || a_To == nullptr) {
        return kNotReplaced;
    }
    try {
        const std::string l_To = mapPath(a_To);
        const size_t l_Slash = l_To.find_last_of('\\');
        // Found before the move: once the name is replaced nothing may fail
        // for want of memory.
        const std::string l_Folder = l_Slash == std::string::npos ? std::string(".\\") : l_To.substr(0, l_Slash + 1);
        // Written through: the move is on the medium when the call returns.
        if (!systemCalls().replaceFile(mapPath(a_From).c_str(), l_To.c_str())) {
            return kNotReplaced;
        }
        // The folder entries as after every replace (the durable replace
        // makes the same calls), so that a replace ends the same way on
        // every target; the system's own entries do nothing here.
        const tNativeHandle l_Handle = systemCalls().openFolder(l_Folder.c_str());
        if (l_Handle == kNoHandle) {
            return kReplacedNotDurable;
        }
        const bool l_Flushed = systemCalls().flushFolder(l_Handle);
        systemCalls().closeFolder(l_Handle);
        return l_Flushed ? kReplaced : kReplacedNotDurable;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return kNotReplaced;
    } catch (...) {
        return kNotReplaced;
    }
}

namespace nFileSystemBackend {

tNativeHandle openFolderOfFile(const char* a_Path, const char* a_TempSuffix, std::string& a_rTarget,
                               std::string& a_rTemp)
{
    // Paths are never looked up on a disk that ignores case.
    a_rTarget = mapPath(a_Path);
    a_rTemp = a_rTarget + a_TempSuffix;
    const size_t l_Slash = a_rTarget.find_last_of('\\');
    if (l_Slash == std::string::npos || l_Slash + 1 == a_rTarget.size()) {
        errno = ENOENT; // not a file's path
        return kNoHandle;
    }
    if (!fitsAnsiCalls(a_rTemp)) {
        errno = ENAMETOOLONG;
        return kNoHandle;
    }
    return systemCalls().openFolder(a_rTarget.substr(0, l_Slash + 1).c_str());
}

} // namespace nFileSystemBackend

struct tDirectorySearchImpl {
    HANDLE m_Find; // INVALID_HANDLE_VALUE while no search runs
    WIN32_FIND_DATAA m_Entry;
};

tDirectorySearch::tDirectorySearch() noexcept : m_pImpl(nullptr)
{
}

tDirectorySearch::~tDirectorySearch()
{
    close();
    delete m_pImpl;
}

tDirectorySearch::tResult tDirectorySearch::first(const char* a_Pattern, std::string& a_rName)
{
    close();
    if (a_Pattern == nullptr || a_Pattern[0] == '\0') {
        return kFailed;
    }
    if (m_pImpl == nullptr) {
        m_pImpl = new tDirectorySearchImpl;
        m_pImpl->m_Find = INVALID_HANDLE_VALUE;
    }
    const tNativeHandle l_Find = systemCalls().openListing(mapPath(a_Pattern).c_str(), &m_pImpl->m_Entry);
    m_pImpl->m_Find = l_Find == kNoHandle ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(l_Find);
    if (m_pImpl->m_Find == INVALID_HANDLE_VALUE) {
        // The folder exists and nothing matches: ERROR_FILE_NOT_FOUND; a
        // missing folder gives ERROR_PATH_NOT_FOUND.
        const bool l_NoMatch = GetLastError() == ERROR_FILE_NOT_FOUND;
        setErrnoFromLastError();
        return l_NoMatch ? kNoMatch : kFailed;
    }
    a_rName = m_pImpl->m_Entry.cFileName;
    return kFound;
}

bool tDirectorySearch::next(std::string& a_rName)
{
    if (m_pImpl == nullptr || m_pImpl->m_Find == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (!FindNextFileA(m_pImpl->m_Find, &m_pImpl->m_Entry)) {
        return false;
    }
    a_rName = m_pImpl->m_Entry.cFileName;
    return true;
}

void tDirectorySearch::close() noexcept
{
    if (m_pImpl != nullptr && m_pImpl->m_Find != INVALID_HANDLE_VALUE) {
        FindClose(m_pImpl->m_Find);
        m_pImpl->m_Find = INVALID_HANDLE_VALUE;
    }
}

} // namespace nQORAPAL000
