// The fuzz targets' private disk. Test support of the fuzz targets.
#include "fuzz/tFuzzDisk.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace nQorFuzz {

namespace {

// Maps '/'-separated names onto a randomly named folder and does the file work there. pathOf joins
// the root with what relativePath leaves of a name, so "/a/b.ini" and "a/b.ini" reach the same
// file, and the file helpers resolve their argument through it. The constructor must end with a
// non-empty root, since the destructor removes that tree. Filesystem calls report into local error
// codes that are mostly dropped, so a failed write or removal goes unreported.
std::filesystem::path relativePath(const std::string& a_Relative)
{
    return std::filesystem::path(a_Relative, std::filesystem::path::generic_format).relative_path();
}

std::filesystem::path baseFolder()
{
    std::error_code l_Error;
    const std::filesystem::path l_Shared("/dev/shm");
    if (std::filesystem::is_directory(l_Shared, l_Error)) {
        return l_Shared;
    }
    return std::filesystem::temp_directory_path(l_Error);
}

} // namespace

tFuzzDisk::tFuzzDisk()
{
    std::random_device l_Random;
    const std::filesystem::path l_Base = baseFolder();
    // create_directory returns true only for a folder it has just made, so a name already taken
    // leads to a new random name instead of a shared folder.
    for (int l_Attempt = 0; l_Attempt < 100 && m_Root.empty(); ++l_Attempt) {
        std::ostringstream l_Name;
        l_Name << "qorpxitrm-fuzz-" << std::hex << l_Random() << l_Random();
        std::error_code l_Error;
        std::filesystem::path l_Candidate = l_Base / l_Name.str();
        if (std::filesystem::create_directory(l_Candidate, l_Error)) {
            m_Root = l_Candidate.make_preferred().string();
        }
    }
    if (m_Root.empty()) {
        std::abort(); // a fuzz target without a disk of its own would touch the real one
    }
}

tFuzzDisk::~tFuzzDisk()
{
    std::error_code l_Error;
    std::filesystem::remove_all(m_Root, l_Error);
}

tFuzzDisk& tFuzzDisk::instance()
{
    static tFuzzDisk s_Disk;
    setEnvironment("QOR_RT_ROOT", s_Disk.m_Root.c_str());
    return s_Disk;
}

std::string tFuzzDisk::pathOf(const std::string& a_Relative) const
{
    return (std::filesystem::path(m_Root) / relativePath(a_Relative)).make_preferred().string();
}

std::string tFuzzDisk::writeFile(const std::string& a_Relative, const std::string& a_Bytes) const
{
    return writeFile(a_Relative, reinterpret_cast<const uint8_t*>(a_Bytes.data()), a_Bytes.size());
}

std::string tFuzzDisk::writeFile(const std::string& a_Relative, const uint8_t* a_pData, size_t a_Size) const
{
    const std::filesystem::path l_Path = pathOf(a_Relative);
    std::error_code l_Error;
    std::filesystem::create_directories(l_Path.parent_path(), l_Error);
    std::ofstream l_Stream(l_Path, std::ios::binary | std::ios::trunc);
    // Size 0 never touches the pointer, which may then be null; opening the stream has already
    // created or emptied the file.
    if (a_Size > 0) {
        l_Stream.write(reinterpret_cast<const char*>(a_pData), static_cast<std::streamsize>(a_Size));
    }
    return l_Path.string();
}

bool tFuzzDisk::readFile(const std::string& a_Relative, std::string& a_rBytes) const
{
    std::ifstream l_Stream(pathOf(a_Relative), std::ios::binary);
    if (!l_Stream.good()) {
        return false;
    }
    std::ostringstream l_Content;
    // An empty file inserts nothing and sets the fail bit of l_Content, but str() still gives "",
    // so the result is true with empty bytes.
    l_Content << l_Stream.rdbuf();
    a_rBytes = l_Content.str();
    return true;
}

bool tFuzzDisk::exists(const std::string& a_Relative) const
{
    std::error_code l_Error;
    return std::filesystem::exists(pathOf(a_Relative), l_Error);
}

void tFuzzDisk::removeFile(const std::string& a_Relative) const
{
    std::error_code l_Error;
    std::filesystem::remove(pathOf(a_Relative), l_Error);
}

void tFuzzDisk::emptyFolder(const std::string& a_Relative) const
{
    const std::filesystem::path l_Folder = pathOf(a_Relative);
    std::error_code l_Error;
    for (std::filesystem::directory_iterator l_It(l_Folder, l_Error), l_End; !l_Error && l_It != l_End;
         l_It.increment(l_Error)) {
        // A separate code keeps one failed removal from ending the loop, whose condition tests
        // l_Error.
        std::error_code l_RemoveError;
        std::filesystem::remove_all(l_It->path(), l_RemoveError);
    }
    // Also creates the folder when it did not exist and the loop had nothing to walk.
    std::filesystem::create_directories(l_Folder, l_Error);
}

} // namespace nQorFuzz
