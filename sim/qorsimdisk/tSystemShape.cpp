// The shape check of a system text, member by member, each failure naming
// the member as a path ("chassis[0].slots"). Simulated controller disk.
#include "sim/qorsimdisk/tSystemShape.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <string>

namespace nQorSimDisk {

namespace {

// The members of a system file and the JSON types they must have; each
// check names the member that is wrong.
class tShapeCheck {
public:
    bool failed() const { return !m_Error.empty(); }
    const std::string& error() const { return m_Error; }

    // a_pItem, when present, must be of a_Type ("an object", "an array", "a
    // text").
    bool expect(const cJSON* a_pItem, const std::string& a_Path, const char* a_pType)
    {
        if (a_pItem == nullptr || failed()) {
            return false;
        }
        const std::string l_Type = a_pType;
        const bool l_Ok = (l_Type == "an object" && cJSON_IsObject(a_pItem)) ||
                          (l_Type == "an array" && cJSON_IsArray(a_pItem)) ||
                          (l_Type == "a text" && cJSON_IsString(a_pItem));
        if (!l_Ok) {
            m_Error = "member " + a_Path + " is not " + l_Type;
        }
        return l_Ok;
    }

    // An array of objects, each of which a_Check looks at.
    template <class tCheck>
    void objects(const cJSON* a_pParent, const char* a_pName, const std::string& a_Path, tCheck a_Check)
    {
        const cJSON* l_pArray = cJSON_GetObjectItemCaseSensitive(a_pParent, a_pName);
        const std::string l_Path = a_Path + a_pName;
        if (!expect(l_pArray, l_Path, "an array")) {
            return;
        }
        int l_Index = 0;
        const cJSON* l_pItem = nullptr;
        cJSON_ArrayForEach(l_pItem, l_pArray)
        {
            const std::string l_ItemPath = l_Path + "[" + std::to_string(l_Index++) + "]";
            if (expect(l_pItem, l_ItemPath, "an object")) {
                a_Check(l_pItem, l_ItemPath + ".");
            }
        }
    }

    void member(const cJSON* a_pParent, const char* a_pName, const std::string& a_Path, const char* a_pType)
    {
        expect(cJSON_GetObjectItemCaseSensitive(a_pParent, a_pName), a_Path + a_pName, a_pType);
    }

    void required(const cJSON* a_pParent, const char* a_pName, const std::string& a_Path, const char* a_pType)
    {
        if (!failed() && cJSON_GetObjectItemCaseSensitive(a_pParent, a_pName) == nullptr) {
            m_Error = "member " + a_Path + a_pName + " is missing";
            return;
        }
        member(a_pParent, a_pName, a_Path, a_pType);
    }

    // "lines" (texts) or "text".
    void content(const cJSON* a_pEntry, const std::string& a_Path)
    {
        member(a_pEntry, "text", a_Path, "a text");
        const cJSON* l_pLines = cJSON_GetObjectItemCaseSensitive(a_pEntry, "lines");
        if (expect(l_pLines, a_Path + "lines", "an array")) {
            int l_Index = 0;
            const cJSON* l_pLine = nullptr;
            cJSON_ArrayForEach(l_pLine, l_pLines)
            {
                expect(l_pLine, a_Path + "lines[" + std::to_string(l_Index++) + "]", "a text");
            }
        }
    }

