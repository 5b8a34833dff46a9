// The one-time conversion of the legacy identification file into the stored
// settings. Trigger manager core.
#include "source/cIdentificationFileConverter.h"

#include <cstdio>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "bindings/pcibridge/cPciBrdWrapper_sc.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "qorapal/tFileSystem.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/iBootPersistentStorage.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"

namespace nQORPXITRM_4_0_1 {

namespace {

using nQorPxiDriverTools_1_0::cIniFile;
using nQorPxiDriverTools_1_0::cSlotPath;
using nQorPciBrdWrapper_15_0::cPciBrdWrapper_sc;

const char* const kDatabaseFolder = "/qor-rt/system/pxi/";
const char* const kIdentificationFile = "pxiident.ini";
const char* const kIdentificationCompanion = "qorpxicfa.loc";
const char* const kStaticLabel = "Qor Static Trigger Settings";
const uint32_t kReadOnly = 1;
const uint32_t kNoBridge = 0xFFFFFFFFu;

std::string WithoutCommas(const std::string& a_Text)
{
    std::string l_Result;
    for (char l_Char : a_Text) {
        if (l_Char != ',') {
            l_Result += l_Char;
        }
    }
    return l_Result;
}

// Deletes the identification file and its companion whatever the
// conversion before it recorded. The caller's status is cleared: a failed
// conversion ends there, and the deletion and the start of the service go
// on; the conversion is never tried again from the same file.
void DeleteIdentificationFiles(const std::string& a_Path, tStatus& a_Status)
{
    nQORAPAL000::removeFile(a_Path.c_str());
    a_Status.clear();
    nQORAPAL000::removeFile((std::string(kDatabaseFolder) + kIdentificationCompanion).c_str());
}

// The key of a chassis section without serial number: the entry bridge
// slot path completed with the root bus under which the PCI bridge library
// finds it. False (status untouched) when no root has the bridge.
bool FindEntryBridgeKey(cIniFile& a_File, const std::string& a_Section, cPciBrdWrapper_sc& a_Bridges,
                        const std::vector<uint8_t>& a_Roots, const std::string& a_Vendor, const std::string& a_Model,
                        std::string& a_rKey, tStatus& a_Status)
{
    std::string l_Text;
    a_File.getString(a_Section, "EntryBridgeSlotPath", l_Text, a_Status);
    cSlotPath l_Path(l_Text.c_str(), a_Status);
    bool l_Found = false;
    for (size_t l_Index = 0; l_Index < a_Roots.size() && !a_Status.isError(); ++l_Index) {
        l_Path.setRoot(a_Roots[l_Index]);
        uint32_t l_Bridge = kNoBridge;
        tJsonStatus l_CallStatus;
        a_Bridges.FindBridgeBySlotPath(l_Path, l_Bridge, l_CallStatus);
        if (l_CallStatus.isError()) {
            continue;
        }
        if (l_Bridge != kNoBridge) {
            l_Found = true;
            break;
        }
    }
    if (!l_Found) {
        return false;
    }
    std::string l_PathText;
    l_Path.toString(l_PathText, a_Status);
    a_rKey = "PXIChassis(" + a_Vendor + ", " + a_Model + ", " + l_PathText + ")";
    return !a_Status.isError();
}

} // namespace

cIdentificationFileConverter::cIdentificationFileConverter(cBootPersistentTriggerConfiguration& a_Configuration,
                                                           iBootPersistentStorage& a_Storage)
    : m_Configuration(a_Configuration), m_Storage(a_Storage)
{
}

void cIdentificationFileConverter::Convert()
{
    tStatus l_Status;
    const std::string l_Path = std::string(kDatabaseFolder) + kIdentificationFile;
    cIniFile l_File;
    l_File.open(l_Path.c_str(), kReadOnly, l_Status);
    if (l_Status.isError()) {
        return;
    }
    if (m_Storage.Exists()) {
        DeleteIdentificationFiles(l_Path, l_Status);
        return;
    }
    QOR_CATCH_INTO(l_Status, [&] { ConvertSections(l_File, l_Status); });
    l_File.close();
    DeleteIdentificationFiles(l_Path, l_Status);
}

void cIdentificationFileConverter::ConvertSections(tIniFile& a_File, tStatus& a_Status)
{
    std::vector<uint8_t> l_Roots;
    boost::shared_ptr<cPciBrdWrapper_sc> l_Bridges;
    {
        tStatusTranslator l_Translator(a_Status);
        l_Bridges = boost::make_shared<cPciBrdWrapper_sc>(l_Translator.json());
        l_Bridges->OpenSession(0, l_Translator.json());
        l_Bridges->GetRootBuses(l_Roots, l_Translator.json());
    }
    std::vector<std::string> l_Sections;
    a_File.getSectionNames(l_Sections, a_Status);
    // The first failure ends the conversion: Save then writes nothing.
    for (size_t l_Index = 0; l_Index < l_Sections.size() && !a_Status.isError(); ++l_Index) {
        ConvertSection(a_File, l_Sections[l_Index], *l_Bridges, l_Roots, a_Status);
    }
    m_Configuration.Save(a_Status);
}

void cIdentificationFileConverter::ConvertSection(tIniFile& a_File, const std::string& a_Section, tBridges& a_Bridges,
                                                  const std::vector<uint8_t>& a_Roots, tStatus& a_Status)
{
    unsigned int l_Number = 0;
    char l_After = 0;
    if (std::sscanf(a_Section.c_str(), "Chassis%u%c", &l_Number, &l_After) != 1) {
        return; // not a chassis section
    }
    std::string l_Vendor;
    std::string l_Model;
    a_File.getString(a_Section, "Vendor", l_Vendor, a_Status);
    a_File.getString(a_Section, "Model", l_Model, a_Status);
    if (a_Status.isError()) {
        return;
    }
    l_Vendor = WithoutCommas(l_Vendor);
    l_Model = WithoutCommas(l_Model);

    std::string l_Key;
    std::string l_Serial;
    a_File.getString(a_Section, "SerialNumber", l_Serial, a_Status);
    if (!a_Status.isError()) {
        l_Key = "PXIeChassis(" + l_Serial + ", " + l_Vendor + ", " + l_Model + ")";
    } else {
        a_Status.clear();
        if (!FindEntryBridgeKey(a_File, a_Section, a_Bridges, a_Roots, l_Vendor, l_Model, l_Key, a_Status)) {
            return; // no root has the bridge; a read or format error ends the conversion
        }
    }

    const boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry =
        m_Configuration.GetOrCreateEntry(l_Key.c_str(), a_Status);
    std::vector<int32_t> l_Buses;
    a_File.getIntList(a_Section, "TriggerBusList", l_Buses, a_Status);
    const std::string l_SourceSection = a_Section + "TriggerRoutingSource";
    // Line by line, all buses of a line before the next line: the stored
    // order follows.
    for (int32_t l_Line = 0; l_Line < 8 && !a_Status.isError(); ++l_Line) {
        for (size_t l_BusIndex = 0; l_BusIndex < l_Buses.size() && !a_Status.isError(); ++l_BusIndex) {
            ConvertLine(a_File, l_Number, l_Buses[l_BusIndex], l_Line, l_SourceSection, *l_Entry, a_Status);
        }
    }
}

void cIdentificationFileConverter::ConvertLine(tIniFile& a_File, unsigned int a_Number, int32_t a_Bus, int32_t a_Line,
                                               const std::string& a_SourceSection,
                                               iBootPersistentTriggerEntry& a_Entry, tStatus& a_Status)
{
    char l_ReservationSection[34];
    const int l_Length = std::snprintf(l_ReservationSection, sizeof(l_ReservationSection),
                                       "Chassis%uTriggerBus%dReservations", a_Number, a_Bus);
    if (l_Length < 0 || static_cast<size_t>(l_Length) >= sizeof(l_ReservationSection)) {
        return; // a section name this long cannot name a reservations section
    }
    const std::string l_KeyName = "PXI_Trig" + std::to_string(a_Line);
    std::string l_Value;
    a_File.getString(l_ReservationSection, l_KeyName, l_Value, a_Status);
    if (a_Status.isError()) {
        return;
    }
    if (l_Value != "dynamic") {
        a_Entry.AddReservation(tStoredReservation{kStaticLabel, a_Bus, a_Line}, a_Status);
    }
    if (l_Value != "routed") {
        return;
    }
    std::string l_Source;
    a_File.getString(a_SourceSection, l_KeyName, l_Source, a_Status);
    unsigned int l_SourceBus = 0;
    if (a_Status.isError() || std::sscanf(l_Source.c_str(), "TriggerBus%u", &l_SourceBus) != 1) {
        return; // without a readable source the line stays a plain reservation
    }
    const int32_t l_From =
        static_cast<int64_t>(a_Bus) > static_cast<int64_t>(l_SourceBus) ? a_Bus - 1 : a_Bus + 1;
    a_Entry.AddRoute(tStoredRoute{l_From, a_Line, a_Bus, a_Line, 0}, a_Status);
}

} // namespace nQORPXITRM_4_0_1
