// Shared helpers of the PCI bridge binding tests: reading members of a
// status detail, and lines of a call log. Tests of the hardware access
// bindings.
#ifndef QORPXITRM_TESTS_BINDINGS_PCIBRIDGE_TPCIBRDTESTSUPPORT_H
#define QORPXITRM_TESTS_BINDINGS_PCIBRIDGE_TPCIBRDTESTSUPPORT_H

#include <cjson/cJSON.h>

#include <sstream>
#include <string>
#include <vector>

#include "qorapal/tJsonStatus.h"

namespace nQorTest {

// The text of a top-level string member of the status detail, or "<absent>".
inline std::string detailMember(const tJsonStatus& a_Status, const char* a_pName)
{
    cJSON* l_pRoot = cJSON_Parse(a_Status.detail());
    const cJSON* l_pMember = cJSON_GetObjectItemCaseSensitive(l_pRoot, a_pName);
    std::string l_Text = "<absent>";
    if (cJSON_IsString(l_pMember)) {
        l_Text = l_pMember->valuestring;
    } else if (cJSON_IsNumber(l_pMember)) {
        l_Text = std::to_string(l_pMember->valueint);
    }
    cJSON_Delete(l_pRoot);
    return l_Text;
}

inline std::vector<std::string> logLines(const std::string& a_Log)
{
    std::vector<std::string> l_Lines;
    std::istringstream l_Stream(a_Log);
    std::string l_Line;
    while (std::getline(l_Stream, l_Line)) {
        if (!l_Line.empty() && l_Line.back() == '\r') {
            l_Line.pop_back();
        }
        l_Lines.push_back(l_Line);
    }
    return l_Lines;
}

} // namespace nQorTest

#endif // QORPXITRM_TESTS_BINDINGS_PCIBRIDGE_TPCIBRDTESTSUPPORT_H