    // "strings" and "u32" of an item.
    void attributes(const cJSON* a_pItem, const std::string& a_Path)
    {
        member(a_pItem, "strings", a_Path, "an object");
        member(a_pItem, "u32", a_Path, "an object");
    }

private:
    std::string m_Error;
};

// Line and column (from 1) of a_pAt in a_Text.
std::string position(const std::string& a_Text, const char* a_pAt)
{
    size_t l_Offset = a_pAt != nullptr && a_pAt >= a_Text.c_str() ? static_cast<size_t>(a_pAt - a_Text.c_str()) : 0;
    l_Offset = std::min(l_Offset, a_Text.size());
    unsigned l_Line = 1;
    size_t l_LineStart = 0;
    for (size_t l_Index = 0; l_Index < l_Offset; ++l_Index) {
        if (a_Text[l_Index] == '\n') {
            ++l_Line;
            l_LineStart = l_Index + 1;
        }
    }
    return "line " + std::to_string(l_Line) + ", column " + std::to_string(l_Offset - l_LineStart + 1);
}

} // namespace

bool checkSystemShape(const std::string& a_Text, std::string& a_rError)
{
    const char* l_pEnd = nullptr;
    cJSON* l_pSystem = cJSON_ParseWithOpts(a_Text.c_str(), &l_pEnd, 1);
    if (l_pSystem == nullptr) {
        const char* l_pAt = cJSON_GetErrorPtr();
        a_rError = "not valid JSON: it stops being JSON at " + position(a_Text, l_pAt);
        return false;
    }
    tShapeCheck l_Check;
    if (!cJSON_IsObject(l_pSystem)) {
        l_Check.expect(l_pSystem, "(the whole file)", "an object");
    }
    l_Check.objects(l_pSystem, "chassis", "", [&l_Check](const cJSON* a_pChassis, const std::string& a_Path) {
        l_Check.attributes(a_pChassis, a_Path);
        l_Check.objects(a_pChassis, "slots", a_Path, [&l_Check](const cJSON* a_pSlot, const std::string& a_SlotPath) {
            l_Check.attributes(a_pSlot, a_SlotPath);
            l_Check.objects(a_pSlot, "devices", a_SlotPath, [&l_Check](const cJSON* a_pDevice, const std::string& a_DevicePath) {
                l_Check.attributes(a_pDevice, a_DevicePath);
            });
        });
        l_Check.objects(a_pChassis, "triggerBridges", a_Path, [&l_Check](const cJSON* a_pBridge, const std::string& a_BridgePath) {
            l_Check.attributes(a_pBridge, a_BridgePath);
        });
    });
    l_Check.objects(l_pSystem, "chassisDescriptions", "", [&l_Check](const cJSON* a_pEntry, const std::string& a_Path) {
        l_Check.required(a_pEntry, "file", a_Path, "a text");
        l_Check.content(a_pEntry, a_Path);
    });
    l_Check.objects(l_pSystem, "files", "", [&l_Check](const cJSON* a_pEntry, const std::string& a_Path) {
        l_Check.required(a_pEntry, "path", a_Path, "a text");
        l_Check.content(a_pEntry, a_Path);
    });
    const cJSON* l_pDrivers = cJSON_GetObjectItemCaseSensitive(l_pSystem, "routerDrivers");
    if (l_Check.expect(l_pDrivers, "routerDrivers", "an array")) {
        int l_Index = 0;
        const cJSON* l_pDriver = nullptr;
        cJSON_ArrayForEach(l_pDriver, l_pDrivers)
        {
            const std::string l_Path = "routerDrivers[" + std::to_string(l_Index++) + "]";
            if (!cJSON_IsString(l_pDriver) && l_Check.expect(l_pDriver, l_Path, "an object")) {
                l_Check.required(l_pDriver, "name", l_Path + ".", "a text");
                l_Check.member(l_pDriver, "from", l_Path + ".", "a text");
            }
        }
    }
    l_Check.objects(l_pSystem, "faults", "", [](const cJSON*, const std::string&) {});
    const cJSON* l_pBridge = cJSON_GetObjectItemCaseSensitive(l_pSystem, "pciBridge");
    if (l_Check.expect(l_pBridge, "pciBridge", "an object")) {
        l_Check.member(l_pBridge, "library", "pciBridge.", "a text");
        l_Check.member(l_pBridge, "rootBuses", "pciBridge.", "an array");
        l_Check.objects(l_pBridge, "bridges", "pciBridge.", [](const cJSON*, const std::string&) {});
        l_Check.objects(l_pBridge, "faults", "pciBridge.", [](const cJSON*, const std::string&) {});
    }
    cJSON_Delete(l_pSystem);
    if (l_Check.failed()) {
        a_rError = "not a simulated system: " + l_Check.error();
        return false;
    }
    return true;
}

} // namespace nQorSimDisk
