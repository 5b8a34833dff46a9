// The interface of a PCI bridge library session: every failed call is
// reported into a tJsonStatus with the text of the call as its error
// constant, and lists are fetched with the library's count-then-fill
// pattern. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_PCIBRIDGE_IPCIBRDWRAPPER_SC_H
#define QORPXITRM_BINDINGS_PCIBRIDGE_IPCIBRDWRAPPER_SC_H

#include <cstdint>
#include <vector>

#include "qorapal/tJsonStatus.h"

namespace nQorPxiDriverTools_1_0 {
class cSlotPath;
} // namespace nQorPxiDriverTools_1_0

namespace nQorPciBrdWrapper_15_0 {

// Every operation with a status does nothing when the status already holds
// an error; a non-zero library result is recorded (a positive one as a
// warning). List operations leave the caller's list unchanged unless the
// second call of the pair succeeded.
class iPciBrdWrapper_sc {
public:
    virtual ~iPciBrdWrapper_sc() {}

    // Closes an open session first; the session counts as open unless the
    // status then holds an error (a warning leaves it open).
    virtual void OpenSession(uint32_t a_Flags, tJsonStatus& a_Status) = 0;
    // Session handle back to all bits set, not open.
    virtual void CloseSession() = 0;
    virtual bool IsSessionOpen() const = 0;
    virtual void FindBridgesByPciIds(const uint32_t* a_pVid, const uint32_t* a_pPid, const uint32_t* a_pSsVid,
                                     const uint32_t* a_pSsPid, std::vector<uint32_t>& a_rBridges,
                                     tJsonStatus& a_Status) = 0;
    virtual void FindBridgeByAddress(uint32_t a_Bus, uint32_t a_Dev, uint32_t a_Func, uint32_t& a_rBridgeRef,
                                     tJsonStatus& a_Status) = 0;
    virtual void FindBridgeBySlotPath(const nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath, uint32_t& a_rBridgeRef,
                                      tJsonStatus& a_Status) = 0;
    virtual void FindParentBridgeForBus(uint32_t a_Bus, uint32_t& a_rBridgeRef, tJsonStatus& a_Status) = 0;
    virtual void GetBridgeParent(uint32_t a_Child, uint32_t& a_rBridgeRef, tJsonStatus& a_Status) = 0;
    virtual void GetBridgeChildren(uint32_t a_Parent, std::vector<uint32_t>& a_rChildren,
                                   tJsonStatus& a_Status) = 0;
    virtual void GetBusChildren(uint32_t a_Bus, std::vector<uint32_t>& a_rChildren, tJsonStatus& a_Status) = 0;
    virtual void GetRootBuses(std::vector<uint8_t>& a_rRootBuses, tJsonStatus& a_Status) = 0;
    virtual void GetBridgeAddress(uint32_t a_BridgeRef, uint32_t* a_pBus, uint32_t* a_pDev, uint32_t* a_pFunc,
                                  tJsonStatus& a_Status) = 0;
    virtual void GetBridgeSlotPath(uint32_t a_BridgeRef, nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath,
                                   tJsonStatus& a_Status) = 0;
    virtual void GetBridgeIds(uint32_t a_BridgeRef, uint32_t* a_pVid, uint32_t* a_pPid, uint32_t* a_pSsVid,
                              uint32_t* a_pSsPid, tJsonStatus& a_Status) = 0;
    virtual void SetAttributeU32(uint32_t a_BridgeRef, uint32_t a_AttributeId, uint32_t a_Value,
                                 tJsonStatus& a_Status) = 0;
    virtual void GetAttributeU32(uint32_t a_BridgeRef, uint32_t a_AttributeId, uint32_t& a_rAttributeBuffer,
                                 tJsonStatus& a_Status) = 0;
    virtual void OpenBridge(uint32_t a_BridgeRef, tJsonStatus& a_Status) = 0;
    // No status.
    virtual void CloseBridge(uint32_t a_Bridge) = 0;
    virtual void EepromUpdate(uint32_t a_Bridge, uint32_t a_Vid, uint32_t a_Pid, uint32_t a_AlwaysOverwrite,
                              uint32_t a_UpdateMethod, uint32_t a_ByteCount, const uint8_t* a_pBuffer,
                              tJsonStatus& a_Status) = 0;
};

} // namespace nQorPciBrdWrapper_15_0

#endif // QORPXITRM_BINDINGS_PCIBRIDGE_IPCIBRDWRAPPER_SC_H
