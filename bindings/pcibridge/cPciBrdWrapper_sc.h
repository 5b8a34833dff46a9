// A session of the PCI bridge library over an embedded cPciBrdDynLib.
// Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_PCIBRIDGE_CPCIBRDWRAPPER_SC_H
#define QORPXITRM_BINDINGS_PCIBRIDGE_CPCIBRDWRAPPER_SC_H

#include <cstdint>
#include <vector>

#include "bindings/pcibridge/cPciBrdDynLib.h"
#include "bindings/pcibridge/iPciBrdWrapper_sc.h"
#include "qorapal/tJsonStatus.h"

namespace nQorPciBrdWrapper_15_0 {

// States: bound (library loaded by the constructor) -> session open
// (OpenSession) -> session closed (CloseSession or destruction) -> unbound
// (destruction unloads the library). Used by one thread at a time.
class cPciBrdWrapper_sc : public iPciBrdWrapper_sc {
public:
    static const uint32_t kNoSession = 0xFFFFFFFFu;

    // Binds the library with a_Status (see cPciBrdDynLib). A wrapper whose
    // binding failed stays usable: its calls record -313008.
    explicit cPciBrdWrapper_sc(tJsonStatus& a_Status);
    // Closes an open session once, then the binding unloads the library.
    ~cPciBrdWrapper_sc() override;
    cPciBrdWrapper_sc(const cPciBrdWrapper_sc&) = delete;
    cPciBrdWrapper_sc& operator=(const cPciBrdWrapper_sc&) = delete;

    void OpenSession(uint32_t a_Flags, tJsonStatus& a_Status) override;
    void CloseSession() override;
    bool IsSessionOpen() const override;
    void FindBridgesByPciIds(const uint32_t* a_pVid, const uint32_t* a_pPid, const uint32_t* a_pSsVid,
                             const uint32_t* a_pSsPid, std::vector<uint32_t>& a_rBridges,
                             tJsonStatus& a_Status) override;
    void FindBridgeByAddress(uint32_t a_Bus, uint32_t a_Dev, uint32_t a_Func, uint32_t& a_rBridgeRef,
                             tJsonStatus& a_Status) override;
    void FindBridgeBySlotPath(const nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath, uint32_t& a_rBridgeRef,
                              tJsonStatus& a_Status) override;
    void FindParentBridgeForBus(uint32_t a_Bus, uint32_t& a_rBridgeRef, tJsonStatus& a_Status) override;
    void GetBridgeParent(uint32_t a_Child, uint32_t& a_rBridgeRef, tJsonStatus& a_Status) override;
    void GetBridgeChildren(uint32_t a_Parent, std::vector<uint32_t>& a_rChildren, tJsonStatus& a_Status) override;
    void GetBusChildren(uint32_t a_Bus, std::vector<uint32_t>& a_rChildren, tJsonStatus& a_Status) override;
    void GetRootBuses(std::vector<uint8_t>& a_rRootBuses, tJsonStatus& a_Status) override;
    void GetBridgeAddress(uint32_t a_BridgeRef, uint32_t* a_pBus, uint32_t* a_pDev, uint32_t* a_pFunc,
                          tJsonStatus& a_Status) override;
    void GetBridgeSlotPath(uint32_t a_BridgeRef, nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath,
                           tJsonStatus& a_Status) override;
    void GetBridgeIds(uint32_t a_BridgeRef, uint32_t* a_pVid, uint32_t* a_pPid, uint32_t* a_pSsVid,
                      uint32_t* a_pSsPid, tJsonStatus& a_Status) override;
    void SetAttributeU32(uint32_t a_BridgeRef, uint32_t a_AttributeId, uint32_t a_Value,
                         tJsonStatus& a_Status) override;
    void GetAttributeU32(uint32_t a_BridgeRef, uint32_t a_AttributeId, uint32_t& a_rAttributeBuffer,
                         tJsonStatus& a_Status) override;
    void OpenBridge(uint32_t a_BridgeRef, tJsonStatus& a_Status) override;
    void CloseBridge(uint32_t a_Bridge) override;
    void EepromUpdate(uint32_t a_Bridge, uint32_t a_Vid, uint32_t a_Pid, uint32_t a_AlwaysOverwrite,
                      uint32_t a_UpdateMethod, uint32_t a_ByteCount, const uint8_t* a_pBuffer,
                      tJsonStatus& a_Status) override;

private:
    uint32_t m_Session;  // all bits set when no session is open
    bool m_SessionOpen;
    cPciBrdDynLib m_PciBrdDynLib;
};

} // namespace nQorPciBrdWrapper_15_0

#endif // QORPXITRM_BINDINGS_PCIBRIDGE_CPCIBRDWRAPPER_SC_H
