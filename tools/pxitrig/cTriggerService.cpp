// Carrying out the tool's commands through the loaded library. pxitrig tool.
#include "tools/pxitrig/cTriggerService.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

#include "tools/pxitrig/cLineMatrix.h"
#include "tools/pxitrig/cStoredSettings.h"
#include "tools/pxitrig/tCodeTable.h"

namespace nPxiTrig_1_0 {

namespace {

const char kStoredNote[] = "; stored for the next boot";

std::string quoted(const std::string& a_Text)
{
    return "\"" + a_Text + "\"";
}

std::string lineName(int32_t a_Bus, int32_t a_Line)
{
    return std::to_string(a_Bus) + "." + std::to_string(a_Line);
}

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
    if (a_Chassis.m_IsMakers) {
        return "the maker's chassis: this trigger manager keeps its lines";
    }
    if (a_Chassis.m_VendorName.empty() || a_Chassis.m_VendorName == "None") {
        return "another vendor's chassis without a trigger manager: not supported";
    }
    return "another vendor's chassis: forwarded to " + a_Chassis.m_VendorName + "'s trigger manager " +
           (a_Chassis.m_VendorLibrary.empty() ? std::string("(no library named)") : a_Chassis.m_VendorLibrary);
}

// Parses BUS.LINE words from a_First on; false with the bad word.
bool parseLines(const std::vector<std::string>& a_Words, size_t a_First, std::vector<int32_t>& a_rBuses,
                std::vector<int32_t>& a_rLines, std::string& a_rBad)
{
    for (size_t l_Index = a_First; l_Index < a_Words.size(); ++l_Index) {
        int32_t l_Bus = 0;
        int32_t l_Line = 0;
        if (!parseLine(a_Words[l_Index], l_Bus, l_Line)) {
            a_rBad = a_Words[l_Index];
            return false;
        }
        a_rBuses.push_back(l_Bus);
        a_rLines.push_back(l_Line);
    }
    return true;
}

std::string lineList(const std::vector<int32_t>& a_Buses, const std::vector<int32_t>& a_Lines)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Buses.size(); ++l_Index) {
        l_Text += (l_Index == 0 ? "" : " ") + lineName(a_Buses[l_Index], a_Lines[l_Index]);
    }
    return l_Text;
}

} // namespace

cTriggerService::cTriggerService(const cTriggerLibrary& a_Library, cSimulatedDisk* a_pDisk, std::ostream& a_Out,
                                 std::ostream& a_Err)
    : m_Library(a_Library), m_pDisk(a_pDisk), m_Out(a_Out), m_Err(a_Err), m_Started(false)
{
}

cTriggerService::~cTriggerService()
{
    stop();
}

bool cTriggerService::start(int32_t& a_rCode)
{
    a_rCode = m_Library.InitializeService();
    if (a_rCode < 0) {
        report("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode);
        // A failed initialisation leaves nothing to finalise; finalising is
        // harmless all the same.
        m_Library.FinalizeService();
        return false;
    }
    if (a_rCode > 0) {
        report("initialise the service (QORPXI_ChassisTrig_InitializeService)", a_rCode);
    }
    m_Library.StartService();
    m_Started = true;
    return true;
}

void cTriggerService::stop()
{
    if (m_Started) {
        m_Library.StopService();
        m_Library.FinalizeService();
        m_Started = false;
    }
}

tOutcome cTriggerService::report(const std::string& a_What, int32_t a_Code)
{
    m_Out.flush();
    m_Err << "pxitrig: " << (a_Code > 0 ? "warning: " : "") << (m_Context.empty() ? "" : m_Context + ": ") << a_What
          << ": " << describeCode(a_Code) << "\n";
    m_Err.flush();
    return tOutcome{a_Code < 0 ? kExitCallFailed : kExitSuccess, a_Code < 0 ? a_Code : 0};
}

void cTriggerService::note(const std::string& a_Text)
{
    m_Out.flush();
    m_Err << "pxitrig: note: " << a_Text << "\n";
    m_Err.flush();
}

tOutcome cTriggerService::usage(const std::string& a_Text)
{
    m_Out.flush();
    m_Err << "pxitrig: " << (m_Context.empty() ? "" : m_Context + ": ") << a_Text << "\n";
    m_Err.flush();
    return tOutcome{kExitUsage, 0};
}

const tChassisInfo* cTriggerService::lookUp(const std::string& a_Name)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        return nullptr;
    }
    return m_Catalog.find(a_Name);
}

