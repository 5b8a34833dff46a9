// The build and installed layouts of the tool's folders; the installed
// folders come from cmake/Install.cmake through qorpxitrmInstallDirs.h.
// The program's own path is /proc/self/exe on Linux and the C runtime's
// _pgmptr on Windows. pxitrig tool.
#include "tools/pxitrig/tInstallLayout.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "qorpxitrmInstallDirs.h"

namespace nPxiTrig_1_0 {

namespace {

namespace fs = std::filesystem;

std::string below(const std::string& a_Folder, const char* a_pRelative)
{
    return (fs::path(a_Folder) / fs::path(a_pRelative)).lexically_normal().make_preferred().string();
}

} // namespace

std::string programFolder(const char* a_pProgram)
{
    std::error_code l_Error;
#if defined(_WIN32)
    if (_pgmptr != nullptr && _pgmptr[0] != '\0') {
        return fs::path(_pgmptr).parent_path().string();
    }
#elif defined(__linux__)
    const fs::path l_Self = fs::read_symlink("/proc/self/exe", l_Error);
    if (!l_Error && !l_Self.empty()) {
        return l_Self.parent_path().string();
    }
#endif
    const fs::path l_Program(a_pProgram != nullptr ? a_pProgram : "");
    return l_Program.has_parent_path() ? l_Program.parent_path().string() : std::string();
}

tToolFolders findToolFolders(const char* a_pProgram, const std::string& a_LibraryFile)
{
    std::error_code l_Error;
    std::string l_Folder = programFolder(a_pProgram);
    if (l_Folder.empty()) {
        l_Folder = ".";
    }
    tToolFolders l_Folders;
    l_Folders.m_Library = l_Folder;
    l_Folders.m_StandIns = l_Folder;
    l_Folders.m_Examples = below(l_Folder, QORPXITRM_INSTALL_BIN_TO_EXAMPLES);
    // A build tree: the library beside the program, and no installed
    // stand-in folder (on Windows an installed library lies beside it too).
    if (fs::is_regular_file(fs::path(l_Folder) / a_LibraryFile, l_Error) &&
        !fs::is_directory(below(l_Folder, QORPXITRM_INSTALL_BIN_TO_SIM), l_Error)) {
        return l_Folders;
    }
    const std::string l_Library = below(l_Folder, QORPXITRM_INSTALL_BIN_TO_LIBRARY);
    if (fs::is_regular_file(fs::path(l_Library) / a_LibraryFile, l_Error)) {
        l_Folders.m_Library = l_Library;
        l_Folders.m_StandIns = below(l_Folder, QORPXITRM_INSTALL_BIN_TO_SIM);
    }
    return l_Folders;
}

} // namespace nPxiTrig_1_0
