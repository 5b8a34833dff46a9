// The PCI bridge library session against the stand-in "qorpcibrd.dll":
// binding, session open and close, count-then-fill lists, slot paths, and
// the error constant recorded for every failed call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bindings/pcibridge/cPciBrdWrapper_sc.h"
#include "pcibridge/tPciBrdTestSupport.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "sim/qorpcibrd/QorSimPciBrd.h"
#include "support/tSimulatedSystem.h"
#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

namespace {

using nQorPciBrdWrapper_15_0::cPciBrdWrapper_sc;
using nQorPxiDriverTools_1_0::cSlotPath;
using nQorTest::detailMember;
using nQorTest::logLines;
using nQorTest::tSimulatedSystem;
using tLines = std::vector<std::string>;

// Runs cPciBrdWrapper_sc against a simulated system and compares three things: the code in the
// status, the detail members stored with it, and the log of library calls. A wrapper binds in its
// constructor, needs OpenSession before its other operations succeed, and closes an open session
// when it is destroyed. Tests of binding and session build their own system, while the others use
// a fixture whose session is already open. Failures are injected as JSON faults that name an entry
// point, a code and, where needed, which call to hit.
const char kWithoutPciBridge[] = R"({ "pciBridge": { "library": "" } })";
const char kWithoutEeprom[] = R"({ "pciBridge": { "library": "qorpcibrd_noeeprom", "rootBuses": [0] } })";
const char kWithoutRootBuses[] = R"({ "pciBridge": { "rootBuses": [] } })";

// The path expected in the file detail when the wrapper records a failure. A failure to bind names
// the file of cPciBrdDynLib instead.
std::string wrapperFile()
{
    return "bindings/pcibridge/cPciBrdWrapper_sc.cpp";
}

// Binding opens no session: the constructor succeeds and the session is still closed.
TEST(cPciBrdWrapper_sc, BindsTheEighteenEntryPoints)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Status;
    cPciBrdWrapper_sc l_Wrapper(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_FALSE(l_Wrapper.IsSessionOpen());
}

// A failed binding is not all or nothing. The constructor reports the missing entry point, but the
// wrapper stays usable for those that were found.
TEST(cPciBrdWrapper_sc, LibraryWithoutEepromUpdateFailsToBindWith313008)
{
    tSimulatedSystem l_System(kWithoutEeprom);
    tJsonStatus l_Status;
    cPciBrdWrapper_sc l_Wrapper(l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPciBrd_ErrorEntryPointMissing);
    // The failure arises while loading and not in a checked call, so there is no call text to
    // record.
    EXPECT_EQ("<absent>", detailMember(l_Status, "error_constant"));
    EXPECT_EQ("bindings/pcibridge/cPciBrdDynLib.cpp", detailMember(l_Status, "file"));
    EXPECT_EQ("qorpxitrm", detailMember(l_Status, "component"));

    // The entry points that exist are bound; the missing one answers -313008.
    tJsonStatus l_Open;
    // A separate status is needed, because the wrapper skips its work when the status passed in
    // already holds an error.
    l_Wrapper.OpenSession(0, l_Open);
    EXPECT_STATUS_OK(l_Open);
    std::vector<uint8_t> l_Buses;
    l_Wrapper.GetRootBuses(l_Buses, l_Open);
    EXPECT_EQ(std::vector<uint8_t>{0}, l_Buses);
    tJsonStatus l_Update;
    const uint8_t l_Bytes[2] = {1, 2};
    l_Wrapper.EepromUpdate(1, 2, 3, 0, 1, 2, l_Bytes, l_Update);
    EXPECT_STATUS_CODE(l_Update, kQorPciBrd_ErrorEntryPointMissing);
    // The recorded constant is the source text of the call in the wrapper, blanks and parameter
    // names included, so renaming a parameter there changes this string.
    EXPECT_EQ("m_PciBrdDynLib.EepromUpdate( m_Session, a_Bridge, a_Vid, a_Pid, a_AlwaysOverwrite, "
              "a_UpdateMethod, a_ByteCount, a_pBuffer )",
              detailMember(l_Update, "error_constant"));
}

TEST(cPciBrdWrapper_sc, MissingLibraryReportsTheLoadersFailureAndCallsRecord313008)
{
    tSimulatedSystem l_System(kWithoutPciBridge);
    tJsonStatus l_Status;
    cPciBrdWrapper_sc l_Wrapper(l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    tJsonStatus l_Open;
    l_Wrapper.OpenSession(3, l_Open);
    // The constructor's own error differs from this one: the first tells why loading failed, and
    // later calls only report that their entry point is missing.
    EXPECT_STATUS_CODE(l_Open, kQorPciBrd_ErrorEntryPointMissing);
    EXPECT_EQ("m_PciBrdDynLib.OpenSession( a_Flags, &m_Session )", detailMember(l_Open, "error_constant"));
    EXPECT_FALSE(l_Wrapper.IsSessionOpen());
    l_Wrapper.CloseSession(); // nothing bound: does nothing
}

// An error present before construction suppresses the binding, and the wrapper leaves that error
// as it was.
TEST(cPciBrdWrapper_sc, StatusInErrorBindsNothing)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Status;
    l_Status.setCode(-17);
    {
        // The inner block destroys the wrapper before the last checks, so they also cover its
        // destructor, which must neither change the status nor call the library.
        cPciBrdWrapper_sc l_Wrapper(l_Status);
        tJsonStatus l_Open;
        l_Wrapper.OpenSession(0, l_Open);
        EXPECT_STATUS_CODE(l_Open, kQorPciBrd_ErrorEntryPointMissing);
    }
    EXPECT_STATUS_CODE(l_Status, -17);
    EXPECT_EQ(0u, l_System.pciBrdCallCount("*"));
}

// The wrapper is bound properly here, so it is the error in the status alone that holds the calls
// back. The outputs start at 9 and 42 to show that they are not even cleared.
TEST(cPciBrdWrapper_sc, OperationsDoNothingWhenTheStatusHoldsAnError)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Bind;
    cPciBrdWrapper_sc l_Wrapper(l_Bind);
    tJsonStatus l_Status;
    l_Status.setCode(-17);
    l_Wrapper.OpenSession(0, l_Status);
    std::vector<uint8_t> l_Buses{9};
    l_Wrapper.GetRootBuses(l_Buses, l_Status);
    uint32_t l_Bridge = 42;
    l_Wrapper.FindBridgeByAddress(2, 28, 0, l_Bridge, l_Status);
    EXPECT_FALSE(l_Wrapper.IsSessionOpen());
    EXPECT_EQ(std::vector<uint8_t>{9}, l_Buses);
    EXPECT_EQ(42u, l_Bridge);
    EXPECT_STATUS_CODE(l_Status, -17);
    EXPECT_EQ(0u, l_System.pciBrdCallCount("*"));
}

