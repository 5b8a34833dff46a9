// Building the private controller disk from a simulated-system file, in the
// layout the stand-ins and the library expect, and attaching the process to
// it. pxitrig tool.
#include "tools/pxitrig/cSimulatedDisk.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "qorapal/tJsonStatus.h"
#include "tools/pxitrig/tEnvironment.h"

namespace nPxiTrig_1_0 {

namespace {

namespace fs = std::filesystem;

// Lays out a folder as a controller disk from a JSON description and points the process at it.
// checkSystem tests the description's shape on its own, while build writes the files, copies the
// modules and notes in m_StandIns which are to be loaded. attach then sets the environment from
// m_Root and loads those modules, so build has to succeed first. m_Loaded holds the open handles,
// which reloadStandIns renews and the destructor closes before it removes a folder that build
// created itself.
const char kSystemFile[] = "qorsim/system.json";
const char kStandInFolder[] = "qorsim/bin";
const char kQueryLibrary[] = "qorqpxi.dll";
const char kVendorLibraryAttribute[] = "0x1003";

fs::path below(const std::string& a_Root, const std::string& a_Relative)
{
    // Joining an absolute path with the slash operator would discard the root, so the relative
    // part is taken first: root "/tmp/d" and "/qorsim/bin" give "/tmp/d/qorsim/bin".
    return (fs::path(a_Root) / fs::path(a_Relative, fs::path::generic_format).relative_path()).make_preferred();
}

bool writeFile(const fs::path& a_Path, const std::string& a_Content, std::string& a_rError)
{
    std::error_code l_Error;
    // The error is not looked at here: without its folder the file cannot be opened, and the
    // stream test below reports that.
    fs::create_directories(a_Path.parent_path(), l_Error);
    std::ofstream l_Stream(a_Path, std::ios::binary | std::ios::trunc);
    l_Stream << a_Content;
    // Closing flushes the buffer, so a full disk shows in the stream state only after this. The
    // test must stay behind it.
    l_Stream.close();
    if (!l_Stream) {
        a_rError = "cannot write " + a_Path.string();
        return false;
    }
    return true;
}

// Replaces a_To by a copy of a_From. The old file is removed first, so that
// a process still mapping it keeps its own copy.
bool copyModule(const fs::path& a_From, const fs::path& a_To, std::string& a_rError)
{
    std::error_code l_Error;
    fs::create_directories(a_To.parent_path(), l_Error);
    fs::remove(a_To, l_Error);
    fs::copy_file(a_From, a_To, fs::copy_options::overwrite_existing, l_Error);
    // Holds the result of copy_file, which overwrites whatever the two calls before it left there.
    // A missing old file is thus no error.
    if (l_Error) {
        a_rError = "cannot copy " + a_From.string() + " to " + a_To.string() + ": " + l_Error.message();
        return false;
    }
    return true;
}

std::string stringMember(const cJSON* a_pObject, const char* a_pName)
{
    const cJSON* l_pValue = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
    // A missing member, a member of another type and a null object all give an empty string, which
    // callers treat as absent.
    return cJSON_IsString(l_pValue) ? std::string(l_pValue->valuestring) : std::string();
}

// The text of a "lines" array (each line ended by a line feed) or of a
// "text" string.
std::string contentOf(const cJSON* a_pEntry)
{
    // "text" wins when both members are present and gets no line feed added. Lines "a" and "b"
    // become "a", line feed, "b", line feed. With neither member the content is empty.
    const cJSON* l_pText = cJSON_GetObjectItemCaseSensitive(a_pEntry, "text");
    if (cJSON_IsString(l_pText)) {
        return l_pText->valuestring;
    }
    std::string l_Content;
    const cJSON* l_pLine = nullptr;
    cJSON_ArrayForEach(l_pLine, cJSON_GetObjectItemCaseSensitive(a_pEntry, "lines"))
    {
        if (cJSON_IsString(l_pLine)) {
            l_Content += l_pLine->valuestring;
            l_Content += '\n';
        }
    }
    return l_Content;
}

// A system path ("C:\QOR-RT\...", "/qor-rt/...") relative to the root.
std::string relativeSystemPath(std::string a_Path)
{
    // "C:\QOR-RT\a.ini" becomes "QOR-RT/a.ini", with the case of the letters kept. A path of
    // nothing but slashes becomes empty, which build skips.
    if (a_Path.size() >= 2 && a_Path[1] == ':') {
        a_Path.erase(0, 2);
    }
    std::replace(a_Path.begin(), a_Path.end(), '\\', '/');
    const size_t l_First = a_Path.find_first_not_of('/');
    return l_First == std::string::npos ? std::string() : a_Path.substr(l_First);
}

bool readFile(const fs::path& a_Path, std::string& a_rContent)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    if (!l_Stream) {
        return false;
    }
    std::ostringstream l_Content;
    // An empty file sets the fail state of l_Content, not of the file stream, and str still gives
    // an empty text. So an empty file counts as read, with empty content.
    l_Content << l_Stream.rdbuf();
    a_rContent = l_Content.str();
    return true;
}

fs::path makeTemporaryFolder(std::string& a_rError)
{
    std::error_code l_Error;
    const fs::path l_Temp = fs::temp_directory_path(l_Error);
    if (l_Error) {
        a_rError = "no temporary folder: " + l_Error.message();
        return fs::path();
    }
    // Distinct per process and per attempt; create_directory fails for a
    // name already taken, so two tools never share a folder.
    unsigned long long l_Seed = static_cast<unsigned long long>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // The address of a local is mixed in so that processes reading the same clock value are likely
    // to start with different names.
    l_Seed ^= static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&l_Seed));
    for (int l_Attempt = 0; l_Attempt < 1000; ++l_Attempt) {
        std::ostringstream l_Name;
        l_Name << "pxitrig-" << std::hex << (l_Seed & 0xffffffffull) << '-' << l_Attempt;
        const fs::path l_Candidate = l_Temp / l_Name.str();
        // For a name already taken this returns false without throwing, and the loop goes on to
        // the next candidate. Other failures are retried in the same way until the attempts run
        // out.
        if (fs::create_directory(l_Candidate, l_Error)) {
            return l_Candidate;
        }
        // Steps the seed to a new value; unsigned arithmetic wraps without harm.
        l_Seed = l_Seed * 6364136223846793005ull + 1442695040888963407ull;
    }
    a_rError = "cannot create a folder in " + l_Temp.string();
    return fs::path();
}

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
        // An absent item is accepted without an error, yet the result is false so that callers do
        // not descend into it. After the first error all further checks return here, so the
        // message names the first wrong member found.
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
        // The path grows with the nesting, so a message can read "member
        // chassis[0].slots[2].strings is not an object". a_Check receives the path with its dot
        // and appends only the member name.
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
        // Absence is an error here, unlike in member, which takes over once the item is known to
        // exist. The test of failed keeps an earlier message from being overwritten.
        if (!failed() && cJSON_GetObjectItemCaseSensitive(a_pParent, a_pName) == nullptr) {
            m_Error = "member " + a_Path + a_pName + " is missing";
            return;
        }
        member(a_pParent, a_pName, a_Path, a_pType);
    }

    // "lines" (texts) or "text".
    void content(const cJSON* a_pEntry, const std::string& a_Path)
    {
        // Both forms are optional and may appear together; an entry with neither passes and later
        // yields an empty file.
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
        // Only the containers are checked, not the values inside them.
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

bool cSimulatedDisk::checkSystem(const std::string& a_Text, std::string& a_rError)
{
    const char* l_pEnd = nullptr;
    // The last argument demands that the text ends after the JSON value, so trailing text other
    // than white space is refused.
    cJSON* l_pSystem = cJSON_ParseWithOpts(a_Text.c_str(), &l_pEnd, 1);
    if (l_pSystem == nullptr) {
        // cJSON keeps this position in a global that the next parse overwrites. It points into the
        // buffer of a_Text, which is what position needs to compute an offset.
        const char* l_pAt = cJSON_GetErrorPtr();
        a_rError = "not valid JSON: it stops being JSON at " + position(a_Text, l_pAt);
        return false;
    }
    tShapeCheck l_Check;
    // The error recorded here turns the checks that follow into no-ops, so no early return is
    // needed and the tree is still freed below.
    if (!cJSON_IsObject(l_pSystem)) {
        l_Check.expect(l_pSystem, "(the whole file)", "an object");
    }
    // The nested lambdas follow the nesting of the file: chassis, slots, devices, with trigger
    // bridges beside the slots. They share one l_Check by reference, so an error deep inside stops
    // the outer loops' checks too.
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
            // A plain string is a complete entry. It has to be tested first, because expect would
            // record an error for anything that is not an object.
            if (!cJSON_IsString(l_pDriver) && l_Check.expect(l_pDriver, l_Path, "an object")) {
                l_Check.required(l_pDriver, "name", l_Path + ".", "a text");
                l_Check.member(l_pDriver, "from", l_Path + ".", "a text");
            }
        }
    }
    // The empty check means that the entries must be objects and that their members are not looked
    // at.
    l_Check.objects(l_pSystem, "faults", "", [](const cJSON*, const std::string&) {});
    const cJSON* l_pBridge = cJSON_GetObjectItemCaseSensitive(l_pSystem, "pciBridge");
    if (l_Check.expect(l_pBridge, "pciBridge", "an object")) {
        l_Check.member(l_pBridge, "library", "pciBridge.", "a text");
        l_Check.member(l_pBridge, "rootBuses", "pciBridge.", "an array");
        l_Check.objects(l_pBridge, "bridges", "pciBridge.", [](const cJSON*, const std::string&) {});
        l_Check.objects(l_pBridge, "faults", "pciBridge.", [](const cJSON*, const std::string&) {});
    }
    // The message is a string of its own in l_Check, so it stays valid after the tree is gone.
    cJSON_Delete(l_pSystem);
    if (l_Check.failed()) {
        a_rError = "not a simulated system: " + l_Check.error();
        return false;
    }
    return true;
}

