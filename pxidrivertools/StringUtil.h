// Conversions between UTF-8 and wide-character text (UTF-32 on Linux,
// UTF-16 on Windows). Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_STRINGUTIL_H
#define QORPXITRM_PXIDRIVERTOOLS_STRINGUTIL_H

#include <string>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

// Absent text gives the empty string. -313325 for invalid UTF-8, -313328
// for any other failure.
void utf8ToWide(const char* a_Text, std::wstring& a_rOut, tStatus& a_Status);
void wideToUtf8(const wchar_t* a_Text, std::string& a_rOut, tStatus& a_Status);

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_STRINGUTIL_H
