// Chassis description files: the vendor and model that key the database,
// and the architecture code. Hardware description database.
#include "pxiHardwareDatabase/cChassisDescIni.h"

namespace nQorPxiDriverTools_1_0 {

// Looks up single values in the "Chassis" section of a description file; the getters share the
// section name and pass the caller's a_Status on to each lookup, so that is where a failure shows.
const char* const cChassisDescIni::kSection = "Chassis";
const char* const cChassisDescIni::kKeyVendor = "Vendor";
const char* const cChassisDescIni::kKeyModel = "Model";
const char* const cChassisDescIni::kKeyTriggerBusList = "TriggerBusList";
const char* const cChassisDescIni::kKeyStarSystemTimingSetList = "StarSystemTimingSetList";
const char* const cChassisDescIni::kKeyChassisArch = "QorChassisArch";
const char* const cChassisDescIni::kKeyTriggerRouter = "QorTriggerRouter";

cChassisDescIni::cChassisDescIni() noexcept : iPxiDeviceIni()
{
}

cChassisDescIni::~cChassisDescIni()
{
}

void cChassisDescIni::getVendor(std::string& a_rVendor, tStatus& a_Status)
{
    getString(kSection, kKeyVendor, a_rVendor, a_Status);
}

void cChassisDescIni::getModel(std::string& a_rModel, tStatus& a_Status)
{
    getString(kSection, kKeyModel, a_rModel, a_Status);
}

void cChassisDescIni::parseDescription(tStatus& a_Status)
{
    (void)a_Status;
}

bool cChassisDescIni::isReadOnly() const
{
    return true;
}

void cChassisDescIni::getChassisArch(int32_t& a_rArch, tStatus& a_Status)
{
    // An error already present on entry leaves a_rArch untouched, whereas a failure of the read
    // below sets it to 0.
    if (a_Status.isError()) {
        return;
    }
    int32_t l_Arch = 0;
    getInt(kSection, kKeyChassisArch, l_Arch, a_Status);
    // A result of 0 can mean a stored 0 or a failed read; only a_Status tells them apart.
    a_rArch = a_Status.isError() ? 0 : l_Arch;
}

} // namespace nQorPxiDriverTools_1_0