bool cSimulatedDisk::systemOf(const std::string& a_Root, std::string& a_rText)
{
    // isDisk comes first, so an empty root is refused before any path is formed from it.
    return isDisk(a_Root) && readFile(below(a_Root, kSystemFile), a_rText);
}

cSimulatedDisk::cSimulatedDisk() : m_Temporary(false) {}

cSimulatedDisk::~cSimulatedDisk()
{
    // The modules are closed before the folder goes, because Windows does not delete the file of a
    // loaded module. Removal errors are ignored, as a destructor has no way to report them.
    unloadStandIns();
    if (m_Temporary && !m_Root.empty()) {
        std::error_code l_Error;
        fs::remove_all(m_Root, l_Error);
    }
}

bool cSimulatedDisk::isDisk(const std::string& a_Root)
{
    std::error_code l_Error;
    // The system file marks a folder as a disk. An error while looking, such as a missing folder,
    // counts as no.
    return !a_Root.empty() && fs::is_regular_file(below(a_Root, kSystemFile), l_Error);
}

bool cSimulatedDisk::build(const std::string& a_Root, const std::string& a_SystemText, const std::string& a_BinFolder,
                           std::string& a_rError)
{
    std::error_code l_Error;
    if (a_Root.empty()) {
        const fs::path l_Folder = makeTemporaryFolder(a_rError);
        if (l_Folder.empty()) {
            return false;
        }
        m_Root = l_Folder.string();
        // Set only for a folder made here, so the destructor leaves a folder named by the caller
        // in place.
        m_Temporary = true;
    } else {
        fs::create_directories(a_Root, l_Error);
        // Made absolute so that a later change of the working directory does not move the disk.
        m_Root = fs::absolute(fs::path(a_Root), l_Error).make_preferred().string();
        if (l_Error || !fs::is_directory(m_Root, l_Error)) {
            a_rError = "cannot use the folder " + a_Root;
            return false;
        }
    }
    // Must be found out before the system file is written below, since from then on isDisk would
    // be true for a new disk as well.
    const bool l_NewDisk = !isDisk(m_Root);

    std::string l_Text = a_SystemText;
    // An empty a_SystemText means that an existing disk is rebuilt from the description it already
    // holds.
    if (l_Text.empty() && !readFile(below(m_Root, kSystemFile), l_Text)) {
        a_rError = "no simulated system on the disk " + m_Root + " (give one with --sim FILE)";
        return false;
    }
    cJSON* l_pSystem = cJSON_Parse(l_Text.c_str());
    // A failed parse gives null, which is not an object either, and cJSON_Delete accepts null.
    if (!cJSON_IsObject(l_pSystem)) {
        cJSON_Delete(l_pSystem);
        a_rError = "the simulated system is not a JSON object";
        return false;
    }

    // From here l_Ok guards the steps: after the first failure nothing more is written or copied,
    // a_rError keeps that failure's message, and control still reaches the cJSON_Delete further
    // down.
    bool l_Ok = writeFile(below(m_Root, kSystemFile), l_Text, a_rError);
    fs::create_directories(below(m_Root, "qor-rt/system/pxi"), l_Error);
    const cJSON* l_pEntry = nullptr;
    // Chassis descriptions are written again on each build, so they follow the current system text
    // even on an existing disk.
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pSystem, "chassisDescriptions"))
    {
        const std::string l_File = stringMember(l_pEntry, "file");
        if (l_Ok && !l_File.empty()) {
            l_Ok = writeFile(below(m_Root, "qor-rt/system/pxi/chassis/" + l_File), contentOf(l_pEntry), a_rError);
        }
    }
    // These files are laid down once. On an existing disk they are left alone, so settings that a
    // previous run changed in them survive the rebuild.
    if (l_NewDisk) {
        cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pSystem, "files"))
        {
            const std::string l_Path = relativeSystemPath(stringMember(l_pEntry, "path"));
            if (l_Ok && !l_Path.empty()) {
                l_Ok = writeFile(below(m_Root, l_Path), contentOf(l_pEntry), a_rError);
            }
        }
    }
    cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pSystem, "routerDrivers"))
    {
        // "name", or {"name": installed name, "from": module of the bin folder}.
        const std::string l_Name = cJSON_IsString(l_pEntry) ? std::string(l_pEntry->valuestring)
                                                            : stringMember(l_pEntry, "name");
        std::string l_From = cJSON_IsString(l_pEntry) ? l_Name : stringMember(l_pEntry, "from");
        // An object without "from" names a module that is installed under its own name. With name
        // "a" and from "b", b.dll is copied to drivers/a.dll.
        if (l_From.empty()) {
            l_From = l_Name;
        }
        if (l_Ok && !l_Name.empty()) {
            l_Ok = copyModule(fs::path(a_BinFolder) / (l_From + ".dll"),
                              below(m_Root, "qor-rt/system/pxi/drivers/" + l_Name + ".dll"), a_rError);
        }
    }
    std::string l_PciLibrary = "qorpcibrd";
    const cJSON* l_pLibrary =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(l_pSystem, "pciBridge"), "library");
    // A missing member keeps the default above. An empty string or a value of another type clears
    // the name, and then no bridge library is copied.
    if (l_pLibrary != nullptr) {
        l_PciLibrary = cJSON_IsString(l_pLibrary) ? l_pLibrary->valuestring : "";
    }
    if (l_Ok && !l_PciLibrary.empty()) {
        // The installed name is fixed whichever module was chosen, so a different source replaces
        // the same file.
        l_Ok = copyModule(fs::path(a_BinFolder) / (l_PciLibrary + ".dll"), below(m_Root, "qor-rt/system/qorpcibrd.dll"),
                          a_rError);
    }

    // The libraries found by bare name: the query library and the vendors'.
    m_StandIns.clear();
    m_StandIns.push_back(kQueryLibrary);
    const cJSON* l_pChassis = nullptr;
    cJSON_ArrayForEach(l_pChassis, cJSON_GetObjectItemCaseSensitive(l_pSystem, "chassis"))
    {
        const std::string l_Vendor =
            stringMember(cJSON_GetObjectItemCaseSensitive(l_pChassis, "strings"), kVendorLibraryAttribute);
        // Two chassis of one vendor add its library once. A library that the bin folder lacks is
        // left out without an error, so the disk can describe a vendor whose module is not there.
        if (!l_Vendor.empty() && std::find(m_StandIns.begin(), m_StandIns.end(), l_Vendor) == m_StandIns.end() &&
            fs::is_regular_file(fs::path(a_BinFolder) / l_Vendor, l_Error)) {
            m_StandIns.push_back(l_Vendor);
        }
    }
    cJSON_Delete(l_pSystem);
    // Runs after the tree is deleted, which is fine because m_StandIns holds its own strings.
    for (const std::string& l_Name : m_StandIns) {
        if (l_Ok) {
            l_Ok = copyModule(fs::path(a_BinFolder) / l_Name, below(m_Root, std::string(kStandInFolder) + "/" + l_Name),
                              a_rError);
        }
    }
    return l_Ok;
}

