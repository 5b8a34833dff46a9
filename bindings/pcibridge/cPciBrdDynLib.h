// The PCI bridge service library "c:\qor-rt\system\qorpcibrd.dll" loaded
// at run time, with its eighteen QorPciBrd_* entry points bound by name and
// slot paths converted to and from their text form. Hardware access
// bindings.
#ifndef QORPXITRM_BINDINGS_PCIBRIDGE_CPCIBRDDYNLIB_H
#define QORPXITRM_BINDINGS_PCIBRIDGE_CPCIBRDDYNLIB_H

#include <cstdint>

#include "qorapal/tJsonStatus.h"
#include "qordynlib/qordynlib.h"

namespace nQorPxiDriverTools_1_0 {
class cSlotPath;
} // namespace nQorPxiDriverTools_1_0

namespace nQorPciBrdWrapper_15_0 {

// Each operation calls its entry point with the same arguments and returns
// its result (0 success, negative error, positive warning); an entry point
// that is not bound gives -313008 (the two without result then do nothing).
// Lists follow the library's two-call pattern: a null array or buffer gives
// -313002 and the needed count or size. No lock.
class cPciBrdDynLib {
public:
    typedef int32_t(QORDYNLIB_CALL* tOpenSession)(uint32_t a_Flags, uint32_t* a_pSession);
    typedef void(QORDYNLIB_CALL* tCloseSession)(uint32_t a_Session);
    typedef int32_t(QORDYNLIB_CALL* tFindBridgesByPciIds)(uint32_t a_Session, const uint32_t* a_pVid,
                                                          const uint32_t* a_pPid, const uint32_t* a_pSsVid,
                                                          const uint32_t* a_pSsPid, uint32_t* a_pBridges,
                                                          uint32_t* a_pCount);
    typedef int32_t(QORDYNLIB_CALL* tFindBridgeByAddress)(uint32_t a_Session, uint32_t a_Bus, uint32_t a_Dev,
                                                          uint32_t a_Func, uint32_t* a_pBridgeRef);
    typedef int32_t(QORDYNLIB_CALL* tFindBridgeBySlotPath)(uint32_t a_Session, const char* a_SlotPath,
                                                           uint32_t* a_pBridgeRef);
    typedef int32_t(QORDYNLIB_CALL* tFindParentBridgeForBus)(uint32_t a_Session, uint32_t a_Bus,
                                                             uint32_t* a_pBridgeRef);
    typedef int32_t(QORDYNLIB_CALL* tGetBridgeParent)(uint32_t a_Session, uint32_t a_Child, uint32_t* a_pBridgeRef);
    typedef int32_t(QORDYNLIB_CALL* tGetBridgeChildren)(uint32_t a_Session, uint32_t a_Parent, uint32_t* a_pChildren,
                                                        uint32_t* a_pCount);
    typedef int32_t(QORDYNLIB_CALL* tGetBusChildren)(uint32_t a_Session, uint32_t a_Bus, uint32_t* a_pChildren,
                                                     uint32_t* a_pCount);
    typedef int32_t(QORDYNLIB_CALL* tGetRootBuses)(uint32_t a_Session, uint8_t* a_pBuses, uint32_t* a_pCount);
    typedef int32_t(QORDYNLIB_CALL* tGetBridgeAddress)(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t* a_pBus,
                                                       uint32_t* a_pDev, uint32_t* a_pFunc);
    typedef int32_t(QORDYNLIB_CALL* tGetBridgeSlotPath)(uint32_t a_Session, uint32_t a_BridgeRef, char* a_pBuffer,
                                                        uint32_t* a_pSize);
    typedef int32_t(QORDYNLIB_CALL* tGetBridgeIds)(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t* a_pVid,
                                                   uint32_t* a_pPid, uint32_t* a_pSsVid, uint32_t* a_pSsPid);
    typedef int32_t(QORDYNLIB_CALL* tSetAttributeU32)(uint32_t a_Session, uint32_t a_BridgeRef,
                                                      uint32_t a_AttributeId, uint32_t a_Value);
    typedef int32_t(QORDYNLIB_CALL* tGetAttributeU32)(uint32_t a_Session, uint32_t a_BridgeRef,
                                                      uint32_t a_AttributeId, uint32_t* a_pValue);
    typedef int32_t(QORDYNLIB_CALL* tOpenBridge)(uint32_t a_Session, uint32_t a_BridgeRef);
    typedef void(QORDYNLIB_CALL* tCloseBridge)(uint32_t a_Session, uint32_t a_Bridge);
    typedef int32_t(QORDYNLIB_CALL* tEepromUpdate)(uint32_t a_Session, uint32_t a_Bridge, uint32_t a_Vid,
                                                   uint32_t a_Pid, uint32_t a_AlwaysOverwrite,
                                                   uint32_t a_UpdateMethod, uint32_t a_ByteCount,
                                                   const uint8_t* a_pBuffer);

