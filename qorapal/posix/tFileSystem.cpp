// POSIX backend of the file services: the mapping of system paths below
// QOR_RT_ROOT with case-insensitive component matching, stdio streams
// flushed with fsync, stat, renameat2, open with O_CREAT | O_EXCL, and
// opendir/readdir with wildcard matching. The calls of the files written
// (lstat, opendir, open of new files and folders, fsync, unlink, rename)
// go through the system-call table.
#include "qorapal/tFileSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "qorapal/qorascii.h"
#include "qorapal/tFileSystemBackend.h"
#include "qorapal/tSystemCalls.h"

namespace nQORAPAL000 {

namespace {

// Win32 codes reported by createFileExclusive.
const uint32_t kErrorPathNotFound = 3;
const uint32_t kErrorAccessDenied = 5;
const uint32_t kErrorFileExists = 80;
const uint32_t kErrorGeneralFailure = 31;

bool equalIgnoringCase(const char* a_Left, const char* a_Right) noexcept
{
    while (*a_Left != '\0' && toAsciiLower(*a_Left) == toAsciiLower(*a_Right)) {
        ++a_Left;
        ++a_Right;
    }
    return toAsciiLower(*a_Left) == toAsciiLower(*a_Right);
}

// '*' matches any run of characters, '?' any one character, ASCII case
// ignored; the usual backtracking to the last '*'.
bool matchesWildcardExactly(const char* a_Pattern, const char* a_Name) noexcept
{
    const char* l_pStar = nullptr;
    const char* l_pResume = nullptr;
    while (*a_Name != '\0') {
        if (*a_Pattern == '*') {
            l_pStar = a_Pattern++;
            l_pResume = a_Name;
        } else if (*a_Pattern == '?' || (*a_Pattern != '\0' && toAsciiLower(*a_Pattern) == toAsciiLower(*a_Name))) {
            ++a_Pattern;
            ++a_Name;
        } else if (l_pStar != nullptr) {
            a_Pattern = l_pStar + 1;
            a_Name = ++l_pResume;
        } else {
            return false;
        }
    }
    while (*a_Pattern == '*') {
        ++a_Pattern;
    }
    return *a_Pattern == '\0';
}

// As Windows does, a final ".*" also matches a name without extension
// (so "*.*" matches every name).
bool matchesWildcard(const std::string& a_Pattern, const char* a_Name)
{
    if (matchesWildcardExactly(a_Pattern.c_str(), a_Name)) {
        return true;
    }
    size_t l_Length = a_Pattern.size();
    if (l_Length >= 2 && a_Pattern.compare(l_Length - 2, 2, ".*") == 0 && std::strchr(a_Name, '.') == nullptr) {
        return matchesWildcardExactly(a_Pattern.substr(0, l_Length - 2).c_str(), a_Name);
    }
    return false;
}

bool exists(const std::string& a_Path) noexcept
{
    return systemCalls().pathExists(a_Path.c_str());
}

DIR* openListing(const std::string& a_Folder) noexcept
{
    const tNativeHandle l_Listing = systemCalls().openListing(a_Folder.c_str(), nullptr);
    return l_Listing == kNoHandle ? nullptr : reinterpret_cast<DIR*>(l_Listing);
}

// The spelling of the entry of a_Folder that equals a_Name ignoring ASCII
// case (the smallest such spelling, so the choice does not depend on the
// directory order); empty when there is none.
std::string findIgnoringCase(const std::string& a_Folder, const std::string& a_Name)
{
    std::string l_Found;
    DIR* l_pDir = openListing(a_Folder);
    if (l_pDir == nullptr) {
        return l_Found;
    }
    while (dirent* l_pEntry = readdir(l_pDir)) {
        if (equalIgnoringCase(l_pEntry->d_name, a_Name.c_str()) && (l_Found.empty() || l_Found > l_pEntry->d_name)) {
            l_Found = l_pEntry->d_name;
        }
    }
    closedir(l_pDir);
    return l_Found;
}

// The root that absolute paths are placed below, without a trailing '/'
// (empty for "/").
std::string rootFolder()
{
    const char* l_pRoot = std::getenv("QOR_RT_ROOT");
    std::string l_Root = (l_pRoot != nullptr && l_pRoot[0] != '\0') ? l_pRoot : "/";
    while (!l_Root.empty() && l_Root[l_Root.size() - 1] == '/') {
        l_Root.erase(l_Root.size() - 1);
    }
    return l_Root;
}

// The path with every component as spelled, for a first try of a call that
// succeeds only on something that exists (open for reading, status,
// remove, open a folder). When the call succeeds, every component exists
// with exactly that spelling, which is the one mapPath would have chosen:
// the result is the same, without mapPath's look at every component. When
// it fails, the caller maps the path and calls again. Built as mapPath
// builds its result when every component exists.
std::string pathAsGiven(const char* a_Path)
{
    if (a_Path == nullptr) {
        return std::string();
    }
    const char* l_p = a_Path;
    if (isAsciiLetter(l_p[0]) && l_p[1] == ':') {
        l_p += 2;
    }
    const size_t l_Length = std::strlen(l_p);
    if (l_Length == 0) {
        return std::string();
    }
    const bool l_Absolute = l_p[0] == '/' || l_p[0] == '\\';
    const bool l_TrailingSlash = l_p[l_Length - 1] == '/' || l_p[l_Length - 1] == '\\';
    std::string l_Result = l_Absolute ? rootFolder() : std::string();
    l_Result.reserve(l_Result.size() + l_Length + 1);
    bool l_First = true;
    size_t l_Start = 0;
    while (l_Start < l_Length) {
        size_t l_End = l_Start;
        while (l_End < l_Length && l_p[l_End] != '/' && l_p[l_End] != '\\') {
            ++l_End;
        }
        if (l_End > l_Start) {
            if (l_Absolute || !l_First) {
                l_Result += '/';
            }
            l_First = false;
            l_Result.append(l_p + l_Start, l_End - l_Start);
        }
        l_Start = l_End + 1;
    }
    if (l_Result.empty() || l_TrailingSlash) {
        l_Result += '/';
    }
    return l_Result;
}

} // namespace

// Built in place in its result, which is the only allocation unless a
// component must be looked for in its folder: a persistent request maps
// the paths of its save at every request.
std::string mapPath(const char* a_Path)
{
    if (a_Path == nullptr) {
        return std::string();
    }
    const char* l_p = a_Path;
    if (isAsciiLetter(l_p[0]) && l_p[1] == ':') {
        l_p += 2;
    }
    const size_t l_Length = std::strlen(l_p);
    if (l_Length == 0) {
        return std::string();
    }
    const auto l_IsSeparator = [](char a_Char) { return a_Char == '/' || a_Char == '\\'; };
    const bool l_Absolute = l_IsSeparator(l_p[0]);
    const bool l_TrailingSlash = l_IsSeparator(l_p[l_Length - 1]);

    // The root without its trailing '/' (nothing for "/").
    const char* l_pRoot = l_Absolute ? std::getenv("QOR_RT_ROOT") : nullptr;
    size_t l_RootLength = l_pRoot != nullptr ? std::strlen(l_pRoot) : 0;
    while (l_RootLength > 0 && l_pRoot[l_RootLength - 1] == '/') {
        --l_RootLength;
    }
    std::string l_Result;
    l_Result.reserve(l_RootLength + l_Length + 2);
    if (l_RootLength > 0) {
        l_Result.append(l_pRoot, l_RootLength);
    }

    // Components below the root: the spelling on disk when one exists,
    // else the given one; once a component is missing, so is the rest.
    bool l_Exists = true;
    bool l_First = true;
    size_t l_Start = 0;
    while (l_Start < l_Length) {
        size_t l_End = l_Start;
        while (l_End < l_Length && !l_IsSeparator(l_p[l_End])) {
            ++l_End;
        }
        const size_t l_NameLength = l_End - l_Start;
        if (l_NameLength > 0) {
            const size_t l_FolderLength = l_Result.size();
            if (l_Absolute || !l_First) {
                l_Result += '/';
            }
            l_First = false;
            const size_t l_NameAt = l_Result.size();
            l_Result.append(l_p + l_Start, l_NameLength);
            const bool l_Dots = (l_NameLength == 1 && l_p[l_Start] == '.') ||
                                (l_NameLength == 2 && l_p[l_Start] == '.' && l_p[l_Start + 1] == '.');
            if (l_Exists && !l_Dots && !exists(l_Result)) {
                const std::string l_Folder = l_FolderLength == 0 ? std::string(l_Absolute ? "/" : ".")
                                                                 : l_Result.substr(0, l_FolderLength);
                const std::string l_Spelling = findIgnoringCase(l_Folder, l_Result.substr(l_NameAt));
                if (l_Spelling.empty()) {
                    l_Exists = false;
                } else {
                    l_Result.resize(l_NameAt);
                    l_Result += l_Spelling;
                }
            }
        }
        l_Start = l_End + 1;
    }
    if (l_Result.empty() || l_TrailingSlash) {
        l_Result += '/';
    }
    return l_Result;
}

std::string mapOwnFileName(const char* a_Path)
{
    if (a_Path == nullptr) {
        return std::string();
    }
    const char* l_pName = a_Path;
    for (const char* l_p = a_Path; *l_p != '\0'; ++l_p) {
        if (*l_p == '/' || *l_p == '\\') {
            l_pName = l_p + 1;
        }
    }
    if (l_pName == a_Path || *l_pName == '\0') {
        return mapPath(a_Path); // a bare name, or a folder
    }
    // The folder with its trailing separator maps to a folder path ending
    // in '/'.
    std::string l_Native = mapPath(std::string(a_Path, static_cast<size_t>(l_pName - a_Path)).c_str());
    l_Native += l_pName;
    return l_Native;
}

FILE* openFile(const char* a_Path, const char* a_Mode) noexcept
{
    if (a_Path == nullptr || a_Mode == nullptr) {
        return nullptr;
    }
    try {
        // A mode that opens only an existing file may try the path as given.
        if (a_Mode[0] == 'r') {
            FILE* l_pFile = fopen(pathAsGiven(a_Path).c_str(), a_Mode);
            if (l_pFile != nullptr) {
                return l_pFile;
            }
        }
        return fopen(mapPath(a_Path).c_str(), a_Mode);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

namespace {

// open() of the path as given, then of the mapped path, as openFile tries.
int openDescriptor(const char* a_Path, int a_Flags)
{
    int l_File = open(pathAsGiven(a_Path).c_str(), a_Flags);
    if (l_File < 0) {
        l_File = open(mapPath(a_Path).c_str(), a_Flags);
    }
    return l_File;
}

} // namespace

FILE* openRegularFileForReading(const char* a_Path, uint64_t a_MaxSize) noexcept
{
    if (a_Path == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    try {
        // O_NONBLOCK: opening a FIFO without writer, or a device, returns at
        // once instead of waiting; what was opened is then looked at.
        const int l_File = openDescriptor(a_Path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (l_File < 0) {
            return nullptr;
        }
        struct stat l_Info;
        if (fstat(l_File, &l_Info) != 0) {
            const int l_Cause = errno;
            close(l_File);
            errno = l_Cause;
            return nullptr;
        }
        if (!S_ISREG(l_Info.st_mode)) {
            close(l_File);
            setFileRefusal(kFileNotRegular);
            return nullptr;
        }
        if (static_cast<uint64_t>(l_Info.st_size) > a_MaxSize) {
            close(l_File);
            setFileRefusal(kFileTooLarge);
            return nullptr;
        }
        // Reads of a regular file never wait for a writer; the flag goes all
        // the same, so the stream behaves as fopen's would.
        const int l_Flags = fcntl(l_File, F_GETFL);
        if (l_Flags != -1) {
            (void)fcntl(l_File, F_SETFL, l_Flags & ~O_NONBLOCK);
        }
        FILE* const l_pFile = fdopen(l_File, "rb");
        if (l_pFile == nullptr) {
            const int l_Cause = errno;
            close(l_File);
            errno = l_Cause;
        }
        return l_pFile;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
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
        struct stat l_Info;
        if (stat(pathAsGiven(a_Path).c_str(), &l_Info) != 0 && stat(mapPath(a_Path).c_str(), &l_Info) != 0) {
            return (errno == ENOENT || errno == ENOTDIR) ? kKindMissing : kKindOther;
        }
        if (!S_ISREG(l_Info.st_mode)) {
            return kKindOther;
        }
        a_rSize = static_cast<uint64_t>(l_Info.st_size);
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
    // A host path, used as given. O_NONBLOCK: a FIFO without reader is
    // refused at once (ENXIO) instead of waiting for one.
    const int l_File = open(a_Path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (l_File < 0) {
        return false;
    }
    bool l_Ok = false;
    struct stat l_Info;
    if (fstat(l_File, &l_Info) == 0 && S_ISREG(l_Info.st_mode)) {
        l_Ok = true;
        if (static_cast<uint64_t>(l_Info.st_size) >= a_MaxSize) {
            l_Ok = ftruncate(l_File, 0) == 0;
        }
        // One write with O_APPEND: lines of concurrent writers do not mix.
        l_Ok = l_Ok && write(l_File, a_Line.data(), a_Line.size()) == static_cast<ssize_t>(a_Line.size());
    }
    close(l_File);
    return l_Ok;
}

bool flushToMedium(FILE* a_pFile) noexcept
{
    if (a_pFile == nullptr || fflush(a_pFile) != 0) {
        return false;
    }
    return systemCalls().flushFile(fileno(a_pFile));
}

bool getFileStatus(const char* a_Path, tFileStatus& a_rStatus) noexcept
{
    if (a_Path == nullptr) {
        return false;
    }
    try {
        struct stat l_Info;
        if (stat(pathAsGiven(a_Path).c_str(), &l_Info) != 0 && stat(mapPath(a_Path).c_str(), &l_Info) != 0) {
            return false;
        }
        a_rStatus.size = static_cast<uint64_t>(l_Info.st_size);
        a_rStatus.lastWriteTime = static_cast<uint64_t>(l_Info.st_mtim.tv_sec) * 1000000000u +
                                  static_cast<uint64_t>(l_Info.st_mtim.tv_nsec);
        return true;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
        return false;
    } catch (...) {
        return false;
    }
}

bool getOpenFileStatus(FILE* a_pFile, tFileStatus& a_rStatus) noexcept
{
    struct stat l_Info;
    if (a_pFile == nullptr || fstat(fileno(a_pFile), &l_Info) != 0) {
        return false;
    }
    a_rStatus.size = static_cast<uint64_t>(l_Info.st_size);
    a_rStatus.lastWriteTime = static_cast<uint64_t>(l_Info.st_mtim.tv_sec) * 1000000000u +
                              static_cast<uint64_t>(l_Info.st_mtim.tv_nsec);
    return true;
}

bool removeFile(const char* a_Path) noexcept
{
    if (a_Path == nullptr) {
        return false;
    }
    try {
        return systemCalls().removeFile(pathAsGiven(a_Path).c_str()) ||
               systemCalls().removeFile(mapPath(a_Path).c_str());
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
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
        std::string l_From = mapPath(a_From);
        std::string l_To = mapPath(a_To);
        if (renameat2(AT_FDCWD, l_From.c_str(), AT_FDCWD, l_To.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return false;
        }
        // File systems without RENAME_NOREPLACE: check, then rename.
        return !exists(l_To) && rename(l_From.c_str(), l_To.c_str()) == 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
        return false;
    } catch (...) {
        return false;
    }
}

bool createFileExclusive(const char* a_Path, uint32_t& a_rError) noexcept
{
    a_rError = kErrorPathNotFound;
    if (a_Path == nullptr) {
        return false;
    }
    try {
        int l_File = open(mapPath(a_Path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (l_File < 0) {
            switch (errno) {
            case EEXIST: a_rError = kErrorFileExists; break;
            case ENOENT:
            case ENOTDIR: a_rError = kErrorPathNotFound; break;
            case EACCES:
            case EPERM:
            case EROFS: a_rError = kErrorAccessDenied; break;
            default: a_rError = kErrorGeneralFailure; break;
            }
            return false;
        }
        close(l_File);
        a_rError = 0;
        return true;
    } catch (...) {
        a_rError = kErrorGeneralFailure;
        return false;
    }
}

FILE* createNewFile(const char* a_Path) noexcept
{
    if (a_Path == nullptr) {
        return nullptr;
    }
    try {
        const std::string l_Native = mapOwnFileName(a_Path);
        const tNativeHandle l_File = systemCalls().createNew(l_Native.c_str());
        if (l_File == kNoHandle) {
            return nullptr;
        }
        FILE* l_pFile = fdopen(static_cast<int>(l_File), "wb");
        if (l_pFile == nullptr) {
            const int l_Cause = errno;
            systemCalls().closeFile(l_File);
            systemCalls().removeFile(l_Native.c_str());
            errno = l_Cause;
            return nullptr;
        }
        return l_pFile;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

namespace {

// The folder that holds a native path ("." for a bare name).
std::string folderOfNative(const std::string& a_Native)
{
    const size_t l_Slash = a_Native.find_last_of('/');
    if (l_Slash == std::string::npos) {
        return ".";
    }
    return l_Slash == 0 ? std::string("/") : a_Native.substr(0, l_Slash);
}

// Puts the changes of names in a folder (a rename, a creation) on the
// medium. Until then a power cut may undo a rename that has returned.
bool flushFolder(const std::string& a_Folder) noexcept
{
    const tNativeHandle l_Folder = systemCalls().openFolder(a_Folder.c_str());
    if (l_Folder == kNoHandle) {
        return false;
    }
    const bool l_Flushed = systemCalls().flushFolder(l_Folder);
    systemCalls().closeFolder(l_Folder);
    return l_Flushed;
}

} // namespace

tReplaceResult replaceFile(const char* a_From, const char* a_To) noexcept
{
    if (a_From == nullptr || a_To == nullptr) {
        return kNotReplaced;
    }
    try {
        std::string l_From = mapPath(a_From);
        std::string l_To = mapPath(a_To);
        // Found before the rename: once the name is replaced nothing may
        // fail for want of memory.
        const std::string l_Folder = folderOfNative(l_To);
        // rename replaces the name in one atomic step: whatever happens, the
        // name stands for the complete old or the complete new content,
        // which the caller flushed to the medium before. The rename itself
        // is on the medium only once its folder is flushed; success is
        // reported only then.
        if (!systemCalls().replaceFile(l_From.c_str(), l_To.c_str())) {
            return kNotReplaced;
        }
        return flushFolder(l_Folder) ? kReplaced : kReplacedNotDurable;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // for lastFileFailure
        return kNotReplaced;
    } catch (...) {
        return kNotReplaced;
    }
}

namespace nFileSystemBackend {

tNativeHandle openFolderOfFile(const char* a_Path, const char* a_TempSuffix, std::string& a_rTarget,
                               std::string& a_rTemp)
{
    // The path as given reaches the folder in one call when its spelling is
    // the disk's; only otherwise is each component looked up. The
    // temporary name is the library's own: in the folder's spelling, the
    // name as given.
    const std::string l_Given = pathAsGiven(a_Path);
    const size_t l_Slash = l_Given.find_last_of('/');
    if (l_Slash == std::string::npos || l_Slash + 1 == l_Given.size()) {
        errno = ENOENT; // not a file's path
        return kNoHandle;
    }
    const std::string l_Name = l_Given.substr(l_Slash + 1);
    a_rTarget = l_Given;
    a_rTemp = l_Given + a_TempSuffix;
    const std::string l_Folder = l_Slash == 0 ? std::string("/") : l_Given.substr(0, l_Slash);
    tNativeHandle l_Handle = systemCalls().openFolder(l_Folder.c_str());
    if (l_Handle != kNoHandle || (errno != ENOENT && errno != ENOTDIR)) {
        return l_Handle;
    }
    a_rTarget = mapPath(a_Path);
    const size_t l_MappedSlash = a_rTarget.find_last_of('/');
    const std::string l_MappedFolder = l_MappedSlash == 0 ? std::string("/") : a_rTarget.substr(0, l_MappedSlash);
    a_rTemp = a_rTarget.substr(0, l_MappedSlash + 1) + l_Name + a_TempSuffix;
    return systemCalls().openFolder(l_MappedFolder.c_str());
}

} // namespace nFileSystemBackend

struct tDirectorySearchImpl {
    DIR* m_pDir;             // open while a search runs
    std::string m_NamePattern;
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
        m_pImpl = new tDirectorySearchImpl{nullptr, std::string()};
    }
    std::string l_Pattern(a_Pattern);
    for (char& l_Char : l_Pattern) {
        if (l_Char == '\\') {
            l_Char = '/';
        }
    }
    size_t l_Slash = l_Pattern.find_last_of('/');
    std::string l_Folder;
    if (l_Slash == std::string::npos) {
        bool l_Drive = l_Pattern.size() >= 2 && l_Pattern[1] == ':';
        l_Folder = l_Drive ? l_Pattern.substr(0, 2) : std::string(".");
        m_pImpl->m_NamePattern = l_Drive ? l_Pattern.substr(2) : l_Pattern;
    } else {
        l_Folder = l_Pattern.substr(0, l_Slash + 1);
        m_pImpl->m_NamePattern = l_Pattern.substr(l_Slash + 1);
    }
    std::string l_Native = pathAsGiven(l_Folder.c_str());
    m_pImpl->m_pDir = openListing(l_Native.empty() ? std::string(".") : l_Native);
    if (m_pImpl->m_pDir == nullptr) {
        l_Native = mapPath(l_Folder.c_str());
        m_pImpl->m_pDir = openListing(l_Native.empty() ? std::string(".") : l_Native);
    }
    if (m_pImpl->m_pDir == nullptr) {
        return kFailed;
    }
    return next(a_rName) ? kFound : kNoMatch;
}

bool tDirectorySearch::next(std::string& a_rName)
{
    if (m_pImpl == nullptr || m_pImpl->m_pDir == nullptr) {
        return false;
    }
    while (dirent* l_pEntry = readdir(m_pImpl->m_pDir)) {
        if (matchesWildcard(m_pImpl->m_NamePattern, l_pEntry->d_name)) {
            a_rName = l_pEntry->d_name;
            return true;
        }
    }
    return false;
}

void tDirectorySearch::close() noexcept
{
    if (m_pImpl != nullptr && m_pImpl->m_pDir != nullptr) {
        closedir(m_pImpl->m_pDir);
        m_pImpl->m_pDir = nullptr;
    }
}

} // namespace nQORAPAL000
