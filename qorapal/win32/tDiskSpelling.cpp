// Win32 backend of the disk's spelling of a system path: the file system
// ignores case, so every spelling of a path finds it without a look at its
// folders; the path is given back when its folder exists.
#include "qorapal/tFileSystem.h"

#include <windows.h>

#include <string>

namespace nQORAPAL000 {

std::string spelledAsOnDisk(const char* a_Path)
{
    if (a_Path == nullptr || a_Path[0] == '\0') {
        return std::string();
    }
    const std::string l_Path(a_Path);
    const size_t l_Slash = l_Path.find_last_of("\\/");
    if (l_Slash == std::string::npos) {
        return std::string();
    }
    const std::string l_Folder = mapPath(l_Path.substr(0, l_Slash + 1).c_str());
    WIN32_FILE_ATTRIBUTE_DATA l_Info;
    if (!GetFileAttributesExA(l_Folder.c_str(), GetFileExInfoStandard, &l_Info)
        || (l_Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::string();
    }
    return l_Path;
}

} // namespace nQORAPAL000
