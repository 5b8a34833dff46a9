// The tool's look at the controller disk after a refusal. pxitrig tool.
#include "tools/pxitrig/cStartDiagnosis.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <cjson/cJSON.h>

#include "qorapal/tFileSystem.h"
#include "qorpxitrm.h"
#include "tools/pxitrig/tLibraryFiles.h"

namespace nPxiTrig_1_0 {

namespace {

namespace fs = std::filesystem;

// Explains a refused call of the trigger service by examining the controller disk. explain picks
// the checks from the call and its code: a refused start leads to the disk lock and then the
// storage file, a missing router entry point to the drivers, and a system fault to the storage
// folder. A check returns findings, each a sentence on what is wrong paired with the next step,
// and an empty list means that it found nothing. The driver check goes on through all
// descriptions, while the others stop at their first fault. loggedRecordCode stands apart and
// takes the code of a call from the tool's log.
const char kStorageFile[] = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json";
const char kStorageFolder[] = "C:\\QOR-RT\\SYSTEM\\pxi";
const char kTempFile[] = "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json.tmp";
// The closing slash is needed, as file names and the search pattern are appended directly.
const char kDescriptionFolder[] = "/qor-rt/system/pxi/chassis/";
// Ends in a separator for the same reason: the driver name abc becomes
// c:\qor-rt\system\PXI\drivers\abc.dll.
const char kDriverFolder[] = "c:\\qor-rt\\system\\PXI\\drivers\\";
// A save writes the whole new file beside the old one before it takes the
// old one's place: less free room than the current file and this margin
// (well over the growth of one request, and a storage file of a few
// chassis) cannot hold it.
const uintmax_t kLeastFreeBytes = 64u * 1024u;

// checkDriver asks for each of these names and reports a driver that lacks even one.
const char* const kDriverEntryPoints[] = {"ChassisRoute_OpenChassis", "ChassisRoute_CloseChassis",
                                          "ChassisRoute_SetRoute", "ChassisRoute_ClearRoute",
                                          "ChassisRoute_ClearAllRoutes", "ChassisRoute_Initialize"};

const char kRestoreStep[] =
    "restore the file from a backup, or remove it (the service then starts with no stored settings)";

// Line and column (both from 1) of a byte offset of a text.
void lineAndColumn(const std::string& a_Text, size_t a_Offset, size_t& a_rLine, size_t& a_rColumn)
{
    a_rLine = 1;
    a_rColumn = 1;
    for (size_t l_Index = 0; l_Index < a_Offset && l_Index < a_Text.size(); ++l_Index) {
        if (a_Text[l_Index] == '\n') {
            ++a_rLine;
            a_rColumn = 1;
        } else {
            ++a_rColumn;
        }
    }
}

// The driver named in one description file, checked as the library would
// load it.
void checkDriver(const std::string& a_Description, const std::string& a_Driver, std::vector<tFinding>& a_rFindings)
{
    // The tests below run from the name to the file's kind, size, completeness and loading, and
    // return at the first fault. Each finding thus names the narrowest cause, and the load is
    // tried only on a file that passed the rest.
    const std::string l_Path = kDriverFolder + a_Driver + ".dll";
    const std::string l_Names = "the chassis description " + a_Description + " names the trigger router driver " +
                                a_Driver + " (" + l_Path + ")";
    const std::string l_Fix = "install the driver " + a_Driver + ".dll in " + kDriverFolder +
                              ", or correct the key QorTriggerRouter in " + a_Description +
                              "; then start the service again";
    // A name with a separator or a colon could lead out of the drivers folder, so it is reported
    // before the disk is looked at.
    if (a_Driver.find_first_of("/\\:") != std::string::npos || a_Driver == "..") {
        a_rFindings.push_back({l_Names + ", which is not a file name of the drivers folder", l_Fix});
        return;
    }
    uint64_t l_Size = 0;
    switch (nQORAPAL000::examineFile(l_Path.c_str(), l_Size)) {
    case nQORAPAL000::kKindMissing:
        a_rFindings.push_back({l_Names + ", which is not there", l_Fix});
        return;
    case nQORAPAL000::kKindOther:
        a_rFindings.push_back({l_Names + ", which is not a regular file (a folder, FIFO or device)", l_Fix});
        return;
    case nQORAPAL000::kKindRegular:
        break;
    }
    // A file of exactly the limit still passes.
    if (l_Size > nLibraryFiles::libraryFileLimit()) {
        a_rFindings.push_back({l_Names + ", which is too large to be a driver (" + std::to_string(l_Size) +
                                   " bytes; at most " + std::to_string(nLibraryFiles::libraryFileLimit()) +
                                   " are loaded)",
                               l_Fix});
        return;
    }
    if (nLibraryFiles::libraryTruncated(l_Path)) {
        a_rFindings.push_back({l_Names + ", which is truncated: the file ends before the parts its headers place in "
                                         "it (an interrupted copy or a full disk); the library refuses to load it",
                               l_Fix});
        return;
    }
    const std::vector<std::string> l_Entries(std::begin(kDriverEntryPoints), std::end(kDriverEntryPoints));
    std::vector<std::string> l_Lacking;
    // Two different results: false means that the system could not load the file at all, while
    // true leaves in l_Lacking the entry points that it does not offer.
    if (!nLibraryFiles::checkLibrary(l_Path, l_Entries, l_Lacking)) {
        a_rFindings.push_back({l_Names + ", which the system cannot load (not a library for this system, or a "
                                         "library it needs is missing)",
                               l_Fix});
        return;
    }
    std::string l_Missing;
    for (const std::string& l_Entry : l_Lacking) {
        // Joins the names with commas: two lacking ones read "ChassisRoute_SetRoute,
        // ChassisRoute_ClearRoute".
        l_Missing += (l_Missing.empty() ? "" : ", ") + l_Entry;
    }
    if (!l_Missing.empty()) {
        // The next step differs from l_Fix: the file named is there and loads, so the driver
        // itself has to be replaced.
        a_rFindings.push_back({l_Names + ", which lacks the entry point " + l_Missing,
                               "install a driver " + a_Driver + ".dll that offers every ChassisRoute_ entry point"});
    }
}

// The JSON type of an item in words.
std::string typeName(const cJSON* a_pItem)
{
    if (cJSON_IsString(a_pItem)) {
        return "a string";
    }
    if (cJSON_IsNumber(a_pItem)) {
        return "a number";
    }
    if (cJSON_IsBool(a_pItem)) {
        return "true or false";
    }
    if (cJSON_IsNull(a_pItem)) {
        return "null";
    }
    // What is left in a parsed tree is an array or an object, so no further test is made.
    return cJSON_IsArray(a_pItem) ? "an array" : "an object";
}

// The member a_pName of a_pObject as the library reads it (its name without
// regard to case): empty when it is there with the JSON type a_Wanted, else
// what is wrong with it, named by its path.
std::string memberFault(const cJSON* a_pObject, const std::string& a_Path, const char* a_pName, int a_Wanted,
                        bool a_Required, const cJSON*& a_rpItem)
{
    // The path "ChassisTriggerEntry[0]" and the name "Line" give "ChassisTriggerEntry[0].Line"; at
    // the root the name stands alone.
    const std::string l_Path = a_Path + (a_Path.empty() ? "" : ".") + a_pName;
    // Of several members with the same name, cJSON returns the first. The item is handed back even
    // when a fault is reported, so callers use it only after an empty result.
    a_rpItem = cJSON_GetObjectItem(a_pObject, a_pName);
    if (a_rpItem == nullptr) {
        return a_Required ? l_Path + " is missing" : std::string();
    }
    // The low byte of the type holds the JSON kind; the bits above it are cJSON's ownership flags
    // and must not disturb the comparison. a_Wanted has to be one of the four kinds named below,
    // since any other would be worded as an object.
    if ((a_rpItem->type & 0xFF) != a_Wanted) {
        const char* const l_pWanted = a_Wanted == cJSON_String   ? "a string"
                                      : a_Wanted == cJSON_Number ? "a number"
                                      : a_Wanted == cJSON_Array  ? "an array"
                                                                 : "an object";
        return "the member " + l_Path + " is " + typeName(a_rpItem) + ", not " + l_pWanted;
    }
    // Checked on the double, before any conversion to an integer. Both ends are allowed:
    // 2147483647 passes and 2147483648 is refused. The negated form also refuses a value that
    // compares false with everything.
    if (a_Wanted == cJSON_Number &&
        !(a_rpItem->valuedouble >= -2147483648.0 && a_rpItem->valuedouble <= 2147483647.0)) {
        char l_Number[64];
        // %g keeps the number short: 3000000000 is shown as 3e+09.
        std::snprintf(l_Number, sizeof(l_Number), "%g", a_rpItem->valuedouble);
        return "the member " + l_Path + " is " + l_Number + ", out of the range of a 32-bit integer";
    }
    return std::string();
}

// An integer member: Bus, Line or Flag.
std::string integerFault(const cJSON* a_pObject, const std::string& a_Path, const char* a_pName)
{
    const cJSON* l_pItem = nullptr;
    return memberFault(a_pObject, a_Path, a_pName, cJSON_Number, true, l_pItem);
}

// {"Bus": B, "Line": L} under a_pName.
std::string pointFault(const cJSON* a_pObject, const std::string& a_Path, const char* a_pName)
{
    const cJSON* l_pPoint = nullptr;
    // The point is required, so an empty fault also guarantees that l_pPoint is not null for the
    // two reads below.
    std::string l_Fault = memberFault(a_pObject, a_Path, a_pName, cJSON_Object, true, l_pPoint);
    const std::string l_Path = a_Path + "." + a_pName;
    if (l_Fault.empty()) {
        l_Fault = integerFault(l_pPoint, l_Path, "Line");
    }
    // Bus is looked at only when Line is in order, so the earlier fault is the one reported.
    return l_Fault.empty() ? integerFault(l_pPoint, l_Path, "Bus") : l_Fault;
}

// The first member of the stored settings that the library's reader
// refuses, in the order it reads them; empty when there is none.
std::string storedSettingsFault(const cJSON* a_pRoot)
{
    const cJSON* l_pEntries = nullptr;
    // The array is optional: without it l_pEntries stays null, the loop does not run and there is
    // no fault.
    std::string l_Fault = memberFault(a_pRoot, "", "ChassisTriggerEntry", cJSON_Array, false, l_pEntries);
    int l_Entry = 0;
    // An empty l_Fault is a condition of all three loops, so the walk ends at the first fault and
    // a later member cannot overwrite it.
    for (const cJSON* l_pEntry = l_pEntries != nullptr ? l_pEntries->child : nullptr;
         l_Fault.empty() && l_pEntry != nullptr; l_pEntry = l_pEntry->next, ++l_Entry) {
        const std::string l_Path = "ChassisTriggerEntry[" + std::to_string(l_Entry) + "]";
        // Given a sound first entry and the number 5 as the second, the result is "the member
        // ChassisTriggerEntry[1] is a number, not an object".
        if (!cJSON_IsObject(l_pEntry)) {
            return "the member " + l_Path + " is " + typeName(l_pEntry) + ", not an object";
        }
        const cJSON* l_pItem = nullptr;
        l_Fault = memberFault(l_pEntry, l_Path, "ChassisID", cJSON_String, true, l_pItem);
        const cJSON* l_pReservations = nullptr;
        if (l_Fault.empty()) {
            l_Fault = memberFault(l_pEntry, l_Path, "Reservations", cJSON_Array, false, l_pReservations);
        }
        int l_Index = 0;
        for (const cJSON* l_pRecord = l_pReservations != nullptr ? l_pReservations->child : nullptr;
             l_Fault.empty() && l_pRecord != nullptr; l_pRecord = l_pRecord->next, ++l_Index) {
            const std::string l_Record = l_Path + ".Reservations[" + std::to_string(l_Index) + "]";
            // A record that is not an object has no members to find, so a bare number here is
            // reported as a missing ClientLabel.
            l_Fault = memberFault(l_pRecord, l_Record, "ClientLabel", cJSON_String, true, l_pItem);
            // Each of these lines keeps a fault already found and reads its own member only when
            // there is none.
            l_Fault = l_Fault.empty() ? integerFault(l_pRecord, l_Record, "Line") : l_Fault;
            l_Fault = l_Fault.empty() ? integerFault(l_pRecord, l_Record, "Bus") : l_Fault;
        }
        const cJSON* l_pRoutes = nullptr;
        if (l_Fault.empty()) {
            l_Fault = memberFault(l_pEntry, l_Path, "Routes", cJSON_Array, false, l_pRoutes);
        }
        l_Index = 0;
        for (const cJSON* l_pRecord = l_pRoutes != nullptr ? l_pRoutes->child : nullptr;
             l_Fault.empty() && l_pRecord != nullptr; l_pRecord = l_pRecord->next, ++l_Index) {
            const std::string l_Record = l_Path + ".Routes[" + std::to_string(l_Index) + "]";
            l_Fault = integerFault(l_pRecord, l_Record, "Flag");
            // A route of mode 1 is skipped unread, as the library skips it.
            const cJSON* const l_pFlag = cJSON_GetObjectItem(l_pRecord, "Flag");
            // The order of the test matters: l_pFlag can be null, and an empty fault proves that
            // it is there and a number. Only a flag of 0 has its two points read.
            if (l_Fault.empty() && l_pFlag->valuedouble == 0) {
                l_Fault = pointFault(l_pRecord, l_Record, "Source");
                l_Fault = l_Fault.empty() ? pointFault(l_pRecord, l_Record, "Destination") : l_Fault;
            }
        }
    }
    return l_Fault;
}

} // namespace

cStartDiagnosis::cStartDiagnosis(const std::string& a_LogPath) : m_LogPath(a_LogPath)
{
}

// Goes from the outside in: kind, size, reading, JSON syntax, then the members. Each step relies
// on the one before it, so the first fault ends the check.
std::vector<tFinding> cStartDiagnosis::storageFile()
{
    std::vector<tFinding> l_Findings;
    const std::string l_Name = std::string("the storage file ") + kStorageFile;
    uint64_t l_Size = 0;
    switch (nQORAPAL000::examineFile(kStorageFile, l_Size)) {
    case nQORAPAL000::kKindMissing:
        // A missing file is no fault, because the service can start without stored settings.
        // explain relies on the empty list here to look for another cause.
        return l_Findings;
    case nQORAPAL000::kKindOther:
        l_Findings.push_back({l_Name + " is not a regular file (a folder, FIFO or device stands at its name)",
                              "remove what stands at that name; restore the file from a backup if there is one"});
        return l_Findings;
    case nQORAPAL000::kKindRegular:
        break;
    }
    const uint64_t l_Limit = nLibraryFiles::storageFileLimit();
    if (l_Size > l_Limit) {
        l_Findings.push_back({l_Name + " is too large: " + std::to_string(l_Size) +
                                  " bytes, the library reads at most " + std::to_string(l_Limit),
                              kRestoreStep});
        return l_Findings;
    }
    if (l_Size == 0) {
        l_Findings.push_back({l_Name + " is empty", kRestoreStep});
        return l_Findings;
    }
    nQORAPAL000::clearFileFailure();
    // The open is checked on its own, since the file can change after it was examined.
    FILE* const l_pFile = nQORAPAL000::openRegularFileForReading(kStorageFile, l_Limit);
    if (l_pFile == nullptr) {
        l_Findings.push_back({l_Name + " cannot be opened for reading",
                              "check the file's permissions, or restore it from a backup"});
        return l_Findings;
    }
    std::string l_Bytes;
    char l_Chunk[4096];
    size_t l_Count = 0;
    // The size is tested again in the loop, so a file that grows while it is read adds at most one
    // chunk of 4096 bytes beyond the limit.
    while ((l_Count = std::fread(l_Chunk, 1, sizeof(l_Chunk), l_pFile)) > 0 && l_Bytes.size() <= l_Limit) {
        l_Bytes.append(l_Chunk, l_Count);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and has to be
    // asked before the file is closed.
    const bool l_Failed = std::ferror(l_pFile) != 0;
    std::fclose(l_pFile);
    if (l_Failed) {
        l_Findings.push_back({l_Name + " cannot be read (the disk reports a read error)", kRestoreStep});
        return l_Findings;
    }
    // Read as the library reads it: CR LF as LF, the text up to a NUL.
    const std::string l_Text = nQORAPAL000::fromTextModeBytes(l_Bytes);
    const char* l_pEnd = nullptr;
    // The last argument 0 lets text follow the first JSON value without a refusal. When the parse
    // fails, l_pEnd is set to the place where it stopped.
    cJSON* const l_pRoot = cJSON_ParseWithOpts(l_Text.c_str(), &l_pEnd, 0);
    if (l_pRoot == nullptr) {
        size_t l_Line = 1;
        size_t l_Column = 1;
        const size_t l_Offset = l_pEnd != nullptr ? static_cast<size_t>(l_pEnd - l_Text.c_str()) : 0;
        lineAndColumn(l_Text, l_Offset, l_Line, l_Column);
        l_Findings.push_back({l_Name + " is not valid JSON: the parse fails near line " +
                                  std::to_string(l_Line) + ", column " + std::to_string(l_Column),
                              "correct the file there, or " + std::string(kRestoreStep)});
        return l_Findings;
    }
    if (!cJSON_IsObject(l_pRoot)) {
        // An array or a bare value parses as well, but the member walk below needs an object.
        l_Findings.push_back({l_Name + " is JSON but not an object holding \"ChassisTriggerEntry\"", kRestoreStep});
    } else if (const int32_t l_Refused = nLibraryFiles::readStoredSettings()) {
        // The library's reader decides; the walk only names the member.
        const std::string l_Fault = storedSettingsFault(l_pRoot);
        // When the walk finds nothing although the reader refused, the finding falls back to the
        // reader's code, so a refusal is always reported.
        l_Findings.push_back({l_Name + " holds what the library cannot read: " +
                                  (l_Fault.empty() ? "its reader refuses it with code " + std::to_string(l_Refused)
                                                   : l_Fault),
                              "correct that member, or " + std::string(kRestoreStep)});
    }
    // The object and non-object branches both come through here; a return added in one of them
    // would leak the tree.
    cJSON_Delete(l_pRoot);
    return l_Findings;
}

std::vector<tFinding> cStartDiagnosis::diskLock()
{
    std::vector<tFinding> l_Findings;
    std::string l_NextStep;
    // One call gives both texts: an empty reason means that there is nothing to report, and
    // otherwise l_NextStep holds the advice that goes with it.
    const std::string l_Why = nLibraryFiles::diskLockFailure(l_NextStep);
    if (!l_Why.empty()) {
        l_Findings.push_back({std::string("the storage folder ") + kStorageFolder +
                                  " cannot be locked, and the service starts only on a locked disk: " + l_Why,
                              l_NextStep});
    }
    return l_Findings;
}

std::vector<tFinding> cStartDiagnosis::routerDrivers()
{
    std::vector<tFinding> l_Findings;
    nQORAPAL000::tDirectorySearch l_Search;
    std::string l_Name;
    const std::string l_Pattern = std::string(kDescriptionFolder) + "*.ini";
    // No description file means no driver to check, which is not a finding.
    if (l_Search.first(l_Pattern.c_str(), l_Name) != nQORAPAL000::tDirectorySearch::kFound) {
        return l_Findings;
    }
    std::vector<std::string> l_Files;
    do {
        // The names are gathered and the search closed first, so no directory search is open while
        // files are examined and drivers loaded.
        l_Files.push_back(l_Name);
    } while (l_Search.next(l_Name));
    l_Search.close();
    for (const std::string& l_File : l_Files) {
        const std::string l_Path = kDescriptionFolder + l_File;
        // The full path serves the file calls, and this short form serves the messages: a.ini is
        // shown as chassis/a.ini.
        const std::string l_Shown = "chassis/" + l_File;
        uint64_t l_Size = 0;
        const nQORAPAL000::tFileKind l_Kind = nQORAPAL000::examineFile(l_Path.c_str(), l_Size);
        if (l_Kind == nQORAPAL000::kKindOther) {
            l_Findings.push_back({"the chassis description " + l_Shown +
                                      " is not a regular file (a folder, FIFO or device); the library skips it",
                                  "remove it, or put the chassis' description file in its place"});
            continue;
        }
        // Only a file that has gone since the search is left here; it is passed over without a
        // finding.
        if (l_Kind != nQORAPAL000::kKindRegular) {
            continue;
        }
        if (l_Size > nLibraryFiles::descriptionFileLimit()) {
            l_Findings.push_back({"the chassis description " + l_Shown + " is too large (" + std::to_string(l_Size) +
                                      " bytes; the library reads at most " +
                                      std::to_string(nLibraryFiles::descriptionFileLimit()) +
                                      "); the library skips it",
                                  "put the chassis' description file in its place"});
            continue;
        }
        std::string l_Driver;
        // A description for which no driver is obtained adds nothing. One driver named by two
        // descriptions is checked and reported for each.
        if (nLibraryFiles::routerDriverOf(l_Path, l_Driver)) {
            checkDriver(l_Shown, l_Driver, l_Findings);
        }
    }
    return l_Findings;
}

std::vector<tFinding> cStartDiagnosis::storageFolder()
{
    std::vector<tFinding> l_Findings;
    // The standard library needs the mapped native path, while examineFile takes the controller
    // path as it is.
    const fs::path l_Folder(nQORAPAL000::mapPath(kStorageFolder));
    std::error_code l_Error;
    if (!fs::is_directory(l_Folder, l_Error)) {
        l_Findings.push_back({std::string("the storage folder ") + kStorageFolder + " is not there",
                              "create the folder; the library does not create it"});
        return l_Findings;
    }
    uint64_t l_Size = 0;
    // Only something that is not a regular file is reported; a temporary file left by an earlier
    // save passes.
    if (nQORAPAL000::examineFile(kTempFile, l_Size) == nQORAPAL000::kKindOther) {
        l_Findings.push_back({std::string("a folder (or another file that is not a regular file) stands at the "
                                          "name of the temporary file ") +
                                  kTempFile + ", which every save writes first",
                              "remove it, then repeat the request"});
        return l_Findings;
    }
    uint64_t l_StoredSize = 0;
    if (nQORAPAL000::examineFile(kStorageFile, l_StoredSize) != nQORAPAL000::kKindRegular) {
        // Without a regular storage file only the margin has to fit.
        l_StoredSize = 0;
    }
    const fs::space_info l_Space = fs::space(l_Folder, l_Error);
    // A stored file of 10000 bytes asks for 10000 + 65536 = 75536 free bytes, so 75535 is reported
    // and 75536 passes. If the free space cannot be read, the test is skipped and the write below
    // decides.
    if (!l_Error && l_Space.available < l_StoredSize + kLeastFreeBytes) {
        l_Findings.push_back({std::string("the storage folder ") + kStorageFolder + " is on a full disk: " +
                                  std::to_string(l_Space.available) +
                                  " bytes free, too little for the temporary file every save writes first",
                              "free space on the disk of the storage folder, then repeat the request"});
        return l_Findings;
    }
    // Whether a file can be made there at all, as each save makes one.
    const fs::path l_Probe = l_Folder / "pxitrig-write-check.tmp";
    bool l_Writable = false;
    {
        // The inner block closes the stream before the probe is removed, as Windows does not
        // remove a file that is open this way.
        std::ofstream l_Stream(l_Probe, std::ios::binary | std::ios::trunc);
        l_Stream << "x";
        // Without the flush the byte could still sit in the stream's buffer, and good() would say
        // nothing about the disk.
        l_Stream.flush();
        l_Writable = l_Stream.good();
    }
    // The result is ignored: when the probe could not be made, there is nothing to remove.
    fs::remove(l_Probe, l_Error);
    if (!l_Writable) {
        l_Findings.push_back({std::string("the storage folder ") + kStorageFolder +
                                  " cannot be written (a read-only disk or folder)",
                              "make the disk or folder writable, then repeat the request"});
    }
    return l_Findings;
}

bool cStartDiagnosis::loggedRecordCode(const std::string& a_Call, int32_t& a_rCode) const
{
    if (m_LogPath.empty()) {
        return false;
    }
    // If the log cannot be opened, the first getline fails and the result is false.
    std::ifstream l_Log(m_LogPath, std::ios::binary);
    std::string l_Line;
    bool l_Found = false;
    while (std::getline(l_Log, l_Line)) {
        // Each line is a JSON document of its own. One that does not parse gives null, which the
        // cJSON calls below accept, so the line simply does not match.
        cJSON* const l_pLine = cJSON_Parse(l_Line.c_str());
        const cJSON* const l_pCall = cJSON_GetObjectItemCaseSensitive(l_pLine, "call");
        const cJSON* const l_pCode =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(l_pLine, "status"), "code");
        // IsString has to come first, because valuestring is only set for a string.
        if (cJSON_IsString(l_pCall) && a_Call == l_pCall->valuestring && cJSON_IsNumber(l_pCode)) {
            // There is no break, so the last matching line wins: codes -3 and then 0 for the same
            // call give 0. With no match a_rCode keeps the caller's value.
            a_rCode = static_cast<int32_t>(l_pCode->valuedouble);
            l_Found = true;
        }
        cJSON_Delete(l_pLine);
    }
    return l_Found;
}

std::vector<tFinding> cStartDiagnosis::explain(const std::string& a_Call, int32_t a_Code, int32_t a_RecordCode) const
{
    // Zero and positive codes are no refusal, so the disk is not looked at.
    if (a_Code >= 0) {
        return std::vector<tFinding>();
    }
    if (a_Call == "QORPXI_ChassisTrig_InitializeService") {
        // The lock is looked at before the file, and a finding there hides whatever the storage
        // file might show.
        std::vector<tFinding> l_Findings = diskLock();
        if (!l_Findings.empty()) {
            return l_Findings;
        }
        l_Findings = storageFile();
        // Reached with both checks clear. The record code then decides: with any value but this
        // one the list stays empty, so no cause is claimed.
        if (l_Findings.empty() && a_RecordCode == kQorPxiTrm_ErrorInvalidParameter) {
            // The storage file parses: the other load of the start failed.
            l_Findings.push_back({std::string("the storage file ") + kStorageFile +
                                      " is valid JSON (or absent), so the PXI query library qorqpxi.dll could "
                                      "not be loaded or lacks an entry point",
                                  "install qorqpxi.dll where the system's library search path finds it"});
        }
        return l_Findings;
    }
    // From here on the code alone selects the check, whichever call returned it.
    if (a_Code == kQorPxiTrm_ErrorRouterEntryPointMissing) {
        return routerDrivers();
    }
    if (a_Code == kQorPxiTrm_ErrorOSFault) {
        return storageFolder();
    }
    // Other codes get no findings, which the caller must take as unexplained and not as a disk in
    // good order.
    return std::vector<tFinding>();
}

} // namespace nPxiTrig_1_0
