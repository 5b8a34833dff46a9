// Service initialisation: the one-time conversion of the legacy
// identification file and the application of the stored settings. Trigger
// manager core.
#include "source/cTriggerManagerCache.h"

#include <cstdio>
#include <new>

#include <boost/make_shared.hpp>

#include "bindings/pcibridge/cPciBrdWrapper_sc.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "qorapal/tFileSystem.h"
#include "source/BuildChassisIdentifier.h"
#include "source/cForwardingTriggerChassis.h"
#include "source/cThirdPartyApplyStaticRoutesAsync.h"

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

void cTriggerManagerCache::ConvertIdentificationFile()
{
    tStatus l_Status;
    const std::string l_Path = std::string(kDatabaseFolder) + kIdentificationFile;
    cIniFile l_File;
    l_File.open(l_Path.c_str(), kReadOnly, l_Status);
    if (l_Status.isError()) {
        return;
    }
    if (m_Storage->Exists()) {
        DeleteIdentificationFiles(l_Path, l_Status);
        return;
    }
    QOR_CATCH_INTO(l_Status, [&] {
        std::vector<uint8_t> l_Roots;
        boost::shared_ptr<cPciBrdWrapper_sc> l_Bridges;
        {
            tStatusTranslator l_Translator(l_Status);
            l_Bridges = boost::make_shared<cPciBrdWrapper_sc>(l_Translator.json());
            l_Bridges->OpenSession(0, l_Translator.json());
            l_Bridges->GetRootBuses(l_Roots, l_Translator.json());
        }
        std::vector<std::string> l_Sections;
        l_File.getSectionNames(l_Sections, l_Status);
        for (size_t l_Index = 0; l_Index < l_Sections.size() && !l_Status.isError(); ++l_Index) {
            const std::string& l_Section = l_Sections[l_Index];
            unsigned int l_Number = 0;
            char l_After = 0;
            if (std::sscanf(l_Section.c_str(), "Chassis%u%c", &l_Number, &l_After) != 1) {
                continue;
            }
            std::string l_Vendor;
            std::string l_Model;
            l_File.getString(l_Section, "Vendor", l_Vendor, l_Status);
            l_File.getString(l_Section, "Model", l_Model, l_Status);
            if (l_Status.isError()) {
                break;
            }
            l_Vendor = WithoutCommas(l_Vendor);
            l_Model = WithoutCommas(l_Model);

            std::string l_Key;
            std::string l_Serial;
            l_File.getString(l_Section, "SerialNumber", l_Serial, l_Status);
            if (!l_Status.isError()) {
                l_Key = "PXIeChassis(" + l_Serial + ", " + l_Vendor + ", " + l_Model + ")";
            } else {
                l_Status.clear();
                if (!FindEntryBridgeKey(l_File, l_Section, *l_Bridges, l_Roots, l_Vendor, l_Model, l_Key,
                                        l_Status)) {
                    continue; // no root has the bridge; a read or format error ends the loop
                }
            }

            const boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry =
                m_Configuration.GetOrCreateEntry(l_Key.c_str(), l_Status);
            std::vector<int32_t> l_Buses;
            l_File.getIntList(l_Section, "TriggerBusList", l_Buses, l_Status);
            const std::string l_SourceSection = l_Section + "TriggerRoutingSource";
            for (int32_t l_Line = 0; l_Line < 8 && !l_Status.isError(); ++l_Line) {
                const std::string l_KeyName = "PXI_Trig" + std::to_string(l_Line);
                for (size_t l_BusIndex = 0; l_BusIndex < l_Buses.size() && !l_Status.isError(); ++l_BusIndex) {
                    const int32_t l_Bus = l_Buses[l_BusIndex];
                    char l_ReservationSection[34];
                    const int l_Length = std::snprintf(l_ReservationSection, sizeof(l_ReservationSection),
                                                       "Chassis%uTriggerBus%dReservations", l_Number, l_Bus);
                    if (l_Length < 0 || static_cast<size_t>(l_Length) >= sizeof(l_ReservationSection)) {
                        continue; // a section name this long cannot name a reservations section
                    }
                    std::string l_Value;
                    l_File.getString(l_ReservationSection, l_KeyName, l_Value, l_Status);
                    if (l_Status.isError()) {
                        break;
                    }
                    if (l_Value != "dynamic") {
                        l_Entry->AddReservation(tStoredReservation{kStaticLabel, l_Bus, l_Line}, l_Status);
                    }
                    if (l_Value == "routed") {
                        std::string l_Source;
                        l_File.getString(l_SourceSection, l_KeyName, l_Source, l_Status);
                        unsigned int l_SourceBus = 0;
                        if (l_Status.isError() || std::sscanf(l_Source.c_str(), "TriggerBus%u", &l_SourceBus) != 1) {
                            continue; // without a readable source the line stays a plain reservation
                        }
                        const int32_t l_From = static_cast<int64_t>(l_Bus) > static_cast<int64_t>(l_SourceBus)
                                                   ? l_Bus - 1
                                                   : l_Bus + 1;
                        l_Entry->AddRoute(tStoredRoute{l_From, l_Line, l_Bus, l_Line, 0}, l_Status);
                    }
                }
            }
        }
        m_Configuration.Save(l_Status);
    });
    l_File.close();
    DeleteIdentificationFiles(l_Path, l_Status);
}