bool cSimulatedDisk::attach(std::string& a_rError)
{
    // The variables and the search folder are set before loading, because the load resolves its
    // paths below this root. They remain set for the process after this object is gone.
    setEnvironment("QOR_RT_ROOT", m_Root.c_str());
    setEnvironment("QOR_SIM_SYSTEM", below(m_Root, kSystemFile).string().c_str());
    prependLibrarySearchFolder(below(m_Root, kStandInFolder).string());
    return loadStandIns(a_rError);
}

bool cSimulatedDisk::reloadStandIns(std::string& a_rError)
{
    // Releasing the old handles first keeps m_Loaded at one handle per module; loading on top
    // would add a second one for each.
    unloadStandIns();
    return loadStandIns(a_rError);
}

bool cSimulatedDisk::loadStandIns(std::string& a_rError)
{
    // A system path: the platform layer places it below QOR_RT_ROOT. Loaded
    // once here, a stand-in is the module that the library's load by bare
    // name finds (by its module name on Windows, by its soname elsewhere).
    for (const std::string& l_Name : m_StandIns) {
        tJsonStatus l_Status;
        const std::string l_Path = std::string("/") + kStandInFolder + "/" + l_Name;
        const qordynlib::tModule l_Module = qordynlib::load(l_Path.c_str(), l_Status);
        if (l_Module == nullptr) {
            // Modules loaded before the failing one stay in m_Loaded, and the next reload or the
            // destructor releases them.
            a_rError = "cannot load the stand-in " + l_Name + ": " + l_Status.detail();
            return false;
        }
        m_Loaded.push_back(l_Module);
    }
    return true;
}

void cSimulatedDisk::unloadStandIns()
{
    // Closes in reverse order of loading. Each handle is removed as it is closed, so a further
    // call finds the list empty and does nothing.
    while (!m_Loaded.empty()) {
        qordynlib::unload(m_Loaded.back());
        m_Loaded.pop_back();
    }
}

} // namespace nPxiTrig_1_0
