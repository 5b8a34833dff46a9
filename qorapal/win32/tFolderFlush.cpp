// Win32 backend of the folder flush: FlushFileBuffers on the folder opened
// with backup semantics.
#include "qorapal/tFileSystem.h"

#include <windows.h>

#include <string>

namespace nQORAPAL000 {

// Cuts the file name off a native path, then opens and flushes the folder that remains; a null
// path, a failed call or an exception all give false.
bool flushFolderOfNativeFile(const char* a_NativePath) noexcept
{
    if (a_NativePath == nullptr) {
        return false;
    }
    try {
        const std::string l_Path(a_NativePath);
        const size_t l_Slash = l_Path.find_last_of("\\/");
        // Keeping the separator turns "C:\a.txt" into the root "C:\", not the drive-relative "C:";
        // a bare "a.txt" gives ".".
        const std::string l_Folder = l_Slash == std::string::npos ? std::string(".") : l_Path.substr(0, l_Slash + 1);
        // FlushFileBuffers needs a handle with write access.
        HANDLE l_Handle = CreateFileA(l_Folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (l_Handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool l_Flushed = FlushFileBuffers(l_Handle) != 0;
        CloseHandle(l_Handle);
        return l_Flushed;
    } catch (...) {
        return false;
    }
}

} // namespace nQORAPAL000
