// POSIX backend of the folder flush: fsync of the folder opened for
// reading, through the system-call table.
#include "qorapal/tFileSystem.h"

#include <string>

#include "qorapal/tSystemCalls.h"

namespace nQORAPAL000 {

bool flushFolderOfNativeFile(const char* a_NativePath) noexcept
{
    if (a_NativePath == nullptr) {
        return false;
    }
    try {
        const std::string l_Path(a_NativePath);
        const size_t l_Slash = l_Path.find_last_of('/');
        const std::string l_Folder =
            l_Slash == std::string::npos ? std::string(".") : (l_Slash == 0 ? std::string("/") : l_Path.substr(0, l_Slash));
        const tNativeHandle l_Handle = systemCalls().openFolder(l_Folder.c_str());
        if (l_Handle == kNoHandle) {
            return false;
        }
        const bool l_Flushed = systemCalls().flushFolder(l_Handle);
        systemCalls().closeFolder(l_Handle);
        return l_Flushed;
    } catch (...) {
        return false;
    }
}

} // namespace nQORAPAL000
