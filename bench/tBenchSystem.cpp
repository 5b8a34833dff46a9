// Builds the benchmarks' simulated controller disk: the system file, the
// chassis description files, the router driver that does nothing and the
// stored settings. Benchmarks.
#include "bench/tBenchSystem.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "qorapal/tEnvironment.h"
#include "qorapal/tFileSystem.h"
#include "qorapal/tJsonStatus.h"
#include "qordynlib/qordynlib.h"

namespace nQorBench {

// Must equal the key of the example system's own chassis, which withChassisCopies leaves
// untouched; otherwise stored records for index 0 would belong to no present chassis.
const char* const kOwnChassisKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
// A path on the simulated disk, whose file name is kRouterName with its ending; the two change
// together.
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter_null.dll";

namespace {

using nQORAPAL000::setEnvironment;

const char kRootVariable[] = "QOR_RT_ROOT";
const char kSystemVariable[] = "QOR_SIM_SYSTEM";
const char kRouterName[] = "qorsimrouter_null";
const char kExample[] = "qor-3segment.json";
const char kOwnDescriptionFile[] = "qorchassis-18.ini";
// The same file as storagePath() returns as a host path; writing goes through this form and
// reading through that one.
const char kStoragePath[] = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json";

const uint32_t kMostChassis = 32;

std::string g_BinFolder;
std::string g_SystemText; // the example system, router renamed
// Element n - 1 holds the system with n chassis. All are made once by prepareProcess, so that a
// tBenchSystem only picks its text.
std::string g_SystemTexts[kMostChassis]; // the same with 1 to 32 copies of its chassis

std::string environmentOr(const char* a_pName, const char* a_pDefault)
{
    const char* l_pValue = std::getenv(a_pName);
    return (l_pValue != nullptr && l_pValue[0] != '\0') ? std::string(l_pValue) : std::string(a_pDefault);
}

// The example system with its chassis description naming the router
// driver that does nothing; empty with a message on failure.
std::string benchSystemText(const std::string& a_SourceDir, std::string& a_rError)
{
    const std::string l_Path = (std::filesystem::path(a_SourceDir) / "examples" / kExample).string();
    const std::string l_Text = readFileBytes(l_Path);
    cJSON* l_pRoot = cJSON_Parse(l_Text.c_str());
    // One check covers a missing file, broken JSON and a root of another type: readFileBytes gives
    // an empty text for a missing file, cJSON_Parse then gives null, and cJSON accepts null in
    // both calls here.
    if (!cJSON_IsObject(l_pRoot)) {
        cJSON_Delete(l_pRoot);
        a_rError = "cannot read the example system " + l_Path;
        return std::string();
    }
    cJSON* l_pEntry = nullptr;
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "chassisDescriptions"))
    {
        cJSON* l_pLine = nullptr;
        cJSON_ArrayForEach(l_pLine, cJSON_GetObjectItemCaseSensitive(l_pEntry, "lines"))
        {
            if (cJSON_IsString(l_pLine) && std::string(l_pLine->valuestring).rfind("QorTriggerRouter=", 0) == 0) {
                cJSON_SetValuestring(l_pLine, (std::string("QorTriggerRouter=") + kRouterName).c_str());
            }
        }
    }
    // Adding a key does not replace one that exists, so the old list goes first; afterwards the
    // router that does nothing is the only driver named.
    cJSON_DeleteItemFromObjectCaseSensitive(l_pRoot, "routerDrivers");
    cJSON* l_pDrivers = cJSON_AddArrayToObject(l_pRoot, "routerDrivers");
    cJSON_AddItemToArray(l_pDrivers, cJSON_CreateString(kRouterName));
    char* l_pPrinted = cJSON_Print(l_pRoot);
    std::string l_Result = l_pPrinted != nullptr ? l_pPrinted : "";
    cJSON_free(l_pPrinted);
    cJSON_Delete(l_pRoot);
    return l_Result;
}

