// The PCI bridge library session: the single calls, the count-then-fill
// lists and the session's open and close. Every failed call is recorded
// with the text of the call as its error constant. Hardware access
// bindings.
#include "bindings/pcibridge/cPciBrdWrapper_sc.h"

#include "pxidrivertools/slotpath/cSlotPath.h"
#include "qorapal/qorcodes.h"
#include "qorapal/tStatus.h"

namespace nQorPciBrdWrapper_15_0 {

namespace {


// Records a non-zero library result (a positive one as a warning) with the
// call's text as error constant.
void record(tJsonStatus& a_Status, int32_t a_Result, const tErrorSite& a_Site)
{
    // A zero result leaves the status exactly as it was, so a warning recorded by an earlier call
    // survives a later success.
    if (a_Result != 0) {
        a_Status.setWithSite(a_Result, a_Site);
    }
}

// The library's two-call pattern: ask for the count with a null array; on
// exactly -313002 start over with a clean status and fetch that many
// elements. The caller's list changes only when the second call succeeded;
// a smaller count from the second call shortens the list.
template <class tElement, class tFirst, class tSecond>
void countThenFill(std::vector<tElement>& a_rList, tFirst a_First, const tErrorSite& a_FirstSite, tSecond a_Second,
                   const tErrorSite& a_SecondSite, tJsonStatus& a_Status)
{
    // Starts at 0 so that the count is defined even if the first call returns without writing it.
    uint32_t l_Count = 0;
    record(a_Status, a_First(&l_Count), a_FirstSite);
    // This test also ends the work when the first call returned zero: nothing is fetched and the
    // caller's list keeps the elements it came with, it is not cleared. Any other error stays in
    // the status for the caller.
    if (a_Status.code != kQorPciBrd_ErrorBufferTooSmall) {
        return;
    }
    // The "too small" answer was recorded as an error although it is the expected one. record()
    // does not clear a status on success, so without this reset the check after the second call
    // would fail even when the fetch worked. A warning the caller passed in is dropped here too.
    a_Status.reset();
    std::vector<tElement> l_List(l_Count);
    // The second call gets a pointer to l_Count and may overwrite it, so the number of elements
    // really allocated is kept apart.
    const uint32_t l_Allocated = l_Count;
    record(a_Status, a_Second(l_List.data(), &l_Count), a_SecondSite);
    // Only an error stops here. A warning from the second call stays in the status and the list is
    // still delivered.
    if (a_Status.isError()) {
        return;
    }
    // Shrinks only. With 5 elements allocated and 3 reported, the list is cut to 3; with 7
    // reported it stays at 5, because growing it would add zero elements that the library never
    // wrote.
    if (l_Count < l_Allocated) {
        l_List.resize(l_Count);
    }
    // The swap is the single point where the caller's list changes; its former elements leave with
    // l_List when the function returns.
    a_rList.swap(l_List);
}

} // namespace

// The handle and the flag describe "no session" before the library is bound. A failed binding is
// left in a_Status and does not throw, so the caller has to look at the status.
cPciBrdWrapper_sc::cPciBrdWrapper_sc(tJsonStatus& a_Status)
    : m_Session(kNoSession), m_SessionOpen(false), m_PciBrdDynLib(a_Status)
{
}

cPciBrdWrapper_sc::~cPciBrdWrapper_sc()
{
    // The member m_PciBrdDynLib is destroyed only after this body has run, so the library is still
    // loaded for the close. The flag keeps a session that was already closed by hand from being
    // closed again.
    if (m_SessionOpen) {
        CloseSession();
    }
}

void cPciBrdWrapper_sc::OpenSession(uint32_t a_Flags, tJsonStatus& a_Status)
{
    // An error already in the status returns before the close below, so a session that is open
    // stays open.
    if (a_Status.isError()) {
        return;
    }
    if (m_SessionOpen) {
        // The library writes the new handle into m_Session, so the old session has to be closed
        // while its handle is still known. If the new open then fails, the former session is not
        // restored.
        CloseSession();
    }
    record(a_Status, m_PciBrdDynLib.OpenSession(a_Flags, &m_Session),
           QOR_SITE("m_PciBrdDynLib.OpenSession( a_Flags, &m_Session )"));
    if (!a_Status.isError()) {
        m_SessionOpen = true;
    }
}

// Makes no test of m_SessionOpen itself; OpenSession and the destructor test it before they call.
void cPciBrdWrapper_sc::CloseSession()
{
    // The library needs the old handle, so this call comes before the reset. There is no status to
    // report a failed close, and the wrapper counts as closed in either case.
    m_PciBrdDynLib.CloseSession(m_Session);
    m_Session = kNoSession;
    m_SessionOpen = false;
}

// Reports the wrapper's own flag without asking the library.
bool cPciBrdWrapper_sc::IsSessionOpen() const
{
    return m_SessionOpen;
}

// The four id pointers go unchanged into both library calls. The values behind them must not
// change in between, or the count and the fill would answer different questions.
void cPciBrdWrapper_sc::FindBridgesByPciIds(const uint32_t* a_pVid, const uint32_t* a_pPid,
                                            const uint32_t* a_pSsVid, const uint32_t* a_pSsPid,
                                            std::vector<uint32_t>& a_rBridges, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    // Both lambdas make the same library call, first with a null array for the count, then with
    // the allocated one. The two site texts differ so that a recorded error shows which call
    // failed; they are plain strings, so names in them such as l_BridgeCount need no counterpart
    // in the code.
    countThenFill(
        a_rBridges,
        [&](uint32_t* a_pCount) {
            return m_PciBrdDynLib.FindBridgesByPciIds(m_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, 0, a_pCount);
        },
        QOR_SITE("m_PciBrdDynLib.FindBridgesByPciIds( m_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, 0, "
                 "&l_BridgeCount )"),
        [&](uint32_t* a_pBridges, uint32_t* a_pCount) {
            return m_PciBrdDynLib.FindBridgesByPciIds(m_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, a_pBridges,
                                                      a_pCount);
        },
        QOR_SITE("m_PciBrdDynLib.FindBridgesByPciIds( m_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, "
                 "&l_Bridges[0], &l_BridgeCount )"),
        a_Status);
}

// Needs an open session, since m_Session is passed on without a look at m_SessionOpen; the same
// holds for the other calls that use the handle.
void cPciBrdWrapper_sc::FindBridgeByAddress(uint32_t a_Bus, uint32_t a_Dev, uint32_t a_Func, uint32_t& a_rBridgeRef,
                                            tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    // The library writes straight into the caller's variable. The wrapper neither presets nor
    // restores it, so its value counts only when the status holds no error.
    record(a_Status, m_PciBrdDynLib.FindBridgeByAddress(m_Session, a_Bus, a_Dev, a_Func, &a_rBridgeRef),
           QOR_SITE("m_PciBrdDynLib.FindBridgeByAddress( m_Session, a_Bus, a_Dev, a_Func, &a_rBridgeRef )"));
}

void cPciBrdWrapper_sc::FindBridgeBySlotPath(const nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath,
                                             uint32_t& a_rBridgeRef, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.FindBridgeBySlotPath(m_Session, a_rSlotPath, &a_rBridgeRef),
           QOR_SITE("m_PciBrdDynLib.FindBridgeBySlotPath( m_Session, a_rSlotPath, &a_rBridgeRef )"));
}

