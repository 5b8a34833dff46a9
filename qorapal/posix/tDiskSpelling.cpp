// POSIX backend of the disk's spelling of a system path: the path mapped
// below QOR_RT_ROOT, as mapPath finds each component, with the root taken
// off again.
#include "qorapal/tFileSystem.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace nQORAPAL000 {

std::string spelledAsOnDisk(const char* a_Path)
{
    if (a_Path == nullptr || a_Path[0] == '\0') {
        return std::string();
    }
    const std::string l_Native = mapPath(a_Path);
    const size_t l_Slash = l_Native.find_last_of('/');
    if (l_Slash == std::string::npos || l_Slash == 0) {
        return std::string();
    }
    struct stat l_Info;
    if (stat(l_Native.substr(0, l_Slash).c_str(), &l_Info) != 0 || !S_ISDIR(l_Info.st_mode)) {
        return std::string();
    }
    const char* l_pRoot = std::getenv("QOR_RT_ROOT");
    std::string l_Root = (l_pRoot != nullptr) ? l_pRoot : "";
    while (!l_Root.empty() && l_Root[l_Root.size() - 1] == '/') {
        l_Root.erase(l_Root.size() - 1);
    }
    if (l_Root.empty()) {
        return l_Native;
    }
    // Only an absolute system path is placed below the root.
    if (l_Native.compare(0, l_Root.size(), l_Root) != 0 || l_Native.size() <= l_Root.size()
        || l_Native[l_Root.size()] != '/') {
        return std::string();
    }
    return l_Native.substr(l_Root.size());
}

} // namespace nQORAPAL000
