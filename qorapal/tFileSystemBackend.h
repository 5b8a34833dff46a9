// What each file-system backend (posix/, win32/) supplies to the shared
// durable replace in tFileSystem.cpp. Private to the platform layer.
#ifndef QORPXITRM_QORAPAL_TFILESYSTEMBACKEND_H
#define QORPXITRM_QORAPAL_TFILESYSTEMBACKEND_H

#include <string>

#include "qorapal/tSystemCalls.h"

namespace nQORAPAL000 {
namespace nFileSystemBackend {

// Opens the folder of the system path a_Path (tSystemCalls::openFolder),
// its spelling as given tried before it is mapped, and gives the native
// paths of a_Path and of its temporary companion a_Path + a_TempSuffix (a
// name of the library's own, never looked for in other spellings) in that
// folder. kNoHandle when the folder cannot be opened; errno says why.
// Throws std::bad_alloc.
tNativeHandle openFolderOfFile(const char* a_Path, const char* a_TempSuffix, std::string& a_rTarget,
                               std::string& a_rTemp);

} // namespace nFileSystemBackend
} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TFILESYSTEMBACKEND_H
