// The service frame: the service lock as a static object of the library, the
// manager and device database pointers, and initialisation and finalisation
// of the service. Service interface.
#include "source/tServiceFrame.h"

#include <cstdio>
#include <new>

#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"
#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "qorapal/tFolderLock.h"
#include "qorpxitrm.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/cTriggerManagerCache.h"

namespace nQORPXITRM_4_0_1 {

namespace {

using nQorPxiDriverTools_1_0::cPxiDeviceDbManager;

const uint32_t kLabelLimit = 256;

// Created while the library is loaded, before any export can run, and
// destroyed when it is unloaded.
nQORAPAL000::tLock g_ServiceLock;

cTriggerManagerCache* g_pManager = nullptr;
cPxiDeviceDbManager* g_pDeviceDatabase = nullptr;

// One service per controller disk: the storage folder is locked from the
// initialisation that creates the manager until the finalisation that
// destroys it. A second service on the disk (another process, or another
// copy of the library) would read the stored settings once and rewrite them
// from its own copy, clear the router's routes and grant lines the first
// one holds; it is refused before it touches any of it. The lock is on the
// folder itself (POSIX) or on a lock file that cannot be deleted while it
// is open (Win32), so that nothing planted or removed in the folder lets a
// second service in; when it cannot be taken for any reason, no service
// starts. The operating system drops the lock when the process ends.
nQORAPAL000::tFolderLock g_DiskLock;

// Why the last initialisation could not take the disk lock, for the
// diagnostic log; empty when it could. A fixed buffer: it outlives every
// call and allocates nothing. Changed under the service lock.
char g_StartCause[320] = "";

// Every save of the running service checks that the disk is its own. A
// service that started while the storage folder was not there holds no
// lock (there is nothing stored to guard, and no save can succeed); once
// the folder appears, its first save takes the lock, and is refused when
// another service took it first.
bool diskIsOurs() noexcept
{
    return g_DiskLock.isHeld() || g_DiskLock.acquire(cBootPersistentStorage::FolderPath(),
                                                     cBootPersistentStorage::kLockFileName) ==
                                      nQORAPAL000::tFolderLock::kLocked;
}

// The cause of a refused disk lock in a few words, naming the folder and,
// where the system tells, the holder.
void describeLockFailure(nQORAPAL000::tFolderLock::tResult a_Result, uint32_t a_Holder) noexcept
{
    const int l_Length = std::snprintf(g_StartCause, sizeof(g_StartCause), "the storage folder %s cannot be locked: %s",
                                       cBootPersistentStorage::FolderPath(),
                                       nQORAPAL000::tFolderLock::meaning(a_Result));
    if (a_Result == nQORAPAL000::tFolderLock::kHeldElsewhere && a_Holder != 0 && l_Length > 0 &&
        static_cast<size_t>(l_Length) < sizeof(g_StartCause)) {
        std::snprintf(g_StartCause + l_Length, sizeof(g_StartCause) - static_cast<size_t>(l_Length), " (process %lu)",
                      static_cast<unsigned long>(a_Holder));
    }
}

// Runs one initialisation step of the manager; the step reports through
// records of its own, so nothing it raises reaches the caller.
template <class tStep>
void runIsolated(tStep&& a_Step) noexcept
{
    try {
        a_Step();
    } catch (...) {
    }
}

} // namespace

const char* tServiceFrame::startFailureCause() noexcept
{
    return g_StartCause;
}

nQORAPAL000::tLock& tServiceFrame::serviceLock() noexcept
{
    return g_ServiceLock;
}

cTriggerManagerCache* tServiceFrame::manager() noexcept
{
    return g_pManager;
}

bool tServiceFrame::isAcceptedClientLabel(const char* a_pLabel) noexcept
{
    if (a_pLabel == nullptr) {
        return false;
    }
    if (a_pLabel[0] == ' ' && a_pLabel[1] == '\0') {
        return false;
    }
    uint32_t l_Length = 0;
    while (l_Length < kLabelLimit && a_pLabel[l_Length] != '\0') {
        ++l_Length;
    }
    if (l_Length >= kLabelLimit) {
        return false;
    }
    for (uint32_t l_Index = 0; l_Index < l_Length; ++l_Index) {
        if (a_pLabel[l_Index] == '"') {
            return false;
        }
    }
    return true;
}

int32_t tServiceFrame::initialize(tStatus& a_Status)
{
    if (g_pManager == nullptr && !a_Status.isError()) {
        g_StartCause[0] = '\0';
        const nQORAPAL000::tFolderLock::tResult l_Lock =
            g_DiskLock.acquire(cBootPersistentStorage::FolderPath(), cBootPersistentStorage::kLockFileName);
        // No storage folder: nothing is stored, and nothing can be until the
        // folder is made; the service starts, and its saves take the lock.
        if (l_Lock != nQORAPAL000::tFolderLock::kLocked && l_Lock != nQORAPAL000::tFolderLock::kFolderMissing) {
            describeLockFailure(l_Lock, g_DiskLock.holderProcess());
            // Recorded here, so that the record tells these refusals from a
            // manager that could not be built: -52003 for a disk another
            // service holds, -52008 for a lock the system refused.
            switch (l_Lock) {
            case nQORAPAL000::tFolderLock::kHeldElsewhere:
                QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorNotInitialized);
                return kQorPxiTrm_ErrorNotInitialized;
            case nQORAPAL000::tFolderLock::kOutOfMemory:
                QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
                return a_Status.code;
            default:
                QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorOSFault);
                return kQorPxiTrm_ErrorNotInitialized;
            }
        }
        cTriggerManagerCache* l_pManager = nullptr;
        QOR_CATCH_INTO(a_Status, [&] { l_pManager = new cTriggerManagerCache(a_Status); });
        if (a_Status.isError()) {
            delete l_pManager;
            g_DiskLock.release();
        } else {
            g_pManager = l_pManager;
            cBootPersistentStorage::SetSaveGuard(diskIsOurs);
        }
    }
    if (!a_Status.isError() && g_pDeviceDatabase == nullptr) {
        // Kept even when the record holds an error afterwards.
        QOR_CATCH_INTO(a_Status, [&] { g_pDeviceDatabase = new cPxiDeviceDbManager(a_Status); });
        if (g_pDeviceDatabase != nullptr) {
            cPxiDeviceDbManager::setInstance(g_pDeviceDatabase);
        }
    }
    if (g_pManager == nullptr) {
        return kQorPxiTrm_ErrorNotInitialized;
    }
    if (!a_Status.isError()) {
        runIsolated([] { g_pManager->ConvertIdentificationFile(); });
    }
    runIsolated([] { g_pManager->ApplyStoredStaticSettings(); });
    return a_Status.code;
}

void tServiceFrame::finalize() noexcept
{
    if (g_pDeviceDatabase != nullptr) {
        cPxiDeviceDbManager::setInstance(nullptr);
        delete g_pDeviceDatabase;
        g_pDeviceDatabase = nullptr;
    }
    if (g_pManager != nullptr) {
        delete g_pManager;
    }
    g_pManager = nullptr;
    cBootPersistentStorage::SetSaveGuard(nullptr);
    // Only once the manager and its background tasks are gone.
    g_DiskLock.release();
}

int32_t tServiceFrame::resultAfterException(tStatus& a_Status, int32_t a_Code) noexcept
{
    QOR_SET_STATUS(a_Status, a_Code < 0 ? a_Code : static_cast<int32_t>(kQorPxiTrm_ErrorUnexpected));
    return a_Status.isError() ? a_Status.code : static_cast<int32_t>(kQorPxiTrm_ErrorUnexpected);
}

} // namespace nQORPXITRM_4_0_1
