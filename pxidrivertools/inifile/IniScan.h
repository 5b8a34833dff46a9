// The number and text scanners of the INI file's typed values: the C scan
// formats the values were written for, the strict decimal form, the comma
// lists and the escaping of stored strings. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_INIFILE_INISCAN_H
#define QORPXITRM_PXIDRIVERTOOLS_INIFILE_INISCAN_H

#include <cstdint>
#include <string>
#include <vector>

namespace nQorPxiDriverTools_1_0 {

// The scan format "%x": optional white space, an optional sign, an optional
// "0x", hexadecimal digits; anything after them is ignored. Digits beyond 32
// bits wrap around. False when no digit is found.
bool scanHex(const char* a_pText, uint32_t& a_rValue) noexcept;

// The scan format "%d": optional white space, an optional sign, decimal
// digits; anything after them is ignored. Digits beyond 32 bits wrap
// around. False when no digit is found.
bool scanDecimal(const char* a_pText, int32_t& a_rValue) noexcept;

enum tStrictDecimal { kDecimalValid, kDecimalBlank, kDecimalInvalid };

// The strict decimal form: optional white space, at most one sign directly
// before the digits, one or more digits, optional white space, nothing
// else; the magnitude at most 4294967295. kDecimalBlank for a value of
// white space only. The outputs are written only for kDecimalValid.
tStrictDecimal parseStrictDecimal(const std::string& a_Value, bool& a_rNegative, uint64_t& a_rMagnitude) noexcept;

// Appends the pieces between commas; a comma at the very end adds nothing,
// so the empty text gives no piece.
void splitAtCommas(const std::string& a_Value, std::vector<std::string>& a_rPieces);

// Escaping done before a string is stored: tab, line feed, double quote and
// backslash get their backslash forms, other control characters "\x%02x";
// every other byte, 0x80 to 0xFF included, is copied.
std::string escapeValue(const std::string& a_Value);

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_INIFILE_INISCAN_H
