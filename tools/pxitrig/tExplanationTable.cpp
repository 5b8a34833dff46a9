// Reading the explanation table and choosing a rule for a refusal. pxitrig
// tool.
#include "tools/pxitrig/tExplanationTable.h"

#include <cjson/cJSON.h>

#include "qorpxitrm.h"
#include "tools/pxitrig/tCodeTable.h"
#include "tools/pxitrig/tRefusalExplanations.h"

namespace nPxiTrig_1_0 {

namespace {

// Appends the strings to a_rStrings in order and stops at the first item that is not a string,
// leaving those already read in place; parse drops the whole rule then. A missing member arrives
// as null and fails the array check, while an empty array is accepted.
bool readStrings(const cJSON* a_pArray, std::vector<std::string>& a_rStrings)
{
    if (!cJSON_IsArray(a_pArray)) {
        return false;
    }
    const cJSON* l_pItem = nullptr;
    cJSON_ArrayForEach(l_pItem, a_pArray)
    {
        if (!cJSON_IsString(l_pItem)) {
            return false;
        }
        a_rStrings.push_back(l_pItem->valuestring);
    }
    return true;
}

// A missing member is refused just like one of the wrong type. When a key occurs twice, the later
// description replaces the earlier one.
bool readDescriptions(const cJSON* a_pObject, std::map<std::string, std::string>& a_rMap)
{
    if (!cJSON_IsObject(a_pObject)) {
        return false;
    }
    const cJSON* l_pItem = nullptr;
    cJSON_ArrayForEach(l_pItem, a_pObject)
    {
        if (!cJSON_IsString(l_pItem)) {
            return false;
        }
        a_rMap[l_pItem->string] = l_pItem->valuestring;
    }
    return true;
}

// All conditions must hold together, so a rule with an empty "when" list fits any facts.
bool factsHold(const tRule& a_Rule, const tFacts& a_Facts)
{
    for (const std::string& l_Fact : a_Rule.m_When) {
        const bool l_Negated = !l_Fact.empty() && l_Fact[0] == '!';
        // A leading '!' inverts the condition: for "!x" the rule fails when x holds (true ==
        // true), and for plain "x" when it does not (false == false).
        if (a_Facts.holds(l_Negated ? l_Fact.substr(1) : l_Fact) == l_Negated) {
            return false;
        }
    }
    return true;
}

} // namespace

void tFacts::set(const std::string& a_Name, bool a_Holds)
{
    // Only names that hold are stored, so setting a fact to false removes it, and repeating a call
    // changes nothing.
    if (a_Holds) {
        m_Holding.insert(a_Name);
    } else {
        m_Holding.erase(a_Name);
    }
}

const cExplanationTable& cExplanationTable::builtIn()
{
    // Parsed once, on the first call; later calls return the same object.
    static const cExplanationTable s_Table = [] {
        cExplanationTable l_Table;
        std::string l_Error;
        l_Table.parse(kRefusalExplanations, l_Error);
        return l_Table;
    }();
    return s_Table;
}

// Replaces the previous contents, so rule pointers handed out earlier become invalid. Text that is
// not JSON gives a null root, on which the lookups find nothing, and ends in the same message as a
// missing section.
bool cExplanationTable::parse(const std::string& a_Text, std::string& a_rError)
{
    m_Rules.clear();
    m_Facts.clear();
    m_Fields.clear();
    cJSON* const l_pRoot = cJSON_Parse(a_Text.c_str());
    const cJSON* const l_pRules = cJSON_GetObjectItemCaseSensitive(l_pRoot, "rules");
    bool l_Good = cJSON_IsArray(l_pRules) &&
                  readDescriptions(cJSON_GetObjectItemCaseSensitive(l_pRoot, "facts"), m_Facts) &&
                  readDescriptions(cJSON_GetObjectItemCaseSensitive(l_pRoot, "fields"), m_Fields);
    if (!l_Good) {
        a_rError = "not a table: no \"rules\", \"facts\" and \"fields\"";
    }
    // With a null list the loop runs zero times, which keeps the first error message and still
    // reaches the cleanup below.
    const cJSON* const l_pList = l_Good ? l_pRules : nullptr;
    const cJSON* l_pItem = nullptr;
    cJSON_ArrayForEach(l_pItem, l_pList)
    {
        tRule l_Rule;
        const cJSON* const l_pId = cJSON_GetObjectItemCaseSensitive(l_pItem, "rule");
        const cJSON* const l_pCode = cJSON_GetObjectItemCaseSensitive(l_pItem, "code");
        const cJSON* const l_pText = cJSON_GetObjectItemCaseSensitive(l_pItem, "text");
        const tCodeInfo* const l_pInfo = cJSON_IsString(l_pCode) ? findCodeByName(l_pCode->valuestring) : nullptr;
        if (!cJSON_IsString(l_pId) || l_pInfo == nullptr || !cJSON_IsString(l_pText) ||
            !readStrings(cJSON_GetObjectItemCaseSensitive(l_pItem, "requests"), l_Rule.m_Requests) ||
            !readStrings(cJSON_GetObjectItemCaseSensitive(l_pItem, "when"), l_Rule.m_When)) {
            // Every earlier rule was stored, so the size plus one is the position counted from 1:
            // after two good rules the message says "rule 3".
            a_rError = "rule " + std::to_string(m_Rules.size() + 1) +
                       ": needs \"rule\", \"requests\", a \"code\" the header names, \"when\" and \"text\"";
            l_Good = false;
            // Leaves the loop rather than the function, so that the JSON tree is still freed.
            break;
        }
        l_Rule.m_Id = l_pId->valuestring;
        l_Rule.m_Constant = l_pInfo->m_pName;
        l_Rule.m_Code = l_pInfo->m_Value;
        l_Rule.m_Text = l_pText->valuestring;
        // Optional: a missing "note", or any value but true, counts as false.
        l_Rule.m_Note = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(l_pItem, "note"));
        m_Rules.push_back(l_Rule);
    }
    cJSON_Delete(l_pRoot);
    if (!l_Good) {
        // One bad rule discards those read before it, so a failed parse leaves no partial rule
        // list.
        m_Rules.clear();
    }
    return l_Good;
}