// A positive code is a warning: it is recorded with the text of the call like an error, but the
// session counts as open and can be used.
TEST(cPciBrdWrapper_sc, WarningFromOpenSessionMarksTheSessionOpen)
{
    tSimulatedSystem l_System("legacy-ident.json");
    l_System.addPciBrdFault(R"({"entry":"QorPciBrd_OpenSession","code":313777})");
    tJsonStatus l_Bind;
    cPciBrdWrapper_sc l_Wrapper(l_Bind);
    tJsonStatus l_Status;
    l_Wrapper.OpenSession(0, l_Status);
    EXPECT_STATUS_CODE(l_Status, 313777);  // the injected warning of the bridge library, as it stands
    EXPECT_EQ("m_PciBrdDynLib.OpenSession( a_Flags, &m_Session )", detailMember(l_Status, "error_constant"));
    EXPECT_EQ(wrapperFile(), detailMember(l_Status, "file"));
    EXPECT_EQ("qorpxitrm", detailMember(l_Status, "component"));
    EXPECT_TRUE(l_Wrapper.IsSessionOpen());
    // The session works.
    std::vector<uint8_t> l_Buses;
    tJsonStatus l_List;
    l_Wrapper.GetRootBuses(l_Buses, l_List);
    EXPECT_STATUS_OK(l_List);
    // The simulated system has the root buses 0 and 2; the same pair is expected wherever this
    // system is listed.
    EXPECT_EQ((std::vector<uint8_t>{0, 2}), l_Buses);
}

// The negative counterpart of the warning case: the code is recorded and the wrapper does not
// regard the session as open.
TEST(cPciBrdWrapper_sc, FailingOpenSessionLeavesTheSessionClosed)
{
    tSimulatedSystem l_System("legacy-ident.json");
    l_System.addPciBrdFault(R"({"entry":"QorPciBrd_OpenSession","code":-313099})");
    tJsonStatus l_Bind;
    cPciBrdWrapper_sc l_Wrapper(l_Bind);
    tJsonStatus l_Status;
    l_Wrapper.OpenSession(0, l_Status);
    EXPECT_STATUS_CODE(l_Status, -313099);  // the injected failure of the bridge library, as it stands
    EXPECT_FALSE(l_Wrapper.IsSessionOpen());
}

TEST(cPciBrdWrapper_sc, OpeningAnOpenSessionClosesItFirst)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Bind;
    cPciBrdWrapper_sc l_Wrapper(l_Bind);
    tJsonStatus l_Status;
    l_Wrapper.OpenSession(0, l_Status);
    l_Wrapper.OpenSession(7, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Wrapper.IsSessionOpen());
    // The first session gets handle 1 and is closed before the second open, which gets handle 2.
    // Without that close, handle 1 would be lost and two sessions would remain open.
    const tLines l_Expected = {"QorPciBrd_OpenSession(0,1)=0", "QorPciBrd_CloseSession(1)",
                               "QorPciBrd_OpenSession(7,2)=0"};
    EXPECT_EQ(l_Expected, logLines(l_System.pciBrdCallLog()));
    EXPECT_EQ(1u, l_System.pciBrdOpenSessions());
}

