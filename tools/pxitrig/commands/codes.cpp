// pxitrig codes: every result code of the public header. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <cjson/cJSON.h>

#include <algorithm>

#include "tools/pxitrig/tCodeTable.h"
#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

// Goes through the table twice: first for the longest constant name, then to build the aligned
// text rows and the JSON entries together.
tOutcome runCodes(cTriggerService& a_Session, const tCommand&)
{
    size_t l_Count = 0;
    const tCodeInfo* const l_pCodes = codeTable(l_Count);
    // Taken over the whole table, so l_Width is never less than a name's length and the unsigned
    // subtraction that pads the names below cannot wrap.
    size_t l_Width = 0;
    for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
        l_Width = std::max(l_Width, std::string(l_pCodes[l_Index].m_pName).size());
    }
    cJSON* const l_pResult = newResult("codes");
    cJSON* const l_pList = cJSON_AddArrayToObject(l_pResult, "codes");
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
        const tCodeInfo& l_Code = l_pCodes[l_Index];
        cJSON* const l_pCode = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pCode, "value", l_Code.m_Value);
        cJSON_AddStringToObject(l_pCode, "constant", l_Code.m_pName);
        cJSON_AddStringToObject(l_pCode, "meaning", l_Code.m_pMeaning);
        cJSON_AddItemToArray(l_pList, l_pCode);
        const std::string l_Value = std::to_string(l_Code.m_Value);
        const std::string l_Name = l_Code.m_pName;
        // Right-aligns the value in 7 columns: -52003 has 6 characters and gets one leading space.
        // The size test keeps a longer value from wrapping the unsigned subtraction; it is printed
        // without padding.
        l_Text += std::string(l_Value.size() < 7 ? 7 - l_Value.size() : 0, ' ') + l_Value + "  " + l_Name +
                  std::string(l_Width - l_Name.size(), ' ') + "  " + l_Code.m_pMeaning + "\n";
    }
    a_Session.emit(l_Text, l_pResult);
    return tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
