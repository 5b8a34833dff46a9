// Fuzz target: any bytes as the legacy identification file pxiident.ini,
// converted by the manager's ConvertIdentificationFile on a simulated disk:
// the stand-in PXI query library answers the manager, the stand-in PCI
// bridge library finds entry bridges, both described by the example system
// legacy-ident.json. Inputs whose size leaves 3 when divided by 7 meet a
// storage file that already exists. Test support of the fuzz targets.
#include <exception>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>

#include "fuzz/tFuzzDisk.h"
#include "fuzz/tFuzzTargets.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "qordynlib/qordynlib.h"
#include "qorapal/qorerr.h"
#include "sim/qorpcibrd/QorSimPciBrd.h"
#include "sim/qorqpxi/QorSimQpxi.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"
#include "source/cTriggerManagerCache.h"

namespace nQorFuzz {

namespace {

using nQORPXITRM_4_0_1::cBootPersistentStorage;
using nQORPXITRM_4_0_1::cBootPersistentTriggerConfiguration;
using nQORPXITRM_4_0_1::cBootPersistentTriggerEntryFactory;
using nQORPXITRM_4_0_1::cTriggerManagerCache;
using nQORPXITRM_4_0_1::iBootPersistentTriggerEntry;
using nQORPXITRM_4_0_1::tStoredReservation;

const char kIdentificationFile[] = "qor-rt/system/pxi/pxiident.ini";
const char kCompanion[] = "qor-rt/system/pxi/qorpxicfa.loc";
const char kStorageFile[] = "qor-rt/system/pxi/pxitriggers.json";
const char kStaticLabel[] = "Qor Static Trigger Settings";
const char kExistingStorage[] = "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\"}]}";

std::string folderOf(const char* a_pDefault, const char* a_pVariable)
{
    const char* l_pValue = std::getenv(a_pVariable);
    return l_pValue != nullptr && *l_pValue != '\0' ? std::string(l_pValue) : std::string(a_pDefault);
}

std::string readWhole(const std::string& a_Path)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

// Installs the simulated system once per process and keeps both stand-ins
// loaded, so that the library's own loads are cheap and their state lives.
class tSimulatedController {
public:
    tSimulatedController() : m_Qpxi(nullptr), m_PciBridge(nullptr)
    {
        const tFuzzDisk& l_Disk = tFuzzDisk::instance();
        const std::string l_Bin = folderOf(QOR_FUZZ_BIN_DEFAULT, "QOR_TEST_BIN");
        const std::string l_Source = folderOf(QOR_FUZZ_SOURCE_DEFAULT, "QOR_SOURCE_DIR");
        const std::string l_System = l_Disk.writeFile("qorsim/system.json", readWhole(l_Source + "/examples/legacy-ident.json"));
        setEnvironment("QOR_SIM_SYSTEM", l_System.c_str());
        l_Disk.writeFile("qor-rt/system/qorpcibrd.dll", readWhole(l_Bin + "/qorpcibrd.dll"));
        // The same module the library asks for by bare name (its SONAME, or
        // the bin folder on the library path). A path is placed below
        // QOR_RT_ROOT, so the bin folder is loaded without one.
        setEnvironment("QOR_RT_ROOT", nullptr);
        tJsonStatus l_Status;
        m_Qpxi = qordynlib::load((l_Bin + "/qorqpxi.dll").c_str(), l_Status);
        tFuzzDisk::instance();
        tJsonStatus l_PciStatus;
        m_PciBridge = qordynlib::load("c:\\qor-rt\\system\\qorpcibrd.dll", l_PciStatus);
    }
    ~tSimulatedController()
    {
        if (m_PciBridge != nullptr) {
            qordynlib::unload(m_PciBridge);
        }
        if (m_Qpxi != nullptr) {
            qordynlib::unload(m_Qpxi);
        }
    }
    // Forgets what the stand-ins recorded, so that a run gives back all
    // the memory it took (libFuzzer looks for leaks when it does not).
    void forgetCalls()
    {
        tJsonStatus l_Status;
        const tQorSimQpxi_Reset l_pQpxiReset =
            qordynlib::symbolAs<tQorSimQpxi_Reset>(m_Qpxi, "QorSimQpxi_Reset", l_Status);
        const tQorSimPciBrd_Reset l_pPciReset =
            qordynlib::symbolAs<tQorSimPciBrd_Reset>(m_PciBridge, "QorSimPciBrd_Reset", l_Status);
        if (l_pQpxiReset != nullptr) {
            l_pQpxiReset();
        }
        if (l_pPciReset != nullptr) {
            l_pPciReset();
        }
    }
    // Handles of the query library and sessions of the PCI bridge library
    // still open.
    uint32_t openOutsideHandles()
    {
        tJsonStatus l_Status;
        const tQorSimQpxi_OpenHandleCount l_pHandles =
            qordynlib::symbolAs<tQorSimQpxi_OpenHandleCount>(m_Qpxi, "QorSimQpxi_OpenHandleCount", l_Status);
        const tQorSimPciBrd_OpenSessionCount l_pSessions =
            qordynlib::symbolAs<tQorSimPciBrd_OpenSessionCount>(m_PciBridge, "QorSimPciBrd_OpenSessionCount", l_Status);
        return (l_pHandles != nullptr ? l_pHandles() : 0u) + (l_pSessions != nullptr ? l_pSessions() : 0u);
    }
    tSimulatedController(const tSimulatedController&) = delete;
    tSimulatedController& operator=(const tSimulatedController&) = delete;

private:
    qordynlib::tModule m_Qpxi;
    qordynlib::tModule m_PciBridge;
};

bool opensReadOnly()
{
    nQorPxiDriverTools_1_0::cIniFile l_File;
    tStatus l_Status;
    l_File.open("/qor-rt/system/pxi/pxiident.ini", nQorPxiDriverTools_1_0::iIniFile::kModeReadOnly, l_Status);
    return !l_Status.isError();
}

} // namespace

namespace {

// One conversion, checked.
std::string checkConversion(const uint8_t* a_pData, size_t a_Size)
{
    const tFuzzDisk& l_Disk = tFuzzDisk::instance();
    const bool l_StorageExists = a_Size % 7 == 3;
    l_Disk.removeFile(std::string(kStorageFile) + ".tmp");
    if (l_StorageExists) {
        l_Disk.writeFile(kStorageFile, kExistingStorage);
    } else {
        l_Disk.removeFile(kStorageFile);
    }
    l_Disk.writeFile(kIdentificationFile, a_pData, a_Size);
    l_Disk.writeFile(kCompanion, "Chassis1\n");
    const bool l_Opens = opensReadOnly();

    try {
        tStatus l_Status;
        cTriggerManagerCache l_Manager(l_Status);
        if (l_Status.isError()) {
            return "the manager cannot be built on the simulated system: " + std::to_string(l_Status.code);
        }
        l_Manager.ConvertIdentificationFile();
    } catch (const qorerr::Exception& l_Exception) {
        return "the conversion threw qorerr::Exception " + std::to_string(l_Exception.code());
    } catch (const std::exception& l_Exception) {
        return std::string("the conversion threw ") + l_Exception.what();
    }

    if (l_Opens && (l_Disk.exists(kIdentificationFile) || l_Disk.exists(kCompanion))) {
        return "an identification file that could be opened was not deleted";
    }
    if (!l_Opens && !l_Disk.exists(kIdentificationFile)) {
        return "an identification file that could not be opened was deleted";
    }
    if (l_Disk.exists(std::string(kStorageFile) + ".tmp")) {
        return "the conversion left the temporary storage file behind";
    }
    std::string l_Stored;
    if (!l_Disk.readFile(kStorageFile, l_Stored)) {
        return std::string();
    }
    if (l_StorageExists) {
        return l_Stored == kExistingStorage ? std::string() : "the conversion changed an existing storage file";
    }
    try {
        cBootPersistentTriggerConfiguration l_Configuration(boost::make_shared<cBootPersistentTriggerEntryFactory>(),
                                                            boost::make_shared<cBootPersistentStorage>());
        for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : l_Configuration.GetEntries()) {
            for (const tStoredReservation& l_Reservation : l_Entry->GetReservations()) {
                if (l_Reservation.clientLabel != kStaticLabel) {
                    return "a converted reservation under the label " + l_Reservation.clientLabel;
                }
            }
        }
    } catch (const qorerr::Exception& l_Exception) {
        return "the converted storage file cannot be read back: " + std::to_string(l_Exception.code()) + "\n" + l_Stored;
    } catch (const std::exception& l_Exception) {
        return std::string("the converted storage file cannot be read back: ") + l_Exception.what() + "\n" + l_Stored;
    }
    return std::string();
}

} // namespace

std::string fuzzIdentificationFile(const uint8_t* a_pData, size_t a_Size)
{
    static tSimulatedController s_Controller;
    std::string l_Failure = checkConversion(a_pData, a_Size);
    if (l_Failure.empty() && s_Controller.openOutsideHandles() != 0) {
        l_Failure = std::to_string(s_Controller.openOutsideHandles()) +
                    " handles of the outside libraries stay open after the manager is gone";
    }
    s_Controller.forgetCalls();
    return l_Failure;
}

} // namespace nQorFuzz