// The system text with a_Count copies of its one chassis, numbered from 1
// and keyed by ownChassisKey.
std::string withChassisCopies(const std::string& a_SystemText, uint32_t a_Count)
{
    cJSON* l_pRoot = cJSON_Parse(a_SystemText.c_str());
    cJSON* l_pChassis = cJSON_GetObjectItemCaseSensitive(l_pRoot, "chassis");
    cJSON* l_pFirst = cJSON_GetArrayItem(l_pChassis, 0);
    // The original is chassis 1, so copies start at index 1 with number 2 and key QC18-000201.
    // Stored settings name their present chassis through the same ownChassisKey, which is what
    // ties the records to these copies.
    for (uint32_t l_Index = 1; l_pFirst != nullptr && l_Index < a_Count; ++l_Index) {
        cJSON* l_pCopy = cJSON_Duplicate(l_pFirst, 1);
        cJSON_ReplaceItemInObjectCaseSensitive(l_pCopy, "number", cJSON_CreateNumber(l_Index + 1));
        cJSON* l_pStrings = cJSON_GetObjectItemCaseSensitive(l_pCopy, "strings");
        cJSON_ReplaceItemInObjectCaseSensitive(l_pStrings, "0x1005", cJSON_CreateString(ownChassisKey(l_Index).c_str()));
        cJSON_AddItemToArray(l_pChassis, l_pCopy);
    }
    char* l_pPrinted = cJSON_Print(l_pRoot);
    std::string l_Result = l_pPrinted != nullptr ? l_pPrinted : "";
    cJSON_free(l_pPrinted);
    cJSON_Delete(l_pRoot);
    return l_Result;
}

// A description of another maker's model, as long as the chassis' own.
std::string otherDescription(uint32_t a_Index)
{
    char l_Text[512];
    std::snprintf(l_Text, sizeof(l_Text),
                  "[Chassis]\nVendor=Bench Instruments\nModel=BenchChassis-%04u\nTriggerBusList=1,2\n"
                  "StarSystemTimingSetList=1\nQorChassisArch=1\nQorTriggerRouter=%s\n",
                  static_cast<unsigned>(a_Index), kRouterName);
    return l_Text;
}

cJSON* busLine(int32_t a_Bus, int32_t a_Line)
{
    cJSON* l_pObject = cJSON_CreateObject();
    cJSON_AddNumberToObject(l_pObject, "Bus", a_Bus);
    cJSON_AddNumberToObject(l_pObject, "Line", a_Line);
    return l_pObject;
}

} // namespace

std::string ownChassisKey(uint32_t a_Index)
{
    if (a_Index == 0) {
        return kOwnChassisKey;
    }
    char l_Key[80];
    // Index 1 gives QC18-000201 and index 31 gives QC18-000231, which keeps clear of the 000123 of
    // index 0.
    std::snprintf(l_Key, sizeof(l_Key), "PXIeChassis(QC18-%06u, Qor, QorChassis-18)", 200u + a_Index);
    return l_Key;
}

