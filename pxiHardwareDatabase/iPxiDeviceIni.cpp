// The shared opening of device description files: always read-only, then
// the description's own parsing. Hardware description database.
#include "pxiHardwareDatabase/iPxiDeviceIni.h"

#include "pxidrivertools/StringUtil.h"
#include "qorapal/qorcodes.h"
#include "qorapal/tCatch.h"

namespace nQorPxiDriverTools_1_0 {

iPxiDeviceIni::iPxiDeviceIni() noexcept : cIniFile()
{
}

iPxiDeviceIni::~iPxiDeviceIni()
{
}

void iPxiDeviceIni::open(const char* a_Path, uint32_t a_Mode, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    const uint32_t l_Mode = (a_Mode & ~kModeReadOnly) | (isReadOnly() ? kModeReadOnly : 0u);
    cIniFile::open(a_Path, l_Mode, a_Status);
    parseDescription(a_Status);
}

void iPxiDeviceIni::open(const wchar_t* a_Path, uint32_t a_Mode, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Path == nullptr || a_Path[0] == L'\0') {
        // The 8-bit open reports the missing path.
        open(static_cast<const char*>(nullptr), a_Mode, a_Status);
        return;
    }
    std::string l_Path;
    QOR_CATCH_INTO(a_Status, [&] {
        wideToUtf8(a_Path, l_Path, a_Status);
    });
    if (a_Status.isError()) {
        return;
    }
    open(l_Path.c_str(), a_Mode, a_Status);
}

} // namespace nQorPxiDriverTools_1_0
