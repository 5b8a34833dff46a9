// The JSON documents of --json, built in one place: every document and
// every line of the error stream is an object with the member "format" (the
// version of these shapes, docs/json-output.md) and, for a result, the
// command's name. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TJSONOUTPUT_H
#define QORPXITRM_TOOLS_PXITRIG_TJSONOUTPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"

struct cJSON; // cjson/cJSON.h

namespace nPxiTrig_1_0 {

// Raised when a member is added, removed or changes its meaning.
const int kJsonFormat = 1;

// {"format": 1, "command": a_pCommand}; the caller owns it.
cJSON* newResult(const char* a_pCommand);
// A request's result: the command, the chassis (its number and key when
// present, else the name as given), the client label and the persistence.
cJSON* newRequestResult(const char* a_pCommand, const std::string& a_Name, const tChassisInfo* a_pInfo,
                        const std::string& a_Label, bool a_Persistent);
// One line of the error stream: {"format": 1, a_pMember: a_pValue}; takes
// a_pValue.
cJSON* newStreamLine(const char* a_pMember, cJSON* a_pValue);

// {"bus": B, "line": L}, and a list of them.
cJSON* linePoint(int32_t a_Bus, int32_t a_Line);
cJSON* linePoints(const std::vector<int32_t>& a_Buses, const std::vector<int32_t>& a_Lines);
// A present chassis as "chassis" lists it.
cJSON* chassisObject(const tChassisInfo& a_Chassis);

// The document as text: indented, or on one line.
std::string printJson(const cJSON* a_pItem, bool a_Indented);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TJSONOUTPUT_H