void cPciBrdWrapper_sc::FindParentBridgeForBus(uint32_t a_Bus, uint32_t& a_rBridgeRef, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.FindParentBridgeForBus(m_Session, a_Bus, &a_rBridgeRef),
           QOR_SITE("m_PciBrdDynLib.FindParentBridgeForBus( m_Session, a_Bus, &a_rBridgeRef )"));
}

// Goes one level up from a_Child; walking further means calling again with the reference just
// returned.
void cPciBrdWrapper_sc::GetBridgeParent(uint32_t a_Child, uint32_t& a_rBridgeRef, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.GetBridgeParent(m_Session, a_Child, &a_rBridgeRef),
           QOR_SITE("m_PciBrdDynLib.GetBridgeParent( m_Session, a_Child, &a_rBridgeRef )"));
}

void cPciBrdWrapper_sc::GetBridgeChildren(uint32_t a_Parent, std::vector<uint32_t>& a_rChildren,
                                          tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    // When the count call returns zero, a_rChildren keeps its old content, so a caller that reuses
    // one vector for several parents must clear it in between.
    countThenFill(
        a_rChildren,
        [&](uint32_t* a_pCount) { return m_PciBrdDynLib.GetBridgeChildren(m_Session, a_Parent, 0, a_pCount); },
        QOR_SITE("m_PciBrdDynLib.GetBridgeChildren( m_Session, a_Parent, 0, &l_ChildrenCount )"),
        [&](uint32_t* a_pChildren, uint32_t* a_pCount) {
            return m_PciBrdDynLib.GetBridgeChildren(m_Session, a_Parent, a_pChildren, a_pCount);
        },
        QOR_SITE("m_PciBrdDynLib.GetBridgeChildren( m_Session, a_Parent, &l_Child[0], &l_ChildrenCount )"),
        a_Status);
}

void cPciBrdWrapper_sc::GetBusChildren(uint32_t a_Bus, std::vector<uint32_t>& a_rChildren, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    countThenFill(
        a_rChildren,
        [&](uint32_t* a_pCount) { return m_PciBrdDynLib.GetBusChildren(m_Session, a_Bus, 0, a_pCount); },
        QOR_SITE("m_PciBrdDynLib.GetBusChildren( m_Session, a_Bus, 0, &l_ChildrenCount )"),
        [&](uint32_t* a_pChildren, uint32_t* a_pCount) {
            return m_PciBrdDynLib.GetBusChildren(m_Session, a_Bus, a_pChildren, a_pCount);
        },
        QOR_SITE("m_PciBrdDynLib.GetBusChildren( m_Session, a_Bus, &l_Child[0], &l_ChildrenCount )"), a_Status);
}