// After closing, the wrapper still passes its handle on, so the refusal comes from the library and
// not from a check in the wrapper.
TEST(cPciBrdWrapper_sc, ClosedSessionHandleHasAllBitsSet)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Bind;
    cPciBrdWrapper_sc l_Wrapper(l_Bind);
    tJsonStatus l_Status;
    l_Wrapper.OpenSession(0, l_Status);
    l_Wrapper.CloseSession();
    EXPECT_FALSE(l_Wrapper.IsSessionOpen());
    EXPECT_EQ(0u, l_System.pciBrdOpenSessions());
    uint32_t l_Bridge = 0;
    l_Wrapper.FindBridgeByAddress(2, 28, 0, l_Bridge, l_Status);
    EXPECT_STATUS_CODE(l_Status, QORSIM_PCIBRD_BAD_SESSION);
    // 4294967295 is 0xFFFFFFFF, the handle value kept after the close, and -313011 is the
    // library's answer to it.
    EXPECT_EQ("QorPciBrd_FindBridgeByAddress(4294967295,2,28,0)=-313011", logLines(l_System.pciBrdCallLog()).back());
}

// Runs a wrapper on the journalled stand-in and returns the journal lines.
tLines journalOf(const std::function<void(cPciBrdWrapper_sc&)>& a_Use)
{
    tSimulatedSystem l_System("legacy-ident.json");
    // The journal is a file and not the call log in memory, because the line about unloading is
    // written when the library goes away.
    const std::string l_Journal = l_System.root().pathOf("journal.txt");
    // Set before the wrapper is constructed, so that the variable is in place when the library is
    // loaded.
    nQorTest::setEnvironment("QORSIM_PCIBRD_JOURNAL", l_Journal.c_str());
    {
        // The block ends the life of the wrapper before the journal is read; otherwise the closing
        // and unloading lines would still be missing.
        tJsonStatus l_Status;
        cPciBrdWrapper_sc l_Wrapper(l_Status);
        EXPECT_STATUS_OK(l_Status);
        a_Use(l_Wrapper);
    }
    // Removed again so that later tests in this process do not write to the journal.
    nQorTest::setEnvironment("QORSIM_PCIBRD_JOURNAL", nullptr);
    return logLines(l_System.root().readFile("journal.txt"));
}

// The lambda leaves the session open on purpose. The close must come from the destructor, exactly
// once and ahead of the unloading, since the entry point is gone afterwards.
TEST(cPciBrdWrapper_sc, DestroyingAWrapperWithAnOpenSessionClosesItOnceBeforeUnloading)
{
    const tLines l_Journal = journalOf([](cPciBrdWrapper_sc& a_rWrapper) {
        tJsonStatus l_Status;
        a_rWrapper.OpenSession(0, l_Status);
        EXPECT_TRUE(a_rWrapper.IsSessionOpen());
    });
    const tLines l_Expected = {"QorPciBrd_OpenSession(0,1)=0", "QorPciBrd_CloseSession(1)", "unloaded"};
    EXPECT_EQ(l_Expected, l_Journal);
}

// A session that was closed by hand must not be closed a second time by the destructor, and a
// wrapper that never opened one makes no call at all.
TEST(cPciBrdWrapper_sc, DestroyingAWrapperWithoutSessionOnlyUnloads)
{
    const tLines l_Journal = journalOf([](cPciBrdWrapper_sc& a_rWrapper) {
        tJsonStatus l_Status;
        a_rWrapper.OpenSession(0, l_Status);
        a_rWrapper.CloseSession();
    });
    const tLines l_Expected = {"QorPciBrd_OpenSession(0,1)=0", "QorPciBrd_CloseSession(1)", "unloaded"};
    EXPECT_EQ(l_Expected, l_Journal);
    EXPECT_EQ(tLines{"unloaded"}, journalOf([](cPciBrdWrapper_sc&) {}));
}

// Provides a bound wrapper with an open session and an empty call log. The session has handle 1,
// which is why the expected log lines begin their arguments with 1.
class cPciBrdWrapper_scSession : public ::testing::Test {
protected:
    explicit cPciBrdWrapper_scSession(const char* a_pSystem = "legacy-ident.json")
        : m_System(a_pSystem), m_Wrapper(m_Bind)
    {
        EXPECT_STATUS_OK(m_Bind);
        tJsonStatus l_Status;
        m_Wrapper.OpenSession(0, l_Status);
        EXPECT_STATUS_OK(l_Status);
        // Discards the log line of the open, so that calls() returns only what the test itself
        // causes. The session stays open across this reset.
        m_System.resetPciBrd();
    }