std::string cTriggerService::chassisName(const std::string& a_Name, const tChassisInfo* a_pInfo) const
{
    uint32_t l_Number = 0;
    if (a_pInfo != nullptr) {
        return "chassis " + std::to_string(a_pInfo->m_Number);
    }
    return cChassisCatalog::parseNumber(a_Name, l_Number) ? "chassis " + a_Name : "chassis " + quoted(a_Name);
}

int32_t cTriggerService::open(const std::string& a_Name, const tChassisInfo* a_pInfo, const std::string& a_Label,
                              bool a_Persistent, uint32_t& a_rHandle)
{
    a_rHandle = 0;
    uint32_t l_Number = 0;
    int32_t l_Code = 0;
    if (!a_Persistent && cChassisCatalog::parseNumber(a_Name, l_Number)) {
        l_Code = m_Library.OpenChassis(l_Number, a_Label.c_str(), &a_rHandle);
    } else {
        // The extension open takes the chassis key; a number that no present
        // chassis has is passed as it stands, and the library refuses it.
        const std::string l_Key = a_pInfo != nullptr ? a_pInfo->m_Key : a_Name;
        l_Code = m_Library.OpenChassisById(l_Key.c_str(), a_Label.c_str(), &a_rHandle, a_Persistent ? 1u : 0u);
    }
    if (l_Code != 0) {
        report("open " + chassisName(a_Name, a_pInfo) + " for " + quoted(a_Label), l_Code);
    }
    if (l_Code < 0 && a_pInfo != nullptr && !a_pInfo->m_IsMakers) {
        if (l_Code == kPXISA_ErrorUnsupported && !a_Persistent) {
            note(chassisName(a_Name, a_pInfo) + " is another vendor's chassis: it opens only with --persistent, "
                                                "and every request there is stored for the next boot");
        } else if (l_Code == kQorPxiTrm_ErrorNotInitialized) {
            note("the stored settings of another vendor's chassis are applied by a background task from 30 s "
                 "after the start; the chassis is busy until then");
        }
    }
    return l_Code;
}

tOutcome cTriggerService::execute(const tCommand& a_Command)
{
    const std::string l_Name = a_Command.m_pEntry->m_pName;
    if (a_Command.m_Help) {
        m_Out << commandHelp(*a_Command.m_pEntry);
        return tOutcome{kExitSuccess, 0};
    }
    if (l_Name == "help") {
        if (a_Command.m_Arguments.empty()) {
            m_Out << generalHelp();
            return tOutcome{kExitSuccess, 0};
        }
        const tCommandEntry* l_pEntry = findCommandEntry(a_Command.m_Arguments[0]);
        if (l_pEntry == nullptr) {
            return usage("unknown command '" + a_Command.m_Arguments[0] + "'");
        }
        m_Out << commandHelp(*l_pEntry);
        return tOutcome{kExitSuccess, 0};
    }
    if (l_Name == "codes") {
        return listCodes();
    }
    if (!m_Started) {
        return report(a_Command.m_Text, kQorPxiTrm_ErrorNotInitialized);
    }
    if (l_Name == "chassis") {
        return listChassis(a_Command);
    }
    if (l_Name == "show") {
        return show(a_Command);
    }
    if (l_Name == "reserve") {
        return reserve(a_Command);
    }
    if (l_Name == "release") {
        return release(a_Command);
    }
    if (l_Name == "route") {
        return route(a_Command);
    }
    if (l_Name == "unroute") {
        return unroute(a_Command);
    }
    if (l_Name == "clear") {
        return clear(a_Command);
    }
    if (l_Name == "reboot") {
        return reboot();
    }
    return usage(l_Name + " cannot be used here");
}

