// What the stand-ins share: the system file, its numbers, call logs.
#include "common/tSimCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nQorSim {

// The path is handed out before the open is tried, so a_rPath is already set when the file cannot
// be opened; a_rText is left alone until the open has succeeded.
bool readSystemFile(std::string& a_rText, std::string& a_rPath, std::string& a_rError)
{
    const char* l_pPath = std::getenv("QOR_SIM_SYSTEM");
    if (l_pPath == nullptr || l_pPath[0] == '\0') {
        a_rError = "QOR_SIM_SYSTEM is not set";
        return false;
    }
    a_rPath = l_pPath;
    // Binary mode hands over the bytes as stored, without line-end translation on Windows.
    FILE* l_pFile = std::fopen(l_pPath, "rb");
    if (l_pFile == nullptr) {
        a_rError = std::string("cannot open ") + l_pPath;
        return false;
    }
    a_rText.clear();
    char l_Buffer[4096];
    size_t l_Read = 0;
    while ((l_Read = std::fread(l_Buffer, 1, sizeof(l_Buffer), l_pFile)) > 0) {
        a_rText.append(l_Buffer, l_Read);
    }
    std::fclose(l_pFile);
    return true;
}

bool parseNumber(const cJSON* a_pItem, int64_t& a_rValue)
{
    if (cJSON_IsNumber(a_pItem)) {
        // The cast drops the fraction: 3.9 gives 3 and -3.9 gives -3.
        a_rValue = static_cast<int64_t>(a_pItem->valuedouble);
        return true;
    }
    if (cJSON_IsString(a_pItem) && a_pItem->valuestring != nullptr && a_pItem->valuestring[0] != '\0') {
        char* l_pEnd = nullptr;
        const long long l_Value = std::strtoll(a_pItem->valuestring, &l_pEnd, 0);
        // The number must reach the end of the text: "0x1f" gives 31, while "12ab" stops at the
        // 'a' and is refused.
        if (l_pEnd != nullptr && *l_pEnd == '\0') {
            a_rValue = l_Value;
            return true;
        }
    }
    return false;
}

bool optionalNumber(const cJSON* a_pObject, const char* a_pName, int64_t& a_rValue)
{
    const cJSON* l_pValue = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
    // Callers preset a_rValue with their default, which is why an absent member counts as success.
    return l_pValue == nullptr || parseNumber(l_pValue, a_rValue);
}

bool parseKey(const char* a_pKey, uint32_t& a_rValue)
{
    if (a_pKey == nullptr || a_pKey[0] == '\0') {
        return false;
    }
    char* l_pEnd = nullptr;
    const unsigned long l_Value = std::strtoul(a_pKey, &l_pEnd, 0);
    if (l_pEnd == nullptr || *l_pEnd != '\0') {
        return false;
    }
    a_rValue = static_cast<uint32_t>(l_Value);
    return true;
}

uint32_t copyLog(const std::string& a_Log, char* a_pBuffer, uint32_t a_Size)
{
    if (a_pBuffer != nullptr && a_Size > 0) {
        // With a log of 10 characters and a_Size 4, 3 characters and the NUL are written and 10 is
        // returned. A caller can thus tell that the text was cut and ask again with the returned
        // length plus 1.
        const size_t l_Copied = a_Log.size() < a_Size - 1 ? a_Log.size() : a_Size - 1;
        std::memcpy(a_pBuffer, a_Log.data(), l_Copied);
        a_pBuffer[l_Copied] = '\0';
    }
    return static_cast<uint32_t>(a_Log.size());
}

} // namespace nQorSim