    tLines calls() { return logLines(m_System.pciBrdCallLog()); }

    // The order of these members matters. The system must exist before the wrapper loads its
    // library and must outlive it, and m_Bind must be constructed before it is handed to the
    // wrapper.
    tSimulatedSystem m_System;
    tJsonStatus m_Bind;
    cPciBrdWrapper_sc m_Wrapper;
};

// Shows the two-step protocol for lists: a call with a null array and count 0, then a call with an
// array of the size reported.
TEST_F(cPciBrdWrapper_scSession, RootBusesAreCountedThenFilled)
{
    std::vector<uint8_t> l_Buses{7};
    tJsonStatus l_Status;
    m_Wrapper.GetRootBuses(l_Buses, l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The -313002 of the count call is the expected reply, which says that there are entries to
    // fetch, so it must leave no trace in the status.
    EXPECT_STREQ("{}", l_Status.detail());
    // The old content {7} is replaced, not extended.
    EXPECT_EQ((std::vector<uint8_t>{0, 2}), l_Buses);
    const tLines l_Expected = {"QorPciBrd_GetRootBuses(1,null,0)=-313002", "QorPciBrd_GetRootBuses(1,array,2)=0"};
    EXPECT_EQ(l_Expected, calls());
}

// A count call that answers 0 means there is nothing to fetch. The wrapper then makes no second
// call and does not touch the caller's list, so a caller who reuses a list must clear it first.
TEST_F(cPciBrdWrapper_scSession, CountCallReturningZeroLeavesTheListUnchanged)
{
    struct tCase {
        const char* m_Name;
        const char* m_Fault; // null: the call finds nothing by itself
        std::function<void(cPciBrdWrapper_sc&, std::vector<uint32_t>&, tJsonStatus&)> m_Call;
        const char* m_Entry;
    };
    // No bridge of the simulated system has this vendor id, so the search comes back empty without
    // a fault.
    const uint32_t l_Unknown = 0xDEAD;
    const tCase l_Cases[] = {
        {"no bridge has the ids", nullptr,
         [&](cPciBrdWrapper_sc& a_rWrapper, std::vector<uint32_t>& a_rList, tJsonStatus& a_rStatus) {
             a_rWrapper.FindBridgesByPciIds(&l_Unknown, nullptr, nullptr, nullptr, a_rList, a_rStatus);
         },
         "QorPciBrd_FindBridgesByPciIds"},
        {"bridge without children", nullptr,
         [](cPciBrdWrapper_sc& a_rWrapper, std::vector<uint32_t>& a_rList, tJsonStatus& a_rStatus) {
             a_rWrapper.GetBridgeChildren(3, a_rList, a_rStatus);
         },
         "QorPciBrd_GetBridgeChildren"},
        {"count call answers 0", R"({"entry":"QorPciBrd_GetBusChildren","code":0})",
         [](cPciBrdWrapper_sc& a_rWrapper, std::vector<uint32_t>& a_rList, tJsonStatus& a_rStatus) {
             a_rWrapper.GetBusChildren(2, a_rList, a_rStatus);
         },
         "QorPciBrd_GetBusChildren"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Removes the calls of the previous row, so that the count of 1 below belongs to this row.
        m_System.resetPciBrd();
        if (l_Case.m_Fault != nullptr) {
            m_System.addPciBrdFault(l_Case.m_Fault);
        }
        // Two marker entries, which would show both a cleared and an overwritten list.
        std::vector<uint32_t> l_List{7, 7};
        tJsonStatus l_Status;
        l_Case.m_Call(m_Wrapper, l_List, l_Status);
        EXPECT_STATUS_OK(l_Status);
        EXPECT_EQ((std::vector<uint32_t>{7, 7}), l_List);
        EXPECT_EQ(1u, m_System.pciBrdCallCount(l_Case.m_Entry));
    }
}

// Uses its own system because the fixture's has root buses. The behaviour is the same as for the
// lists of bridges.
TEST(cPciBrdWrapper_sc, RootBusCountOfZeroLeavesTheListUnchanged)
{
    tSimulatedSystem l_System(kWithoutRootBuses);
    tJsonStatus l_Status;
    cPciBrdWrapper_sc l_Wrapper(l_Status);
    // The status of the constructor is passed on, so a failed binding would also show in the check
    // after the last call.
    l_Wrapper.OpenSession(0, l_Status);
    std::vector<uint8_t> l_Buses{7};
    l_Wrapper.GetRootBuses(l_Buses, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(std::vector<uint8_t>{7}, l_Buses);
    EXPECT_EQ(1u, l_System.pciBrdCallCount("QorPciBrd_GetRootBuses"));
}

// Any answer to the count call other than 0 or -313002 ends the operation. This holds for a
// warning too: 313500 is recorded and no fill call follows.
TEST_F(cPciBrdWrapper_scSession, CountCallFailingOtherwiseLeavesTheListUnchanged)
{
    struct tCase {
        int32_t m_Code;
    };
    const tCase l_Cases[] = {{-313099}, {313500}};  // an error and a warning of the bridge library's own
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Code);
        m_System.resetPciBrd();
        m_System.addPciBrdFault(R"({"entry":"QorPciBrd_GetRootBuses","times":1,"answerOnly":true,"code":)" +
                                std::to_string(l_Case.m_Code) + "}");
        std::vector<uint8_t> l_Buses{7};
        tJsonStatus l_Status;
        m_Wrapper.GetRootBuses(l_Buses, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        // The constant shows a 0 in place of the array, which tells a failed count call from a
        // failed fill call in the recorded detail.
        EXPECT_EQ("m_PciBrdDynLib.GetRootBuses( m_Session, 0, &l_RootBusCount )",
                  detailMember(l_Status, "error_constant"));
        EXPECT_EQ(std::vector<uint8_t>{7}, l_Buses);
        EXPECT_EQ(1u, m_System.pciBrdCallCount("QorPciBrd_GetRootBuses"));
    }
}

TEST_F(cPciBrdWrapper_scSession, FailingFillCallLeavesTheListUnchanged)
{
    // With skip 1 the count call goes through and the fault hits the second call, the one that
    // fills the array.
    m_System.addPciBrdFault(R"({"entry":"QorPciBrd_GetRootBuses","skip":1,"times":1,"code":-313099})");
    std::vector<uint8_t> l_Buses{7};
    tJsonStatus l_Status;
    m_Wrapper.GetRootBuses(l_Buses, l_Status);
    EXPECT_STATUS_CODE(l_Status, -313099);  // the injected failure of the bridge library, as it stands
    EXPECT_EQ("m_PciBrdDynLib.GetRootBuses( m_Session, &l_RootBuses[0], &l_RootBusCount )",
              detailMember(l_Status, "error_constant"));
    // The wrapper fills an array of its own and hands it over only on success, so the caller never
    // sees half a list.
    EXPECT_EQ(std::vector<uint8_t>{7}, l_Buses);
}

TEST_F(cPciBrdWrapper_scSession, ListsOfBridgeReferences)
{
    std::vector<uint32_t> l_All;
    std::vector<uint32_t> l_Children;
    std::vector<uint32_t> l_OnBus;
    tJsonStatus l_Status;
    // Null for an id means that it does not restrict the search; with four nulls all three bridges
    // are found.
    m_Wrapper.FindBridgesByPciIds(nullptr, nullptr, nullptr, nullptr, l_All, l_Status);
    m_Wrapper.GetBridgeChildren(2, l_Children, l_Status);
    m_Wrapper.GetBusChildren(2, l_OnBus, l_Status);
    const uint32_t l_Vendor = 0x8086;
    const uint32_t l_Product = 0x1D10;
    std::vector<uint32_t> l_ById;
    m_Wrapper.FindBridgesByPciIds(&l_Vendor, &l_Product, nullptr, nullptr, l_ById, l_Status);
    // One check covers the four calls, because an error in any of them would stay in the status
    // and keep the later ones from running.
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), l_All);
    // Bridge 3 lies behind bridge 2, whereas bridge 2 itself sits on bus 2. The number 2 is a
    // bridge reference in the first call and a bus in the second.
    EXPECT_EQ(std::vector<uint32_t>{3}, l_Children);
    EXPECT_EQ(std::vector<uint32_t>{2}, l_OnBus);
    EXPECT_EQ(std::vector<uint32_t>{2}, l_ById);
}

