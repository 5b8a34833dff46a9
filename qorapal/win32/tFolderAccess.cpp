// A folder's access for other users: Windows keeps it in access lists,
// which are not examined here; only that the folder exists is checked,
// with GetFileAttributesA. Windows backend of the platform layer.
#include "qorapal/tFolderAccess.h"

#include <windows.h>

namespace nQORAPAL000 {

namespace {

bool isFolder(const char* a_NativePath) noexcept
{
    if (a_NativePath == nullptr) {
        return false;
    }
    const DWORD l_Attributes = GetFileAttributesA(a_NativePath);
    return l_Attributes != INVALID_FILE_ATTRIBUTES && (l_Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

bool isFolderOpenToOthers(const char* a_NativePath, bool& a_rOpen) noexcept
{
    a_rOpen = false;
    return isFolder(a_NativePath);
}

bool closeFolderToOthers(const char* a_NativePath) noexcept
{
    return isFolder(a_NativePath);
}

} // namespace nQORAPAL000
