// Building a simulated controller disk from a system text: each member the
// disk holds written to its place, each stand-in copied from the stand-in
// folder. Simulated controller disk.
#include "sim/qorsimdisk/cControllerDisk.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "qorapal/tFileSystem.h"
#include "qorapal/tFolderAccess.h"
#include "sim/qorsimdisk/QorSimDisk.h"
#include "sim/qorsimdisk/tDiskError.h"
#include "sim/qorsimdisk/tDiskFiles.h"

namespace nQorSimDisk {

namespace {

namespace fs = std::filesystem;

const char kSystemFile[] = "qorsim/system.json";
const char kStandInFolder[] = "qorsim/bin";
const char kStorageFolder[] = "qor-rt/system/pxi";
// This folder and the next end in a slash because file names are appended to them by plain
// concatenation.
const char kDescriptionFolder[] = "qor-rt/system/pxi/chassis/";
const char kDriverFolder[] = "qor-rt/system/pxi/drivers/";
const char kPciBridgeFile[] = "qor-rt/system/qorpcibrd.dll";
const char kQueryLibrary[] = "qorqpxi.dll";
const char kDefaultPciBridge[] = "qorpcibrd";
// Looked up as a text key of a chassis' "strings" object, so the same number spelled another way
// is not found.
const char kVendorLibraryAttribute[] = "0x1003";
// Stand-ins are libraries of a few MB; anything far larger is no stand-in.
const uint64_t kMostStandInBytes = 256ull * 1024 * 1024;

// Frees the whole parsed tree on every way out of build, including the many throws.
struct tJsonDeleter {
    void operator()(cJSON* a_pItem) const { cJSON_Delete(a_pItem); }
};
using tJson = std::unique_ptr<cJSON, tJsonDeleter>;

// Gives an empty string for a missing member, a member of another type and a null object alike, so
// callers can chain lookups and test only for empty.
std::string stringMember(const cJSON* a_pObject, const char* a_pName)
{
    const cJSON* l_pValue = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
    return cJSON_IsString(l_pValue) ? std::string(l_pValue->valuestring) : std::string();
}

// The text of a "lines" array (each line ended by a line feed) or of a
// "text" string.
std::string contentOf(const cJSON* a_pEntry)
{
    // "text" wins when both members are present and is taken as it is, with no line feed added.
    // Otherwise "lines" ["a", "b"] gives "a\nb\n"; items that are not strings are skipped, and an
    // entry with neither member gives an empty file.
    const cJSON* l_pText = cJSON_GetObjectItemCaseSensitive(a_pEntry, "text");
    if (cJSON_IsString(l_pText)) {
        return l_pText->valuestring;
    }
    std::string l_Content;
    const cJSON* l_pLine = nullptr;
    cJSON_ArrayForEach(l_pLine, cJSON_GetObjectItemCaseSensitive(a_pEntry, "lines"))
    {
        if (cJSON_IsString(l_pLine)) {
            l_Content += l_pLine->valuestring;
            l_Content += '\n';
        }
    }
    return l_Content;
}

// Gives paths one spelling: preferred separators and no trailing one, so "/tmp/disk/" becomes
// "/tmp/disk". The roots "/" (size 1) and "C:\" (size 3 with a colon) keep theirs, since without
// it they would name something else.
std::string native(const fs::path& a_Path)
{
    std::string l_Text = fs::path(a_Path).make_preferred().string();
    while (l_Text.size() > 1 && (l_Text.back() == '/' || l_Text.back() == '\\') &&
           !(l_Text.size() == 3 && l_Text[1] == ':')) {
        l_Text.pop_back();
    }
    return l_Text;
}

// A stand-in's name as the system gives it: a file name of the stand-in
// folder, never a path.
void checkStandInName(const std::string& a_Name, const std::string& a_Member)
{
    // The colon is refused along with the separators because on Windows it can introduce a drive.
    // An empty name passes, so callers filter that out themselves.
    if (a_Name.find_first_of("/\\:") != std::string::npos || a_Name == "." || a_Name == "..") {
        throw tDiskError(QORSIMDISK_ERROR_SYSTEM,
                         "member " + a_Member + " names \"" + a_Name + "\", not a stand-in's file name");
    }
}

// Makes a new, uniquely named folder below the parent. A failure other than a taken name, such as
// a missing parent, is not told apart in the loop: it also runs through the attempts and ends in
// the throw at the bottom.
fs::path makeFreshFolder(const std::string& a_Parent)
{
    std::error_code l_Error;
    const fs::path l_Parent = a_Parent.empty() ? fs::temp_directory_path(l_Error) : fs::path(a_Parent);
    if (l_Error) {
        throw tDiskError(QORSIMDISK_ERROR_WRITE, "no temporary folder: " + l_Error.message());
    }
    std::random_device l_Random;
    unsigned long long l_Seed = (static_cast<unsigned long long>(l_Random()) << 32) ^
                                static_cast<unsigned long long>(
                                    std::chrono::steady_clock::now().time_since_epoch().count());
    // create_directory fails for a name already taken, so two builders
    // never share a folder.
    for (int l_Attempt = 0; l_Attempt < 1000; ++l_Attempt) {
        std::ostringstream l_Name;
        l_Name << "qorsimdisk-" << std::hex << (l_Seed & 0xffffffffull);
        const fs::path l_Candidate = l_Parent / l_Name.str();
        if (fs::create_directory(l_Candidate, l_Error)) {
            return l_Candidate;
        }
        // Unsigned arithmetic wraps by definition, so this step just moves on to another name for
        // the next attempt.
        l_Seed = l_Seed * 6364136223846793005ull + 1442695040888963407ull;
    }
    throw tDiskError(QORSIMDISK_ERROR_WRITE, "cannot make a folder in " + native(l_Parent));
}

} // namespace

cControllerDisk::cControllerDisk(const std::string& a_Root, bool a_Temporary) : m_Temporary(false)
{
    std::error_code l_Error;
    if (a_Temporary) {
        const fs::path l_Folder = makeFreshFolder(a_Root);
        m_Root = native(fs::absolute(l_Folder, l_Error).lexically_normal());
        m_Temporary = true;
        nQORAPAL000::closeFolderToOthers(m_Root.c_str());
    } else {
        if (a_Root.empty()) {
            throw tDiskError(QORSIMDISK_ERROR_ARGUMENT, "no folder given for the disk");
        }
        // Made absolute so that a later change of the working directory does not move the disk;
        // "." and ".." are folded by text alone, without asking the file system.
        m_Root = native(fs::absolute(fs::path(a_Root), l_Error).lexically_normal());
        // Only a folder made here is closed to others. One that already exists keeps its
        // permissions and is judged by the check below.
        if (fs::exists(m_Root, l_Error) && !fs::is_directory(m_Root, l_Error)) {
            throw tDiskError(QORSIMDISK_ERROR_REFUSED, m_Root + ": a file, not a folder");
        }
        if (!fs::exists(m_Root, l_Error)) {
            fs::create_directories(m_Root, l_Error);
            if (l_Error) {
                throw tDiskError(QORSIMDISK_ERROR_WRITE, "cannot make the folder " + m_Root + ": " + l_Error.message());
            }
            // A new folder is the user's alone, whatever the process' mask.
            nQORAPAL000::closeFolderToOthers(m_Root.c_str());
        }
    }
    // Runs for fresh, new and existing folders alike, so no disk object comes into being on a root
    // found open to others.
    bool l_Open = false;
    if (!nQORAPAL000::isFolderOpenToOthers(m_Root.c_str(), l_Open)) {
        throw tDiskError(QORSIMDISK_ERROR_WRITE, "cannot examine the folder " + m_Root);
    }
    if (l_Open) {
        throw tDiskError(QORSIMDISK_ERROR_REFUSED,
                         "the folder " + m_Root +
                             " may be written by other users (it belongs to another user, or its group or others "
                             "may write to it); a controller disk is built only in a folder of the user's own, "
                             "where nobody else can plant a link: choose another folder, or take the others' write "
                             "permission from it (chmod go-w)");
    }
    // First values, put together from the root alone; neither path needs to exist yet. build sets
    // both again.
    m_SystemFile = native(fs::path(m_Root) / kSystemFile);
    m_StandInFolder = native(fs::path(m_Root) / kStandInFolder);
}

cControllerDisk::~cControllerDisk()
{
    if (m_Temporary && !m_Root.empty()) {
        // The error_code form is used so that a file that cannot be removed does not throw out of
        // the destructor; the rest of the folder may then stay behind.
        std::error_code l_Error;
        fs::remove_all(m_Root, l_Error);
    }
}

bool cControllerDisk::isDisk(const std::string& a_Root)
{
    std::error_code l_Error;
    // symlink_status looks at the entry itself, so a symbolic link named system.json does not make
    // the folder a disk. An examination that fails also counts as no disk.
    return !a_Root.empty() && fs::is_regular_file(fs::symlink_status(fs::path(a_Root) / kSystemFile, l_Error));
}

void cControllerDisk::writeFile(const std::string& a_SystemPath, const std::string& a_Bytes) const
{
    const tRootScope l_Disk(m_Root);
    writeDiskFile(m_Root, relativeSystemPath(a_SystemPath), a_Bytes);
}

void cControllerDisk::copyStandIn(const std::string& a_StandIns, const std::string& a_File,
                                  const std::string& a_Relative, const std::string& a_Member) const
{
    checkStandInName(a_File, a_Member);
    const std::string l_Source = native(fs::path(a_StandIns) / a_File);
    std::string l_Bytes;
    try {
        l_Bytes = readHostFile(l_Source, kMostStandInBytes, "stand-in");
    } catch (const tDiskError& l_Failure) {
        if (l_Failure.code() != QORSIMDISK_ERROR_NO_SYSTEM) {
            throw;
        }
        throw tDiskError(QORSIMDISK_ERROR_STAND_IN, "no stand-in " + a_File + " in " + native(a_StandIns) +
                                                        (a_Member.empty() ? std::string()
                                                                          : " (named by " + a_Member + ")"));
    }
    // A new file at the name: a process that still maps the old one keeps
    // its copy.
    writeDiskFile(m_Root, a_Relative, l_Bytes);
}

// Writes one file for each entry of an array member; a missing section writes nothing, and an
// entry without a path is skipped. With an empty a_Folder the entry's path is a system path of the
// disk, otherwise it is taken below a_Folder. The system comes as a void pointer, so the class
// header needs no cJSON declaration.
void cControllerDisk::writeEntries(const char* a_pSection, const char* a_pPathMember, const std::string& a_Folder,
                                   const void* a_pSystem) const
{
    const cJSON* l_pEntry = nullptr;
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(static_cast<const cJSON*>(a_pSystem), a_pSection))
    {
        const std::string l_Path = stringMember(l_pEntry, a_pPathMember);
        if (!l_Path.empty()) {
            writeDiskFile(m_Root, a_Folder.empty() ? relativeSystemPath(l_Path)
                                                   : a_Folder + relativeSystemPath(l_Path),
                          contentOf(l_pEntry));
        }
    }
}

