// What the stand-ins of the outside libraries share: reading the simulated
// system's file, the numbers written in it, and the copy of a call log into
// a caller's buffer. Linked into the stand-ins only, never into the library.
#ifndef QORPXITRM_SIM_COMMON_TSIMCOMMON_H
#define QORPXITRM_SIM_COMMON_TSIMCOMMON_H

#include <cjson/cJSON.h>

#include <cstdint>
#include <string>

namespace nQorSim {

// The whole text of the file named by QOR_SIM_SYSTEM, and its path. False,
// with the reason in a_rError, when the variable is unset or empty or the
// file cannot be opened.
bool readSystemFile(std::string& a_rText, std::string& a_rPath, std::string& a_rError);

// A JSON number, or a string holding a whole number in C notation ("0x1f",
// "017", "-3"). False for anything else.
bool parseNumber(const cJSON* a_pItem, int64_t& a_rValue);
// An optional number member: true and a_rValue untouched when absent; false
// when present but not a number.
bool optionalNumber(const cJSON* a_pObject, const char* a_pName, int64_t& a_rValue);
// An object key holding a whole number in C notation, such as "0x1000".
bool parseKey(const char* a_pKey, uint32_t& a_rValue);

// Copies at most a_Size - 1 characters of a_Log and a NUL into a_pBuffer
// (nothing when it is null or a_Size is 0); returns the log's full length.
uint32_t copyLog(const std::string& a_Log, char* a_pBuffer, uint32_t a_Size);

} // namespace nQorSim

#endif // QORPXITRM_SIM_COMMON_TSIMCOMMON_H