tOutcome cTriggerService::listCodes()
{
    size_t l_Count = 0;
    const tCodeInfo* l_pCodes = codeTable(l_Count);
    size_t l_Width = 0;
    for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
        l_Width = std::max(l_Width, std::string(l_pCodes[l_Index].m_pName).size());
    }
    for (size_t l_Index = 0; l_Index < l_Count; ++l_Index) {
        std::string l_Value = std::to_string(l_pCodes[l_Index].m_Value);
        std::string l_Name = l_pCodes[l_Index].m_pName;
        m_Out << std::string(l_Value.size() < 7 ? 7 - l_Value.size() : 0, ' ') << l_Value << "  " << l_Name
              << std::string(l_Width - l_Name.size(), ' ') << "  " << l_pCodes[l_Index].m_pMeaning << "\n";
    }
    return tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::listChassis(const tCommand& a_Command)
{
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        return report("read the present chassis through the PXI query library", l_Code);
    }
    if (a_Command.m_Json) {
        cJSON* l_pList = cJSON_CreateArray();
        for (const tChassisInfo& l_Chassis : m_Catalog.chassis()) {
            cJSON* l_pChassis = cJSON_CreateObject();
            cJSON_AddNumberToObject(l_pChassis, "number", l_Chassis.m_Number);
            cJSON_AddStringToObject(l_pChassis, "key", l_Chassis.m_Key.c_str());
            cJSON_AddStringToObject(l_pChassis, "manufacturer", l_Chassis.m_Manufacturer.c_str());
            cJSON_AddStringToObject(l_pChassis, "model", l_Chassis.m_Model.c_str());
            cJSON* l_pBuses = cJSON_AddArrayToObject(l_pChassis, "triggerBuses");
            for (const int32_t l_Bus : l_Chassis.m_Buses) {
                cJSON_AddItemToArray(l_pBuses, cJSON_CreateNumber(l_Bus));
            }
            cJSON_AddBoolToObject(l_pChassis, "forwarded", l_Chassis.m_IsMakers ? 0 : 1);
            if (!l_Chassis.m_IsMakers) {
                cJSON_AddStringToObject(l_pChassis, "vendor", l_Chassis.m_VendorName.c_str());
                cJSON_AddStringToObject(l_pChassis, "vendorLibrary", l_Chassis.m_VendorLibrary.c_str());
            }
            cJSON_AddItemToArray(l_pList, l_pChassis);
        }
        char* l_pText = cJSON_Print(l_pList);
        m_Out << (l_pText != nullptr ? l_pText : "[]") << "\n";
        cJSON_free(l_pText);
        cJSON_Delete(l_pList);
        return tOutcome{kExitSuccess, 0};
    }
    if (m_Catalog.chassis().empty()) {
        m_Out << "no chassis present\n";
    }
    for (const tChassisInfo& l_Chassis : m_Catalog.chassis()) {
        m_Out << "chassis " << l_Chassis.m_Number << "  " << l_Chassis.m_Key << "\n"
              << "  manufacturer   " << l_Chassis.m_Manufacturer << "\n"
              << "  model          " << l_Chassis.m_Model << "\n"
              << "  trigger buses  " << busList(l_Chassis.m_Buses) << "\n"
              << "  managed as     " << managedBy(l_Chassis) << "\n";
    }
    return tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::show(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    int32_t l_Code = 0;
    std::string l_Detail;
    if (!m_Catalog.read(l_Code, l_Detail)) {
        return report("read the present chassis through the PXI query library", l_Code);
    }
    const tChassisInfo* l_pInfo = m_Catalog.find(l_Name);
    // Another vendor's chassis opens only through the extension open with
    // option 1; reading lines stores nothing.
    const bool l_Persistent = l_pInfo != nullptr && !l_pInfo->m_IsMakers;
    uint32_t l_Handle = 0;
    l_Code = open(l_Name, l_pInfo, kDefaultLabel, l_Persistent, l_Handle);
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    if (l_pInfo == nullptr) {
        m_Library.CloseChassis(l_Handle);
        return report("find " + chassisName(l_Name, l_pInfo) + " among the present chassis",
                      kPXISA_ErrorInvalidParameter);
    }
    cStoredSettings l_Stored;
    l_Stored.read(l_pInfo->m_Key);
    cLineMatrix l_Matrix;
    l_Matrix.read(m_Library, l_Handle, l_pInfo->m_Buses, l_Stored);
    m_Library.CloseChassis(l_Handle);
    m_Out << (a_Command.m_Json ? l_Matrix.renderJson(*l_pInfo, l_Stored) : l_Matrix.renderText(*l_pInfo, l_Stored));
    if (l_Matrix.firstError() < 0) {
        return report("read the lines of " + chassisName(l_Name, l_pInfo) + " (PXISA_ChassisTrig_GetLineInformation)",
                      l_Matrix.firstError());
    }
    return tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::reserve(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    uint32_t l_Handle = 0;
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Handle);
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    int32_t l_FailedIndex = -1;
    if (l_Buses.size() == 1) {
        l_Code = m_Library.SetReservation(l_Handle, l_Buses[0], l_Lines[0], 1);
    } else {
        l_Code = m_Library.SetReservationMultiple(l_Handle, static_cast<int32_t>(l_Buses.size()), l_Buses.data(),
                                                  l_Lines.data(), &l_FailedIndex);
    }
    m_Library.CloseChassis(l_Handle);
    const std::string l_Where =
        lineList(l_Buses, l_Lines) + " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label);
    if (l_Code < 0) {
        std::string l_At;
        if (l_Buses.size() > 1 && l_FailedIndex >= 0 && static_cast<size_t>(l_FailedIndex) < l_Buses.size()) {
            l_At = " (refused at " + lineName(l_Buses[l_FailedIndex], l_Lines[l_FailedIndex]) + ")";
        }
        return report("reserve " + l_Where + l_At, l_Code);
    }
    m_Out << "reserved " << l_Where << (a_Command.m_Persistent ? kStoredNote : "") << "\n";
    return l_Code > 0 ? report("reserve " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::release(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    uint32_t l_Handle = 0;
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Handle);
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    size_t l_Done = 0;
    for (; l_Done < l_Buses.size(); ++l_Done) {
        l_Code = m_Library.SetReservation(l_Handle, l_Buses[l_Done], l_Lines[l_Done], 0);
        if (l_Code < 0) {
            break;
        }
    }
    m_Library.CloseChassis(l_Handle);
    const std::string l_Suffix = " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label);
    if (l_Done > 0) {
        const std::vector<int32_t> l_DoneBuses(l_Buses.begin(), l_Buses.begin() + l_Done);
        const std::vector<int32_t> l_DoneLines(l_Lines.begin(), l_Lines.begin() + l_Done);
        m_Out << "released " << lineList(l_DoneBuses, l_DoneLines) << l_Suffix
              << (a_Command.m_Persistent ? "; removed from the stored settings" : "") << "\n";
    }
    if (l_Code < 0) {
        return report("release " + lineName(l_Buses[l_Done], l_Lines[l_Done]) + l_Suffix, l_Code);
    }
    return tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::route(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    uint32_t l_Handle = 0;
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Handle);
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    if (a_Command.m_HasMode) {
        l_Code = m_Library.SetRouteExtended(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1],
                                            a_Command.m_Mode);
    } else {
        l_Code = m_Library.SetRoute(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1]);
    }
    m_Library.CloseChassis(l_Handle);
    const std::string l_Where = lineName(l_Buses[0], l_Lines[0]) + " -> " + lineName(l_Buses[1], l_Lines[1]) +
                                " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label) +
                                (a_Command.m_HasMode ? " in mode " + std::to_string(a_Command.m_Mode) : "");
    if (l_Code < 0) {
        return report("route " + l_Where, l_Code);
    }
    m_Out << "routed " << l_Where << (a_Command.m_Persistent ? kStoredNote : "") << "\n";
    return l_Code > 0 ? report("route " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::unroute(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    std::vector<int32_t> l_Buses;
    std::vector<int32_t> l_Lines;
    std::string l_Bad;
    if (!parseLines(a_Command.m_Arguments, 1, l_Buses, l_Lines, l_Bad)) {
        return usage("'" + l_Bad + "' is not BUS.LINE");
    }
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    uint32_t l_Handle = 0;
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Handle);
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    std::string l_Where;
    if (l_Buses.size() == 2) {
        l_Code = m_Library.ClearRouteExtended(l_Handle, l_Buses[0], l_Lines[0], l_Buses[1], l_Lines[1]);
        l_Where = lineName(l_Buses[0], l_Lines[0]) + " -> " + lineName(l_Buses[1], l_Lines[1]);
    } else {
        l_Code = m_Library.ClearRoute(l_Handle, l_Buses[0], l_Lines[0]);
        l_Where = "every route into " + lineName(l_Buses[0], l_Lines[0]);
    }
    m_Library.CloseChassis(l_Handle);
    l_Where += " on " + chassisName(l_Name, l_pInfo) + " for " + quoted(a_Command.m_Label);
    if (l_Code < 0) {
        return report("unroute " + l_Where, l_Code);
    }
    m_Out << "unrouted " << l_Where << (a_Command.m_Persistent ? "; removed from the stored settings" : "") << "\n";
    return l_Code > 0 ? report("unroute " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::clear(const tCommand& a_Command)
{
    const std::string& l_Name = a_Command.m_Arguments[0];
    const tChassisInfo* l_pInfo = lookUp(l_Name);
    uint32_t l_Handle = 0;
    int32_t l_Code = open(l_Name, l_pInfo, a_Command.m_Label, a_Command.m_Persistent, l_Handle);
    if (l_Code < 0) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    l_Code = m_Library.ClearAllRoutesAndReservations(l_Handle);
    m_Library.CloseChassis(l_Handle);
    const std::string l_Where =
        "every route and reservation of " + quoted(a_Command.m_Label) + " on " + chassisName(l_Name, l_pInfo);
    if (l_Code < 0) {
        return report("clear " + l_Where, l_Code);
    }
    m_Out << "cleared " << l_Where << (a_Command.m_Persistent ? "; the chassis' stored settings are cleared" : "")
          << "\n";
    return l_Code > 0 ? report("clear " + l_Where, l_Code) : tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::reboot()
{
    stop();
    if (m_pDisk != nullptr) {
        std::string l_Error;
        if (!m_pDisk->reloadStandIns(l_Error)) {
            m_Out.flush();
            m_Err << "pxitrig: " << l_Error << "\n";
            return tOutcome{kExitCallFailed, kQorPxiTrm_ErrorInvalidParameter};
        }
    }
    int32_t l_Code = 0;
    if (!start(l_Code)) {
        return tOutcome{kExitCallFailed, l_Code};
    }
    m_Out << "rebooted: the service was finalised and initialised again\n";
    return tOutcome{kExitSuccess, 0};
}

tOutcome cTriggerService::runScript(std::istream& a_Script, const std::string& a_Name)
{
    tOutcome l_Result{kExitSuccess, 0};
    std::string l_Line;
    unsigned l_Number = 0;
    while (std::getline(a_Script, l_Line)) {
        ++l_Number;
        m_Context = a_Name + ":" + std::to_string(l_Number);
        std::vector<std::string> l_Words;
        std::string l_Error;
        tOutcome l_Outcome{kExitSuccess, 0};
        tCommand l_Command;
        if (!splitLine(l_Line, l_Words, l_Error)) {
            l_Outcome = usage(l_Error);
        } else if (l_Words.empty()) {
            continue;
        } else if (!parseCommand(l_Words, l_Command, l_Error)) {
            m_Out << "> " << l_Line << "\n";
            l_Outcome = usage(l_Error);
        } else if (!l_Command.m_pEntry->m_InScript) {
            m_Out << "> " << l_Command.m_Text << "\n";
            l_Outcome = usage(l_Command.m_Text + ": not a command of a script");
        } else {
            m_Out << "> " << l_Command.m_Text << "\n";
            l_Outcome = execute(l_Command);
        }
        if (l_Outcome.m_Exit > l_Result.m_Exit) {
            l_Result.m_Exit = l_Outcome.m_Exit;
        }
        if (l_Result.m_Code == 0) {
            l_Result.m_Code = l_Outcome.m_Code;
        }
    }
    m_Context.clear();
    m_Out.flush();
    return l_Result;
}

} // namespace nPxiTrig_1_0
