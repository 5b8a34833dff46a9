// The tool's use of the simulated disk library: found in the stand-in
// folder and loaded by its path of the host, its calls looked up by name.
// pxitrig tool.
#include "tools/pxitrig/cSimulatedDisk.h"

#include <filesystem>
#include <system_error>

#include "qorapal/tJsonStatus.h"
#include "tools/pxitrig/tEnvironment.h"

namespace nPxiTrig_1_0 {

namespace {

namespace fs = std::filesystem;

const uint32_t kErrorSize = 2048;

// What the user does to get the stand-ins: the Debian package, or the
// install component of a build.
const char kInstallHint[] =
    "install them with the Debian package qorpxitrm-sim, or from a build with 'cmake --install BUILD --component "
    "sim' into the same prefix as the tool";

template <class tFunction>
bool lookUp(qordynlib::tModule a_Module, const char* a_pName, tFunction& a_rFunction)
{
    // The status is dropped, since loadLibrary gives one message for a failed load and a failed
    // look-up alike.
    tJsonStatus l_Status;
    a_rFunction = qordynlib::symbolAs<tFunction>(a_Module, a_pName, l_Status);
    return a_rFunction != nullptr;
}

} // namespace

// With every pointer null, the destructor has nothing to do when no library was loaded or no disk
// was built.
cSimulatedDisk::cSimulatedDisk()
    : m_pLibrary(nullptr), m_pReadSystem(nullptr), m_pCheckSystem(nullptr), m_pIsDisk(nullptr), m_pCreate(nullptr),
      m_pPath(nullptr), m_pStandIn(nullptr), m_pAttach(nullptr), m_pDestroy(nullptr), m_pDisk(nullptr),
      m_Temporary(false)
{
}

cSimulatedDisk::~cSimulatedDisk()
{
    // Must come before the unload: m_pDestroy points into the library's code.
    release();
    if (m_pLibrary != nullptr) {
        qordynlib::unload(m_pLibrary);
    }
}

void cSimulatedDisk::release()
{
    unloadStandIns();
    if (m_pDisk != nullptr) {
        m_pDestroy(m_pDisk);
        // Null makes a second call harmless, such as the destructor's after an early release().
        m_pDisk = nullptr;
    }
}

bool cSimulatedDisk::loadLibrary(const std::string& a_StandIns, std::string& a_rError)
{
    const fs::path l_File = fs::path(a_StandIns) / QORSIMDISK_FILE_NAME;
    const std::string l_Path = l_File.string();
    std::error_code l_FsError;
    // The error_code form returns false for a missing path instead of throwing. The message then
    // tells a folder that lacks the library from one that does not exist.
    if (!fs::is_regular_file(l_File, l_FsError)) {
        a_rError = "the simulated system's stand-ins are not installed (" + fs::path(a_StandIns).string() +
                   (fs::is_directory(a_StandIns, l_FsError) ? " lacks " + std::string(QORSIMDISK_FILE_NAME)
                                                            : std::string(" does not exist")) +
                   "); " + kInstallHint;
        return false;
    }
    tJsonStatus l_Status;
    {
        // A path of the host: nothing may place it below a controller disk.
        const tHostPathScope l_HostPaths;
        m_pLibrary = qordynlib::load(l_Path.c_str(), l_Status);
    }
    // The chain stops at the first failure, so a null module never reaches lookUp and one missing
    // name refuses the whole library.
    const bool l_Found = m_pLibrary != nullptr && lookUp(m_pLibrary, "QorSimDisk_ReadSystem", m_pReadSystem) &&
                         lookUp(m_pLibrary, "QorSimDisk_CheckSystem", m_pCheckSystem) &&
                         lookUp(m_pLibrary, "QorSimDisk_IsDisk", m_pIsDisk) &&
                         lookUp(m_pLibrary, "QorSimDisk_Create", m_pCreate) &&
                         lookUp(m_pLibrary, "QorSimDisk_Path", m_pPath) &&
                         lookUp(m_pLibrary, "QorSimDisk_StandIn", m_pStandIn) &&
                         lookUp(m_pLibrary, "QorSimDisk_Attach", m_pAttach) &&
                         lookUp(m_pLibrary, "QorSimDisk_Destroy", m_pDestroy);
    if (!l_Found) {
        if (m_pLibrary != nullptr) {
            qordynlib::unload(m_pLibrary);
            // Null again, so that hasLibrary() answers false and the destructor does not unload
            // the module twice.
            m_pLibrary = nullptr;
        }
        a_rError = "the simulated system's stand-ins are not installed whole (" + l_Path +
                   " cannot be loaded or is not the simulated disk library); " + kInstallHint;
        return false;
    }
    return true;
}

bool cSimulatedDisk::isDisk(const std::string& a_Root) const
{
    // An empty root never reaches the library, and a result other than 1 counts as no disk.
    return !a_Root.empty() && m_pIsDisk(a_Root.c_str()) == 1;
}

bool cSimulatedDisk::readSystem(const std::string& a_Path, std::string& a_rText, std::string& a_rError) const
{
    char l_Error[kErrorSize];
    uint32_t l_Length = 0;
    // The first of two calls passes no buffer and only asks for the length; the second fills a
    // buffer of that size.
    if (m_pReadSystem(a_Path.c_str(), nullptr, 0, &l_Length, l_Error, kErrorSize) != QORSIMDISK_OK) {
        a_rError = l_Error;
        return false;
    }
    // One byte more than the length: 10 gives a buffer of 11, and 0 still gives a valid pointer.
    std::vector<char> l_Buffer(static_cast<size_t>(l_Length) + 1u);
    if (m_pReadSystem(a_Path.c_str(), l_Buffer.data(), static_cast<uint32_t>(l_Buffer.size()), &l_Length, l_Error,
                      kErrorSize) != QORSIMDISK_OK) {
        a_rError = l_Error;
        return false;
    }
    a_rText.assign(l_Buffer.data(), l_Length);
    // Only a fault of shape gets the path put in front here; the two read errors above keep the
    // library's own words.
    if (!checkSystem(a_rText, a_rError)) {
        a_rError = a_Path + ": " + a_rError;
        return false;
    }
    return true;
}

bool cSimulatedDisk::checkSystem(const std::string& a_Text, std::string& a_rError) const
{
    char l_Error[kErrorSize];
    if (m_pCheckSystem(a_Text.c_str(), l_Error, kErrorSize) != QORSIMDISK_OK) {
        a_rError = l_Error;
        return false;
    }
    return true;
}

bool cSimulatedDisk::build(const std::string& a_Root, const std::string& a_SystemText, const std::string& a_StandIns,
                           bool& a_rRebuilt, std::string& a_rError)
{
    a_rRebuilt = false;
    char l_Error[kErrorSize];
    m_Temporary = a_Root.empty();
    // Empty strings are passed as null pointers: a null root goes with the temporary flag, and a
    // null system text keeps the system of an existing disk.
    const int32_t l_Code =
        m_pCreate(a_Root.empty() ? nullptr : a_Root.c_str(), m_Temporary ? QORSIMDISK_TEMPORARY : 0u,
                  a_SystemText.empty() ? nullptr : a_SystemText.c_str(), a_StandIns.c_str(), &m_pDisk, l_Error,
                  kErrorSize);
    // Only a negative code is a failure; QORSIMDISK_REBUILT is one of the successes.
    if (l_Code < 0) {
        a_rError = l_Error;
        return false;
    }
    a_rRebuilt = l_Code == QORSIMDISK_REBUILT;
    return true;
}

std::string cSimulatedDisk::root() const
{
    return m_pDisk != nullptr ? std::string(m_pPath(m_pDisk, QORSIMDISK_ROOT)) : std::string();
}

bool cSimulatedDisk::attach(std::string& a_rError)
{
    m_pAttach(m_pDisk);
    return loadStandIns(a_rError);
}

bool cSimulatedDisk::reloadStandIns(std::string& a_rError)
{
    // All go before any is loaded again: the system counts loads, and a module still held would
    // keep its old state.
    unloadStandIns();
    return loadStandIns(a_rError);
}

bool cSimulatedDisk::loadStandIns(std::string& a_rError)
{
    // By its path of the host, on the disk. Loaded once here, a stand-in is
    // the module that the library's load by bare name finds (by its module
    // name on Windows, by its soname elsewhere).
    const fs::path l_Folder(m_pPath(m_pDisk, QORSIMDISK_STAND_IN_FOLDER));
    for (uint32_t l_Index = 0; m_pStandIn(m_pDisk, l_Index) != nullptr; ++l_Index) {
        const std::string l_Name = m_pStandIn(m_pDisk, l_Index);
        tJsonStatus l_Status;
        const std::string l_Path = (l_Folder / l_Name).string();
        const tHostPathScope l_HostPaths;
        const qordynlib::tModule l_Module = qordynlib::load(l_Path.c_str(), l_Status);
        if (l_Module == nullptr) {
            a_rError = "cannot load the stand-in " + l_Name + ": " + l_Status.detail();
            return false;
        }
        m_Loaded.push_back(l_Module);
    }
    return true;
}

void cSimulatedDisk::unloadStandIns()
{
    // Last loaded, first unloaded.
    while (!m_Loaded.empty()) {
        qordynlib::unload(m_Loaded.back());
        m_Loaded.pop_back();
    }
}

} // namespace nPxiTrig_1_0
