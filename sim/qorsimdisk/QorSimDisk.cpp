// The C interface of the simulated controller disk: each call checks its
// arguments, calls the disk and turns a failure into its code and text; no
// exception leaves a call. Simulated controller disk.
#include "sim/qorsimdisk/QorSimDisk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qorapal/tEnvironment.h"
#include "sim/qorsimdisk/cControllerDisk.h"
#include "sim/qorsimdisk/tDiskError.h"
#include "sim/qorsimdisk/tDiskFiles.h"
#include "sim/qorsimdisk/tSystemShape.h"

struct tQorSimDisk {
    nQorSimDisk::cControllerDisk* m_pDisk;
    std::vector<std::pair<std::string, std::string>> m_Variables; // the last QorSimDisk_Variable's
};

namespace {

void copyError(const std::string& a_Text, char* a_pError, uint32_t a_ErrorSize)
{
    if (a_pError == nullptr || a_ErrorSize == 0) {
        return;
    }
    const size_t l_Length = std::min<size_t>(a_Text.size(), a_ErrorSize - 1u);
    std::memcpy(a_pError, a_Text.data(), l_Length);
    a_pError[l_Length] = '\0';
}

// Runs a_Call and answers its code, or the code and text of its failure.
template <class tCall>
int32_t guarded(char* a_pError, uint32_t a_ErrorSize, tCall a_Call)
{
    copyError(std::string(), a_pError, a_ErrorSize);
    try {
        return a_Call();
    } catch (const nQorSimDisk::tDiskError& l_Failure) {
        copyError(l_Failure.what(), a_pError, a_ErrorSize);
        return l_Failure.code();
    } catch (const std::bad_alloc&) {
        copyError("out of memory", a_pError, a_ErrorSize);
        return QORSIMDISK_ERROR_WRITE;
    } catch (const std::exception& l_Failure) {
        copyError(l_Failure.what(), a_pError, a_ErrorSize);
        return QORSIMDISK_ERROR_WRITE;
    } catch (...) {
        copyError("unexpected failure", a_pError, a_ErrorSize);
        return QORSIMDISK_ERROR_WRITE;
    }
}

} // namespace

