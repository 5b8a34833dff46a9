// A folder's owner and permission bits through stat(2), changed with
// chmod(2). POSIX backend of the platform layer.
#include "qorapal/tFolderAccess.h"

#include <sys/stat.h>
#include <unistd.h>

namespace nQORAPAL000 {

bool isFolderOpenToOthers(const char* a_NativePath, bool& a_rOpen) noexcept
{
    a_rOpen = false;
    struct stat l_Info;
    if (a_NativePath == nullptr || stat(a_NativePath, &l_Info) != 0 || !S_ISDIR(l_Info.st_mode)) {
        return false;
    }
    const bool l_OtherOwner = l_Info.st_uid != geteuid() && l_Info.st_uid != 0;
    a_rOpen = l_OtherOwner || (l_Info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return true;
}

bool closeFolderToOthers(const char* a_NativePath) noexcept
{
    struct stat l_Info;
    if (a_NativePath == nullptr || stat(a_NativePath, &l_Info) != 0 || !S_ISDIR(l_Info.st_mode)) {
        return false;
    }
    return chmod(a_NativePath, l_Info.st_mode & 07777 & ~static_cast<mode_t>(S_IWGRP | S_IWOTH)) == 0;
}

} // namespace nQORAPAL000
