// The device database: lazy reading of the chassis description folder per
// kind, and the lookup by vendor and model. Hardware description database.
#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"

#include <new>
#include <vector>

#include <boost/make_shared.hpp>

#include "pxiHardwareDatabase/cChassisDescIni.h"
#include "pxiHardwareDatabase/iPxiDeviceIni.h"
#include "pxidrivertools/winlap/Filesystem.h"
#include "qorapal/qorcodes.h"

namespace nQorPxiDriverTools_1_0 {

namespace {


const char kDatabaseFolder[] = "/qor-rt/system/pxi/";
const char kChassisFolder[] = "chassis/";
const char kDescriptionPattern[] = "*.ini";

// The manager of the initialized service. Changed only by the service frame
// under the process-wide lock; read without a lock.
cPxiDeviceDbManager* g_pInstance = nullptr;

// The admission rule of a kind, applied to the "Chassis" section.
bool isAdmitted(uint32_t a_Kind, cChassisDescIni& a_rDescription, tStatus& a_Status)
{
    const bool l_HasBuses =
        a_rDescription.keyExists(cChassisDescIni::kSection, cChassisDescIni::kKeyTriggerBusList, a_Status);
    const bool l_HasStarTiming =
        a_rDescription.keyExists(cChassisDescIni::kSection, cChassisDescIni::kKeyStarSystemTimingSetList, a_Status);
    if (a_Status.isError()) {
        return false;
    }
    if (a_Kind == cPxiDeviceDbManager::kChassisWithStarTiming) {
        return l_HasBuses && l_HasStarTiming;
    }
    return l_HasBuses && !l_HasStarTiming;
}

} // namespace

cPxiDeviceDbManager::cPxiDeviceDbManager(tStatus& a_Status) : m_Index(), m_Lock(a_Status)
{
}

cPxiDeviceDbManager::~cPxiDeviceDbManager()
{
}

void cPxiDeviceDbManager::getInstance(cPxiDeviceDbManager*& a_rpOut, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    cPxiDeviceDbManager* const l_pInstance = g_pInstance;
    if (l_pInstance == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorInternal);
        return;
    }
    a_rpOut = l_pInstance;
}

void cPxiDeviceDbManager::setInstance(cPxiDeviceDbManager* a_pManager) noexcept
{
    g_pInstance = a_pManager;
}

void cPxiDeviceDbManager::lookupChassisDescription(const std::string& a_Vendor, const std::string& a_Model,
                                                   iPxiDeviceIni*& a_rpOut, tStatus& a_Status)
{
    lookupChassisDescription(a_Vendor, a_Model, &a_rpOut, a_Status);
}

void cPxiDeviceDbManager::lookupChassisDescription(const std::string& a_Vendor, const std::string& a_Model,
                                                   iPxiDeviceIni** a_ppOut, tStatus& a_Status)
{
    if (a_Status.isError() || a_ppOut == nullptr) {
        return;
    }
    nQORAPAL000::tLockHolder l_Holder(m_Lock);
    try {
        static const uint32_t kKinds[] = {kChassisWithoutStarTiming, kChassisWithStarTiming};
        const tKey l_Key(a_Vendor, a_Model);
        tFolder l_Folder;
        for (size_t l_Kind = 0; l_Kind < sizeof(kKinds) / sizeof(kKinds[0]); ++l_Kind) {
            tIndex::const_iterator l_itCatalogue = m_Index.find(kKinds[l_Kind]);
            if (l_itCatalogue == m_Index.end()) {
                readKind(kKinds[l_Kind], l_Folder, a_Status);
                if (a_Status.isError()) {
                    return;
                }
                l_itCatalogue = m_Index.find(kKinds[l_Kind]);
                if (l_itCatalogue == m_Index.end()) {
                    continue;
                }
            }
            const tCatalogue::const_iterator l_itDescription = l_itCatalogue->second.find(l_Key);
            if (l_itDescription != l_itCatalogue->second.end()) {
                *a_ppOut = l_itDescription->second.get();
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorUnexpected);
        return;
    }
    QOR_SET_STATUS(a_Status, kQorDb_ErrorDescriptionNotFound);
}

void cPxiDeviceDbManager::readKind(uint32_t a_Kind, tFolder& a_rFolder, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!a_rFolder.m_Listed) {
        const std::string l_Folder = std::string(kDatabaseFolder) + kChassisFolder;
        const std::string l_Pattern = l_Folder + kDescriptionPattern;
        std::vector<std::string> l_Paths;
        // Nothing matching leaves the warning 313300 and an empty catalogue;
        // a folder that cannot be searched fails the kind. The second kind
        // of the same lookup finds the warning already there.
        listFiles(l_Pattern.c_str(), l_Paths, a_Status);
        if (a_Status.isError()) {
            return;
        }
        a_rFolder.m_Paths.swap(l_Paths);
        a_rFolder.m_Files.resize(a_rFolder.m_Paths.size());
        a_rFolder.m_Listed = true;
    }

    tCatalogue l_Catalogue;
    for (size_t l_Index = 0; l_Index < a_rFolder.m_Paths.size(); ++l_Index) {
        // A file that cannot be opened, created or admitted is skipped: its
        // failure is kept in a status of its own and dropped. A file the
        // lookup could not open for the kind before is tried again.
        boost::shared_ptr<cChassisDescIni>& l_pDescription = a_rFolder.m_Files[l_Index];
        tStatus l_FileStatus;
        if (!l_pDescription) {
            try {
                l_pDescription = boost::make_shared<cChassisDescIni>();
            } catch (const std::bad_alloc&) {
                continue;
            }
            l_pDescription->open(a_rFolder.m_Paths[l_Index].c_str(), iIniFile::kModeReadOnly, l_FileStatus);
            if (l_FileStatus.isError()) {
                l_pDescription.reset();
                continue;
            }
        }
        // The two rules admit no file twice, so no description is shared
        // by two catalogues.
        if (!isAdmitted(a_Kind, *l_pDescription, l_FileStatus)) {
            QOR_SET_STATUS(l_FileStatus, kQorDb_ErrorNotAdmitted);
        }
        if (l_FileStatus.isError()) {
            continue;
        }

        // An admitted file without its key stops the reading of the kind.
        std::string l_Vendor;
        std::string l_Model;
        l_pDescription->getVendor(l_Vendor, a_Status);
        l_pDescription->getModel(l_Model, a_Status);
        if (a_Status.isError()) {
            return;
        }
        // The first description listed for a key stays.
        l_Catalogue.insert(tCatalogue::value_type(tKey(l_Vendor, l_Model), l_pDescription));
    }
    if (!a_Status.isError()) {
        m_Index[a_Kind].swap(l_Catalogue);
    }
}

} // namespace nQorPxiDriverTools_1_0
