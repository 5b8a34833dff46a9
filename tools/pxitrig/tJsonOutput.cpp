// The builder of the tool's JSON documents. pxitrig tool.
#include "tools/pxitrig/tJsonOutput.h"

#include <cjson/cJSON.h>

namespace nPxiTrig_1_0 {

// Builds the tool's JSON as cJSON trees and turns them into text. A command's result starts from
// newResult, which newRequestResult extends with the members of a request; the point and chassis
// builders make smaller trees that can be hung into a larger one. Adding an item hands its
// ownership to the parent, so only the root of a finished tree is to be deleted, and only once.
// printJson leaves the tree alive, so that deletion comes after it.
cJSON* newResult(const char* a_pCommand)
{
    cJSON* const l_pResult = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pResult, "format", kJsonFormat);
    cJSON_AddStringToObject(l_pResult, "command", a_pCommand);
    return l_pResult;
}

cJSON* newRequestResult(const char* a_pCommand, const std::string& a_Name, const tChassisInfo* a_pInfo,
                        const std::string& a_Label, bool a_Persistent)
{
    cJSON* const l_pResult = newResult(a_pCommand);
    if (a_pInfo != nullptr) {
        // "chassis" is a number here but a string in the other branch, which has no "key" either;
        // a reader must test the type before using it.
        cJSON_AddNumberToObject(l_pResult, "chassis", a_pInfo->m_Number);
        cJSON_AddStringToObject(l_pResult, "key", a_pInfo->m_Key.c_str());
    } else {
        cJSON_AddStringToObject(l_pResult, "chassis", a_Name.c_str());
    }
    cJSON_AddStringToObject(l_pResult, "label", a_Label.c_str());
    cJSON_AddBoolToObject(l_pResult, "persistent", a_Persistent ? 1 : 0);
    return l_pResult;
}

cJSON* newStreamLine(const char* a_pMember, cJSON* a_pValue)
{
    cJSON* const l_pLine = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pLine, "format", kJsonFormat);
    cJSON_AddItemToObject(l_pLine, a_pMember, a_pValue);
    return l_pLine;
}

cJSON* linePoint(int32_t a_Bus, int32_t a_Line)
{
    cJSON* const l_pPoint = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pPoint, "bus", a_Bus);
    cJSON_AddNumberToObject(l_pPoint, "line", a_Line);
    return l_pPoint;
}

cJSON* linePoints(const std::vector<int32_t>& a_Buses, const std::vector<int32_t>& a_Lines)
{
    cJSON* const l_pList = cJSON_CreateArray();
    for (size_t l_Index = 0; l_Index < a_Buses.size() && l_Index < a_Lines.size(); ++l_Index) {
        cJSON_AddItemToArray(l_pList, linePoint(a_Buses[l_Index], a_Lines[l_Index]));
    }
    return l_pList;
}

cJSON* chassisObject(const tChassisInfo& a_Chassis)
{
    cJSON* const l_pChassis = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pChassis, "number", a_Chassis.m_Number);
    cJSON_AddStringToObject(l_pChassis, "key", a_Chassis.m_Key.c_str());
    cJSON_AddStringToObject(l_pChassis, "manufacturer", a_Chassis.m_Manufacturer.c_str());
    cJSON_AddStringToObject(l_pChassis, "model", a_Chassis.m_Model.c_str());
    cJSON* const l_pBuses = cJSON_AddArrayToObject(l_pChassis, "triggerBuses");
    for (const int32_t l_Bus : a_Chassis.m_Buses) {
        cJSON_AddItemToArray(l_pBuses, cJSON_CreateNumber(l_Bus));
    }
    // Which slots sit on which segment: which module can reach which lines.
    cJSON* const l_pSegments = cJSON_AddArrayToObject(l_pChassis, "segments");
    for (const int32_t l_Bus : a_Chassis.m_Buses) {
        cJSON* const l_pSegment = cJSON_CreateObject();
        cJSON_AddNumberToObject(l_pSegment, "bus", l_Bus);
        cJSON* const l_pSlots = cJSON_AddArrayToObject(l_pSegment, "slots");
        // Slots count from 1 while m_SlotBuses is indexed from 0, hence the + 1 below: slot buses
        // 1, 1, 2 put slots 1 and 2 under bus 1 and slot 3 under bus 2. A bus without slots keeps
        // an empty list.
        for (size_t l_Slot = 0; l_Slot < a_Chassis.m_SlotBuses.size(); ++l_Slot) {
            if (a_Chassis.m_SlotBuses[l_Slot] == l_Bus) {
                cJSON_AddItemToArray(l_pSlots, cJSON_CreateNumber(static_cast<double>(l_Slot + 1)));
            }
        }
        cJSON_AddItemToArray(l_pSegments, l_pSegment);
    }
    cJSON_AddBoolToObject(l_pChassis, "forwarded", a_Chassis.m_IsMakers ? 0 : 1);
    // The vendor's two members exist only where "forwarded" is true.
    if (!a_Chassis.m_IsMakers) {
        cJSON_AddStringToObject(l_pChassis, "vendor", a_Chassis.m_VendorName.c_str());
        cJSON_AddStringToObject(l_pChassis, "vendorLibrary", a_Chassis.m_VendorLibrary.c_str());
    }
    return l_pChassis;
}

std::string printJson(const cJSON* a_pItem, bool a_Indented)
{
    char* const l_pText = a_Indented ? cJSON_Print(a_pItem) : cJSON_PrintUnformatted(a_pItem);
    // The text is copied before cJSON's buffer is released; a failed print still yields valid
    // JSON, the literal null.
    std::string l_Text = l_pText != nullptr ? l_pText : "null";
    cJSON_free(l_pText);
    return l_Text;
}

} // namespace nPxiTrig_1_0