// The element type comes from the caller's vector: bus numbers are single bytes here, while the
// bridge lists hold 32-bit references. The count is in elements in both cases.
void cPciBrdWrapper_sc::GetRootBuses(std::vector<uint8_t>& a_rRootBuses, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    countThenFill(
        a_rRootBuses, [&](uint32_t* a_pCount) { return m_PciBrdDynLib.GetRootBuses(m_Session, 0, a_pCount); },
        QOR_SITE("m_PciBrdDynLib.GetRootBuses( m_Session, 0, &l_RootBusCount )"),
        [&](uint8_t* a_pBuses, uint32_t* a_pCount) {
            return m_PciBrdDynLib.GetRootBuses(m_Session, a_pBuses, a_pCount);
        },
        QOR_SITE("m_PciBrdDynLib.GetRootBuses( m_Session, &l_RootBuses[0], &l_RootBusCount )"), a_Status);
}

// The three output pointers are handed on without a null test here.
void cPciBrdWrapper_sc::GetBridgeAddress(uint32_t a_BridgeRef, uint32_t* a_pBus, uint32_t* a_pDev,
                                         uint32_t* a_pFunc, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.GetBridgeAddress(m_Session, a_BridgeRef, a_pBus, a_pDev, a_pFunc),
           QOR_SITE("m_PciBrdDynLib.GetBridgeAddress( m_Session, a_BridgeRef, a_pBus, a_pDev, a_pFunc )"));
}

void cPciBrdWrapper_sc::GetBridgeSlotPath(uint32_t a_BridgeRef, nQorPxiDriverTools_1_0::cSlotPath& a_rSlotPath,
                                          tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.GetBridgeSlotPath(m_Session, a_BridgeRef, a_rSlotPath),
           QOR_SITE("m_PciBrdDynLib.GetBridgeSlotPath( m_Session, a_BridgeRef, a_rSlotPath )"));
}

void cPciBrdWrapper_sc::GetBridgeIds(uint32_t a_BridgeRef, uint32_t* a_pVid, uint32_t* a_pPid, uint32_t* a_pSsVid,
                                     uint32_t* a_pSsPid, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.GetBridgeIds(m_Session, a_BridgeRef, a_pVid, a_pPid, a_pSsVid, a_pSsPid),
           QOR_SITE("m_PciBrdDynLib.GetBridgeIds( m_Session, a_BridgeRef, a_pVid, a_pPid, a_pSsVid, a_pSsPid )"));
}

// The attribute id and the value are passed on without a range check, so a rejected pair shows up
// only as the library's result in the status.
void cPciBrdWrapper_sc::SetAttributeU32(uint32_t a_BridgeRef, uint32_t a_AttributeId, uint32_t a_Value,
                                        tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.SetAttributeU32(m_Session, a_BridgeRef, a_AttributeId, a_Value),
           QOR_SITE("m_PciBrdDynLib.SetAttributeU32( m_Session, a_BridgeRef, a_AttributeId, a_Value )"));
}

void cPciBrdWrapper_sc::GetAttributeU32(uint32_t a_BridgeRef, uint32_t a_AttributeId, uint32_t& a_rAttributeBuffer,
                                        tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.GetAttributeU32(m_Session, a_BridgeRef, a_AttributeId, &a_rAttributeBuffer),
           QOR_SITE("m_PciBrdDynLib.GetAttributeU32( m_Session, a_BridgeRef, a_AttributeId, &a_rAttributeBuffer )"));
}

// No new handle comes back; the status alone tells whether the bridge was opened.
void cPciBrdWrapper_sc::OpenBridge(uint32_t a_BridgeRef, tJsonStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    record(a_Status, m_PciBrdDynLib.OpenBridge(m_Session, a_BridgeRef),
           QOR_SITE("m_PciBrdDynLib.OpenBridge( m_Session, a_BridgeRef )"));
}

// Takes no status, so it also runs during cleanup after an earlier call has failed.
void cPciBrdWrapper_sc::CloseBridge(uint32_t a_Bridge)
{
    m_PciBrdDynLib.CloseBridge(m_Session, a_Bridge);
}

void cPciBrdWrapper_sc::EepromUpdate(uint32_t a_Bridge, uint32_t a_Vid, uint32_t a_Pid, uint32_t a_AlwaysOverwrite,
                                     uint32_t a_UpdateMethod, uint32_t a_ByteCount, const uint8_t* a_pBuffer,
                                     tJsonStatus& a_Status)
{
    // An earlier error in the status keeps the update from being started at all.
    if (a_Status.isError()) {
        return;
    }
    // a_ByteCount has to match the bytes behind a_pBuffer; the wrapper passes both on without
    // comparing them.
    record(a_Status, m_PciBrdDynLib.EepromUpdate(m_Session, a_Bridge, a_Vid, a_Pid, a_AlwaysOverwrite,
                                                  a_UpdateMethod, a_ByteCount, a_pBuffer),
           QOR_SITE("m_PciBrdDynLib.EepromUpdate( m_Session, a_Bridge, a_Vid, a_Pid, a_AlwaysOverwrite, "
                      "a_UpdateMethod, a_ByteCount, a_pBuffer )"));
}

} // namespace nQorPciBrdWrapper_15_0
