// The library's readers behind the tool's small interface to them. pxitrig
// tool.
#include "tools/pxitrig/tLibraryFiles.h"

#include "pxidrivertools/inifile/cIniDocument.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "qorapal/tFileLock.h"
#include "qorapal/tJsonStatus.h"
#include "qorapal/tStatus.h"
#include "qordynlib/qordynlib.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"

namespace nPxiTrig_1_0 {
namespace nLibraryFiles {

bool diskHeldElsewhere()
{
    nQORAPAL000::tFileLock l_Probe;
    return l_Probe.acquire(nQORPXITRM_4_0_1::cBootPersistentStorage::LockFilePath()) ==
           nQORAPAL000::tFileLock::kHeldElsewhere;
}

uint64_t storageFileLimit()
{
    return nQORPXITRM_4_0_1::cBootPersistentStorage::kMaxFileSize;
}

uint64_t descriptionFileLimit()
{
    return nQorPxiDriverTools_1_0::cIniDocument::kMaxFileSize;
}

uint64_t libraryFileLimit()
{
    return qordynlib::kMaxLibrarySize;
}

bool routerDriverOf(const std::string& a_DescriptionPath, std::string& a_rDriver)
{
    nQorPxiDriverTools_1_0::cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(a_DescriptionPath.c_str(), 1, l_Status);
    l_Ini.getString("Chassis", "QorTriggerRouter", a_rDriver, l_Status);
    return !l_Status.isError();
}

bool checkLibrary(const std::string& a_Path, const std::vector<std::string>& a_Entries,
                  std::vector<std::string>& a_rMissing)
{
    tJsonStatus l_Status;
    const qordynlib::tModule l_Module = qordynlib::load(a_Path.c_str(), l_Status);
    if (l_Module == nullptr) {
        return false;
    }
    for (const std::string& l_Entry : a_Entries) {
        if (qordynlib::findSymbol(l_Module, l_Entry.c_str()) == nullptr) {
            a_rMissing.push_back(l_Entry);
        }
    }
    qordynlib::unload(l_Module);
    return true;
}

} // namespace nLibraryFiles
} // namespace nPxiTrig_1_0
