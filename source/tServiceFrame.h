// The service frame behind the exported calls: the process-wide service
// lock, the one trigger manager and the device database, and the service
// lifecycle. Service interface.
#ifndef QORPXITRM_SOURCE_TSERVICEFRAME_H
#define QORPXITRM_SOURCE_TSERVICEFRAME_H

#include <cstdint>

#include "qorapal/tLock.h"
#include "qorapal/tStatus.h"

namespace nQORPXITRM_4_0_1 {

class cTriggerManagerCache;

// Process-wide state. The lock is set up when the library is loaded and torn
// down when it is unloaded; the pointers are changed only under the lock.
class tServiceFrame {
public:
    // The lock every exported call holds for its whole run.
    static nQORAPAL000::tLock& serviceLock() noexcept;

    // The manager, or null while the service is not initialised. Call under
    // the service lock.
    static cTriggerManagerCache* manager() noexcept;

    // Whether the standard open accepts a client label: not null, not the
    // text " ", shorter than 256 characters, without a double quote.
    static bool isAcceptedClientLabel(const char* a_pLabel) noexcept;

    // Under the service lock, with the call's fresh record: constructs the
    // manager (destroyed again when the record holds an error afterwards)
    // and the device database when they do not exist yet, then runs the
    // identification-file conversion (only when the record holds no error)
    // and the application of the stored settings. Before the manager is
    // built it locks the storage folder: when the lock cannot be taken
    // (another service holds it: -52003 in the record; the system refuses
    // it: -52008) nothing is read or built. Returns -52003 when no manager
    // exists afterwards, else the record's code.
    static int32_t initialize(tStatus& a_Status);

    // Why the last initialisation refused to start for its disk lock (the
    // folder, what the system answered, the holder's process id where
    // known); empty when the lock was taken. Call under the service lock.
    static const char* startFailureCause() noexcept;

    // Under the service lock: destroys the device database, then the
    // manager. Does nothing when neither exists.
    static void finalize() noexcept;

    // The result of an exported call whose work threw: a_Code (an error
    // code; anything else counts as -52000) recorded by the recording rule,
    // then the record's error.
    static int32_t resultAfterException(tStatus& a_Status, int32_t a_Code) noexcept;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_TSERVICEFRAME_H