TEST_F(cPciBrdWrapper_scSession, FindsABridgeByTheTextOfItsSlotPath)
{
    tStatus l_PathStatus;
    cSlotPath l_Path("1c,00", l_PathStatus);
    EXPECT_STATUS_OK(l_PathStatus);
    // The text 1c,00 names no root, so it is set separately. Root 2 gives MR02:1C,00, which is
    // bridge 2. Root 0 gives MR00:1C,00, which belongs to no bridge and yields -313010.
    l_Path.setRoot(2);
    uint32_t l_Bridge = 0;
    tJsonStatus l_Status;
    m_Wrapper.FindBridgeBySlotPath(l_Path, l_Bridge, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(2u, l_Bridge);
    l_Path.setRoot(0);
    m_Wrapper.FindBridgeBySlotPath(l_Path, l_Bridge, l_Status);
    EXPECT_STATUS_CODE(l_Status, QORSIM_PCIBRD_NOT_FOUND);
    EXPECT_EQ("m_PciBrdDynLib.FindBridgeBySlotPath( m_Session, a_rSlotPath, &a_rBridgeRef )",
              detailMember(l_Status, "error_constant"));
    const tLines l_Expected = {"QorPciBrd_FindBridgeBySlotPath(1,MR02:1C,00)=0",
                               "QorPciBrd_FindBridgeBySlotPath(1,MR00:1C,00)=-313010"};
    EXPECT_EQ(l_Expected, calls());
}

// A slot path uses the same two steps as a list, with the size of the text in place of the number
// of entries.
TEST_F(cPciBrdWrapper_scSession, SlotPathOfABridgeIsFetchedAndParsed)
{
    cSlotPath l_Path;
    tJsonStatus l_Status;
    m_Wrapper.GetBridgeSlotPath(3, l_Path, l_Status);
    EXPECT_STATUS_OK(l_Status);
    std::string l_Text;
    tStatus l_TextStatus;
    l_Path.toString(l_Text, l_TextStatus);
    EXPECT_EQ("MR02:08,1C,00", l_Text);
    const tLines l_Expected = {"QorPciBrd_GetBridgeSlotPath(1,3,null,0)=-313002",
                               "QorPciBrd_GetBridgeSlotPath(1,3,buffer,14)=0"};
    EXPECT_EQ(l_Expected, calls());
}

// Only the answer -313002 to the size call leads to a fetch. With 0, an error or a warning the
// code goes into the status as it is, and the path keeps its earlier value.
TEST_F(cPciBrdWrapper_scSession, SlotPathIsUntouchedUnlessTheSizeCallAsksForRoom)
{
    struct tCase {
        int32_t m_Code;
    };
    const tCase l_Cases[] = {{0}, {-313099}, {313500}};  // success, an error and a warning of the bridge library's own
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Code);
        m_System.resetPciBrd();
        m_System.addPciBrdFault(R"({"entry":"QorPciBrd_GetBridgeSlotPath","times":1,"answerOnly":true,"code":)" +
                                std::to_string(l_Case.m_Code) + "}");
        tStatus l_PathStatus;
        // A path that differs from that of bridge 3, so that an unwanted fetch would be noticed.
        cSlotPath l_Path("MR05:01", l_PathStatus);
        tJsonStatus l_Status;
        m_Wrapper.GetBridgeSlotPath(3, l_Path, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        std::string l_Text;
        l_Path.toString(l_Text, l_PathStatus);
        EXPECT_EQ("MR05:01", l_Text);
        EXPECT_EQ(1u, m_System.pciBrdCallCount("QorPciBrd_GetBridgeSlotPath"));
    }
}

