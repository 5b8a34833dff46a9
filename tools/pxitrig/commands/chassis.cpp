// pxitrig chassis: the present chassis as the PXI query library reports
// them. pxitrig tool.
#include "tools/pxitrig/commands/tCommandRunners.h"

#include <cjson/cJSON.h>

#include <ostream>

#include "tools/pxitrig/tJsonOutput.h"

namespace nPxiTrig_1_0 {

namespace {

// Joins the bus numbers with a comma and a space. The separator is left out while the text is
// still empty, so buses 1, 2 and 3 give "1, 2, 3"; an empty list gives "none" rather than a blank
// field.
std::string busList(const std::vector<int32_t>& a_Buses)
{
    std::string l_Text;
    for (const int32_t l_Bus : a_Buses) {
        l_Text += (l_Text.empty() ? "" : ", ") + std::to_string(l_Bus);
    }
    return l_Text.empty() ? "none" : l_Text;
}

// Who carries out the requests of a chassis, as the library decides it.
std::string managedBy(const tChassisInfo& a_Chassis)
{
    // Tested first, so the vendor fields play no part for a maker's chassis.
    if (a_Chassis.m_IsMakers) {
        return "the maker's chassis: this trigger manager keeps its lines";
    }
    // A vendor name of "None", in exactly this spelling, counts the same as an empty one.
    if (a_Chassis.m_VendorName.empty() || a_Chassis.m_VendorName == "None") {
        return "another vendor's chassis without a trigger manager: not supported";
    }
    return "another vendor's chassis: forwarded to " + a_Chassis.m_VendorName + "'s trigger manager " +
           (a_Chassis.m_VendorLibrary.empty() ? std::string("(no library named)") : a_Chassis.m_VendorLibrary);
}

} // namespace

// Works from the catalog alone and opens no chassis. One loop fills the text and the JSON list
// side by side, and emit picks the form to print.
tOutcome runChassis(cTriggerService& a_Session, const tCommand&)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    // Returning here, before the JSON document is created, leaves nothing to free.
    if (!a_Session.catalog().read(l_Code, l_Detail)) {
        return a_Session.report("read the present chassis through the PXI query library", l_Code);
    }
    const std::vector<tChassisInfo>& l_Present = a_Session.catalog().chassis();
    cJSON* const l_pResult = newResult("chassis");
    // The array belongs to l_pResult, so items added to it reach emit with the document, which
    // emit then owns.
    cJSON* const l_pList = cJSON_AddArrayToObject(l_pResult, "chassis");
    std::string l_Text = l_Present.empty() ? "no chassis present\n" : "";
    for (const tChassisInfo& l_Chassis : l_Present) {
        cJSON_AddItemToArray(l_pList, chassisObject(l_Chassis));
        l_Text += "chassis " + std::to_string(l_Chassis.m_Number) + "  " + l_Chassis.m_Key + "\n" +
                  "  manufacturer   " + l_Chassis.m_Manufacturer + "\n" + "  model          " + l_Chassis.m_Model +
                  "\n" + "  trigger buses  " + busList(l_Chassis.m_Buses) + "\n" + "  managed as     " +
                  managedBy(l_Chassis) + "\n";
    }
    a_Session.emit(l_Text, l_pResult);
    return tOutcome{kExitSuccess, 0};
}

} // namespace nPxiTrig_1_0