std::string readFileBytes(const std::string& a_Path)
{
    std::ifstream l_Stream(std::filesystem::path(a_Path), std::ios::binary);
    // A file that cannot be opened gives the same result as an empty file, so a caller that must
    // tell them apart needs its own check.
    if (!l_Stream) {
        return std::string();
    }
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

void writeFileBytes(const std::string& a_Path, const std::string& a_Bytes)
{
    const std::filesystem::path l_Path(a_Path);
    std::error_code l_Error;
    // The error code keeps a failed creation from throwing; if the folder is really absent, the
    // open below fails and the stream check throws.
    std::filesystem::create_directories(l_Path.parent_path(), l_Error);
    std::ofstream l_Stream(l_Path, std::ios::binary | std::ios::trunc);
    l_Stream << a_Bytes;
    if (!l_Stream.good()) {
        throw std::runtime_error("cannot write " + a_Path);
    }
}

bool prepareProcess(std::string& a_rError)
{
    // Must run before the first tBenchSystem made with a chassis count, whose constructor throws
    // while g_SystemText is empty.
    g_BinFolder = environmentOr("QOR_BENCH_BIN", QOR_BENCH_BIN_DEFAULT);
    const std::string l_SourceDir = environmentOr("QOR_SOURCE_DIR", QOR_SOURCE_DIR_DEFAULT);
    g_SystemText = benchSystemText(l_SourceDir, a_rError);
    if (g_SystemText.empty()) {
        return false;
    }
    for (uint32_t l_Count = 1; l_Count <= kMostChassis; ++l_Count) {
        g_SystemTexts[l_Count - 1] = withChassisCopies(g_SystemText, l_Count);
    }
    // Loaded by its full path while no disk root is set, so that the path
    // is not placed below one; the library's own load by bare name then
    // finds the module already loaded. Kept loaded for the whole run.
    setEnvironment(kRootVariable, nullptr);
    tJsonStatus l_Status;
    // The quiet variant: it keeps no log of its calls and parses the
    // system file again only when it changed.
    const std::string l_Qpxi = (std::filesystem::path(g_BinFolder) / "quiet" / "qorqpxi.dll").string();
    if (qordynlib::load(l_Qpxi.c_str(), l_Status) == nullptr) {
        a_rError = "cannot load the stand-in " + l_Qpxi + ": " + l_Status.detail();
        return false;
    }
    return true;
}

std::vector<tStoredEntry> absentEntries(uint32_t a_Records, uint32_t a_MaxPerEntry)
{
    std::vector<tStoredEntry> l_Entries;
    uint32_t l_Left = a_Records;
    // a_MaxPerEntry must be at least 1: with 0 no record would be taken from l_Left and the loop
    // would not end.
    while (l_Left > 0) {
        char l_Key[80];
        std::snprintf(l_Key, sizeof(l_Key), "PXIeChassis(BENCH-%04u, Qor, QorChassis-18)",
                      static_cast<unsigned>(l_Entries.size() + 1));
        tStoredEntry l_Entry{l_Key, "Stored Bench Client", {}};
        for (int32_t l_Index = 0; l_Left > 0 && l_Entry.m_Records.size() < a_MaxPerEntry; ++l_Index) {
            const int32_t l_Bus = 1 + (l_Index / 8) % 2;
            const int32_t l_Line = l_Index % 8;
            l_Entry.m_Records.push_back(tStoredRecord{false, 0, l_Bus, l_Line});
            --l_Left;
            if (l_Left > 0 && l_Line % 4 == 0 && l_Entry.m_Records.size() < a_MaxPerEntry) {
                l_Entry.m_Records.push_back(tStoredRecord{true, 3, l_Bus, l_Line});
                --l_Left;
            }
        }
        l_Entries.push_back(l_Entry);
    }
    return l_Entries;
}

std::string storedSettingsText(const std::vector<tStoredEntry>& a_Entries)
{
    cJSON* l_pRoot = cJSON_CreateObject();
    cJSON* l_pArray = cJSON_AddArrayToObject(l_pRoot, "ChassisTriggerEntry");
    for (const tStoredEntry& l_Entry : a_Entries) {
        cJSON* l_pEntry = cJSON_CreateObject();
        cJSON_AddStringToObject(l_pEntry, "ChassisID", l_Entry.m_ChassisKey.c_str());
        cJSON* l_pReservations = nullptr;
        cJSON* l_pRoutes = nullptr;
        // Two passes, because the file holds reservations and routes in separate arrays while
        // m_Records mixes them. Each array is created at its first record, so an entry without
        // routes has no Routes key.
        for (const tStoredRecord& l_Record : l_Entry.m_Records) {
            if (!l_Record.m_IsRoute) {
                if (l_pReservations == nullptr) {
                    l_pReservations = cJSON_AddArrayToObject(l_pEntry, "Reservations");
                }
                cJSON* l_pReservation = cJSON_CreateObject();
                cJSON_AddStringToObject(l_pReservation, "ClientLabel", l_Entry.m_ClientLabel.c_str());
                cJSON_AddNumberToObject(l_pReservation, "Bus", l_Record.m_Bus);
                cJSON_AddNumberToObject(l_pReservation, "Line", l_Record.m_Line);
                cJSON_AddItemToArray(l_pReservations, l_pReservation);
            }
        }
        for (const tStoredRecord& l_Record : l_Entry.m_Records) {
            if (l_Record.m_IsRoute) {
                if (l_pRoutes == nullptr) {
                    l_pRoutes = cJSON_AddArrayToObject(l_pEntry, "Routes");
                }
                cJSON* l_pRoute = cJSON_CreateObject();
                cJSON_AddItemToObject(l_pRoute, "Source", busLine(l_Record.m_SourceBus, l_Record.m_Line));
                cJSON_AddItemToObject(l_pRoute, "Destination", busLine(l_Record.m_Bus, l_Record.m_Line));
                cJSON_AddNumberToObject(l_pRoute, "Flag", 0);
                cJSON_AddItemToArray(l_pRoutes, l_pRoute);
            }
        }
        cJSON_AddItemToArray(l_pArray, l_pEntry);
    }
    char* l_pPrinted = cJSON_Print(l_pRoot);
    std::string l_Text = l_pPrinted != nullptr ? l_pPrinted : "";
    cJSON_free(l_pPrinted);
    cJSON_Delete(l_pRoot);
    return l_Text;
}

tBenchSystem::tBenchSystem(uint32_t a_DescriptionFiles, const std::string& a_StoredSettings, uint32_t a_Chassis)
    : m_pDisk(nullptr), m_HadSearchPath(false), m_Driver(nullptr)
{
    if (g_SystemText.empty()) {
        throw std::runtime_error("prepareProcess was not called");
    }
    if (a_Chassis < 1 || a_Chassis > kMostChassis) {
        throw std::runtime_error("a bench system has 1 to " + std::to_string(kMostChassis) + " chassis");
    }
    // This comes first because it creates and attaches the disk that the files are then written to
    // and the router driver is loaded from.
    build(g_SystemTexts[a_Chassis - 1], g_BinFolder);
    const std::filesystem::path l_Chassis = std::filesystem::path(m_Root) / "qor-rt" / "system" / "pxi" / "chassis";
    // The chassis' own file counts as one of a_DescriptionFiles and only its path is noted here,
    // so 10 files mean 9 more, numbered 1 to 9.
    m_Descriptions.push_back((l_Chassis / kOwnDescriptionFile).string());
    for (uint32_t l_Index = 1; l_Index < a_DescriptionFiles; ++l_Index) {
        char l_Name[64];
        std::snprintf(l_Name, sizeof(l_Name), "benchchassis-%04u.ini", static_cast<unsigned>(l_Index));
        writeFile(std::string("/qor-rt/system/pxi/chassis/") + l_Name, otherDescription(l_Index));
        m_Descriptions.push_back((l_Chassis / l_Name).string());
    }
    // An empty text writes no settings file at all, unlike a text with an empty entry array, which
    // is written.
    if (!a_StoredSettings.empty()) {
        writeFile(kStoragePath, nQORAPAL000::toTextModeBytes(a_StoredSettings));
    }
    tJsonStatus l_Status;
    m_Driver = qordynlib::load(kRouterPath, l_Status);
    if (m_Driver == nullptr) {
        throw std::runtime_error(std::string("cannot load the router driver: ") + l_Status.detail());
    }
}

tBenchSystem::tBenchSystem(const std::string& a_SystemText, const std::string& a_StandIns)
    : m_pDisk(nullptr), m_HadSearchPath(false), m_Driver(nullptr)
{
    build(a_SystemText, a_StandIns);
}

void tBenchSystem::build(const std::string& a_SystemText, const std::string& a_StandIns)
{
    char l_Error[1024];
    if (QorSimDisk_Create(nullptr, QORSIMDISK_TEMPORARY, a_SystemText.c_str(), a_StandIns.c_str(), &m_pDisk,
                          l_Error, sizeof(l_Error)) < 0) {
        throw std::runtime_error(std::string("cannot build the disk: ") + l_Error);
    }
    m_Root = QorSimDisk_Path(m_pDisk, QORSIMDISK_ROOT);
    // The library names the module search path last; its value now is put
    // back at the end.
    const char* l_pName = nullptr;
    const char* l_pValue = nullptr;
    for (uint32_t l_Index = 0; QorSimDisk_Variable(m_pDisk, l_Index, &l_pName, &l_pValue) == QORSIMDISK_OK;
         ++l_Index) {
        // Each name other than the two known ones overwrites the last, so the search path, named
        // last, is what remains. The string copy keeps the name for the destructor.
        if (std::strcmp(l_pName, kRootVariable) != 0 && std::strcmp(l_pName, kSystemVariable) != 0) {
            m_SearchVariable = l_pName;
        }
    }
    // Read before QorSimDisk_Attach below and copied into a string, because a pointer from getenv
    // may not survive a change of the environment.
    const char* l_pSearch = m_SearchVariable.empty() ? nullptr : std::getenv(m_SearchVariable.c_str());
    // Kept apart from the value, so that the destructor can tell a variable that was unset from
    // one that was empty.
    m_HadSearchPath = l_pSearch != nullptr;
    m_PreviousSearchPath = l_pSearch != nullptr ? l_pSearch : "";
    QorSimDisk_Attach(m_pDisk);
}

void tBenchSystem::writeFile(const std::string& a_SystemPath, const std::string& a_Bytes)
{
    char l_Error[1024];
    if (QorSimDisk_WriteFile(m_pDisk, a_SystemPath.c_str(), a_Bytes.data(), static_cast<uint32_t>(a_Bytes.size()),
                             l_Error, sizeof(l_Error)) != QORSIMDISK_OK) {
        throw std::runtime_error(l_Error);
    }
}

tBenchSystem::~tBenchSystem()
{
    // The driver is unloaded before the disk that holds its file is destroyed. The environment is
    // put back in between, so that it no longer points at the disk when that goes.
    if (m_Driver != nullptr) {
        qordynlib::unload(m_Driver);
    }
    setEnvironment(kSystemVariable, nullptr);
    setEnvironment(kRootVariable, nullptr);
    if (!m_SearchVariable.empty()) {
        setEnvironment(m_SearchVariable.c_str(), m_HadSearchPath ? m_PreviousSearchPath.c_str() : nullptr);
    }
    QorSimDisk_Destroy(m_pDisk);
}

std::string tBenchSystem::storagePath() const
{
    return (std::filesystem::path(m_Root) / "qor-rt" / "system" / "pxi" / "pxitriggers.json").string();
}

std::string tBenchSystem::readStorageBytes() const
{
    // Empty when the file does not exist, since readFileBytes does not report a missing file.
    return readFileBytes(storagePath());
}

} // namespace nQorBench