// The library call itself succeeds here, but zz is not a number, so parsing the text fails. The
// parse code is recorded under the text of the library call, because fetching and parsing happen
// within that one call.
TEST(cPciBrdWrapper_sc, UnreadableSlotPathTextRecordsTheParseCode)
{
    tSimulatedSystem l_System(R"({ "pciBridge": { "bridges": [ { "ref": 4, "slotPath": "MR00:1C,zz" } ] } })");
    tJsonStatus l_Status;
    cPciBrdWrapper_sc l_Wrapper(l_Status);
    l_Wrapper.OpenSession(0, l_Status);
    cSlotPath l_Path;
    l_Wrapper.GetBridgeSlotPath(4, l_Path, l_Status);
    EXPECT_STATUS_CODE(l_Status, kQorText_ErrorNoTranslation);
    EXPECT_EQ("m_PciBrdDynLib.GetBridgeSlotPath( m_Session, a_BridgeRef, a_rSlotPath )",
              detailMember(l_Status, "error_constant"));
}

// Checks the operations that make a single library call: outputs arrive in the right variables,
// and each call carries the session handle.
TEST_F(cPciBrdWrapper_scSession, SingleCallsPassTheSession)
{
    tJsonStatus l_Status;
    uint32_t l_Bus = 0;
    uint32_t l_Device = 0;
    // Starts at 9 because the expected value is 0; a start value of 0 would hide an output that is
    // never written. The ids below start at 1 for the same reason.
    uint32_t l_Function = 9;
    m_Wrapper.GetBridgeAddress(2, &l_Bus, &l_Device, &l_Function, l_Status);
    EXPECT_EQ(2u, l_Bus);
    EXPECT_EQ(28u, l_Device);
    EXPECT_EQ(0u, l_Function);
    uint32_t l_Ids[4] = {1, 1, 1, 1};
    m_Wrapper.GetBridgeIds(2, &l_Ids[0], &l_Ids[1], &l_Ids[2], &l_Ids[3], l_Status);
    EXPECT_EQ(0x8086u, l_Ids[0]);
    EXPECT_EQ(0x1D10u, l_Ids[1]);
    EXPECT_EQ(0u, l_Ids[2]);
    uint32_t l_Parent = 0;
    m_Wrapper.GetBridgeParent(3, l_Parent, l_Status);
    EXPECT_EQ(2u, l_Parent);
    uint32_t l_ForBus = 0;
    m_Wrapper.FindParentBridgeForBus(3, l_ForBus, l_Status);
    // Bus 3 lies behind bridge 2, the same bridge that is the parent of bridge 3.
    EXPECT_EQ(2u, l_ForBus);
    uint32_t l_ByAddress = 0;
    m_Wrapper.FindBridgeByAddress(3, 8, 0, l_ByAddress, l_Status);
    EXPECT_EQ(3u, l_ByAddress);
    // Written first and read back afterwards, so the value 55 shows that bridge, attribute and
    // value arrived in the right places.
    m_Wrapper.SetAttributeU32(3, 0x10, 55, l_Status);
    uint32_t l_Value = 0;
    m_Wrapper.GetAttributeU32(3, 0x10, l_Value, l_Status);
    EXPECT_EQ(55u, l_Value);
    m_Wrapper.OpenBridge(3, l_Status);
    const uint8_t l_Bytes[3] = {1, 2, 3};
    m_Wrapper.EepromUpdate(3, 0x10B5, 0x8114, 1, 2, 3, l_Bytes, l_Status);
    // Closing takes no status, so the log is the only evidence that the call was made.
    m_Wrapper.CloseBridge(3);
    EXPECT_STATUS_OK(l_Status);
    const tLines l_Calls = calls();
    // One line for each of the ten calls above. The assertion also protects the use of back()
    // below, which needs a line to exist.
    ASSERT_EQ(10u, l_Calls.size());
    for (const std::string& l_Call : l_Calls) {
        EXPECT_NE(std::string::npos, l_Call.find("(1,")) << l_Call;
    }
    EXPECT_EQ("QorPciBrd_CloseBridge(1,3)", l_Calls.back());
}

