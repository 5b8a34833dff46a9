// Test double of the device database with the operations the service frame
// calls. Compiled in place of the real one into the service frame's own
// test only.
#ifndef QORPXITRM_PXIHARDWAREDATABASE_CPXIDEVICEDBMANAGER_H
#define QORPXITRM_PXIHARDWAREDATABASE_CPXIDEVICEDBMANAGER_H

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

class cPxiDeviceDbManager {
public:
    explicit cPxiDeviceDbManager(tStatus& a_Status);
    virtual ~cPxiDeviceDbManager();
    cPxiDeviceDbManager(const cPxiDeviceDbManager&) = delete;
    cPxiDeviceDbManager& operator=(const cPxiDeviceDbManager&) = delete;

    static void getInstance(cPxiDeviceDbManager*& a_rpOut, tStatus& a_Status);
    static void setInstance(cPxiDeviceDbManager* a_pManager) noexcept;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIHARDWAREDATABASE_CPXIDEVICEDBMANAGER_H
