// The file steps of building a disk over the platform layer's mapping, its
// safe write and its bounded read; std::filesystem only examines entries
// (without following links) and makes folders. Simulated controller disk.
#include "sim/qorsimdisk/tDiskFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "qorapal/tEnvironment.h"
#include "qorapal/tFileSystem.h"
#include "sim/qorsimdisk/QorSimDisk.h"
#include "sim/qorsimdisk/tDiskError.h"

namespace nQorSimDisk {

namespace {

namespace fs = std::filesystem;

const char kRootVariable[] = "QOR_RT_ROOT";
// The temporary file's suffix: a name no other program gives its files.
const char kTemporarySuffix[] = ".qorsimdisk-new";

std::string lastCause()
{
    const int l_Errno = errno;
    return l_Errno != 0 ? std::string(std::strerror(l_Errno)) : std::string("failed");
}

// The components of a_Native below a_Root, each checked: a folder (a link
// to one the user made is taken: the root is the user's own, checked
// before); the last, when a_LastIsFile, a regular file and not a link,
// since it is what gets replaced. Components that do not exist end the
// check.
void checkComponents(const std::string& a_Root, const std::string& a_Native, bool a_LastIsFile)
{
    const fs::path l_Relative = fs::path(a_Native).lexically_relative(fs::path(a_Root));
    std::vector<fs::path> l_Parts(l_Relative.begin(), l_Relative.end());
    fs::path l_Path(a_Root);
    for (size_t l_Index = 0; l_Index < l_Parts.size(); ++l_Index) {
        if (l_Parts[l_Index].empty() || l_Parts[l_Index] == ".") {
            continue;
        }
        if (l_Parts[l_Index] == "..") {
            throw tDiskError(QORSIMDISK_ERROR_SYSTEM, a_Native + ": leaves the controller disk");
        }
        l_Path /= l_Parts[l_Index];
        const bool l_Last = l_Index + 1 == l_Parts.size();
        std::error_code l_Error;
        const fs::file_status l_Status =
            l_Last && a_LastIsFile ? fs::symlink_status(l_Path, l_Error) : fs::status(l_Path, l_Error);
        if (l_Status.type() == fs::file_type::not_found) {
            return;
        }
        if (l_Error) {
            // Not a wrong kind of file: the system would not say what stands
            // there (a folder on the way the user may not search).
            throw tDiskError(QORSIMDISK_ERROR_REFUSED,
                             l_Path.make_preferred().string() + ": cannot be looked at: " + l_Error.message());
        }
        const bool l_Fits = l_Last && a_LastIsFile ? l_Status.type() == fs::file_type::regular
                                                   : l_Status.type() == fs::file_type::directory;
        if (!l_Fits) {
            const char* l_pWanted = l_Last && a_LastIsFile ? "a regular file" : "a folder";
            throw tDiskError(QORSIMDISK_ERROR_REFUSED,
                             l_Path.make_preferred().string() + ": not " + l_pWanted +
                                 " (a symbolic link, a FIFO, a device or another kind of file stands there); the "
                                 "disk is never written through one, remove it first");
        }
    }
}

void makeFolders(const fs::path& a_Folder)
{
    std::error_code l_Error;
    fs::create_directories(a_Folder, l_Error);
    if (l_Error) {
        throw tDiskError(QORSIMDISK_ERROR_WRITE,
                         "cannot make the folder " + fs::path(a_Folder).make_preferred().string() + ": " +
                             l_Error.message());
    }
}

} // namespace

std::string relativeSystemPath(const std::string& a_SystemPath)
{
    std::string l_Path = a_SystemPath;
    if (l_Path.size() >= 2 && l_Path[1] == ':') {
        l_Path.erase(0, 2);
    }
    std::string l_Relative;
    size_t l_Start = 0;
    while (l_Start <= l_Path.size()) {
        size_t l_End = l_Path.find_first_of("/\\", l_Start);
        if (l_End == std::string::npos) {
            l_End = l_Path.size();
        }
        const std::string l_Part = l_Path.substr(l_Start, l_End - l_Start);
        if (l_Part == "..") {
            throw tDiskError(QORSIMDISK_ERROR_SYSTEM, "the path " + a_SystemPath + " leaves the controller disk");
        }
        if (!l_Part.empty() && l_Part != ".") {
            l_Relative += (l_Relative.empty() ? "" : "/") + l_Part;
        }
        l_Start = l_End + 1;
    }
    if (l_Relative.empty()) {
        throw tDiskError(QORSIMDISK_ERROR_SYSTEM, "the path \"" + a_SystemPath + "\" names no file on the disk");
    }
    return l_Relative;
}

tRootScope::tRootScope(const std::string& a_Root) : m_Had(false)
{
    const char* l_pPrevious = std::getenv(kRootVariable);
    if (l_pPrevious != nullptr) {
        m_Had = true;
        m_Previous = l_pPrevious;
    }
    nQORAPAL000::setEnvironment(kRootVariable, a_Root.empty() ? nullptr : a_Root.c_str());
}

tRootScope::~tRootScope()
{
    nQORAPAL000::setEnvironment(kRootVariable, m_Had ? m_Previous.c_str() : nullptr);
}

void writeDiskFile(const std::string& a_Root, const std::string& a_Relative, const std::string& a_Bytes)
{
    const std::string l_SystemPath = "/" + a_Relative;
    const std::string l_Native = fs::path(nQORAPAL000::mapPath(l_SystemPath.c_str())).make_preferred().string();
    checkComponents(a_Root, l_Native, true);
    makeFolders(fs::path(l_Native).parent_path());
    // The safe write creates its temporary file fresh (whatever stands at
    // that name is removed, never written through) and renames it over
    // the file checked above.
    errno = 0;
    const nQORAPAL000::tBytes l_Run = {a_Bytes.data(), a_Bytes.size()};
    if (nQORAPAL000::replaceFileDurably(l_SystemPath.c_str(), kTemporarySuffix, &l_Run, 1) !=
        nQORAPAL000::kReplaced) {
        throw tDiskError(QORSIMDISK_ERROR_WRITE, "cannot write " + l_Native + ": " + lastCause());
    }
}

void makeDiskFolder(const std::string& a_Root, const std::string& a_Relative)
{
    const std::string l_SystemPath = "/" + a_Relative + "/";
    std::string l_Native = nQORAPAL000::mapPath(l_SystemPath.c_str());
    l_Native = fs::path(l_Native).parent_path().make_preferred().string();
    checkComponents(a_Root, l_Native, false);
    makeFolders(l_Native);
}

std::string readHostFile(const std::string& a_Path, uint64_t a_MostBytes, const char* a_What)
{
    const tRootScope l_HostPaths((std::string()));
    const auto l_TooLarge = [&](uint64_t a_Size) {
        return tDiskError(QORSIMDISK_ERROR_REFUSED, a_Path + ": too large (" + std::to_string(a_Size) + " bytes; a " +
                                                        a_What + " has at most " + std::to_string(a_MostBytes) + ")");
    };
    nQORAPAL000::clearFileFailure();
    FILE* l_pFile = nQORAPAL000::openRegularFileForReading(a_Path.c_str(), a_MostBytes);
    if (l_pFile == nullptr) {
        switch (nQORAPAL000::lastFileFailure()) {
        case nQORAPAL000::kFileMissing:
            throw tDiskError(QORSIMDISK_ERROR_NO_SYSTEM, a_Path + ": no such file");
        case nQORAPAL000::kFileNotRegular:
            throw tDiskError(QORSIMDISK_ERROR_REFUSED,
                             a_Path + ": not a regular file (a folder, a FIFO, a device or a link to one)");
        case nQORAPAL000::kFileTooLarge: {
            std::error_code l_Error;
            const uintmax_t l_Size = fs::file_size(a_Path, l_Error);
            throw l_TooLarge(l_Error ? a_MostBytes + 1u : static_cast<uint64_t>(l_Size));
        }
        default:
            throw tDiskError(QORSIMDISK_ERROR_WRITE, a_Path + ": cannot be read: " + lastCause());
        }
    }
    // The file may grow while it is read: no more than the limit is taken.
    std::string l_Bytes;
    char l_Block[65536];
    size_t l_Read = 0;
    while ((l_Read = std::fread(l_Block, 1, sizeof(l_Block), l_pFile)) > 0 && l_Bytes.size() <= a_MostBytes) {
        l_Bytes.append(l_Block, l_Read);
    }
    const bool l_Failed = std::ferror(l_pFile) != 0;
    std::fclose(l_pFile);
    if (l_Bytes.size() > a_MostBytes) {
        throw l_TooLarge(l_Bytes.size());
    }
    if (l_Failed) {
        throw tDiskError(QORSIMDISK_ERROR_WRITE, a_Path + ": cannot be read");
    }
    return l_Bytes;
}

} // namespace nQorSimDisk
