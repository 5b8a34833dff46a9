// Fuzz target: up to four chassis description files (the input split at
// lines "----") in the description folder, admitted and looked up by the
// device database. Test support of the fuzz targets.
#include <string>
#include <vector>

#include "fuzz/tFuzzDisk.h"
#include "fuzz/tFuzzTargets.h"
#include "pxiHardwareDatabase/cChassisDescIni.h"
#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "qorpxitrm.h"

namespace nQorFuzz {

namespace {

using nQorPxiDriverTools_1_0::cChassisDescIni;
using nQorPxiDriverTools_1_0::cIniFile;
using nQorPxiDriverTools_1_0::cPxiDeviceDbManager;
using nQorPxiDriverTools_1_0::iIniFile;
using nQorPxiDriverTools_1_0::iPxiDeviceIni;

// Checks the device database against a second, simpler reading of the same files. The input is
// split into files, which are written to an emptied folder; each is read directly through cIniFile
// to work out what the database should make of it, and then a new database is asked for the pairs
// found. Results travel as strings: an empty one means the check passed, and the first message
// stops the remaining lookups and is returned.
const char kFolder[] = "qor-rt/system/pxi/chassis";
const size_t kMaxFiles = 4;

// The two flags are worked out separately: a file without "TriggerBusList" can still have the
// pair, and is then looked up without having to be found. The strings count only when m_HasPair is
// set.
struct tFileFacts {
    bool m_Admitted;  // opens and its "Chassis" section has "TriggerBusList"
    bool m_HasPair;   // and "Vendor" and "Model"
    std::string m_Vendor;
    std::string m_Model;
};

std::vector<std::string> splitFiles(const std::string& a_Input)
{
    std::vector<std::string> l_Files;
    size_t l_Start = 0;
    // At most three splits are made, so any further separator stays inside the fourth file as
    // ordinary text.
    while (l_Files.size() + 1 < kMaxFiles) {
        const size_t l_Separator = a_Input.find("\n----\n", l_Start);
        if (l_Separator == std::string::npos) {
            break;
        }
        // The part keeps the newline that ends its last line, and the next starts after the six
        // separator characters. For "a\n----\nb" the separator is at 1, giving "a\n" and, from
        // position 7, "b".
        l_Files.push_back(a_Input.substr(l_Start, l_Separator + 1 - l_Start));
        l_Start = l_Separator + 6;
    }
    // Runs for empty input too, so there is always at least one file, if only an empty one.
    l_Files.push_back(a_Input.substr(l_Start));
    return l_Files;
}

// What the database's admission rules make of one file, worked out with
// the INI file directly.
tFileFacts factsOf(const std::string& a_SystemPath)
{
    tFileFacts l_Facts = {false, false, std::string(), std::string()};
    cIniFile l_File;
    tStatus l_Status;
    l_File.open(a_SystemPath.c_str(), iIniFile::kModeReadOnly, l_Status);
    if (l_Status.isError()) {
        return l_Facts;
    }
    l_Facts.m_Admitted = l_File.keyExists("Chassis", "TriggerBusList", l_Status) && !l_Status.isError();
    // A status of its own keeps trouble with "TriggerBusList" from spoiling the reading of the
    // pair.
    tStatus l_PairStatus;
    l_File.getString("Chassis", "Vendor", l_Facts.m_Vendor, l_PairStatus);
    l_File.getString("Chassis", "Model", l_Facts.m_Model, l_PairStatus);
    l_Facts.m_HasPair = !l_PairStatus.isError();
    return l_Facts;
}

// One lookup, checked: a description found has exactly the pair asked for.
std::string lookUp(cPxiDeviceDbManager& a_Database, const std::string& a_Vendor, const std::string& a_Model,
                   bool a_MustFind)
{
    // A marker that is neither null nor the address of a description, used to tell whether the
    // lookup wrote its output. It is only compared, never dereferenced.
    iPxiDeviceIni* const kUntouched = reinterpret_cast<iPxiDeviceIni*>(&a_Database);
    iPxiDeviceIni* l_pFound = kUntouched;
    tStatus l_Status;
    a_Database.lookupChassisDescription(a_Vendor, a_Model, l_pFound, l_Status);
    if (l_Status.isError()) {
        // These three codes are the accepted ways to find nothing; any other error is reported,
        // even when the description need not exist.
        if (l_Status.code != kQorDb_ErrorDescriptionNotFound && l_Status.code != kQorIni_ErrorKeyNotFound && l_Status.code != kQorFs_ErrorSearchFailed) {
            return "lookup recorded " + std::to_string(l_Status.code);
        }
        if (l_pFound != kUntouched) {
            return "a failed lookup changed its output";
        }
        if (a_MustFind) {
            return "the admitted description (" + a_Vendor + ", " + a_Model + ") is not found: " +
                   std::to_string(l_Status.code);
        }
        return std::string();
    }
    if (l_pFound == kUntouched || l_pFound == nullptr) {
        return "a successful lookup gave no description";
    }
    std::string l_Vendor;
    std::string l_Model;
    tStatus l_ReadStatus;
    l_pFound->getVendor(l_Vendor, l_ReadStatus);
    l_pFound->getModel(l_Model, l_ReadStatus);
    if (l_ReadStatus.isError() || l_Vendor != a_Vendor || l_Model != a_Model) {
        return "lookup of (" + a_Vendor + ", " + a_Model + ") found (" + l_Vendor + ", " + l_Model + ")";
    }
    cChassisDescIni* const l_pChassis = dynamic_cast<cChassisDescIni*>(l_pFound);
    if (l_pChassis == nullptr) {
        return "the description found is not a chassis description";
    }
    // Starts at a value other than 0, so a failing call that leaves the output alone is reported
    // as well: failure has to store 0.
    int32_t l_Arch = -1;
    tStatus l_ArchStatus;
    l_pChassis->getChassisArch(l_Arch, l_ArchStatus);
    if (l_ArchStatus.isError() && l_Arch != 0) {
        return "getChassisArch failed but stored " + std::to_string(l_Arch);
    }
    std::string l_Router;
    tStatus l_RouterStatus;
    // Neither text nor status is checked, because the key may be absent; the read only has to
    // complete.
    l_pChassis->getString("Chassis", "QorTriggerRouter", l_Router, l_RouterStatus);
    tStatus l_ChangeStatus;
    l_pChassis->setString("Chassis", "QorTriggerRouter", std::string("changed"), l_ChangeStatus);
    // Success is a finding too, since only the read-only error is accepted.
    if (l_ChangeStatus.code != kQorIni_ErrorReadOnly) {
        return "a description accepted a change: " + std::to_string(l_ChangeStatus.code);
    }
    return std::string();
}

} // namespace

std::string fuzzChassisDescriptions(const uint8_t* a_pData, size_t a_Size)
{
    const tFuzzDisk& l_Disk = tFuzzDisk::instance();
    l_Disk.emptyFolder(kFolder);
    const std::vector<std::string> l_Files =
        splitFiles(std::string(reinterpret_cast<const char*>(a_pData), a_Size));
    std::vector<tFileFacts> l_Facts;
    // A single admitted file without the pair clears this for the whole run, and from then on no
    // lookup is required to find its file.
    bool l_AllAdmittedHavePairs = true;
    for (size_t l_Index = 0; l_Index < l_Files.size(); ++l_Index) {
        const std::string l_Name = "desc" + std::to_string(l_Index) + ".ini";
        l_Disk.writeFile(std::string(kFolder) + "/" + l_Name, l_Files[l_Index]);
        l_Facts.push_back(factsOf("/qor-rt/system/pxi/chassis/" + l_Name));
        if (l_Facts.back().m_Admitted && !l_Facts.back().m_HasPair) {
            l_AllAdmittedHavePairs = false;
        }
    }

    tStatus l_Status;
    cPxiDeviceDbManager l_Database(l_Status);
    std::string l_Failure = lookUp(l_Database, "Qor", "QorChassis-18", false);
    for (const tFileFacts& l_File : l_Facts) {
        if (!l_Failure.empty()) {
            break;
        }
        if (l_File.m_HasPair) {
            // Two files may share a pair. Either description satisfies the lookup, because only
            // vendor and model are compared.
            l_Failure = lookUp(l_Database, l_File.m_Vendor, l_File.m_Model, l_File.m_Admitted && l_AllAdmittedHavePairs);
        }
    }
    if (l_Failure.empty()) {
        // A file may hold empty values for both keys, so a match is allowed but not demanded.
        l_Failure = lookUp(l_Database, "", "", false);
    }
    // The same question again, answered from the index.
    if (l_Failure.empty() && !l_Facts.empty() && l_Facts.front().m_HasPair) {
        l_Failure = lookUp(l_Database, l_Facts.front().m_Vendor, l_Facts.front().m_Model,
                           l_Facts.front().m_Admitted && l_AllAdmittedHavePairs);
    }
    if (l_Failure.empty()) {
        tStatus l_NullStatus;
        l_Database.lookupChassisDescription("Qor", "QorChassis-18", static_cast<iPxiDeviceIni**>(nullptr), l_NullStatus);
        // Any code other than 0 is reported, warnings included, whether or not the input contains
        // this chassis.
        if (l_NullStatus.code != 0) {
            return "a lookup without output recorded " + std::to_string(l_NullStatus.code);
        }
    }
    return l_Failure;
}

} // namespace nQorFuzz
