// The library's own readers of its files on the controller disk, for the
// tool's explanation of a failed start or request (cStartDiagnosis) and of
// a disk another process holds: the storage folder's lock, the storage
// file's reader and limit, the key of a chassis description file, and a
// router driver as the library would load it. The only part of the tool that includes the
// library's internals. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TLIBRARYFILES_H
#define QORPXITRM_TOOLS_PXITRIG_TLIBRARYFILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/cStoredSettings.h"

namespace nPxiTrig_1_0 {
namespace nLibraryFiles {

// Whether another process holds the lock of the storage folder of the
// controller disk that QOR_RT_ROOT names now; a_rHolder receives its
// process id, 0 where the system cannot tell.
bool diskHeldElsewhere(uint32_t& a_rHolder);
bool diskHeldElsewhere();
// Why the library's start cannot lock that storage folder, in the
// platform's words, with the next step in a_rNextStep; empty when the lock
// can be taken or another process holds it.
std::string diskLockFailure(std::string& a_rNextStep);

// The storage file's largest size the library reads, in bytes.
uint64_t storageFileLimit();
// Reads the storage file with the library's own reader, as a start reads
// it: 0 when the reader takes it (or there is none), else the code the
// reader refuses it with (-52008, -52005, -52004, ...).
int32_t readStoredSettings();

// The settings stored for a_ChassisKey as the library's reader reads them:
// the first entry of that key, the first record of each line, routes of
// mode 1 left out. False with the code the reader refuses the file with;
// no file holds nothing and is true.
bool storedSettingsOf(const std::string& a_ChassisKey, std::vector<tStoredReservationRecord>& a_rReservations,
                      std::vector<tStoredRouteRecord>& a_rRoutes, int32_t& a_rCode);

// A chassis description file's largest size the library reads, in bytes.
uint64_t descriptionFileLimit();
// A library file's largest size the loader loads by path, in bytes.
uint64_t libraryFileLimit();

// The router driver a chassis description file names (key QorTriggerRouter
// of section Chassis), read with the library's INI reader; false when the
// file cannot be read or names none.
bool routerDriverOf(const std::string& a_DescriptionPath, std::string& a_rDriver);

// Whether the library file at a_Path ends before the parts its headers
// place in it (cut short), which the library's loader refuses.
bool libraryTruncated(const std::string& a_Path);

// Loads a_Path as the library's loader would; false when it cannot be
// loaded. a_rMissing receives the entry points of a_Entries it lacks.
bool checkLibrary(const std::string& a_Path, const std::vector<std::string>& a_Entries,
                  std::vector<std::string>& a_rMissing);

} // namespace nLibraryFiles
} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TLIBRARYFILES_H
