// POSIX backend of the folder flush: fsync of the folder opened for reading.
#include "qorapal/tFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace nQORAPAL000 {

// Makes a new or renamed entry durable by syncing the folder that holds it, not the file itself.
bool flushFolderOfNativeFile(const char* a_NativePath) noexcept
{
    if (a_NativePath == nullptr) {
        return false;
    }
    // The strings may allocate, and an exception leaving a noexcept function would terminate the
    // program.
    try {
        const std::string l_Path(a_NativePath);
        const size_t l_Slash = l_Path.find_last_of('/');
        // "a/b" gives "a", "/b" gives "/" instead of an empty name, "b" gives ".".
        const std::string l_Folder =
            l_Slash == std::string::npos ? std::string(".") : (l_Slash == 0 ? std::string("/") : l_Path.substr(0, l_Slash));
        const int l_Handle = open(l_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (l_Handle < 0) {
            return false;
        }
        const bool l_Flushed = fsync(l_Handle) == 0;
        close(l_Handle);
        return l_Flushed;
    } catch (...) {
        return false;
    }
}

} // namespace nQORAPAL000
