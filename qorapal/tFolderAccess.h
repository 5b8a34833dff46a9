// Who besides this process may change a folder's entries, and closing a
// folder of ours to the others. Platform layer; backends in posix/ and
// win32/. Paths are native (never mapped below QOR_RT_ROOT).
#ifndef QORPXITRM_QORAPAL_TFOLDERACCESS_H
#define QORPXITRM_QORAPAL_TFOLDERACCESS_H

namespace nQORAPAL000 {

// True in a_rOpen when a user other than the one this process runs as may
// create, rename or remove entries in the folder a_NativePath: on POSIX a
// folder owned by another user (the superuser excepted, who may write
// anywhere) or writable by its group or by others, the sticky bit
// notwithstanding (it stops renames of others' entries, not new ones). On
// Windows a_rOpen is false: access lists are not examined. False when the
// path cannot be examined or is not a folder.
bool isFolderOpenToOthers(const char* a_NativePath, bool& a_rOpen) noexcept;

// Takes the write permission of group and others from the folder
// a_NativePath (POSIX); nothing on Windows. False on failure.
bool closeFolderToOthers(const char* a_NativePath) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TFOLDERACCESS_H
