// A chassis description file of the maker's product line: vendor, model,
// trigger buses, star system timing, trigger router and architecture code in
// the section "Chassis". Hardware description database.
#ifndef QORPXITRM_PXIHARDWAREDATABASE_CCHASSISDESCINI_H
#define QORPXITRM_PXIHARDWAREDATABASE_CCHASSISDESCINI_H

#include <cstdint>
#include <string>

#include "pxiHardwareDatabase/iPxiDeviceIni.h"

namespace nQorPxiDriverTools_1_0 {

// Keeps nothing beyond the INI file state: every value is read when asked for.
class cChassisDescIni : public iPxiDeviceIni {
public:
    static const char* const kSection;          // "Chassis"
    static const char* const kKeyVendor;        // "Vendor"
    static const char* const kKeyModel;         // "Model"
    static const char* const kKeyTriggerBusList; // "TriggerBusList"
    static const char* const kKeyStarSystemTimingSetList; // "StarSystemTimingSetList"
    static const char* const kKeyChassisArch;   // "QorChassisArch"
    static const char* const kKeyTriggerRouter; // "QorTriggerRouter"

    cChassisDescIni() noexcept;
    ~cChassisDescIni() override;

    // "Chassis" / "Vendor"; -313322 when absent.
    void getVendor(std::string& a_rVendor, tStatus& a_Status) override;
    // "Chassis" / "Model"; -313322 when absent.
    void getModel(std::string& a_rModel, tStatus& a_Status) override;
    // No check: the database applies the kind rules when it takes the file in.
    void parseDescription(tStatus& a_Status) override;
    // Always true.
    bool isReadOnly() const override;

    // "Chassis" / "QorChassisArch" by the strict decimal parse, or 0 when the
    // read failed; the failure (-313322 absent, -313320 not a decimal number)
    // stays in the status.
    void getChassisArch(int32_t& a_rArch, tStatus& a_Status);
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIHARDWAREDATABASE_CCHASSISDESCINI_H
