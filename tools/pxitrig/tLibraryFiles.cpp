// The library's readers behind the tool's small interface to them. pxitrig
// tool.
#include "tools/pxitrig/tLibraryFiles.h"

#include <boost/make_shared.hpp>

#include <new>

#include "pxidrivertools/inifile/cIniDocument.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "qorapal/qorerr.h"
#include "qorapal/tFolderLock.h"
#include "qorapal/tJsonStatus.h"
#include "qorapal/tStatus.h"
#include "qordynlib/qordynlib.h"
#include "qordynlib/qordynlibImage.h"
#include "qorpxitrm.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"

namespace nPxiTrig_1_0 {
namespace nLibraryFiles {

// Answers the tool's questions about the controller disk and library files by running the
// library's own readers, lock and loader instead of parsing anything here, so the answers follow
// the library's rules. The functions share no state: each one that looks at the disk makes its own
// probe or reader and so reports what it finds at that call. Exceptions of the library and its
// status objects end here as a bool, a code or a text, which keeps the internal types out of the
// interface.
bool diskHeldElsewhere(uint32_t& a_rHolder)
{
    nQORAPAL000::tFolderLock l_Probe;
    const bool l_Held = l_Probe.acquire(nQORPXITRM_4_0_1::cBootPersistentStorage::FolderPath(),
                                        nQORPXITRM_4_0_1::cBootPersistentStorage::kLockFileName) ==
                        nQORAPAL000::tFolderLock::kHeldElsewhere;
    // Other failures, such as denied access, also count as not held and give holder 0;
    // diskLockFailure has the words for those.
    a_rHolder = l_Held ? l_Probe.holderProcess() : 0;
    return l_Held;
}

bool diskHeldElsewhere()
{
    uint32_t l_Holder = 0;
    return diskHeldElsewhere(l_Holder);
}

std::string diskLockFailure(std::string& a_rNextStep)
{
    using nQORAPAL000::tFolderLock;
    const std::string l_LockFile = nQORPXITRM_4_0_1::cBootPersistentStorage::kLockFileName;
    tFolderLock l_Probe;
    const tFolderLock::tResult l_Result =
        l_Probe.acquire(nQORPXITRM_4_0_1::cBootPersistentStorage::FolderPath(), l_LockFile.c_str());
    switch (l_Result) {
    case tFolderLock::kLocked:
    case tFolderLock::kHeldElsewhere:
    case tFolderLock::kFolderMissing: // the service starts without one; its saves take the lock
        // a_rNextStep keeps its old content on this path, so the returned text alone tells whether
        // there is a failure.
        return std::string();
    case tFolderLock::kNotAFolder:
        a_rNextStep = "put the storage folder in place of what stands at its name";
        break;
    case tFolderLock::kAccessDenied:
        a_rNextStep = "let the service's user read the folder (and, on Windows, open the lock file " + l_LockFile +
                      " in it)";
        break;
    case tFolderLock::kLockFileObstructed:
        a_rNextStep = "remove what stands at the lock file's name " + l_LockFile + "; the library makes the file";
        break;
    default:
        a_rNextStep = "check the disk of the storage folder; the service starts only once the folder can be locked";
        break;
    }
    return tFolderLock::meaning(l_Result);
}

uint64_t storageFileLimit()
{
    return nQORPXITRM_4_0_1::cBootPersistentStorage::kMaxFileSize;
}

int32_t readStoredSettings()
{
    using namespace nQORPXITRM_4_0_1;
    try {
        // The construction is the read: the object is not used afterwards, and a refused file
        // shows as an exception whose code becomes the result.
        const cBootPersistentTriggerConfiguration l_Configuration(boost::make_shared<cBootPersistentTriggerEntryFactory>(),
                                                                  boost::make_shared<cBootPersistentStorage>());
        return 0;
    } catch (const qorerr::Exception& l_Error) {
        return l_Error.code();
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a code as well, so callers have a single way to see
        // a failure.
        return kQorPxiTrm_ErrorUnexpected;
    }
}

// Builds the configuration anew and copies the matching entry's records into the tool's own types,
// so nothing handed back refers to the library's objects. The records are appended, so the vectors
// should come in empty. A key that is not stored gives true and adds nothing.
bool storedSettingsOf(const std::string& a_ChassisKey, std::vector<tStoredReservationRecord>& a_rReservations,
                      std::vector<tStoredRouteRecord>& a_rRoutes, int32_t& a_rCode)
{
    using namespace nQORPXITRM_4_0_1;
    a_rCode = 0;
    try {
        const cBootPersistentTriggerConfiguration l_Configuration(boost::make_shared<cBootPersistentTriggerEntryFactory>(),
                                                                  boost::make_shared<cBootPersistentStorage>());
        for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : l_Configuration.GetEntries()) {
            if (a_ChassisKey != l_Entry->GetChassisID()) {
                continue;
            }
            for (const tStoredReservation& l_Reservation : l_Entry->GetReservations()) {
                // The values are matched by position, so their order here must follow the members
                // of the record type; the same holds for the routes below.
                a_rReservations.push_back({l_Reservation.clientLabel, l_Reservation.bus, l_Reservation.line});
            }
            for (const tStoredRoute& l_Route : l_Entry->GetRoutes()) {
                a_rRoutes.push_back({l_Route.sourceBus, l_Route.sourceLine, l_Route.destinationBus,
                                     l_Route.destinationLine, l_Route.routeMode});
            }
            // Stops at the first entry of the key, so a later duplicate adds no records.
            break;
        }
        return true;
    } catch (const qorerr::Exception& l_Error) {
        a_rCode = l_Error.code();
    } catch (const std::bad_alloc&) {
        a_rCode = kQorPxiTrm_ErrorUnexpected;
    }
    // An exception can come after some records were copied; clearing both lists keeps a partial
    // result from the caller.
    a_rReservations.clear();
    a_rRoutes.clear();
    return false;
}

uint64_t descriptionFileLimit()
{
    return nQorPxiDriverTools_1_0::cIniDocument::kMaxFileSize;
}

uint64_t libraryFileLimit()
{
    return qordynlib::kMaxLibrarySize;
}

bool routerDriverOf(const std::string& a_DescriptionPath, std::string& a_rDriver)
{
    nQorPxiDriverTools_1_0::cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(a_DescriptionPath.c_str(), 1, l_Status);
    l_Ini.getString("Chassis", "QorTriggerRouter", a_rDriver, l_Status);
    // One status runs through both calls and is looked at once, so an unreadable file and a
    // missing key give the same false.
    return !l_Status.isError();
}

bool libraryTruncated(const std::string& a_Path)
{
    // True for this one finding only; false does not mean that the file can be loaded, which
    // checkLibrary tries.
    return qordynlib::examineLibraryFile(a_Path.c_str()) == qordynlib::kImageTruncated;
}

bool checkLibrary(const std::string& a_Path, const std::vector<std::string>& a_Entries,
                  std::vector<std::string>& a_rMissing)
{
    tJsonStatus l_Status;
    const qordynlib::tModule l_Module = qordynlib::load(a_Path.c_str(), l_Status);
    if (l_Module == nullptr) {
        return false;
    }
    for (const std::string& l_Entry : a_Entries) {
        // A missing entry point does not turn the result to false: true means loaded, and the
        // caller must look at a_rMissing too. The addresses are only compared with null, so none
        // outlives the unload.
        if (qordynlib::findSymbol(l_Module, l_Entry.c_str()) == nullptr) {
            a_rMissing.push_back(l_Entry);
        }
    }
    qordynlib::unload(l_Module);
    return true;
}

} // namespace nLibraryFiles
} // namespace nPxiTrig_1_0