// Every failed call records the library's code with the text of the call.
TEST(cPciBrdWrapper_sc, EveryFailedCallRecordsTheTextOfTheCall)
{
    typedef std::function<void(cPciBrdWrapper_sc&, tJsonStatus&)> tCall;
    struct tCase {
        const char* m_Entry;
        // How many calls of the entry point succeed before the fault strikes. With 0 the first
        // call fails, with 1 the second.
        uint32_t m_Skip; // 1 for the fill call of a list
        const char* m_Constant;
        tCall m_Call;
    };
    // The outputs are static so that the lambdas can use them without captures. They are shared by
    // all rows, and their values are not checked.
    static uint32_t s_Ref = 0;
    static uint32_t s_Words[4] = {0, 0, 0, 0};
    static std::vector<uint32_t> s_List;
    static std::vector<uint8_t> s_Buses;
    static cSlotPath s_Path;
    static const uint8_t s_Bytes[1] = {0};
    // Lists appear twice, once for the count call and once for the fill call, with different
    // texts. The slot path also appears twice but with the same text, since both of its library
    // calls are made below the one call in the wrapper. Rows for the second call need a bridge or
    // bus with children, hence the 2: bridge 3 has none, so the fill call would not happen.
    const tCase l_Cases[] = {
        {"QorPciBrd_OpenSession", 0, "m_PciBrdDynLib.OpenSession( a_Flags, &m_Session )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.OpenSession(0, s); }},
        {"QorPciBrd_FindBridgesByPciIds", 0,
         "m_PciBrdDynLib.FindBridgesByPciIds( m_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, 0, &l_BridgeCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.FindBridgesByPciIds(nullptr, nullptr, nullptr, nullptr, s_List, s); }},
        {"QorPciBrd_FindBridgesByPciIds", 1,
         "m_PciBrdDynLib.FindBridgesByPciIds( m_Session, a_pVid, a_pPid, a_pSsVid, a_pSsPid, &l_Bridges[0], "
         "&l_BridgeCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.FindBridgesByPciIds(nullptr, nullptr, nullptr, nullptr, s_List, s); }},
        {"QorPciBrd_FindBridgeByAddress", 0,
         "m_PciBrdDynLib.FindBridgeByAddress( m_Session, a_Bus, a_Dev, a_Func, &a_rBridgeRef )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.FindBridgeByAddress(2, 28, 0, s_Ref, s); }},
        {"QorPciBrd_FindBridgeBySlotPath", 0,
         "m_PciBrdDynLib.FindBridgeBySlotPath( m_Session, a_rSlotPath, &a_rBridgeRef )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.FindBridgeBySlotPath(s_Path, s_Ref, s); }},
        {"QorPciBrd_FindParentBridgeForBus", 0,
         "m_PciBrdDynLib.FindParentBridgeForBus( m_Session, a_Bus, &a_rBridgeRef )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.FindParentBridgeForBus(3, s_Ref, s); }},
        {"QorPciBrd_GetBridgeParent", 0, "m_PciBrdDynLib.GetBridgeParent( m_Session, a_Child, &a_rBridgeRef )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBridgeParent(3, s_Ref, s); }},
        {"QorPciBrd_GetBridgeChildren", 0,
         "m_PciBrdDynLib.GetBridgeChildren( m_Session, a_Parent, 0, &l_ChildrenCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBridgeChildren(2, s_List, s); }},
        {"QorPciBrd_GetBridgeChildren", 1,
         "m_PciBrdDynLib.GetBridgeChildren( m_Session, a_Parent, &l_Child[0], &l_ChildrenCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBridgeChildren(2, s_List, s); }},
        {"QorPciBrd_GetBusChildren", 0, "m_PciBrdDynLib.GetBusChildren( m_Session, a_Bus, 0, &l_ChildrenCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBusChildren(2, s_List, s); }},
        {"QorPciBrd_GetBusChildren", 1,
         "m_PciBrdDynLib.GetBusChildren( m_Session, a_Bus, &l_Child[0], &l_ChildrenCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBusChildren(2, s_List, s); }},
        {"QorPciBrd_GetRootBuses", 0, "m_PciBrdDynLib.GetRootBuses( m_Session, 0, &l_RootBusCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetRootBuses(s_Buses, s); }},
        {"QorPciBrd_GetRootBuses", 1, "m_PciBrdDynLib.GetRootBuses( m_Session, &l_RootBuses[0], &l_RootBusCount )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetRootBuses(s_Buses, s); }},
        {"QorPciBrd_GetBridgeAddress", 0,
         "m_PciBrdDynLib.GetBridgeAddress( m_Session, a_BridgeRef, a_pBus, a_pDev, a_pFunc )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBridgeAddress(2, &s_Words[0], &s_Words[1], &s_Words[2], s); }},
        {"QorPciBrd_GetBridgeSlotPath", 0, "m_PciBrdDynLib.GetBridgeSlotPath( m_Session, a_BridgeRef, a_rSlotPath )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBridgeSlotPath(2, s_Path, s); }},
        {"QorPciBrd_GetBridgeSlotPath", 1, "m_PciBrdDynLib.GetBridgeSlotPath( m_Session, a_BridgeRef, a_rSlotPath )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetBridgeSlotPath(2, s_Path, s); }},
        {"QorPciBrd_GetBridgeIds", 0,
         "m_PciBrdDynLib.GetBridgeIds( m_Session, a_BridgeRef, a_pVid, a_pPid, a_pSsVid, a_pSsPid )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) {
             w.GetBridgeIds(2, &s_Words[0], &s_Words[1], &s_Words[2], &s_Words[3], s);
         }},
        {"QorPciBrd_SetAttributeU32", 0,
         "m_PciBrdDynLib.SetAttributeU32( m_Session, a_BridgeRef, a_AttributeId, a_Value )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.SetAttributeU32(2, 1, 2, s); }},
        {"QorPciBrd_GetAttributeU32", 0,
         "m_PciBrdDynLib.GetAttributeU32( m_Session, a_BridgeRef, a_AttributeId, &a_rAttributeBuffer )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.GetAttributeU32(2, 1, s_Words[0], s); }},
        {"QorPciBrd_OpenBridge", 0, "m_PciBrdDynLib.OpenBridge( m_Session, a_BridgeRef )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.OpenBridge(2, s); }},
        {"QorPciBrd_EepromUpdate", 0,
         "m_PciBrdDynLib.EepromUpdate( m_Session, a_Bridge, a_Vid, a_Pid, a_AlwaysOverwrite, a_UpdateMethod, "
         "a_ByteCount, a_pBuffer )",
         [](cPciBrdWrapper_sc& w, tJsonStatus& s) { w.EepromUpdate(2, 1, 2, 0, 0, 1, s_Bytes, s); }},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(std::string(l_Case.m_Entry) + " call " + std::to_string(l_Case.m_Skip + 1));
        // Each row gets a new system, wrapper and session, so a fault that was not used up cannot
        // spill over into the next row.
        tSimulatedSystem l_System("legacy-ident.json");
        tJsonStatus l_Bind;
        cPciBrdWrapper_sc l_Wrapper(l_Bind);
        tJsonStatus l_Open;
        l_Wrapper.OpenSession(0, l_Open);
        ASSERT_STATUS_OK(l_Open);
        // Added after the session is open, so the first open is not affected. The OpenSession row
        // opens a second time and fails there. For the fill call of the root buses the text
        // becomes {"entry":"QorPciBrd_GetRootBuses","code":-313077,"times":1,"skip":1}.
        l_System.addPciBrdFault(std::string(R"({"entry":")") + l_Case.m_Entry +
                                R"(","code":-313077,"times":1,"skip":)" + std::to_string(l_Case.m_Skip) + "}");
        tJsonStatus l_Status;
        l_Case.m_Call(l_Wrapper, l_Status);
        EXPECT_STATUS_CODE(l_Status, -313077);  // the injected failure of the bridge library, as it stands
        EXPECT_EQ(l_Case.m_Constant, detailMember(l_Status, "error_constant"));
        EXPECT_EQ(wrapperFile(), detailMember(l_Status, "file"));
        EXPECT_EQ("qorpxitrm", detailMember(l_Status, "component"));
    }
}

} // namespace
