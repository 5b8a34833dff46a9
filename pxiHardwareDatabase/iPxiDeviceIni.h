// A device description file: an INI file that describes one kind of device
// and is always opened read-only. Hardware description database.
#ifndef QORPXITRM_PXIHARDWAREDATABASE_IPXIDEVICEINI_H
#define QORPXITRM_PXIHARDWAREDATABASE_IPXIDEVICEINI_H

#include <string>

#include "pxidrivertools/inifile/cIniFile.h"

namespace nQorPxiDriverTools_1_0 {

class iPxiDeviceIni : public cIniFile {
public:
    iPxiDeviceIni() noexcept;
    ~iPxiDeviceIni() override;

    // Bit 0 of a_Mode is replaced by isReadOnly(); then the INI open, then
    // parseDescription with the same status (which does nothing when the
    // open failed).
    void open(const char* a_Path, uint32_t a_Mode, tStatus& a_Status) override;
    // The path converted to UTF-8, then the 8-bit open.
    void open(const wchar_t* a_Path, uint32_t a_Mode, tStatus& a_Status) override;

    // The vendor string of the described device; -313322 when absent.
    virtual void getVendor(std::string& a_rVendor, tStatus& a_Status) = 0;
    // The model string of the described device; -313322 when absent.
    virtual void getModel(std::string& a_rModel, tStatus& a_Status) = 0;
    // Checks and caches what the description kind needs, right after opening.
    virtual void parseDescription(tStatus& a_Status) = 0;
    // Whether descriptions are opened read-only.
    virtual bool isReadOnly() const = 0;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIHARDWAREDATABASE_IPXIDEVICEINI_H