void cTriggerManagerCache::ApplyStoredStaticSettings()
{
    qorqpxi::ChassisList l_Present;
    try {
        EnsureSession();
        l_Present = m_Session->getChassis();
    } catch (const qorerr::Exception&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // The list may grow while own chassis are created below; walk a copy.
    const std::vector<boost::shared_ptr<iBootPersistentTriggerEntry> > l_Entries = m_Configuration.GetEntries();
    for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : l_Entries) {
        // The failures of one entry (its chassis not present, its identifier
        // not buildable, its settings refused) skip it and are not reported;
        // the other entries are applied all the same.
        try {
            ApplyStoredEntry(*l_Entry, l_Present);
        } catch (const qorerr::Exception&) {
        } catch (const std::bad_alloc&) {
        }
    }
}

void cTriggerManagerCache::ApplyStoredEntry(const iBootPersistentTriggerEntry& a_Entry,
                                            const qorqpxi::ChassisList& a_Present)
{
    // An entry with routes only is not applied.
    if (a_Entry.GetReservations().empty()) {
        return;
    }
    const std::string l_Label = a_Entry.GetReservations().front().clientLabel;
    const std::string l_Key = a_Entry.GetChassisID();
    // An entry of a chassis not present is common (a chassis taken away
    // keeps its entry); it is passed over without a throw.
    const qorqpxi::Chassis* const l_pFound = FindChassisItemIfPresent(a_Present, l_Key);
    if (l_pFound == nullptr) {
        return;
    }
    const boost::shared_ptr<qorqpxi::Chassis> l_Item = boost::make_shared<qorqpxi::Chassis>(*l_pFound);
    const boost::shared_ptr<iChassisIdentifier> l_Identifier = BuildChassisIdentifier(*l_Item);
    if (!l_Identifier) {
        return;
    }
    tStatus l_Status;
    if (!l_Identifier->m_IsQorChassis) {
        const boost::shared_ptr<iTriggerChassis> l_Chassis = boost::make_shared<cForwardingTriggerChassis>(
            m_TriggerManagerWrapper, l_Identifier, m_Configuration, l_Status);
        const boost::shared_ptr<cThirdPartyApplyStaticRoutesAsync> l_Task =
            boost::make_shared<cThirdPartyApplyStaticRoutesAsync>(
                l_Chassis, l_Item->getU32Attribute(qorqpxi::Chassis::kChassisNumber), l_Label);
        m_StaticRouteTasks.push_back(l_Task);
        l_Task->Start(*l_Task, l_Status);
        return;
    }
    // An own chassis already in the table is live: its stored settings were
    // applied when it was created, and applying them again would clear every
    // client's routes in the hardware.
    if (m_Chassis.count(l_Key) != 0) {
        return;
    }
    uint32_t l_Handle = 0;
    CreateChassis(*l_Item, l_Identifier, l_Key, l_Label.c_str(), 1, &l_Handle, l_Status);
    // The handle registered for the stored label is the service's own: no
    // exported call reaches it (a request through its number is refused as
    // through an unknown handle), so nobody can act under the stored label
    // or close it.
    const tHandleTable::iterator l_Own = l_Handle != 0 ? m_Handles.find(l_Handle) : m_Handles.end();
    if (l_Own != m_Handles.end()) {
        l_Own->second.m_OfService = true;
    }
    const tChassisTable::const_iterator l_Created = m_Chassis.find(l_Key);
    if (l_Status.isError() || l_Created == m_Chassis.end()) {
        return;
    }
    l_Created->second->ApplyStaticSettings(l_Status);
    l_Created->second->Close();
    // The open the handle held is given back here, so that the router
    // connection follows the clients' opens alone.
    if (l_Own != m_Handles.end()) {
        l_Own->second.m_HoldsOpen = false;
    }
}

} // namespace nQORPXITRM_4_0_1
