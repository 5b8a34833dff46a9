// Reading the storage file with cJSON, in binary and without the library's
// objects: the tool only looks at what is stored. pxitrig tool.
#include "tools/pxitrig/cStoredSettings.h"

#include <cjson/cJSON.h>

#include <fstream>
#include <sstream>

#include "qorapal/tFileSystem.h"

namespace nPxiTrig_1_0 {

// Reads one chassis' stored reservations and routes out of the library's JSON file and answers
// lookups by line. read clears the previous result, finds the chassis' entry and fills both lists;
// integerMember and pointMember check the values on the way. reservationOf and routeInto search
// those lists, and read itself uses them to drop a second record for the same line. A missing file
// gives empty lists and no problem text.
const char* const cStoredSettings::kSystemPath = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json";

namespace {

// A JSON number that is a 32-bit integer.
bool integerMember(const cJSON* a_pObject, const char* a_pName, int32_t& a_rValue)
{
    // cJSON_GetObjectItem compares names without regard to case and returns null for an absent
    // member, which cJSON_IsNumber turns into false.
    const cJSON* l_pItem = cJSON_GetObjectItem(a_pObject, a_pName);
    if (!cJSON_IsNumber(l_pItem)) {
        return false;
    }
    const double l_Value = l_pItem->valuedouble;
    // The range test comes before the cast because converting a double outside int32_t is
    // undefined behaviour. Written as a negated range, it also refuses NaN.
    if (!(l_Value >= -2147483648.0 && l_Value <= 2147483647.0)) {
        return false;
    }
    a_rValue = static_cast<int32_t>(l_Value);
    return true;
}

bool pointMember(const cJSON* a_pObject, const char* a_pName, int32_t& a_rBus, int32_t& a_rLine)
{
    const cJSON* l_pPoint = cJSON_GetObjectItem(a_pObject, a_pName);
    // a_rLine may already be written when "Bus" fails, so use the outputs only after true; read
    // drops the whole record otherwise.
    return cJSON_IsObject(l_pPoint) && integerMember(l_pPoint, "Line", a_rLine) &&
           integerMember(l_pPoint, "Bus", a_rBus);
}

} // namespace

void cStoredSettings::read(const std::string& a_ChassisKey)
{
    // Everything from an earlier read goes first, so pointers handed out by reservationOf and
    // routeInto do not outlive a new read.
    m_Reservations.clear();
    m_Routes.clear();
    m_Problem.clear();

    const std::string l_Path = nQORAPAL000::mapPath(kSystemPath);
    std::ifstream l_Stream(l_Path.c_str(), std::ios::binary);
    if (!l_Stream) {
        return;
    }
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    std::string l_Text = l_Content.str();
    // Drops a UTF-8 byte order mark, which is not part of the JSON text. A file shorter than three
    // bytes simply compares unequal.
    if (l_Text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        l_Text.erase(0, 3);
    }
    cJSON* l_pDocument = cJSON_Parse(l_Text.c_str());
    // Covers a parse failure too: cJSON_Parse then returns null, which is no object and which
    // cJSON_Delete accepts.
    if (!cJSON_IsObject(l_pDocument)) {
        cJSON_Delete(l_pDocument);
        m_Problem = "the storage file is not a JSON object";
        return;
    }
    const cJSON* l_pEntries = cJSON_GetObjectItem(l_pDocument, "ChassisTriggerEntry");
    const cJSON* l_pEntry = nullptr;
    // Leaves l_pEntry at the first match, or null when the loop runs out. A null list is passed
    // over without a step.
    cJSON_ArrayForEach(l_pEntry, l_pEntries)
    {
        const cJSON* l_pId = cJSON_GetObjectItem(l_pEntry, "ChassisID");
        if (cJSON_IsString(l_pId) && a_ChassisKey == l_pId->valuestring) {
            break;
        }
    }
    const cJSON* l_pReservations = l_pEntry != nullptr ? cJSON_GetObjectItem(l_pEntry, "Reservations") : nullptr;
    const cJSON* l_pRoutes = l_pEntry != nullptr ? cJSON_GetObjectItem(l_pEntry, "Routes") : nullptr;
    const cJSON* l_pItem = nullptr;
    cJSON_ArrayForEach(l_pItem, l_pReservations)
    {
        tStoredReservationRecord l_Record;
        const cJSON* l_pLabel = cJSON_GetObjectItem(l_pItem, "ClientLabel");
        if (!cJSON_IsString(l_pLabel) || !integerMember(l_pItem, "Line", l_Record.m_Line) ||
            !integerMember(l_pItem, "Bus", l_Record.m_Bus)) {
            m_Problem = "a stored reservation is malformed";
            continue;
        }
        l_Record.m_Label = l_pLabel->valuestring;
        // The first record of a line wins; a later one for the same bus and line is ignored
        // without a problem text.
        if (reservationOf(l_Record.m_Bus, l_Record.m_Line) == nullptr) {
            m_Reservations.push_back(l_Record);
        }
    }
    cJSON_ArrayForEach(l_pItem, l_pRoutes)
    {
        tStoredRouteRecord l_Record;
        if (!integerMember(l_pItem, "Flag", l_Record.m_Mode) ||
            !pointMember(l_pItem, "Source", l_Record.m_SourceBus, l_Record.m_SourceLine) ||
            !pointMember(l_pItem, "Destination", l_Record.m_DestinationBus, l_Record.m_DestinationLine)) {
            m_Problem = "a stored route is malformed";
            continue;
        }
        // A mode 1 route is skipped before it can occupy its destination, so a later route of
        // another mode into that line is still kept.
        if (l_Record.m_Mode != 1 && routeInto(l_Record.m_DestinationBus, l_Record.m_DestinationLine) == nullptr) {
            m_Routes.push_back(l_Record);
        }
    }
    cJSON_Delete(l_pDocument);
}

const tStoredReservationRecord* cStoredSettings::reservationOf(int32_t a_Bus, int32_t a_Line) const
{
    for (const tStoredReservationRecord& l_Record : m_Reservations) {
        if (l_Record.m_Bus == a_Bus && l_Record.m_Line == a_Line) {
            return &l_Record;
        }
    }
    return nullptr;
}

const tStoredRouteRecord* cStoredSettings::routeInto(int32_t a_Bus, int32_t a_Line) const
{
    for (const tStoredRouteRecord& l_Record : m_Routes) {
        if (l_Record.m_DestinationBus == a_Bus && l_Record.m_DestinationLine == a_Line) {
            return &l_Record;
        }
    }
    return nullptr;
}

} // namespace nPxiTrig_1_0
