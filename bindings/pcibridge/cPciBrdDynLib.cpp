// Loading and binding of the PCI bridge library, the calls through the
// bound entry points and the slot path conversions. Hardware access
// bindings.
#include "bindings/pcibridge/cPciBrdDynLib.h"

#include <vector>

#include "pxidrivertools/containers/cTextBuffer.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "qorapal/qorcodes.h"
#include "qorapal/tStatus.h"

namespace nQorPciBrdWrapper_15_0 {

namespace {


// Looks one name up with a status of its own, so that a missing name
// neither hides the others nor reaches the caller's status: a missing entry
// point is reported once, as -313008, after all names were tried.
template <class tFunction>
void bindEntry(qordynlib::tModule a_Module, const char* a_Name, tFunction& a_rFunction)
{
    // The status is dropped on return; the null left in a_rFunction is what the constructor tests
    // afterwards.
    tJsonStatus l_Status;
    a_rFunction = qordynlib::symbolAs<tFunction>(a_Module, a_Name, l_Status);
}

} // namespace

// A constant-initialised pointer, so it is already set for an object built during static
// initialisation. The backslashes are doubled only for the C++ literal.
const char* const cPciBrdDynLib::kLibraryPath = "c:\\qor-rt\\system\\qorpcibrd.dll";

// Every pointer starts as null because the constructor can return before any name is bound, and
// the forwarding methods and the destructor decide by those nulls. An object whose construction
// reported an error can thus still be called: the methods with a result give the missing entry
// point code.
cPciBrdDynLib::cPciBrdDynLib(tJsonStatus& a_Status)
    : m_Module(nullptr),
      m_OpenSession(nullptr),
      m_CloseSession(nullptr),
      m_FindBridgesByPciIds(nullptr),
      m_FindBridgeByAddress(nullptr),
      m_FindBridgeBySlotPath(nullptr),
      m_FindParentBridgeForBus(nullptr),
      m_GetBridgeParent(nullptr),
      m_GetBridgeChildren(nullptr),
      m_GetBusChildren(nullptr),
      m_GetRootBuses(nullptr),
      m_GetBridgeAddress(nullptr),
      m_GetBridgeSlotPath(nullptr),
      m_GetBridgeIds(nullptr),
      m_SetAttributeU32(nullptr),
      m_GetAttributeU32(nullptr),
      m_OpenBridge(nullptr),
      m_CloseBridge(nullptr),
      m_EepromUpdate(nullptr)
{
    if (a_Status.isError()) {
        return;
    }
    // This must succeed before any lookup, as each name is resolved in this module.
    m_Module = qordynlib::load(kLibraryPath, a_Status);
    if (a_Status.isError()) {
        return;
    }
    // The member's type picks the signature the symbol is cast to, so the compiler cannot notice a
    // name paired with the wrong member. GetBridgeChildren and GetBusChildren even share a
    // signature; check name and member together when editing this list.
    bindEntry(m_Module, "QorPciBrd_OpenSession", m_OpenSession);
    bindEntry(m_Module, "QorPciBrd_CloseSession", m_CloseSession);
    bindEntry(m_Module, "QorPciBrd_FindBridgesByPciIds", m_FindBridgesByPciIds);
    bindEntry(m_Module, "QorPciBrd_FindBridgeByAddress", m_FindBridgeByAddress);
    bindEntry(m_Module, "QorPciBrd_FindBridgeBySlotPath", m_FindBridgeBySlotPath);
    bindEntry(m_Module, "QorPciBrd_FindParentBridgeForBus", m_FindParentBridgeForBus);
    bindEntry(m_Module, "QorPciBrd_GetBridgeParent", m_GetBridgeParent);
    bindEntry(m_Module, "QorPciBrd_GetBridgeChildren", m_GetBridgeChildren);
    bindEntry(m_Module, "QorPciBrd_GetBusChildren", m_GetBusChildren);
    bindEntry(m_Module, "QorPciBrd_GetRootBuses", m_GetRootBuses);
    bindEntry(m_Module, "QorPciBrd_GetBridgeAddress", m_GetBridgeAddress);
    bindEntry(m_Module, "QorPciBrd_GetBridgeSlotPath", m_GetBridgeSlotPath);
    bindEntry(m_Module, "QorPciBrd_GetBridgeIds", m_GetBridgeIds);
    bindEntry(m_Module, "QorPciBrd_SetAttributeU32", m_SetAttributeU32);
    bindEntry(m_Module, "QorPciBrd_GetAttributeU32", m_GetAttributeU32);
    bindEntry(m_Module, "QorPciBrd_OpenBridge", m_OpenBridge);
    bindEntry(m_Module, "QorPciBrd_CloseBridge", m_CloseBridge);
    bindEntry(m_Module, "QorPciBrd_EepromUpdate", m_EepromUpdate);

    // A new entry point has to be added here as well as to the initialisers and the lookups; left
    // out here, its absence would go unreported until the first call.
    const bool l_AllBound = m_OpenSession != nullptr && m_CloseSession != nullptr &&
                            m_FindBridgesByPciIds != nullptr && m_FindBridgeByAddress != nullptr &&
                            m_FindBridgeBySlotPath != nullptr && m_FindParentBridgeForBus != nullptr &&
                            m_GetBridgeParent != nullptr && m_GetBridgeChildren != nullptr &&
                            m_GetBusChildren != nullptr && m_GetRootBuses != nullptr &&
                            m_GetBridgeAddress != nullptr && m_GetBridgeSlotPath != nullptr &&
                            m_GetBridgeIds != nullptr && m_SetAttributeU32 != nullptr &&
                            m_GetAttributeU32 != nullptr && m_OpenBridge != nullptr && m_CloseBridge != nullptr &&
                            m_EepromUpdate != nullptr;
    if (!a_Status.isError() && !l_AllBound) {
        // The module stays loaded and the names that were found stay bound, so those methods go on
        // working after this error. The destructor still releases the module.
        a_Status.setWithLocation(kQorPciBrd_ErrorEntryPointMissing, QOR_SITE(nullptr));
    }
}

// Unloading makes the bound pointers invalid, so no call may be running or follow. Sessions and
// bridges are not tracked here; the caller has to close them while the object still exists.
cPciBrdDynLib::~cPciBrdDynLib()
{
    if (m_Module != nullptr) {
        qordynlib::unload(m_Module);
    }
}

// The pattern of the plain forwarding methods: test the pointer, pass the arguments on unchanged,
// return the library's result. When the entry point is missing the output is not written, so the
// caller must look at the result before reading *a_pSession.
int32_t cPciBrdDynLib::OpenSession(uint32_t a_Flags, uint32_t* a_pSession)
{
    return m_OpenSession != nullptr ? m_OpenSession(a_Flags, a_pSession) : kQorPciBrd_ErrorEntryPointMissing;
}

void cPciBrdDynLib::CloseSession(uint32_t a_Session)
{
    // There is no result to carry an error, so a missing entry point is passed over silently here.
    if (m_CloseSession != nullptr) {
        m_CloseSession(a_Session);
    }
}

// The four ids travel as pointers and are not read here, so a null reaches the library as null.
// The bridges come back through a_pBridges and a_pCount, which the caller owns.
int32_t cPciBrdDynLib::FindBridgesByPciIds(uint32_t a_Session, const uint32_t* a_pVid, const uint32_t* a_pPid,
                                           const uint32_t* a_pSsVid, const uint32_t* a_pSsPid,
                                           uint32_t* a_pBridges, uint32_t* a_pCount)
{
    return m_FindBridgesByPciIds != nullptr
               ? m_FindBridgesByPciIds(a_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, a_pBridges, a_pCount)
               : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::FindBridgeByAddress(uint32_t a_Session, uint32_t a_Bus, uint32_t a_Dev, uint32_t a_Func,
                                           uint32_t* a_pBridgeRef)
{
    return m_FindBridgeByAddress != nullptr ? m_FindBridgeByAddress(a_Session, a_Bus, a_Dev, a_Func, a_pBridgeRef)
                                            : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::FindBridgeBySlotPath(uint32_t a_Session, const nQorPxiDriverTools_1_0::cSlotPath& a_SlotPath,
                                            uint32_t* a_pBridgeRef)
{
    // Tested before formatting, so a missing entry point is reported as such even when the path
    // could not be formatted either.
    if (m_FindBridgeBySlotPath == nullptr) {
        return kQorPciBrd_ErrorEntryPointMissing;
    }
    // The method has no status parameter, so the formatter gets a local one and only its code can
    // reach the caller; any further detail is lost.
    tStatus l_Status;
    nQorPxiDriverTools_1_0::cTextBuffer l_Text;
    a_SlotPath.format(l_Text, l_Status);
    // Only an error stops the call. A warning from formatting is dropped, and the caller sees the
    // library's result instead.
    if (l_Status.isError()) {
        return l_Status.code;
    }
    // The text belongs to l_Text and is gone when this method returns, so the pointer is good only
    // for the duration of the call.
    return m_FindBridgeBySlotPath(a_Session, l_Text.data(), a_pBridgeRef);
}

int32_t cPciBrdDynLib::FindParentBridgeForBus(uint32_t a_Session, uint32_t a_Bus, uint32_t* a_pBridgeRef)
{
    return m_FindParentBridgeForBus != nullptr ? m_FindParentBridgeForBus(a_Session, a_Bus, a_pBridgeRef)
                                               : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::GetBridgeParent(uint32_t a_Session, uint32_t a_Child, uint32_t* a_pBridgeRef)
{
    return m_GetBridgeParent != nullptr ? m_GetBridgeParent(a_Session, a_Child, a_pBridgeRef)
                                        : kQorPciBrd_ErrorEntryPointMissing;
}

// Nothing is allocated or retried here: the caller makes both calls of the two-call pattern, first
// with a null a_pChildren to learn the count, then with an array of that size.
int32_t cPciBrdDynLib::GetBridgeChildren(uint32_t a_Session, uint32_t a_Parent, uint32_t* a_pChildren,
                                         uint32_t* a_pCount)
{
    return m_GetBridgeChildren != nullptr ? m_GetBridgeChildren(a_Session, a_Parent, a_pChildren, a_pCount)
                                          : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::GetBusChildren(uint32_t a_Session, uint32_t a_Bus, uint32_t* a_pChildren, uint32_t* a_pCount)
{
    return m_GetBusChildren != nullptr ? m_GetBusChildren(a_Session, a_Bus, a_pChildren, a_pCount)
                                       : kQorPciBrd_ErrorEntryPointMissing;
}

// The elements are 8 bits wide, unlike the 32-bit entries of the children lists, so the two kinds
// of array cannot be exchanged.
int32_t cPciBrdDynLib::GetRootBuses(uint32_t a_Session, uint8_t* a_pBuses, uint32_t* a_pCount)
{
    return m_GetRootBuses != nullptr ? m_GetRootBuses(a_Session, a_pBuses, a_pCount)
                                     : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::GetBridgeAddress(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t* a_pBus,
                                        uint32_t* a_pDev, uint32_t* a_pFunc)
{
    return m_GetBridgeAddress != nullptr ? m_GetBridgeAddress(a_Session, a_BridgeRef, a_pBus, a_pDev, a_pFunc)
                                         : kQorPciBrd_ErrorEntryPointMissing;
}

// Unlike the other list and buffer methods, this one makes both library calls itself and hands
// back a parsed path, so the caller never handles a buffer.
int32_t cPciBrdDynLib::GetBridgeSlotPath(uint32_t a_Session, uint32_t a_BridgeRef,
                                         nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath)
{
    if (m_GetBridgeSlotPath == nullptr) {
        return kQorPciBrd_ErrorEntryPointMissing;
    }
    uint32_t l_Size = 0;
    int32_t l_Result = m_GetBridgeSlotPath(a_Session, a_BridgeRef, nullptr, &l_Size);
    // The too-small code is the expected answer to a null buffer and the only one that goes with a
    // size to allocate, so here it means carry on and not failure.
    if (l_Result != kQorPciBrd_ErrorBufferTooSmall) {
        return l_Result;
    }
    // One byte more than asked for keeps the text terminated even when the
    // library fills the whole buffer.
    std::vector<char> l_Buffer(static_cast<size_t>(l_Size) + 1, '\0');
    // l_Size still holds the size the library asked for, one less than the buffer really has,
    // which keeps the last zero byte out of its reach. If the library asks for 20, the buffer has
    // 21 bytes and the library is told 20.
    l_Result = m_GetBridgeSlotPath(a_Session, a_BridgeRef, l_Buffer.data(), &l_Size);
    // Only negative results end the method. A too-small answer to this second call, for instance
    // if the text had grown meanwhile, is returned to the caller and not retried. A positive
    // warning goes on to the parse, whose code then replaces it.
    if (l_Result < 0) {
        return l_Result;
    }
    tStatus l_Status;
    a_rSlotPath.setFromString(l_Buffer.data(), l_Status);
    return l_Status.code;
}

int32_t cPciBrdDynLib::GetBridgeIds(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t* a_pVid, uint32_t* a_pPid,
                                    uint32_t* a_pSsVid, uint32_t* a_pSsPid)
{
    return m_GetBridgeIds != nullptr ? m_GetBridgeIds(a_Session, a_BridgeRef, a_pVid, a_pPid, a_pSsVid, a_pSsPid)
                                     : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::SetAttributeU32(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t a_AttributeId,
                                       uint32_t a_Value)
{
    return m_SetAttributeU32 != nullptr ? m_SetAttributeU32(a_Session, a_BridgeRef, a_AttributeId, a_Value)
                                        : kQorPciBrd_ErrorEntryPointMissing;
}

int32_t cPciBrdDynLib::GetAttributeU32(uint32_t a_Session, uint32_t a_BridgeRef, uint32_t a_AttributeId,
                                       uint32_t* a_pValue)
{
    return m_GetAttributeU32 != nullptr ? m_GetAttributeU32(a_Session, a_BridgeRef, a_AttributeId, a_pValue)
                                        : kQorPciBrd_ErrorEntryPointMissing;
}

// Takes the reference that the find and get methods deliver and has no output parameter, so the
// returned value is all the caller receives.
int32_t cPciBrdDynLib::OpenBridge(uint32_t a_Session, uint32_t a_BridgeRef)
{
    return m_OpenBridge != nullptr ? m_OpenBridge(a_Session, a_BridgeRef) : kQorPciBrd_ErrorEntryPointMissing;
}

void cPciBrdDynLib::CloseBridge(uint32_t a_Session, uint32_t a_Bridge)
{
    if (m_CloseBridge != nullptr) {
        m_CloseBridge(a_Session, a_Bridge);
    }
}

// The buffer is passed on without being copied or measured, so a_pBuffer must hold at least
// a_ByteCount bytes and stay valid until the call returns.
int32_t cPciBrdDynLib::EepromUpdate(uint32_t a_Session, uint32_t a_Bridge, uint32_t a_Vid, uint32_t a_Pid,
                                    uint32_t a_AlwaysOverwrite, uint32_t a_UpdateMethod, uint32_t a_ByteCount,
                                    const uint8_t* a_pBuffer)
{
    return m_EepromUpdate != nullptr ? m_EepromUpdate(a_Session, a_Bridge, a_Vid, a_Pid, a_AlwaysOverwrite,
                                                      a_UpdateMethod, a_ByteCount, a_pBuffer)
                                     : kQorPciBrd_ErrorEntryPointMissing;
}

} // namespace nQorPciBrdWrapper_15_0