extern "C" {

QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_ReadSystem(const char* a_pPath, char* a_pBuffer, uint32_t a_Size,
                                                                 uint32_t* a_pLength, char* a_pError,
                                                                 uint32_t a_ErrorSize)
{
    return guarded(a_pError, a_ErrorSize, [&]() -> int32_t {
        if (a_pPath == nullptr || a_pLength == nullptr) {
            throw nQorSimDisk::tDiskError(QORSIMDISK_ERROR_ARGUMENT, "no path or no length given");
        }
        const std::string l_Text =
            nQorSimDisk::readHostFile(a_pPath, QORSIMDISK_SYSTEM_MOST_BYTES, "simulated system file");
        *a_pLength = static_cast<uint32_t>(l_Text.size());
        if (a_pBuffer == nullptr) {
            return QORSIMDISK_OK;
        }
        if (a_Size <= l_Text.size()) {
            throw nQorSimDisk::tDiskError(QORSIMDISK_ERROR_ARGUMENT, "the buffer is too small for the system file");
        }
        std::memcpy(a_pBuffer, l_Text.c_str(), l_Text.size() + 1u);
        return QORSIMDISK_OK;
    });
}

QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_CheckSystem(const char* a_pSystem, char* a_pError,
                                                                  uint32_t a_ErrorSize)
{
    return guarded(a_pError, a_ErrorSize, [&]() -> int32_t {
        if (a_pSystem == nullptr) {
            throw nQorSimDisk::tDiskError(QORSIMDISK_ERROR_ARGUMENT, "no system text given");
        }
        std::string l_Cause;
        if (!nQorSimDisk::checkSystemShape(a_pSystem, l_Cause)) {
            throw nQorSimDisk::tDiskError(QORSIMDISK_ERROR_SYSTEM, l_Cause);
        }
        return QORSIMDISK_OK;
    });
}

QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_IsDisk(const char* a_pRoot)
{
    try {
        return a_pRoot != nullptr && nQorSimDisk::cControllerDisk::isDisk(a_pRoot) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_Create(const char* a_pRoot, uint32_t a_Flags,
                                                             const char* a_pSystem, const char* a_pStandIns,
                                                             tQorSimDisk** a_ppDisk, char* a_pError,
                                                             uint32_t a_ErrorSize)
{
    if (a_ppDisk != nullptr) {
        *a_ppDisk = nullptr;
    }
    return guarded(a_pError, a_ErrorSize, [&]() -> int32_t {
        if (a_ppDisk == nullptr || a_pStandIns == nullptr) {
            throw nQorSimDisk::tDiskError(QORSIMDISK_ERROR_ARGUMENT, "no disk pointer or no stand-in folder given");
        }
        std::unique_ptr<nQorSimDisk::cControllerDisk> l_pDisk(new nQorSimDisk::cControllerDisk(
            a_pRoot != nullptr ? a_pRoot : "", (a_Flags & QORSIMDISK_TEMPORARY) != 0));
        const bool l_Rebuilt = l_pDisk->build(a_pSystem, a_pStandIns);
        *a_ppDisk = new tQorSimDisk{l_pDisk.release(), {}};
        return l_Rebuilt ? QORSIMDISK_REBUILT : QORSIMDISK_OK;
    });
}

QORSIMDISK_EXPORT const char* QORSIMDISK_CALL QorSimDisk_Path(const tQorSimDisk* a_pDisk, uint32_t a_Which)
{
    if (a_pDisk == nullptr) {
        return nullptr;
    }
    switch (a_Which) {
    case QORSIMDISK_ROOT:
        return a_pDisk->m_pDisk->root().c_str();
    case QORSIMDISK_SYSTEM_FILE:
        return a_pDisk->m_pDisk->systemFile().c_str();
    case QORSIMDISK_STAND_IN_FOLDER:
        return a_pDisk->m_pDisk->standInFolder().c_str();
    default:
        return nullptr;
    }
}

QORSIMDISK_EXPORT const char* QORSIMDISK_CALL QorSimDisk_StandIn(const tQorSimDisk* a_pDisk, uint32_t a_Index)
{
    if (a_pDisk == nullptr || a_Index >= a_pDisk->m_pDisk->standIns().size()) {
        return nullptr;
    }
    return a_pDisk->m_pDisk->standIns()[a_Index].c_str();
}

QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_Variable(tQorSimDisk* a_pDisk, uint32_t a_Index,
                                                               const char** a_ppName, const char** a_ppValue)
{
    if (a_pDisk == nullptr || a_ppName == nullptr || a_ppValue == nullptr) {
        return QORSIMDISK_ERROR_ARGUMENT;
    }
    try {
        a_pDisk->m_Variables = a_pDisk->m_pDisk->variables();
    } catch (...) {
        return QORSIMDISK_ERROR_WRITE;
    }
    if (a_Index >= a_pDisk->m_Variables.size()) {
        return QORSIMDISK_ERROR_ARGUMENT;
    }
    *a_ppName = a_pDisk->m_Variables[a_Index].first.c_str();
    *a_ppValue = a_pDisk->m_Variables[a_Index].second.c_str();
    return QORSIMDISK_OK;
}

QORSIMDISK_EXPORT void QORSIMDISK_CALL QorSimDisk_Attach(tQorSimDisk* a_pDisk)
{
    if (a_pDisk == nullptr) {
        return;
    }
    try {
        for (const std::pair<std::string, std::string>& l_Variable : a_pDisk->m_pDisk->variables()) {
            nQORAPAL000::setEnvironment(l_Variable.first.c_str(), l_Variable.second.c_str());
        }
    } catch (...) {
    }
}

QORSIMDISK_EXPORT int32_t QORSIMDISK_CALL QorSimDisk_WriteFile(tQorSimDisk* a_pDisk, const char* a_pSystemPath,
                                                                const char* a_pData, uint32_t a_Size,
                                                                char* a_pError, uint32_t a_ErrorSize)
{
    return guarded(a_pError, a_ErrorSize, [&]() -> int32_t {
        if (a_pDisk == nullptr || a_pSystemPath == nullptr || (a_pData == nullptr && a_Size > 0)) {
            throw nQorSimDisk::tDiskError(QORSIMDISK_ERROR_ARGUMENT, "no disk, path or data given");
        }
        a_pDisk->m_pDisk->writeFile(a_pSystemPath, std::string(a_pData != nullptr ? a_pData : "", a_Size));
        return QORSIMDISK_OK;
    });
}

QORSIMDISK_EXPORT void QORSIMDISK_CALL QorSimDisk_Destroy(tQorSimDisk* a_pDisk)
{
    if (a_pDisk == nullptr) {
        return;
    }
    delete a_pDisk->m_pDisk;
    delete a_pDisk;
}

} // extern "C"