    // The path the library is loaded from.
    static const char* const kLibraryPath; // "c:\qor-rt\system\qorpcibrd.dll"

    // Binds nothing when a_Status already holds an error. Loads the library
    // (the loader's code and detail on failure) and looks the eighteen names
    // up; when any is missing, records -313008 with this file's location.
    explicit cPciBrdDynLib(tJsonStatus& a_Status);
    // Releases the module when one was loaded.
    virtual ~cPciBrdDynLib();
    cPciBrdDynLib(const cPciBrdDynLib&) = delete;
    cPciBrdDynLib& operator=(const cPciBrdDynLib&) = delete;

    virtual int32_t OpenSession(uint32_t a_Flags, uint32_t* a_pSession);
    virtual void CloseSession(uint32_t a_Session);
    virtual int32_t FindBridgesByPciIds(uint32_t a_Session, const uint32_t* a_pVid, const uint32_t* a_pPid,
                                        const uint32_t* a_pSsVid, const uint32_t* a_pSsPid, uint32_t* a_pBridges,
                                        uint32_t* a_pCount);
    virtual int32_t FindBridgeByAddress(uint32_t a_Session, uint32_t a_Bus, uint32_t a_Dev, uint32_t a_Func,
                                        uint32_t* a_pBridgeRef);
    // Formats the path into its text form first (a fresh tStatus); a
    // formatting error code is returned without calling the library.
    virtual int32_t FindBridgeBySlotPath(uint32_t a_Session, const nQorPxiDriverTools_1_0::cSlotPath& a_SlotPath,
                                         uint32_t* a_pBridgeRef);
    virtual int32_t FindParentBridgeForBus(uint32_t a_Session, uint32_t a_Bus, uint32_t* a_pBridgeRef);
    virtual int32_t GetBridgeParent(uint32_t a_Session, uint32_t a_Child, uint32_t* a_pBridgeRef);
    virtual int32_t GetBridgeChildren(uint32_t a_Session, uint32_t a_Parent, uint32_t* a_pChildren,
                                      uint32_t* a_pCount);
    virtual int32_t GetBusChildren(uint32_t a_Session, uint32_t a_Bus, uint32_t* a_pChildren, uint32_t* a_pCount);
    virtual int32_t GetRootBuses(uint32_t a_Session, uint8_t* a_pBuses, uint32_t* a_pCount);
    virtual int32_t GetBridgeAddress(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t* a_pBus, uint32_t* a_pDev,
                                     uint32_t* a_pFunc);
    // Asks for the size (null buffer, size 0): any result other than
    // -313002 is returned as it is, the path untouched. Then fetches the
    // text, returns a negative result as it is, and otherwise parses the
    // text into a_rSlotPath and returns the parse's code.
    virtual int32_t GetBridgeSlotPath(uint32_t a_Session, uint32_t a_BridgeRef,
                                      nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath);
    virtual int32_t GetBridgeIds(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t* a_pVid, uint32_t* a_pPid,
                                 uint32_t* a_pSsVid, uint32_t* a_pSsPid);
    virtual int32_t SetAttributeU32(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t a_AttributeId,
                                    uint32_t a_Value);
    virtual int32_t GetAttributeU32(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t a_AttributeId,
                                    uint32_t* a_pValue);
    virtual int32_t OpenBridge(uint32_t a_Session, uint32_t a_BridgeRef);
    virtual void CloseBridge(uint32_t a_Session, uint32_t a_Bridge);
    virtual int32_t EepromUpdate(uint32_t a_Session, uint32_t a_Bridge, uint32_t a_Vid, uint32_t a_Pid,
                                 uint32_t a_AlwaysOverwrite, uint32_t a_UpdateMethod, uint32_t a_ByteCount,
                                 const uint8_t* a_pBuffer);

private:
    qordynlib::tModule m_Module; // null when not loaded
    tOpenSession m_OpenSession;
    tCloseSession m_CloseSession;
    tFindBridgesByPciIds m_FindBridgesByPciIds;
    tFindBridgeByAddress m_FindBridgeByAddress;
    tFindBridgeBySlotPath m_FindBridgeBySlotPath;
    tFindParentBridgeForBus m_FindParentBridgeForBus;
    tGetBridgeParent m_GetBridgeParent;
    tGetBridgeChildren m_GetBridgeChildren;
    tGetBusChildren m_GetBusChildren;
    tGetRootBuses m_GetRootBuses;
    tGetBridgeAddress m_GetBridgeAddress;
    tGetBridgeSlotPath m_GetBridgeSlotPath;
    tGetBridgeIds m_GetBridgeIds;
    tSetAttributeU32 m_SetAttributeU32;
    tGetAttributeU32 m_GetAttributeU32;
    tOpenBridge m_OpenBridge;
    tCloseBridge m_CloseBridge;
    tEepromUpdate m_EepromUpdate;
};

} // namespace nQorPciBrdWrapper_15_0

#endif // QORPXITRM_BINDINGS_PCIBRIDGE_CPCIBRDDYNLIB_H