bool cControllerDisk::build(const char* a_pSystem, const std::string& a_StandIns)
{
    const tRootScope l_Disk(m_Root);
    // Must be settled before the system file is written, because from then on isDisk is true. The
    // old text is likewise read now, as the write below replaces it.
    const bool l_New = !isDisk(m_Root);
    std::string l_Before;
    if (!l_New) {
        l_Before = readHostFile(m_SystemFile, QORSIMDISK_SYSTEM_MOST_BYTES, "simulated system file");
    }
    if (a_pSystem == nullptr && l_New) {
        throw tDiskError(QORSIMDISK_ERROR_NO_SYSTEM, "no simulated system on the disk " + m_Root);
    }
    // With no text given, the stored one is parsed and written back, so the build refreshes the
    // disk without changing its system.
    const std::string l_Text = a_pSystem != nullptr ? std::string(a_pSystem) : l_Before;
    tJson l_pSystem(cJSON_Parse(l_Text.c_str()));
    if (!cJSON_IsObject(l_pSystem.get())) {
        throw tDiskError(QORSIMDISK_ERROR_SYSTEM, l_pSystem == nullptr ? "the simulated system is not JSON"
                                                                       : "the simulated system is not a JSON object");
    }
    std::error_code l_Error;
    if (!fs::is_directory(a_StandIns, l_Error)) {
        throw tDiskError(QORSIMDISK_ERROR_STAND_IN, "the stand-in folder " + native(a_StandIns) + " does not exist");
    }

    writeDiskFile(m_Root, kSystemFile, l_Text);
    makeDiskFolder(m_Root, kStorageFolder);
    writeEntries("chassisDescriptions", "file", kDescriptionFolder, l_pSystem.get());
    if (l_New) {
        // The first content of a controller's disk: written once, then the
        // library's to change.
        writeEntries("files", "path", std::string(), l_pSystem.get());
    }
    // Counts every entry, also those skipped for want of a name, so that "routerDrivers[2]" in an
    // error is the entry's real place in the array.
    int l_Index = 0;
    const cJSON* l_pEntry = nullptr;
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pSystem.get(), "routerDrivers"))
    {
        // "name", or {"name": installed name, "from": stand-in of the folder}.
        const std::string l_Member = "routerDrivers[" + std::to_string(l_Index++) + "]";
        const std::string l_Name = cJSON_IsString(l_pEntry) ? std::string(l_pEntry->valuestring)
                                                            : stringMember(l_pEntry, "name");
        // A plain "x" copies x.dll to drivers/x.dll; {"name": "a", "from": "b"} copies b.dll to
        // drivers/a.dll. Without "from" the name serves for both.
        std::string l_From = cJSON_IsString(l_pEntry) ? l_Name : stringMember(l_pEntry, "from");
        if (l_From.empty()) {
            l_From = l_Name;
        }
        if (!l_Name.empty()) {
            // copyStandIn checks only the source name, while this one becomes part of the path
            // written on the disk.
            checkStandInName(l_Name, l_Member);
            copyStandIn(a_StandIns, l_From + ".dll", kDriverFolder + l_Name + ".dll", l_Member);
        }
    }
    std::string l_PciLibrary = kDefaultPciBridge;
    const cJSON* l_pLibrary =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(l_pSystem.get(), "pciBridge"), "library");
    if (l_pLibrary != nullptr) {
        l_PciLibrary = cJSON_IsString(l_pLibrary) ? l_pLibrary->valuestring : "";
    }
    if (!l_PciLibrary.empty()) {
        copyStandIn(a_StandIns, l_PciLibrary + ".dll", kPciBridgeFile, "pciBridge.library");
    }

    // The libraries loaded by bare name: the query library and the vendors'
    // that the stand-in folder holds.
    m_StandIns.clear();
    m_StandIns.push_back(kQueryLibrary);
    const cJSON* l_pChassis = nullptr;
    cJSON_ArrayForEach(l_pChassis, cJSON_GetObjectItemCaseSensitive(l_pSystem.get(), "chassis"))
    {
        const std::string l_Vendor =
            stringMember(cJSON_GetObjectItemCaseSensitive(l_pChassis, "strings"), kVendorLibraryAttribute);
        if (!l_Vendor.empty() && l_Vendor.find_first_of("/\\:") == std::string::npos &&
            std::find(m_StandIns.begin(), m_StandIns.end(), l_Vendor) == m_StandIns.end() &&
            fs::is_regular_file(fs::path(a_StandIns) / l_Vendor, l_Error)) {
            m_StandIns.push_back(l_Vendor);
        }
    }
    for (const std::string& l_Name : m_StandIns) {
        copyStandIn(a_StandIns, l_Name, std::string(kStandInFolder) + "/" + l_Name, std::string());
    }
    // Taken from mapPath now that both exist, while the root scope opened at the top is still in
    // force; variables hands these values out.
    m_SystemFile = native(nQORAPAL000::mapPath((std::string("/") + kSystemFile).c_str()));
    m_StandInFolder = native(nQORAPAL000::mapPath((std::string("/") + kStandInFolder).c_str()));
    // True only when an existing disk was given a text that differs from the stored one. The
    // comparison is byte by byte, so a change of spacing alone counts as another system.
    return !l_New && a_pSystem != nullptr && l_Before != l_Text;
}

std::vector<std::pair<std::string, std::string>> cControllerDisk::variables() const
{
#if defined(_WIN32)
    const char* const l_pSearch = "PATH";
    const char l_Separator = ';';
#else
    const char* const l_pSearch = "LD_LIBRARY_PATH";
    const char l_Separator = ':';
#endif
    std::string l_SearchPath = m_StandInFolder;
    const char* l_pNow = std::getenv(l_pSearch);
    if (l_pNow != nullptr && l_pNow[0] != '\0') {
        l_SearchPath += l_Separator;
        l_SearchPath += l_pNow;
    }
    return {{"QOR_RT_ROOT", m_Root}, {"QOR_SIM_SYSTEM", m_SystemFile}, {l_pSearch, l_SearchPath}};
}

} // namespace nQorSimDisk
