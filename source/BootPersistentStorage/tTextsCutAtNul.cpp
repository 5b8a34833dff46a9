// The texts of a parsed storage file that hold the escape \u0000, found by
// a scan of the text's string tokens beside a walk of the parsed document
// in the same order. Boot-persistent configuration.
#include "source/BootPersistentStorage/tTextsCutAtNul.h"

#include <cstring>

namespace nQORPXITRM_4_0_1 {

namespace {

struct tToken {
    size_t m_Start; // at its opening quote
    size_t m_End;   // after its closing quote
    bool m_HoldsNul;
};

// Every string token of a JSON text (member names and values), in order.
std::vector<tToken> stringTokens(const std::string& a_Text)
{
    std::vector<tToken> l_Tokens;
    const size_t l_Size = a_Text.size();
    size_t l_At = 0;
    while (l_At < l_Size) {
        if (a_Text[l_At] != '"') {
            ++l_At;
            continue;
        }
        tToken l_Token = {l_At, l_Size, false};
        ++l_At;
        while (l_At < l_Size && a_Text[l_At] != '"') {
            if (a_Text[l_At] == '\\' && l_At + 1 < l_Size) {
                if (a_Text[l_At + 1] == 'u' && a_Text.compare(l_At + 2, 4, "0000") == 0) {
                    l_Token.m_HoldsNul = true;
                }
                ++l_At;
            }
            ++l_At;
        }
        l_Token.m_End = l_At < l_Size ? l_At + 1 : l_Size;
        l_At = l_Token.m_End;
        l_Tokens.push_back(l_Token);
    }
    return l_Tokens;
}

// cJSON's children stand in the order of the text: a member's name token
// comes before its value's tokens, and only texts have tokens.
void walk(cJSON* a_pItem, cJSON* a_pContainer, const std::string& a_Text, const std::vector<tToken>& a_Tokens,
          size_t& a_rNext, std::vector<tTextCutAtNul>& a_rFound)
{
    if (a_pItem->string != nullptr) {
        ++a_rNext;
    }
    if (cJSON_IsString(a_pItem)) {
        if (a_rNext < a_Tokens.size() && a_Tokens[a_rNext].m_HoldsNul) {
            const tToken& l_Token = a_Tokens[a_rNext];
            tTextCutAtNul l_Found;
            l_Found.m_Raw = a_Text.substr(l_Token.m_Start, l_Token.m_End - l_Token.m_Start);
            l_Found.m_pRecord = cJSON_IsObject(a_pContainer) ? a_pContainer : nullptr;
            a_rFound.push_back(l_Found);
        }
        ++a_rNext;
        return;
    }
    if (cJSON_IsObject(a_pItem) || cJSON_IsArray(a_pItem)) {
        for (cJSON* l_pChild = a_pItem->child; l_pChild != nullptr; l_pChild = l_pChild->next) {
            walk(l_pChild, a_pItem, a_Text, a_Tokens, a_rNext, a_rFound);
        }
    }
}

} // namespace

std::vector<tTextCutAtNul> findTextsCutAtNul(const std::string& a_Text, cJSON* a_pRoot)
{
    std::vector<tTextCutAtNul> l_Found;
    if (a_pRoot == nullptr || a_Text.find("\\u0000") == std::string::npos) {
        return l_Found; // the common case: one search of the text
    }
    const std::vector<tToken> l_Tokens = stringTokens(a_Text);
    size_t l_Next = 0;
    walk(a_pRoot, nullptr, a_Text, l_Tokens, l_Next, l_Found);
    return l_Found;
}

} // namespace nQORPXITRM_4_0_1
