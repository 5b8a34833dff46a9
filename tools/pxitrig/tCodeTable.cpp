// The code table, generated from the public header's code list so that
// the tool never carries a second list of its own. pxitrig tool.
#include "tools/pxitrig/tCodeTable.h"

#include "qorpxitrm.h"

namespace nPxiTrig_1_0 {

namespace {

#define PXITRIG_CODE_ENTRY(name, value, text) {#name, (value), (text)},
const tCodeInfo g_Codes[] = {QORPXITRM_CODES(PXITRIG_CODE_ENTRY)};
#undef PXITRIG_CODE_ENTRY

} // namespace

const tCodeInfo* codeTable(size_t& a_rCount)
{
    a_rCount = sizeof(g_Codes) / sizeof(g_Codes[0]);
    return g_Codes;
}

const tCodeInfo* findCode(int32_t a_Code)
{
    for (const tCodeInfo& l_Code : g_Codes) {
        if (l_Code.m_Value == a_Code) {
            return &l_Code;
        }
    }
    return nullptr;
}

const tCodeInfo* findCodeByName(const std::string& a_Name)
{
    for (const tCodeInfo& l_Code : g_Codes) {
        if (a_Name == l_Code.m_pName) {
            return &l_Code;
        }
    }
    return nullptr;
}

std::string describeCode(int32_t a_Code)
{
    const tCodeInfo* l_pCode = findCode(a_Code);
    if (l_pCode == nullptr) {
        return "code " + std::to_string(a_Code) + ": passed up unchanged from an outside library";
    }
    return std::string(l_pCode->m_pName) + " (" + std::to_string(a_Code) + "): " + l_pCode->m_pMeaning;
}

} // namespace nPxiTrig_1_0