// The first fitting rule wins, so the table must list narrow rules before general ones. The result
// points into m_Rules and is null when nothing fits.
const tRule* cExplanationTable::choose(const std::string& a_Request, const tFacts& a_Facts) const
{
    for (const tRule& l_Rule : m_Rules) {
        bool l_Applies = false;
        for (const std::string& l_Request : l_Rule.m_Requests) {
            l_Applies = l_Applies || l_Request == a_Request;
        }
        if (l_Applies && factsHold(l_Rule, a_Facts)) {
            return &l_Rule;
        }
    }
    return nullptr;
}

tExplanation cExplanationTable::explain(const std::string& a_Request, const tFacts& a_Facts,
                                        const tFields& a_Fields, int32_t a_Code) const
{
    tExplanation l_Explanation;
    l_Explanation.m_pRule = choose(a_Request, a_Facts);
    // The text is given only if the chosen rule predicts the code actually returned. On a mismatch
    // m_pRule still names that rule, but no text is filled in.
    if (l_Explanation.m_pRule != nullptr && l_Explanation.m_pRule->m_Code == a_Code) {
        tFields l_Fields = commonFields();
        for (const auto& l_Field : a_Fields) {
            // The caller's fields are written over the common ones, so they win where names
            // collide.
            l_Fields[l_Field.first] = l_Field.second;
        }
        l_Explanation.m_Given = true;
        l_Explanation.m_Text = format(l_Explanation.m_pRule->m_Text, l_Fields);
    }
    return l_Explanation;
}

const tRule* cExplanationTable::find(const std::string& a_Id) const
{
    for (const tRule& l_Rule : m_Rules) {
        if (l_Rule.m_Id == a_Id) {
            return &l_Rule;
        }
    }
    return nullptr;
}

// Replaces each {name} by its field: with x = "5", "{x} of {y}" becomes "5 of {y}", since an
// unknown name stays as written, braces included.
std::string cExplanationTable::format(const std::string& a_Text, const tFields& a_Fields)
{
    std::string l_Text;
    size_t l_Index = 0;
    while (l_Index < a_Text.size()) {
        const size_t l_Open = a_Text.find('{', l_Index);
        const size_t l_Close = l_Open == std::string::npos ? std::string::npos : a_Text.find('}', l_Open);
        // Without a further complete pair of braces, the rest is copied unchanged.
        if (l_Close == std::string::npos) {
            l_Text += a_Text.substr(l_Index);
            break;
        }
        l_Text += a_Text.substr(l_Index, l_Open - l_Index);
        const tFields::const_iterator l_Field = a_Fields.find(a_Text.substr(l_Open + 1, l_Close - l_Open - 1));
        l_Text += l_Field != a_Fields.end() ? l_Field->second : a_Text.substr(l_Open, l_Close - l_Open + 1);
        // Continues behind the closing brace, so braces inside an inserted value are not expanded
        // again.
        l_Index = l_Close + 1;
    }
    return l_Text;
}

// Whole minutes are told as minutes, all else as seconds rounded up: 120000 gives "2 min", 90000
// gives "90 s" and 1500 gives "2 s". Zero is kept out of the first branch and gives "0 s".
std::string cExplanationTable::duration(uint32_t a_Milliseconds)
{
    if (a_Milliseconds % 60000u == 0 && a_Milliseconds > 0) {
        return std::to_string(a_Milliseconds / 60000u) + " min";
    }
    return std::to_string((a_Milliseconds + 999u) / 1000u) + " s";
}

// Takes the values from the library header's constants, so the texts follow when those change.
tFields cExplanationTable::commonFields()
{
    tFields l_Fields;
    l_Fields["firstAttempt"] = duration(kQorPxiTrm_StoredSettingsTaskFirstAttemptMs);
    l_Fields["givesUp"] = duration(kQorPxiTrm_StoredSettingsTaskGivesUpMs);
    l_Fields["labelLimit"] = std::to_string(kQorPxiTrm_ClientLabelMaxLength);
    return l_Fields;
}

} // namespace nPxiTrig_1_0
