// Tests of the own chassis against the stand-in router driver: the driver
// connection pattern, reservation and route rules, line information,
// clear-all, persistent requests and the re-application of stored settings.
#include "source/cQorTriggerChassis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qorapal/tMemory.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"
#include "source/cQorChassisIdentifier.h"
#include "source/tOwnChassisTestSupport.h"
#include "support/tStatusAssert.h"
#include "support/tSystemCallFaults.h"
#include "support/tTestRoot.h"
#include "triggerrouterwrapper/cTriggerRouterWrapper.h"
#include "triggerrouterwrapper/tSimRouter.h"
#include "qorpxitrm.h"

using nQORPXITRM_4_0_1::cQorChassisIdentifier;
using nQORPXITRM_4_0_1::cQorTriggerChassis;
using nQORPXITRM_4_0_1::cTriggerRouterWrapper;
using nQORPXITRM_4_0_1::MakeClientLabel;
using nQORPXITRM_4_0_1::tClientLabel;
using nQorTest::describe;
using nQorTest::tSimRoute;
using nQorTest::tSimRouter;

namespace {

// The descriptor goes to the driver's open call, so it is spelled out again in the expected call
// logs and selects which simulated connections hardware() returns. Changing it here means changing
// those literal call strings too.
const char* const kDescriptor = "Qor##PXIe-1088##7";
// The key under which the chassis finds its entry in the stored settings. Tests that store
// settings before the chassis exists pass this same key to GetOrCreateEntry, which is how the
// chassis later meets them.
const char* const kChassisKey = "PXIeChassis(7,Qor,PXIe-1088)";
// Logs are compared as whole vectors, so an extra, missing or reordered driver call fails a test
// just as a wrong argument does.
typedef std::vector<std::string> tCalls;
// Routes compare in the order the simulated driver reports them, with the mode as the last field:
// 1/5 to 2/3 in mode 0 reads {1, 5, 2, 3, 0}.
typedef std::vector<tSimRoute> tRoutes;

// What GetLineInformation reports for one line.
struct tLineInfo {
    // Code of the status after the query; 0 means the line was found and read.
    int32_t m_Code;
    // 0 for a free line, 1 for a reserved but undriven one, 2 for a driven one.
    int32_t m_State;
    // Source bus and line are filled in for a driven line. Otherwise they keep the -100 that
    // info() puts there, which lets a test tell "not written" from a real number.
    int32_t m_SourceBus;
    int32_t m_SourceLine;
    std::string m_Owner;
};

// Holds what a chassis needs around it: the simulated driver, the wrapper that calls it, a
// configuration kept in memory and two client labels. Tests act on a chassis through reserve() and
// route(), then compare two views that must agree: info() for the chassis's own line state and
// hardware() for what the driver really connects.
class cQorTriggerChassisTest : public nQorTest::tTestRootFixture {
protected:
    // The simulation is built on the private test root before the body runs, and the wrapper is
    // created in the body because its constructor reports through a status object. The order
    // matters, since the wrapper is made for the router name that the simulation serves.
    cQorTriggerChassisTest() : m_Sim(m_Root), m_A(MakeClientLabel("A")), m_B(MakeClientLabel("B"))
    {
        tStatus l_Status;
        m_Router.reset(new cTriggerRouterWrapper(nQorTest::kSimRouter, l_Status));
        EXPECT_STATUS_OK(l_Status);
    }

    // The defaults describe a chassis that routes and keeps its driver connection open. Kind 1 or
    // a true slot-one flag switches it to opening per client, and a manufacturer other than
    // exactly "Qor" turns routing off, so a test changes just the argument it is about.
    boost::shared_ptr<cQorChassisIdentifier> identifier(uint32_t a_Kind = 0, bool a_SlotOneIsQor = false,
                                                        const char* a_pManufacturer = "Qor")
    {
        boost::shared_ptr<cQorChassisIdentifier> l_Identifier = boost::make_shared<cQorChassisIdentifier>();
        l_Identifier->m_Manufacturer = a_pManufacturer;
        l_Identifier->m_Model = "PXIe-1088";
        l_Identifier->m_ChassisKey = kChassisKey;
        l_Identifier->m_ChassisKind = a_Kind;
        l_Identifier->m_SlotOneIsQor = a_SlotOneIsQor;
        l_Identifier->SetTriggerRouterName(nQorTest::kSimRouter);
        l_Identifier->SetRouterChassisDescriptor(kDescriptor);
        return l_Identifier;
    }

    // Leaves the status unchecked on purpose of reuse: tests of failing constructions pass in a
    // prepared status or a failing driver and judge the result themselves.
    std::unique_ptr<cQorTriggerChassis> create(const std::vector<uint32_t>& a_Buses, tStatus& a_Status,
                                               const boost::shared_ptr<cQorChassisIdentifier>& a_Identifier)
    {
        return create(a_Buses, a_Status, a_Identifier, m_Router.get());
    }

    // The router is a parameter of its own so that a null one can be passed, which gives a chassis
    // that reserves lines but does not route.
    std::unique_ptr<cQorTriggerChassis> create(const std::vector<uint32_t>& a_Buses, tStatus& a_Status,
                                               const boost::shared_ptr<cQorChassisIdentifier>& a_Identifier,
                                               cTriggerRouterWrapper* a_pRouter)
    {
        // Construction reports failure through a_Status and not by throwing, so callers get an
        // object even then. IsConstructed() tells whether it can be used.
        return std::unique_ptr<cQorTriggerChassis>(
            new cQorTriggerChassis(a_pRouter, a_Identifier, a_Buses, m_Memory.m_Configuration, a_Status));
    }

    // A constructed and initialised chassis in keep-open mode.
    std::unique_ptr<cQorTriggerChassis> ready(const std::vector<uint32_t>& a_Buses = {1, 2, 3})
    {
        // One status runs through construction and Initialize and is checked once at the end. On a
        // fresh simulation creation uses handle 256 and closes it, and Initialize then holds 257,
        // which is why 257 appears in most expected call logs.
        tStatus l_Status;
        std::unique_ptr<cQorTriggerChassis> l_Chassis = create(a_Buses, l_Status, identifier());
        l_Chassis->Initialize(l_Status);
        EXPECT_STATUS_OK(l_Status);
        return l_Chassis;
    }

    tLineInfo info(cQorTriggerChassis& a_Chassis, int32_t a_Bus, int32_t a_Line)
    {
        // The outputs start at -100, a value that is no state, bus or line number, so an output
        // the chassis leaves alone is visible afterwards.
        tLineInfo l_Info{0, -100, -100, -100, std::string()};
        char l_Owner[256];
        // Filling the buffer with a visible character means the owner text has to be written and
        // terminated by the call; an untouched buffer cannot pass for an empty owner.
        std::memset(l_Owner, 'x', sizeof(l_Owner));
        tStatus l_Status;
        a_Chassis.GetLineInformation(a_Bus, a_Line, &l_Info.m_State, &l_Info.m_SourceBus, &l_Info.m_SourceLine,
                                     l_Owner, l_Status);
        l_Info.m_Code = l_Status.code;
        l_Info.m_Owner = nQorTest::fieldText(l_Owner, sizeof(l_Owner));
        return l_Info;
    }

    // Reserves with the value 1 and a fresh status, because a status already in error would make
    // the request do nothing. A failure is recorded but does not stop the test.
    void reserve(cQorTriggerChassis& a_Chassis, const tClientLabel& a_Label, int32_t a_Bus, int32_t a_Line,
                 bool a_Persistent = false)
    {
        tStatus l_Status;
        a_Chassis.SetReservation(a_Label, a_Bus, a_Line, 1, a_Persistent, l_Status);
        EXPECT_STATUS_OK(l_Status) << "reserving " << a_Bus << "/" << a_Line;
    }

    // Makes a route that is not persistent. The destination must already be reserved by the same
    // label, so tests call reserve() for it first; the source line needs no reservation.
    void route(cQorTriggerChassis& a_Chassis, const tClientLabel& a_Label, int32_t a_SourceBus, int32_t a_SourceLine,
               int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_Mode = 0)
    {
        tStatus l_Status;
        a_Chassis.SetRoute(a_Label, a_SourceBus, a_SourceLine, a_DestinationBus, a_DestinationLine, a_Mode, false,
                           l_Status);
        EXPECT_STATUS_OK(l_Status) << "routing " << a_SourceBus << "/" << a_SourceLine << " to " << a_DestinationBus
                                   << "/" << a_DestinationLine;
    }

    // What the simulated driver connects right now for this chassis, independent of what the
    // chassis believes. Comparing it with info() reveals a line state that has drifted from the
    // hardware.
    tRoutes hardware() const { return m_Sim.connections(kDescriptor); }
    // Number of driver calls so far. Taken before the step under test and given to callsFrom(), it
    // cuts away the calls of the preparation.
    size_t mark() const { return m_Sim.calls().size(); }

    // The stored side of the chassis: the record its persistent requests change. Adding to it
    // directly leaves the live line states alone, which tests use to make the two disagree.
    const boost::shared_ptr<nQORPXITRM_4_0_1::iBootPersistentTriggerEntry>& entry(cQorTriggerChassis& a_Chassis)
    {
        return a_Chassis.GetEntry();
    }

    // Members are destroyed in reverse order, so the wrapper goes before the configuration and the
    // simulation. A chassis made inside a test body is gone before any of them, which it needs
    // because it closes its driver connection on destruction.
    tSimRouter m_Sim;
    nQorTest::tMemoryConfiguration m_Memory;
    std::unique_ptr<cTriggerRouterWrapper> m_Router;
    tClientLabel m_A;
    tClientLabel m_B;
};

} // namespace

// ---- construction and the driver connection --------------------------------

TEST_F(cQorTriggerChassisTest, CreationClearsWhatTheHardwareStillRoutes)
{
    // A route is put into the driver behind the chassis's back, through a connection of its own.
    // That uses up handle 256, so the chassis is expected to open with 257.
    tStatus l_Status;
    uint32_t l_Handle = 0;
    m_Router->OpenChassis(kDescriptor, &l_Handle, l_Status);
    m_Router->SetRoute(l_Handle, 1, 0, 2, 0, 0, l_Status);
    m_Router->CloseChassis(l_Handle);
    // Makes sure there is something to clear; without it the emptiness check further down would
    // prove nothing.
    ASSERT_EQ(hardware().size(), 1u);

    const size_t l_Mark = mark();
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2, 3}, l_Status, identifier());
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Chassis->IsConstructed());
    EXPECT_TRUE(l_Chassis->IsRoutingEnabled());
    EXPECT_TRUE(hardware().empty());
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_OpenChassis(Qor##PXIe-1088##7,257)=0",
                                           "ChassisRoute_ClearAllRoutes(257)=0",
                                           "ChassisRoute_CloseChassis(257)",
                                       }));
    // Creation borrows the driver just long enough to clear it. The lasting connection is opened
    // later by Initialize, or by the first client in the per-client mode.
    EXPECT_EQ(m_Sim.openHandleCount(), 0u);
}

// The close call follows even though the open gave no handle, and it carries handle 0. The
// driver's own code, -31, comes back unchanged, and no clear is attempted on a connection that
// does not exist.
TEST_F(cQorTriggerChassisTest, FailedOpenAtCreationStillClosesAndFails)
{
    m_Sim.setResult(nQorTest::kRouteOpen, -31);
    tStatus l_Status;
    const size_t l_Mark = mark();
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2}, l_Status, identifier());
    EXPECT_STATUS_CODE(l_Status, -31);
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_OpenChassis(Qor##PXIe-1088##7,-)=-31",
                                           "ChassisRoute_CloseChassis(0)",
                                       }));
}

// Status objects chain: a constructor handed an error keeps that error, makes no driver call and
// leaves the chassis unconstructed. Callers may therefore run several steps on one status and
// check it at the end.
TEST_F(cQorTriggerChassisTest, ConstructionWithStatusInErrorTouchesNothing)
{
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, kPXISA_ErrorLineNotReserved);
    const size_t l_Mark = mark();
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2}, l_Status, identifier());
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineNotReserved);
    EXPECT_FALSE(l_Chassis->IsConstructed());
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls());
}

TEST_F(cQorTriggerChassisTest, ExhaustedMemoryLeavesTheChassisUnconstructed)
{
    // Fail the 1st, 2nd, ... platform allocation of the construction until
    // one construction meets no failure.
    bool l_Built = false;
    // The bound of 50 ends the loop if no construction ever succeeds, and the check after the loop
    // turns that into a failure.
    for (uint32_t l_Nth = 1; l_Nth < 50 && !l_Built; ++l_Nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << l_Nth);
        const size_t l_Mark = mark();
        tStatus l_Status;
        nQorTest::failAllocationAfter(l_Nth);
        std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2, 3}, l_Status, identifier());
        // Failure injection is switched off right after the construction, before the checks and
        // the destructor run, so that no later allocation is hit by it.
        nQorTest::failAllocationAfter(0);
        l_Built = !l_Status.isError();
        if (!l_Built) {
            EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorUnexpected);
            EXPECT_FALSE(l_Chassis->IsConstructed());
            // An empty log here shows that the memory is obtained before the driver is opened, so
            // a construction that runs out of memory cannot have cleared live routes.
            EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls()); // the hardware is not touched
        } else {
            EXPECT_TRUE(l_Chassis->IsConstructed());
            // Success on the very first round would mean that no allocation was failed at all, and
            // the loop would have tested nothing.
            EXPECT_GT(l_Nth, 1u);
        }
    }
    EXPECT_TRUE(l_Built);
}

// Routing needs a driver, the exact maker text and a bus count other than one. The comparison is
// case sensitive, so "QOR" does not match, and an empty bus list counts as enabled, since just the
// single bus is excluded.
TEST_F(cQorTriggerChassisTest, RoutingIsEnabledOnlyForTheMakersMultiBusChassisWithADriver)
{
    struct tCase {
        const char* m_Name;
        std::vector<uint32_t> m_Buses;
        const char* m_Manufacturer;
        bool m_WithRouter;
        bool m_Enabled;
    };
    const tCase l_Cases[] = {
        {"two buses", {1, 2}, "Qor", true, true},
        {"three buses", {1, 2, 3}, "Qor", true, true},
        {"one bus", {1}, "Qor", true, false},
        {"no bus", {}, "Qor", true, true},
        {"other maker", {1, 2}, "Acme", true, false},
        {"maker text differs in case", {1, 2}, "QOR", true, false},
        {"no driver", {1, 2}, "Qor", false, false},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        const size_t l_Mark = mark();
        tStatus l_Status;
        std::unique_ptr<cQorTriggerChassis> l_Chassis =
            create(l_Case.m_Buses, l_Status, identifier(0, false, l_Case.m_Manufacturer),
                   l_Case.m_WithRouter ? m_Router.get() : nullptr);
        // Being unable to route is not an error: the construction succeeds and the chassis can
        // still be used for reservations.
        EXPECT_STATUS_OK(l_Status);
        EXPECT_EQ(l_Chassis->IsRoutingEnabled(), l_Case.m_Enabled);
        // Only a chassis that routes talks to the driver at creation.
        EXPECT_EQ(m_Sim.callsFrom(l_Mark).size(), l_Case.m_Enabled ? 3u : 0u);
    }
}

// With one bus there is nothing to route between, so route and clear requests are answered as
// unsupported, while reservations work as usual. The driver is never opened, not even for the
// power notification, which succeeds without doing anything there.
TEST_F(cQorTriggerChassisTest, OneBusChassisReservesButRefusesRoutes)
{
    tStatus l_Status;
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({5}, l_Status, identifier());
    l_Chassis->Initialize(l_Status);
    reserve(*l_Chassis, m_A, 5, 0);
    l_Chassis->SetRoute(m_A, 5, 1, 5, 0, 0, false, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorUnsupported);
    // A new status for each request, because the refusal before it would otherwise carry over and
    // hide the answer of this one.
    tStatus l_Clear;
    l_Chassis->ClearRoute(m_A, -1, -1, 5, 0, false, l_Clear);
    EXPECT_STATUS_CODE(l_Clear, kPXISA_ErrorUnsupported);
    tStatus l_Power;
    l_Chassis->NotifyPowerResume(l_Power);
    EXPECT_STATUS_OK(l_Power);
    EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteOpen), 0u);
    EXPECT_EQ(info(*l_Chassis, 5, 0).m_State, 1);
}

// Keep-open is the rule, with two exceptions: kind 1, or a slot one of the maker. Either is
// enough, as the rows {1, false} and {0, true} show, and the flag wins over kind 4, which by
// itself keeps the connection open.
TEST_F(cQorTriggerChassisTest, ChoosesKeepOpenModeByKindAndSlotOne)
{
    struct tCase {
        uint32_t m_Kind;
        bool m_SlotOneIsQor;
        bool m_KeepOpen;
    };
    const tCase l_Cases[] = {
        {0, false, true}, {2, false, true}, {3, false, true}, {4, false, true},
        {1, false, false}, {0, true, false}, {1, true, false}, {4, true, false},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(testing::Message() << "kind " << l_Case.m_Kind << " slot one " << l_Case.m_SlotOneIsQor);
        tStatus l_Status;
        std::unique_ptr<cQorTriggerChassis> l_Chassis =
            create({1, 2}, l_Status, identifier(l_Case.m_Kind, l_Case.m_SlotOneIsQor));
        EXPECT_EQ(l_Chassis->KeepsRouterOpen(), l_Case.m_KeepOpen);
    }
}

TEST_F(cQorTriggerChassisTest, KeepOpenModeHoldsOneConnectionFromInitializeToShutdown)
{
    tStatus l_Status;
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2}, l_Status, identifier(2, false));
    size_t l_Mark = mark();
    l_Chassis->Initialize(l_Status);
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({"ChassisRoute_OpenChassis(Qor##PXIe-1088##7,257)=0"}));
    // Initialize counts itself as one user of the connection. Two client opens raise the count to
    // 3, and the three closes below bring it to 0.
    EXPECT_EQ(l_Chassis->GetOpenCount(), 1u);

    l_Mark = mark();
    l_Chassis->Open(l_Status);
    l_Chassis->Open(l_Status);
    l_Chassis->Close();
    l_Chassis->Close();
    l_Chassis->Close(); // gives back the hold of Initialize as well
    // No client open or close reaches the driver in this mode.
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls());
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
    EXPECT_STATUS_OK(l_Status);

    // The open count is 0 by now, yet reservations and routes still work: in this mode the
    // connection lasts until Shutdown and does not depend on the count.
    reserve(*l_Chassis, m_A, 1, 0);
    reserve(*l_Chassis, m_A, 2, 0);
    route(*l_Chassis, m_A, 1, 0, 2, 0);
    l_Mark = mark();
    l_Chassis->Shutdown();
    // The clear has to come before the close, because it needs the open handle 257. The route is
    // cleared one by one, by its source and destination, and not with the clear-all call that
    // creation uses.
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_ClearRoute(257,1,0,2,0)=0",
                                           "ChassisRoute_CloseChassis(257)",
                                       }));
    EXPECT_FALSE(l_Chassis->IsInitialized());
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_State, 0);
    EXPECT_EQ(info(*l_Chassis, 2, 0).m_State, 0);
    EXPECT_TRUE(hardware().empty());
    EXPECT_EQ(m_Sim.openHandleCount(), 0u);
}

// A client's label may be let go of by everyone but the chassis (a handle
// closed without a clear-all): its lines still name it, and Shutdown still
// clears its routes and releases every one of them.
TEST_F(cQorTriggerChassisTest, LinesKeepTheLabelOfAClientNoOneElseHolds)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    {
        const tClientLabel l_Gone = MakeClientLabel("gone client");
        // The label goes out of scope at the end of this block, before the lines are read again,
        // so the owner texts checked afterwards come from what the lines themselves hold on to.
        reserve(*l_Chassis, l_Gone, 1, 0);
        reserve(*l_Chassis, l_Gone, 2, 0);
        reserve(*l_Chassis, l_Gone, 3, 7);
        route(*l_Chassis, l_Gone, 1, 0, 2, 0);
    }
    EXPECT_EQ(info(*l_Chassis, 2, 0).m_Owner, "gone client");
    EXPECT_EQ(info(*l_Chassis, 3, 7).m_Owner, "gone client");
    const size_t l_Mark = mark();
    l_Chassis->Shutdown();
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_ClearRoute(257,1,0,2,0)=0",
                                           "ChassisRoute_CloseChassis(257)",
                                       }));
    // Walks the eight lines, 0 to 7, of the three buses, so a line that Shutdown skipped would be
    // found wherever it is, including 3/7, which was reserved but never driven.
    for (const int32_t l_Bus : {1, 2, 3}) {
        for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
            EXPECT_EQ(info(*l_Chassis, l_Bus, l_Line).m_State, 0) << l_Bus << "/" << l_Line;
        }
    }
    EXPECT_TRUE(hardware().empty());
}

// Follows the connection through its count. The first client opens it and the second only raises
// the count to 2; the driver sees the close when the count falls back to 0. The next client then
// gets a new connection with a new handle.
TEST_F(cQorTriggerChassisTest, PerClientModeOpensWithTheFirstClientAndClosesWithTheLast)
{
    const bool l_SlotOne[] = {false, true};
    for (bool l_SlotOneIsQor : l_SlotOne) {
        SCOPED_TRACE(l_SlotOneIsQor ? "slot 1 of the maker" : "chassis kind 1");
        // Restarts the simulation for each way into this mode, so that the call log is empty and
        // handles begin at 256 again and one expected list fits both rounds.
        m_Sim.reset();
        tStatus l_Status;
        std::unique_ptr<cQorTriggerChassis> l_Chassis =
            create({1, 2}, l_Status, identifier(l_SlotOneIsQor ? 0 : 1, l_SlotOneIsQor));
        ASSERT_FALSE(l_Chassis->KeepsRouterOpen());
        l_Chassis->Initialize(l_Status);
        // Initialize takes no hold on the driver in this mode, in contrast to keep-open mode,
        // where the count is 1 at this point.
        EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
        l_Chassis->Open(l_Status);
        l_Chassis->Open(l_Status);
        EXPECT_EQ(l_Chassis->GetOpenCount(), 2u);
        l_Chassis->Close();
        // One of two clients has closed, so the shared connection must still be there for the
        // other.
        EXPECT_EQ(m_Sim.openHandleCount(), 1u);
        l_Chassis->Close();
        l_Chassis->Open(l_Status);
        reserve(*l_Chassis, m_B, 2, 7);
        route(*l_Chassis, m_B, 1, 7, 2, 7);
        l_Chassis->Close();
        EXPECT_STATUS_OK(l_Status);
        // Shutdown opens a connection of its own to clear what clients left.
        l_Chassis->Shutdown();
        // The handles tell the story: 256 is creation, 257 the two overlapping clients, 258 the
        // later client that made the route, and 259 the connection Shutdown opens to clear it. The
        // route outlives the client's close, since closing the connection clears nothing.
        EXPECT_EQ(m_Sim.calls(), tCalls({
                                     "ChassisRoute_OpenChassis(Qor##PXIe-1088##7,256)=0",
                                     "ChassisRoute_ClearAllRoutes(256)=0",
                                     "ChassisRoute_CloseChassis(256)",
                                     "ChassisRoute_OpenChassis(Qor##PXIe-1088##7,257)=0",
                                     "ChassisRoute_CloseChassis(257)",
                                     "ChassisRoute_OpenChassis(Qor##PXIe-1088##7,258)=0",
                                     "ChassisRoute_SetRoute(258,1,7,2,7,0)=0",
                                     "ChassisRoute_CloseChassis(258)",
                                     "ChassisRoute_OpenChassis(Qor##PXIe-1088##7,259)=0",
                                     "ChassisRoute_ClearRoute(259,1,7,2,7)=0",
                                     "ChassisRoute_CloseChassis(259)",
                                 }));
        EXPECT_TRUE(hardware().empty());
        EXPECT_EQ(m_Sim.openHandleCount(), 0u);
        EXPECT_EQ(info(*l_Chassis, 2, 7).m_State, 0);
    }
}

// Without a connection Shutdown cannot clear routes, so it leaves the lines as they are: 2/1 is
// still reserved afterwards. The chassis nevertheless stops being initialized, and no close
// follows the failed open.
TEST_F(cQorTriggerChassisTest, PerClientShutdownStopsWhenTheDriverCannotOpen)
{
    tStatus l_Status;
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2}, l_Status, identifier(1));
    l_Chassis->Initialize(l_Status);
    l_Chassis->Open(l_Status);
    reserve(*l_Chassis, m_A, 2, 1);
    l_Chassis->Close();
    m_Sim.setResult(nQorTest::kRouteOpen, -66);
    const size_t l_Mark = mark();
    l_Chassis->Shutdown();
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({"ChassisRoute_OpenChassis(Qor##PXIe-1088##7,-)=-66"}));
    EXPECT_FALSE(l_Chassis->IsInitialized());
    EXPECT_EQ(info(*l_Chassis, 2, 1).m_State, 1);
}

// The count goes up only for an open that worked. If a failed open were counted, the next client
// would find the count at 1 and take the connection for open.
TEST_F(cQorTriggerChassisTest, FailedOpenCountsNoClient)
{
    tStatus l_Status;
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({1, 2}, l_Status, identifier(1));
    l_Chassis->Initialize(l_Status);
    m_Sim.setResult(nQorTest::kRouteOpen, -12);
    tStatus l_Open;
    l_Chassis->Open(l_Open);
    EXPECT_STATUS_CODE(l_Open, -12);
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
    tStatus l_InError;
    // The second half keeps the driver willing but hands in a status that already holds an error:
    // that open must not count either.
    QOR_SET_STATUS(l_InError, -1);
    m_Sim.setResult(nQorTest::kRouteOpen, 0);
    l_Chassis->Open(l_InError);
    EXPECT_EQ(l_Chassis->GetOpenCount(), 0u);
}

// The inner block destroys the chassis while it still holds a route and its connection, without
// Close or Shutdown being called. The destructor has to do that work, and in the same order: clear
// the route, then close.
TEST_F(cQorTriggerChassisTest, DestructionOfAnInitializedChassisClosesAndShutsDown)
{
    {
        std::unique_ptr<cQorTriggerChassis> l_Chassis = ready({1, 2});
        reserve(*l_Chassis, m_A, 1, 4);
        route(*l_Chassis, m_A, 2, 4, 1, 4);
        EXPECT_EQ(m_Sim.openHandleCount(), 1u);
    }
    const tCalls l_Calls = m_Sim.calls();
    // Guards the two index expressions below: with fewer than two calls the unsigned size minus 2
    // would wrap around and read outside the vector. An ASSERT is needed here because an EXPECT
    // would carry on.
    ASSERT_GE(l_Calls.size(), 2u);
    EXPECT_EQ(l_Calls[l_Calls.size() - 2], "ChassisRoute_ClearRoute(257,2,4,1,4)=0");
    EXPECT_EQ(l_Calls[l_Calls.size() - 1], "ChassisRoute_CloseChassis(257)");
    EXPECT_TRUE(hardware().empty());
    EXPECT_EQ(m_Sim.openHandleCount(), 0u);
}

// ---- segments and reservations ------------------------------------------------

TEST_F(cQorTriggerChassisTest, FindSegmentGivesThePositionOfTheBus)
{
    // Bus numbers with gaps show that a segment is a position in the bus list and not a bus
    // number: 4, 9 and 17 give 0, 1 and 2.
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready({4, 9, 17});
    struct tCase {
        int32_t m_Bus;
        int32_t m_Line;
        int32_t m_Code;
        size_t m_Segment;
    };
    const tCase l_Cases[] = {
        {4, 0, 0, 0}, {9, 7, 0, 1}, {17, 3, 0, 2}, {5, 0, kPXISA_ErrorInvalidParameter, 0},
        {9, 8, kPXISA_ErrorInvalidParameter, 0}, {9, -1, kPXISA_ErrorInvalidParameter, 0}, {-1, 0, kPXISA_ErrorInvalidParameter, 0}, {0, 0, kPXISA_ErrorInvalidParameter, 0},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(testing::Message() << l_Case.m_Bus << "/" << l_Case.m_Line);
        tStatus l_Status;
        // A refused lookup also returns 0, the same value as the first bus, so a caller has to
        // look at the status before using the result.
        EXPECT_EQ(l_Chassis->FindSegment(l_Case.m_Bus, l_Case.m_Line, l_Status), l_Case.m_Segment);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
    }
}

TEST_F(cQorTriggerChassisTest, ReservationRules)
{
    struct tCase {
        const char* m_Name;
        const char* m_PreOwner; // holds 2/3 before the request (null: free)
        bool m_PreDriven;       // 2/3 driven from 1/3 before the request
        int32_t m_Bus;
        int32_t m_Line;
        int32_t m_Reserve; // the request is made for "A"
        int32_t m_Code;
        int32_t m_StateAfter; // of line 2/3
        const char* m_OwnerAfter;
    };
    const tCase l_Cases[] = {
        {"reserve a free line", nullptr, false, 2, 3, 1, 0, 1, "A"},
        {"reserve own line again", "A", false, 2, 3, 1, kPXISA_ErrorLineAlreadyReserved, 1, "A"},
        {"reserve another client's line", "B", false, 2, 3, 1, kPXISA_ErrorLineReservedByOther, 1, "B"},
        {"reserve a label of different case", "a", false, 2, 3, 1, kPXISA_ErrorLineReservedByOther, 1, "a"},
        {"release a free line", nullptr, false, 2, 3, 0, kPXISA_ErrorLineNotReserved, 0, ""},
        {"release another client's line", "B", false, 2, 3, 0, kPXISA_ErrorLineReservedByOther, 1, "B"},
        {"release another client's driven line", "B", true, 2, 3, 0, kPXISA_ErrorLineReservedByOther, 2, "B"},
        {"release own driven line", "A", true, 2, 3, 0, kPXISA_ErrorLineDriven, 2, "A"},
        {"release own line", "A", false, 2, 3, 0, 0, 0, ""},
        {"reserve value 2", nullptr, false, 2, 3, 2, kPXISA_ErrorInvalidParameter, 0, ""},
        {"reserve value 2 on own line", "A", false, 2, 3, 2, kPXISA_ErrorInvalidParameter, 1, "A"},
        {"reserve value -1", nullptr, false, 2, 3, -1, kPXISA_ErrorInvalidParameter, 0, ""},
        {"line 8", nullptr, false, 2, 8, 1, kPXISA_ErrorInvalidParameter, 0, ""},
        {"line -1", nullptr, false, 2, -1, 1, kPXISA_ErrorInvalidParameter, 0, ""},
        {"unknown bus", nullptr, false, 9, 3, 1, kPXISA_ErrorInvalidParameter, 0, ""},
        {"release on an unknown bus", "A", false, 9, 3, 0, kPXISA_ErrorInvalidParameter, 1, "A"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        m_Sim.reset();
        std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
        if (l_Case.m_PreOwner != nullptr) {
            const tClientLabel l_Owner = MakeClientLabel(l_Case.m_PreOwner);
            reserve(*l_Chassis, l_Owner, 2, 3);
            // The route is made by the line's owner, since a client can drive only lines it holds.
            // Its source, 1/3, stays unreserved.
            if (l_Case.m_PreDriven) {
                route(*l_Chassis, l_Owner, 1, 3, 2, 3);
            }
        }
        tStatus l_Status;
        // A label of its own: clients are told apart by text.
        l_Chassis->SetReservation(MakeClientLabel("A"), l_Case.m_Bus, l_Case.m_Line, l_Case.m_Reserve, false,
                                  l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        // The state is read from 2/3 even when the request names another line, such as 2/8 or 9/3,
        // to show that a refused request did not change it.
        const tLineInfo l_After = info(*l_Chassis, 2, 3);
        EXPECT_EQ(l_After.m_State, l_Case.m_StateAfter);
        EXPECT_EQ(l_After.m_Owner, l_Case.m_OwnerAfter);
    }
}

TEST_F(cQorTriggerChassisTest, CheckReservationChangeLeavesAnErrorAlone)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    tStatus l_Status;
    QOR_SET_STATUS(l_Status, -99);
    // Bus 0 does not exist here, so with a clean status this call would answer "invalid
    // parameter". That -99 survives shows that an existing error is not overwritten.
    l_Chassis->CheckReservationChange(m_A, 0, 0, 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, -99);
    l_Chassis->SetReservation(m_A, 1, 0, 1, false, l_Status);
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_State, 0);
}

TEST_F(cQorTriggerChassisTest, MultipleReservationAcceptsARepeatedLineThatIsNotAdjacent)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    const int32_t l_Buses[] = {1, 2, 1};
    const int32_t l_Lines[] = {0, 5, 0};
    int32_t l_Failed = 99;
    tStatus l_Status;
    l_Chassis->SetReservationMultiple(m_A, 3, l_Buses, l_Lines, false, &l_Failed, l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The index starts at 99 so that the -1 proves a write: success is reported as -1 and not by
    // leaving the value alone.
    EXPECT_EQ(l_Failed, -1);
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_Owner, "A");
    EXPECT_EQ(info(*l_Chassis, 2, 5).m_Owner, "A");
}

// Two equal neighbours make the whole request malformed. The refusal is not tied to one element,
// so the failure index keeps its 99 and 2/5, which would have been fine, is not reserved either.
TEST_F(cQorTriggerChassisTest, MultipleReservationRefusesAdjacentDuplicates)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    const int32_t l_Buses[] = {1, 1, 2};
    const int32_t l_Lines[] = {0, 0, 5};
    int32_t l_Failed = 99;
    tStatus l_Status;
    l_Chassis->SetReservationMultiple(m_A, 3, l_Buses, l_Lines, false, &l_Failed, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(l_Failed, 99);
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_State, 0);
    EXPECT_EQ(info(*l_Chassis, 2, 5).m_State, 0);
}

// Every element is checked before the first is reserved, so a bad last element leaves the earlier
// ones free. In "own line" the elements 1/0 and 2/4 are fine and 3/1 is already A's, which gives
// index 2 and no new reservation.
TEST_F(cQorTriggerChassisTest, MultipleReservationReportsTheFailingIndexAndReservesNothing)
{
    struct tCase {
        const char* m_Name;
        int32_t m_Buses[3];
        int32_t m_Lines[3];
        int32_t m_Code;
        int32_t m_Failed;
    };
    // B holds 2/6 and A holds 3/1 before each request of A.
    const tCase l_Cases[] = {
        {"line of another client", {1, 2, 3}, {0, 6, 2}, kPXISA_ErrorLineReservedByOther, 1},
        {"own line", {1, 2, 3}, {0, 4, 1}, kPXISA_ErrorLineAlreadyReserved, 2},
        {"unknown bus", {1, 2, 8}, {0, 4, 2}, kPXISA_ErrorInvalidParameter, 2},
        {"line 8 first", {1, 2, 3}, {8, 4, 2}, kPXISA_ErrorInvalidParameter, 0},
        {"negative line", {1, 2, 3}, {0, -1, 2}, kPXISA_ErrorInvalidParameter, 1},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
        reserve(*l_Chassis, m_B, 2, 6);
        reserve(*l_Chassis, m_A, 3, 1);
        int32_t l_Failed = 99;
        tStatus l_Status;
        l_Chassis->SetReservationMultiple(m_A, 3, l_Case.m_Buses, l_Case.m_Lines, false, &l_Failed, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        EXPECT_EQ(l_Failed, l_Case.m_Failed);
        // These three lines are the valid elements of the rows above; a partial reservation would
        // show up on one of them.
        EXPECT_EQ(info(*l_Chassis, 1, 0).m_State, 0);
        EXPECT_EQ(info(*l_Chassis, 2, 4).m_State, 0);
        EXPECT_EQ(info(*l_Chassis, 3, 2).m_State, 0);
        EXPECT_EQ(info(*l_Chassis, 2, 6).m_Owner, "B");
    }
}

// Covers requests refused for their form: a count below 1, a null array or an empty label. One
// chassis serves the rows, which works because each refusal has to leave 1/0 free for the next.
TEST_F(cQorTriggerChassisTest, MultipleReservationRefusesMalformedRequests)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    const int32_t l_Buses[] = {1};
    const int32_t l_Lines[] = {0};
    struct tCase {
        const char* m_Name;
        tClientLabel m_Label;
        int32_t m_Count;
        const int32_t* m_pBuses;
        const int32_t* m_pLines;
    };
    const tCase l_Cases[] = {
        {"count 0", m_A, 0, l_Buses, l_Lines},
        {"negative count", m_A, -1, l_Buses, l_Lines},
        {"no buses", m_A, 1, nullptr, l_Lines},
        {"no lines", m_A, 1, l_Buses, nullptr},
        {"no label", tClientLabel(), 1, l_Buses, l_Lines},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        tStatus l_Status;
        l_Chassis->SetReservationMultiple(l_Case.m_Label, l_Case.m_Count, l_Case.m_pBuses, l_Case.m_pLines, false,
                                          nullptr, l_Status);
        EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);
        EXPECT_EQ(info(*l_Chassis, 1, 0).m_State, 0);
    }
    // Without a failure index the request works all the same.
    tStatus l_Status;
    l_Chassis->SetReservationMultiple(m_A, 1, l_Buses, l_Lines, false, nullptr, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_Owner, "A");
}

// ---- routes ---------------------------------------------------------------------

TEST_F(cQorTriggerChassisTest, RouteDrivesTheDestinationThroughTheDriver)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);
    const size_t l_Mark = mark();
    // The source line need not be reserved, nor have the destination's number.
    route(*l_Chassis, m_A, 1, 5, 2, 3);
    // Exactly one driver call is made, on the handle held since Initialize, with the arguments in
    // the order source, destination, mode.
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({"ChassisRoute_SetRoute(257,1,5,2,3,0)=0"}));
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{1, 5, 2, 3, 0}}));
    const tLineInfo l_Info = info(*l_Chassis, 2, 3);
    EXPECT_EQ(l_Info.m_State, 2);
    EXPECT_EQ(l_Info.m_SourceBus, 1);
    EXPECT_EQ(l_Info.m_SourceLine, 5);
    // Being the source of a route does not change a line: 1/5 stays free and could still be
    // reserved by another client.
    EXPECT_EQ(info(*l_Chassis, 1, 5).m_State, 0);
}

// Each row sets up routes of A and then sends one request that must be refused. A line takes one
// mode 0 source or two mode 1 sources, and the modes do not mix. A route against an existing one
// is unsupported: with 2/3 to 1/3 in place, 1/3 to 2/3 is refused, even when the existing route is
// its line's second source.
TEST_F(cQorTriggerChassisTest, RouteRefusals)
{
    struct tStep {
        int32_t m_SourceBus;
        int32_t m_SourceLine;
        int32_t m_DestinationBus;
        int32_t m_DestinationLine;
        int32_t m_Mode;
    };
    struct tCase {
        const char* m_Name;
        std::vector<tStep> m_Before; // routes of A made first
        bool m_WithLabel;
        tStep m_Request;
        int32_t m_Code;
    };
    // A holds line 3 of buses 1 to 4; B holds 2/4.
    const tCase l_Cases[] = {
        {"same bus", {}, true, {2, 0, 2, 3, 0}, kPXISA_ErrorUnsupported},
        {"destination not reserved", {}, true, {1, 5, 2, 5, 0}, kPXISA_ErrorLineNotReserved},
        {"destination of another client", {}, true, {1, 4, 2, 4, 0}, kPXISA_ErrorLineNotReserved},
        {"unknown source bus", {}, true, {9, 3, 2, 3, 0}, kPXISA_ErrorInvalidParameter},
        {"unknown destination bus", {}, true, {1, 3, 9, 3, 0}, kPXISA_ErrorInvalidParameter},
        {"source line 8", {}, true, {1, 8, 2, 3, 0}, kPXISA_ErrorInvalidParameter},
        {"destination line -1", {}, true, {1, 3, 2, -1, 0}, kPXISA_ErrorInvalidParameter},
        {"no label", {}, false, {1, 3, 2, 3, 0}, kPXISA_ErrorInvalidParameter},
        {"destination driven", {{1, 3, 2, 3, 0}}, true, {3, 3, 2, 3, 0}, kPXISA_ErrorLineDriven},
        {"mode 1 onto a mode 0 route", {{1, 3, 2, 3, 0}}, true, {3, 3, 2, 3, 1}, kPXISA_ErrorLineDriven},
        {"mode 0 onto a mode 1 route", {{1, 3, 2, 3, 1}}, true, {3, 3, 2, 3, 0}, kPXISA_ErrorLineDriven},
        {"same source twice", {{1, 3, 2, 3, 0}}, true, {1, 3, 2, 3, 0}, kPXISA_ErrorLineDriven},
        {"reverse route, first source", {{2, 3, 1, 3, 0}}, true, {1, 3, 2, 3, 0}, kPXISA_ErrorUnsupported},
        {"reverse route, second source", {{2, 3, 1, 3, 0}, {3, 3, 2, 3, 1}}, true, {1, 3, 2, 3, 1}, kPXISA_ErrorUnsupported},
        {"reverse route held as a second source", {{3, 3, 1, 3, 1}, {2, 3, 1, 3, 1}}, true, {1, 3, 2, 3, 0}, kPXISA_ErrorUnsupported},
        {"third mode 1 source", {{1, 3, 2, 3, 1}, {3, 3, 2, 3, 1}}, true, {4, 3, 2, 3, 1}, kPXISA_ErrorLineDriven},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        m_Sim.reset();
        std::unique_ptr<cQorTriggerChassis> l_Chassis = ready({1, 2, 3, 4});
        for (int32_t l_Bus = 1; l_Bus <= 4; ++l_Bus) {
            reserve(*l_Chassis, m_A, l_Bus, 3);
        }
        reserve(*l_Chassis, m_B, 2, 4);
        for (const tStep& l_Step : l_Case.m_Before) {
            route(*l_Chassis, m_A, l_Step.m_SourceBus, l_Step.m_SourceLine, l_Step.m_DestinationBus,
                  l_Step.m_DestinationLine, l_Step.m_Mode);
        }
        const tRoutes l_Before = hardware();
        // Confirms that the preparation really reached the driver. Without it a row could be
        // refused for a different reason than the one it names.
        ASSERT_EQ(l_Before.size(), l_Case.m_Before.size());
        tStatus l_Status;
        const tStep& l_Request = l_Case.m_Request;
        l_Chassis->SetRoute(l_Case.m_WithLabel ? MakeClientLabel("A") : tClientLabel(), l_Request.m_SourceBus,
                            l_Request.m_SourceLine, l_Request.m_DestinationBus, l_Request.m_DestinationLine,
                            l_Request.m_Mode, false, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        // Refusals are decided before the driver is asked: its connections are as before, and its
        // count of set-route calls covers just the preparation.
        EXPECT_EQ(hardware(), l_Before);
        EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteSet), l_Case.m_Before.size());
    }
}

TEST_F(cQorTriggerChassisTest, TwoModeOneSourcesDriveOneLine)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);
    route(*l_Chassis, m_A, 1, 3, 2, 3, 1);
    route(*l_Chassis, m_A, 3, 6, 2, 3, 1);
    // The two sources may lie on different buses and have different line numbers; what they share
    // is mode 1 and the destination.
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{1, 3, 2, 3, 1}, tSimRoute{3, 6, 2, 3, 1}}));
    // Only the first source is reported.
    const tLineInfo l_Info = info(*l_Chassis, 2, 3);
    EXPECT_EQ(l_Info.m_State, 2);
    EXPECT_EQ(l_Info.m_SourceBus, 1);
    EXPECT_EQ(l_Info.m_SourceLine, 3);
}

// The driver refuses one call, the next one. The line must then be reserved but not driven,
// because a state of 2 would make the retry further down fail as "already driven".
TEST_F(cQorTriggerChassisTest, DriverFailureLeavesTheLineUndriven)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);
    m_Sim.setResultOnCall(nQorTest::kRouteSet, -1234, 1);
    tStatus l_Status;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, false, l_Status);
    EXPECT_STATUS_CODE(l_Status, -1234);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 1);
    EXPECT_TRUE(hardware().empty());
    route(*l_Chassis, m_A, 1, 3, 2, 3);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
}

// The first source is already in place when the driver refuses the second. The refused source,
// 3/3, must not occupy the second place, or the following route from 3/2 would be turned away as a
// third source.
TEST_F(cQorTriggerChassisTest, DriverFailureOnTheSecondSourceKeepsTheFirst)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);
    route(*l_Chassis, m_A, 1, 3, 2, 3, 1);
    m_Sim.setResultOnCall(nQorTest::kRouteSet, -55, 1);
    tStatus l_Status;
    l_Chassis->SetRoute(m_A, 3, 3, 2, 3, 1, false, l_Status);
    EXPECT_STATUS_CODE(l_Status, -55);
    // The second place is still free.
    route(*l_Chassis, m_A, 3, 2, 2, 3, 1);
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{1, 3, 2, 3, 1}, tSimRoute{3, 2, 2, 3, 1}}));
}

// A positive driver code is a warning and not an error: it is passed on to the caller as 9, but
// the route exists, so the line has to count as driven.
TEST_F(cQorTriggerChassisTest, DriverWarningStillMakesTheRoute)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);
    m_Sim.setResult(nQorTest::kRouteSet, 9);
    tStatus l_Status;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, false, l_Status);
    EXPECT_STATUS_CODE(l_Status, 9);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
}

// ---- clearing routes -------------------------------------------------------------

TEST_F(cQorTriggerChassisTest, ClearingTheFirstOfTwoSourcesLeavesTheSecond)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 5);
    route(*l_Chassis, m_A, 1, 5, 2, 5, 1);
    route(*l_Chassis, m_A, 3, 5, 2, 5, 1);
    const size_t l_Mark = mark();
    tStatus l_Status;
    l_Chassis->ClearRoute(m_A, 1, 5, 2, 5, false, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({"ChassisRoute_ClearRoute(257,1,5,2,5)=0"}));
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{3, 5, 2, 5, 1}}));
    // Line information reports one source, the first. With 1/5 gone the remaining 3/5 is the one
    // reported, so the line is still driven and shows a different source.
    const tLineInfo l_Info = info(*l_Chassis, 2, 5);
    EXPECT_EQ(l_Info.m_State, 2);
    EXPECT_EQ(l_Info.m_SourceBus, 3);
    EXPECT_EQ(l_Info.m_SourceLine, 5);
    // The cleared source is gone; a new second mode-1 source fits again.
    tStatus l_Again;
    // Clearing the same source again is an error and not silently accepted, because 1/5 no longer
    // drives the line.
    l_Chassis->ClearRoute(m_A, 1, 5, 2, 5, false, l_Again);
    EXPECT_STATUS_CODE(l_Again, kPXISA_ErrorInvalidParameter);
    route(*l_Chassis, m_A, 1, 6, 2, 5, 1);
    EXPECT_EQ(hardware().size(), 2u);
}

TEST_F(cQorTriggerChassisTest, ClearingTheSecondSourceKeepsTheFirst)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 5);
    route(*l_Chassis, m_A, 1, 5, 2, 5, 1);
    route(*l_Chassis, m_A, 3, 5, 2, 5, 1);
    tStatus l_Status;
    l_Chassis->ClearRoute(m_A, 3, 5, 2, 5, false, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{1, 5, 2, 5, 1}}));
    // The reported source was the first one, so removing the second does not change what a client
    // sees.
    EXPECT_EQ(info(*l_Chassis, 2, 5).m_SourceBus, 1);
}

TEST_F(cQorTriggerChassisTest, ClearingWithoutSourceClearsBothSources)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 5);
    route(*l_Chassis, m_A, 1, 5, 2, 5, 1);
    route(*l_Chassis, m_A, 3, 5, 2, 5, 1);
    const size_t l_Mark = mark();
    tStatus l_Status;
    // A source of -1/-1 stands for whatever drives the line. Both sources are then cleared with a
    // driver call each, in the order in which they were made.
    l_Chassis->ClearRoute(m_A, -1, -1, 2, 5, false, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_ClearRoute(257,1,5,2,5)=0",
                                           "ChassisRoute_ClearRoute(257,3,5,2,5)=0",
                                       }));
    EXPECT_TRUE(hardware().empty());
    // Clearing routes does not give up the reservation: the line goes from driven to reserved and
    // still belongs to A.
    EXPECT_EQ(info(*l_Chassis, 2, 5).m_State, 1);
    // With the mode reset, a single mode-0 route is the rule again.
    route(*l_Chassis, m_A, 1, 5, 2, 5, 0);
    tStatus l_Second;
    l_Chassis->SetRoute(m_A, 3, 5, 2, 5, 1, false, l_Second);
    EXPECT_STATUS_CODE(l_Second, kPXISA_ErrorLineDriven);
}

// Requests that must leave the routes as they are. An undriven or unreserved destination is an
// invalid parameter, while a line of another client is answered with the ownership error, whether
// or not the request names the right source.
TEST_F(cQorTriggerChassisTest, ClearRouteRefusals)
{
    struct tCase {
        const char* m_Name;
        const char* m_Label;
        int32_t m_SourceBus;
        int32_t m_SourceLine;
        int32_t m_DestinationBus;
        int32_t m_DestinationLine;
        int32_t m_Code;
    };
    // A holds 2/3 driven from 1/3 and 2/4 undriven; B holds 2/6 driven from 1/6.
    const tCase l_Cases[] = {
        {"undriven line", "A", -1, -1, 2, 4, kPXISA_ErrorInvalidParameter},
        {"source that does not drive the line", "A", 3, 3, 2, 3, kPXISA_ErrorInvalidParameter},
        {"source on the line's own bus", "A", 2, 3, 2, 3, kPXISA_ErrorInvalidParameter},
        {"line not reserved", "A", -1, -1, 2, 0, kPXISA_ErrorInvalidParameter},
        {"another client's line", "A", -1, -1, 2, 6, kPXISA_ErrorLineReservedByOther},
        {"another client's line by its source", "A", 1, 6, 2, 6, kPXISA_ErrorLineReservedByOther},
        {"unknown destination bus", "A", -1, -1, 9, 3, kPXISA_ErrorInvalidParameter},
        {"destination line 8", "A", -1, -1, 2, 8, kPXISA_ErrorInvalidParameter},
        {"unknown source bus", "A", 9, 3, 2, 3, kPXISA_ErrorInvalidParameter},
        {"source line 8", "A", 1, 8, 2, 3, kPXISA_ErrorInvalidParameter},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        m_Sim.reset();
        std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
        reserve(*l_Chassis, m_A, 2, 3);
        reserve(*l_Chassis, m_A, 2, 4);
        reserve(*l_Chassis, m_B, 2, 6);
        route(*l_Chassis, m_A, 1, 3, 2, 3);
        route(*l_Chassis, m_B, 1, 6, 2, 6);
        tStatus l_Status;
        l_Chassis->ClearRoute(MakeClientLabel(l_Case.m_Label), l_Case.m_SourceBus, l_Case.m_SourceLine,
                              l_Case.m_DestinationBus, l_Case.m_DestinationLine, false, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        EXPECT_EQ(hardware().size(), 2u);
        // No clear call was made, so the refusals were decided from the chassis's own state before
        // the driver was involved.
        EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteClear), 0u);
        EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
        EXPECT_EQ(info(*l_Chassis, 2, 6).m_State, 2);
    }
}

// The line state follows the hardware: if the driver will not clear the route, the line stays
// driven and the client can try again. Both ways of asking, by source and with -1/-1, return the
// driver's own code.
TEST_F(cQorTriggerChassisTest, DriverFailureWhileClearingKeepsTheRoute)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);
    route(*l_Chassis, m_A, 1, 3, 2, 3);
    m_Sim.setResult(nQorTest::kRouteClear, -70);
    tStatus l_Status;
    l_Chassis->ClearRoute(m_A, 1, 3, 2, 3, false, l_Status);
    EXPECT_STATUS_CODE(l_Status, -70);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
    tStatus l_Whatever;
    l_Chassis->ClearRoute(m_A, -1, -1, 2, 3, false, l_Whatever);
    EXPECT_STATUS_CODE(l_Whatever, -70);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
}

// ---- line information ----------------------------------------------------------

TEST_F(cQorTriggerChassisTest, LineInformationOfFreeReservedAndDrivenLines)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 1);
    reserve(*l_Chassis, m_B, 2, 2);
    route(*l_Chassis, m_B, 3, 7, 2, 2);

    const tLineInfo l_Free = info(*l_Chassis, 2, 0);
    EXPECT_EQ(l_Free.m_Code, 0);
    EXPECT_EQ(l_Free.m_State, 0);
    EXPECT_EQ(l_Free.m_Owner, "");
    EXPECT_EQ(l_Free.m_SourceBus, -100); // sources are written for state 2 only
    EXPECT_EQ(l_Free.m_SourceLine, -100);

    const tLineInfo l_Reserved = info(*l_Chassis, 2, 1);
    EXPECT_EQ(l_Reserved.m_State, 1);
    EXPECT_EQ(l_Reserved.m_Owner, "A");
    EXPECT_EQ(l_Reserved.m_SourceBus, -100);

    const tLineInfo l_Driven = info(*l_Chassis, 2, 2);
    EXPECT_EQ(l_Driven.m_State, 2);
    EXPECT_EQ(l_Driven.m_Owner, "B");
    EXPECT_EQ(l_Driven.m_SourceBus, 3);
    EXPECT_EQ(l_Driven.m_SourceLine, 7);

    EXPECT_EQ(info(*l_Chassis, 2, 8).m_Code, kPXISA_ErrorInvalidParameter);
    // A refused query writes no output, so the state still holds the starting value from info().
    EXPECT_EQ(info(*l_Chassis, 2, 8).m_State, -100);
    EXPECT_EQ(info(*l_Chassis, 7, 0).m_Code, kPXISA_ErrorInvalidParameter);

    // Every output may be missing.
    tStatus l_Status;
    // Each output is optional. With all of them null the call only checks that the line exists.
    l_Chassis->GetLineInformation(2, 2, nullptr, nullptr, nullptr, nullptr, l_Status);
    EXPECT_STATUS_OK(l_Status);
    int32_t l_State = -100;
    l_Chassis->GetLineInformation(2, 2, &l_State, nullptr, nullptr, nullptr, l_Status);
    EXPECT_EQ(l_State, 2);
}

TEST_F(cQorTriggerChassisTest, LineInformationCutsTheLabelTo255Characters)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    // Longer than the owner field, to force the cut: the first 255 characters are copied and index
    // 255 takes the terminator.
    const std::string l_Long(300, 'L');
    reserve(*l_Chassis, MakeClientLabel(l_Long), 1, 1);
    char l_Buffer[300];
    std::memset(l_Buffer, '#', sizeof(l_Buffer));
    tStatus l_Status;
    l_Chassis->GetLineInformation(1, 1, nullptr, nullptr, nullptr, l_Buffer, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(std::string(l_Buffer), std::string(255, 'L'));
    // The first byte behind the 256-byte field is untouched, so a client's buffer of 256
    // characters is enough however long the label is.
    EXPECT_EQ(l_Buffer[256], '#');
}

// ---- clear-all ----------------------------------------------------------------

TEST_F(cQorTriggerChassisTest, ClearAllReleasesTheClientsLinesAndClearsTheirRoutes)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 1, 0); // undriven
    reserve(*l_Chassis, m_A, 2, 0);
    reserve(*l_Chassis, m_A, 3, 0);
    reserve(*l_Chassis, m_B, 2, 1);
    route(*l_Chassis, m_A, 1, 0, 2, 0, 1);
    route(*l_Chassis, m_A, 3, 5, 2, 0, 1);
    route(*l_Chassis, m_A, 1, 2, 3, 0);
    route(*l_Chassis, m_B, 1, 1, 2, 1);
    const size_t l_Mark = mark();
    tStatus l_Status;
    // A new label object with the same text finds the lines reserved through m_A, since clients
    // are matched by text and not by object.
    l_Chassis->ClearAllRoutesAndReservations(MakeClientLabel("A"), false, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_ClearRoute(257,1,0,2,0)=0",
                                           "ChassisRoute_ClearRoute(257,3,5,2,0)=0",
                                           "ChassisRoute_ClearRoute(257,1,2,3,0)=0",
                                       }));
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{1, 1, 2, 1, 0}}));
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_State, 0);
    EXPECT_EQ(info(*l_Chassis, 2, 0).m_State, 0);
    EXPECT_EQ(info(*l_Chassis, 3, 0).m_State, 0);
    EXPECT_EQ(info(*l_Chassis, 2, 1).m_State, 2);
    EXPECT_EQ(info(*l_Chassis, 2, 1).m_Owner, "B");
}

// Releasing is left until the driver has cleared the routes, so a failure on the way keeps A the
// owner of its lines. Here the second clear call fails: 2/0 has lost its route, 2/1 has not, and
// 1/0, which never had one, is still reserved as well.
TEST_F(cQorTriggerChassisTest, ClearAllTurnsADriverFailureIntoSessionLostAndReleasesNothing)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 1, 0);
    reserve(*l_Chassis, m_A, 2, 0);
    reserve(*l_Chassis, m_A, 2, 1);
    route(*l_Chassis, m_A, 1, 0, 2, 0);
    route(*l_Chassis, m_A, 1, 1, 2, 1);
    m_Sim.setResultOnCall(nQorTest::kRouteClear, -77, 2);
    tStatus l_Status;
    l_Chassis->ClearAllRoutesAndReservations(m_A, false, l_Status);
    // The driver's -77 is not passed on here, unlike in ClearRoute, where the driver's code
    // reaches the client. Clear-all and the power notification both answer "session lost".
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorSessionLost);
    // The replacement error is raised in the chassis itself, so its source file is the one named
    // in the status.
    EXPECT_EQ(nQorTest::fieldText(l_Status.file, sizeof(l_Status.file)), "source/cQorTriggerChassis.cpp");
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_Owner, "A");
    EXPECT_EQ(info(*l_Chassis, 2, 0).m_Owner, "A");
    EXPECT_EQ(info(*l_Chassis, 2, 0).m_State, 1); // its route was cleared before the failure
    EXPECT_EQ(info(*l_Chassis, 2, 1).m_State, 2);
    EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteClear), 2u);
}

TEST_F(cQorTriggerChassisTest, ClearAllWithoutLabelOrRoutingStillFollowsTheRules)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    tStatus l_Status;
    l_Chassis->ClearAllRoutesAndReservations(tClientLabel(), false, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorInvalidParameter);

    tStatus l_OneBus;
    std::unique_ptr<cQorTriggerChassis> l_Single = create({1}, l_OneBus, identifier());
    reserve(*l_Single, m_A, 1, 2);
    // Without routing there is nothing to clear in the driver, but the reservations still have to
    // be released, so this is not answered as unsupported the way ClearRoute is.
    l_Single->ClearAllRoutesAndReservations(m_A, false, l_OneBus);
    EXPECT_STATUS_OK(l_OneBus);
    EXPECT_EQ(info(*l_Single, 1, 2).m_State, 0);
}

// ---- persistent requests ----------------------------------------------------------

TEST_F(cQorTriggerChassisTest, PersistentReservationsAreRecordedInTheEntry)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3, true);
    EXPECT_EQ(describe(entry(*l_Chassis)->GetReservations()), "[A 2/3]");
    // One persistent request leads to one write, and the text written contains the chassis key.
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 1u);
    EXPECT_NE(m_Memory.m_Storage->m_Text.find(kChassisKey), std::string::npos);

    // A refused request records nothing and writes nothing.
    tStatus l_Twice;
    l_Chassis->SetReservation(m_A, 2, 3, 1, true, l_Twice);
    EXPECT_STATUS_CODE(l_Twice, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 1u);

    tStatus l_Release;
    // The value 0 releases, and with the persistent flag it takes the stored record away together
    // with the live reservation.
    l_Chassis->SetReservation(m_A, 2, 3, 0, true, l_Release);
    EXPECT_STATUS_OK(l_Release);
    EXPECT_TRUE(entry(*l_Chassis)->GetReservations().empty());
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 0);
}

TEST_F(cQorTriggerChassisTest, PersistentReservationRefusedByTheEntryReservesNothing)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    tStatus l_Status;
    // Stores a reservation for B without reserving the live line, so the chassis sees 2/3 as free
    // while the stored settings do not.
    entry(*l_Chassis)->AddReservation(nQorTest::storedReservation("B", 2, 3), l_Status);
    l_Chassis->SetReservation(m_A, 2, 3, 1, true, l_Status);
    // The refusal comes from the stored settings, which answer "already reserved" although the
    // holder is another client. The live line is left free, so a persistent request succeeds on
    // both sides or on neither.
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 0);
}

TEST_F(cQorTriggerChassisTest, PersistentMultipleReservationIsRecordedAllOrNothing)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    const int32_t l_Buses[] = {1, 2, 3};
    const int32_t l_Lines[] = {4, 4, 4};
    int32_t l_Failed = 99;
    tStatus l_Stored;
    entry(*l_Chassis)->AddReservation(nQorTest::storedReservation("B", 3, 4), l_Stored);
    tStatus l_Status;
    l_Chassis->SetReservationMultiple(m_A, 3, l_Buses, l_Lines, true, &l_Failed, l_Status);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
    // The live lines are all free, so the index comes from the stored settings: 3/4 is the third
    // element, index 2. The two elements before it are neither reserved nor stored.
    EXPECT_EQ(l_Failed, 2);
    EXPECT_EQ(info(*l_Chassis, 1, 4).m_State, 0);
    EXPECT_EQ(describe(entry(*l_Chassis)->GetReservations()), "[B 3/4]");

    tStatus l_Two;
    // The same arrays with a count of 2 leave out the conflicting third element. The new records
    // are placed behind B's, in the order of the request.
    l_Chassis->SetReservationMultiple(m_A, 2, l_Buses, l_Lines, true, &l_Failed, l_Two);
    EXPECT_STATUS_OK(l_Two);
    EXPECT_EQ(l_Failed, -1);
    EXPECT_EQ(describe(entry(*l_Chassis)->GetReservations()), "[B 3/4][A 1/4][A 2/4]");
    EXPECT_EQ(info(*l_Chassis, 2, 4).m_Owner, "A");
}

TEST_F(cQorTriggerChassisTest, PersistentRouteIsRecordedAndRemovedAgainWhenTheDriverFails)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3, true);
    reserve(*l_Chassis, m_A, 2, 4, true);
    tStatus l_Status;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, true, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(describe(entry(*l_Chassis)->GetRoutes()), "[1/3->2/3 m0]");

    // With the driver refusing, the second persistent route must not stay in the stored settings,
    // or it would be made again later although the client was told that it failed.
    m_Sim.setResult(nQorTest::kRouteSet, -900);
    tStatus l_Failing;
    l_Chassis->SetRoute(m_A, 1, 4, 2, 4, 0, true, l_Failing);
    EXPECT_STATUS_CODE(l_Failing, -900);
    EXPECT_EQ(describe(entry(*l_Chassis)->GetRoutes()), "[1/3->2/3 m0]");
    EXPECT_EQ(info(*l_Chassis, 2, 4).m_State, 1);
    EXPECT_EQ(m_Memory.m_Storage->m_Text.find("\"Line\":4,\"Bus\":1"), std::string::npos);
}

// A persistent route is checked against the stored settings first, made by
// the driver next and stored last, once: a refusal of the driver or of the
// stored settings never writes the storage file, and a save that fails takes
// the route off the hardware again.
TEST_F(cQorTriggerChassisTest, PersistentRouteIsStoredOnceAfterTheDriverMadeIt)
{
    struct tCase {
        const char* m_Name;
        bool m_StoreDestination;  // the destination's reservation is persistent
        int32_t m_DriverResult;   // the driver's answer to the route
        bool m_FailWrites;        // the storage refuses to write
        int32_t m_Code;           // the request's answer
        uint32_t m_Writes;        // writes of the request
        uint32_t m_DriverRoutes;  // set-route calls the driver received
        uint32_t m_DriverClears;  // clear-route calls the driver received
        int32_t m_State;          // the destination's state afterwards
        const char* m_Stored;     // the stored routes afterwards
    };
    // Reading two rows: "driver refuses" has one set-route call and no write, so the driver comes
    // before the storage. "Save fails" has one write attempt, then one clear call that takes the
    // route off again, leaving the line reserved and nothing stored.
    const tCase kCases[] = {
        {"made and stored", true, 0, false, 0, 1, 1, 0, 2, "[1/3->2/3 m0]"},
        {"driver refuses", true, -900, false, -900, 0, 1, 0, 1, ""},
        {"no stored reservation", false, 0, false, kPXISA_ErrorInvalidParameter, 0, 0, 0, 1, ""},
        {"save fails", true, 0, true, kQorPxiTrm_ErrorOSFault, 1, 1, 1, 1, ""},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Each row gets a configuration of its own, so records and write counts do not carry over.
        // It is declared before the chassis so that it outlives it.
        nQorTest::tMemoryConfiguration l_Memory;
        tStatus l_Built;
        std::unique_ptr<cQorTriggerChassis> l_Chassis(
            new cQorTriggerChassis(m_Router.get(), identifier(), {1, 2, 3}, l_Memory.m_Configuration, l_Built));
        l_Chassis->Initialize(l_Built);
        ASSERT_STATUS_OK(l_Built);
        reserve(*l_Chassis, m_A, 2, 3, l_Case.m_StoreDestination);
        // The counters are read after the reservation, whose own write in the persistent rows must
        // not be counted with the route's.
        const uint32_t l_WritesBefore = l_Memory.m_Storage->m_Writes;
        const uint32_t l_RoutesBefore = m_Sim.callCount(nQorTest::kRouteSet);
        const uint32_t l_ClearsBefore = m_Sim.callCount(nQorTest::kRouteClear);
        m_Sim.setResult(nQorTest::kRouteSet, l_Case.m_DriverResult);
        l_Memory.m_Storage->m_FailWrites = l_Case.m_FailWrites;

        tStatus l_Status;
        l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, true, l_Status);
        EXPECT_EQ(l_Status.code, l_Case.m_Code);
        EXPECT_EQ(l_Memory.m_Storage->m_Writes - l_WritesBefore, l_Case.m_Writes);
        EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteSet) - l_RoutesBefore, l_Case.m_DriverRoutes);
        EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteClear) - l_ClearsBefore, l_Case.m_DriverClears);
        EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, l_Case.m_State);
        EXPECT_EQ(describe(l_Chassis->GetEntry()->GetRoutes()), l_Case.m_Stored);
        EXPECT_EQ(hardware().size(), l_Case.m_State == 2 ? 1u : 0u);

        // The driver and the storage are put back to normal before the chassis is shut down, so
        // that the route is really cleared and the next row starts with empty hardware.
        m_Sim.setResult(nQorTest::kRouteSet, 0);
        l_Memory.m_Storage->m_FailWrites = false;
        l_Chassis->Close();
        l_Chassis->Shutdown();
    }
}

// When the driver cannot take a route off again after the save failed, the
// line state shows the route the hardware still holds, and the request
// answers the storage's code.
TEST_F(cQorTriggerChassisTest, PersistentRouteWhoseSaveAndUndoFailKeepsTheLineStateWithTheHardware)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3, true);
    m_Memory.m_Storage->m_FailWrites = true;
    m_Sim.setResult(nQorTest::kRouteClear, -71);
    tStatus l_Status;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, true, l_Status);
    // Two things failed, and the client gets the first: the storage's code and not the driver's
    // -71 from the attempt to undo the route.
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorOSFault);
    // Reporting the line as merely reserved would be wrong here, because the hardware still drives
    // it. Keeping it driven means a later clear can still remove the route.
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
    EXPECT_EQ(hardware().size(), 1u);
    EXPECT_TRUE(entry(*l_Chassis)->GetRoutes().empty());
}

TEST_F(cQorTriggerChassisTest, PersistentRouteRefusedByTheStoredSettingsKeepsTheStoredRoute)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3, true);
    tStatus l_First;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, true, l_First);
    EXPECT_STATUS_OK(l_First);
    // The route is cleared without touching the stored settings, then made
    // again persistently from another source: the entry refuses it (-6), and
    // the route stored first must survive the refusal.
    tStatus l_Clear;
    l_Chassis->ClearRoute(m_A, -1, -1, 2, 3, false, l_Clear);
    EXPECT_STATUS_OK(l_Clear);
    tStatus l_Second;
    l_Chassis->SetRoute(m_A, 3, 3, 2, 3, 0, true, l_Second);
    EXPECT_STATUS_CODE(l_Second, kPXISA_ErrorLineDriven);
    EXPECT_EQ(describe(entry(*l_Chassis)->GetRoutes()), "[1/3->2/3 m0]");
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 1);
}

// Two persistent routes that the live rules would accept and the stored settings do not: one whose
// destination is reserved but not stored, and one in mode 1. Neither reaches the driver, so there
// is nothing to undo.
TEST_F(cQorTriggerChassisTest, PersistentRouteNeedsAStoredReservationAndModeZero)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3);       // not stored
    reserve(*l_Chassis, m_A, 2, 4, true); // stored
    tStatus l_Unstored;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, true, l_Unstored);
    EXPECT_STATUS_CODE(l_Unstored, kPXISA_ErrorInvalidParameter);
    tStatus l_ModeOne;
    l_Chassis->SetRoute(m_A, 1, 4, 2, 4, 1, true, l_ModeOne);
    EXPECT_STATUS_CODE(l_ModeOne, kPXISA_ErrorInvalidParameter);
    EXPECT_EQ(m_Sim.callCount(nQorTest::kRouteSet), 0u);
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 1);
    EXPECT_EQ(info(*l_Chassis, 2, 4).m_State, 1);
    EXPECT_TRUE(entry(*l_Chassis)->GetRoutes().empty());
}

// Clearing works in the opposite order to making a route: the stored record goes first, then the
// hardware. If the driver fails, the route is live but no longer stored.
TEST_F(cQorTriggerChassisTest, PersistentClearRouteRemovesTheStoredRouteFirst)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3, true);
    tStatus l_Status;
    l_Chassis->SetRoute(m_A, 1, 3, 2, 3, 0, true, l_Status);
    m_Sim.setResult(nQorTest::kRouteClear, -71);
    l_Chassis->ClearRoute(m_A, -1, -1, 2, 3, true, l_Status);
    // The same status served the route before; that it now holds -71 shows the clear got as far as
    // the driver.
    EXPECT_STATUS_CODE(l_Status, -71);
    // Not restored although the hardware still routes.
    EXPECT_TRUE(entry(*l_Chassis)->GetRoutes().empty());
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 2);
}

// The persistent flag reaches further than the client: the stored records of B are removed as
// well, though A made the request. The live lines are still treated per client, so B keeps 2/4.
TEST_F(cQorTriggerChassisTest, PersistentClearAllClearsEveryStoredSetting)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    reserve(*l_Chassis, m_A, 2, 3, true);
    reserve(*l_Chassis, m_B, 2, 4, true);
    tStatus l_Status;
    l_Chassis->ClearAllRoutesAndReservations(m_A, true, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_FALSE(entry(*l_Chassis)->HasSettings());
    EXPECT_EQ(info(*l_Chassis, 2, 3).m_State, 0);
    EXPECT_EQ(info(*l_Chassis, 2, 4).m_Owner, "B"); // only the stored record of B went
}

// ---- power resume and stored settings ---------------------------------------------

TEST_F(cQorTriggerChassisTest, PowerResumeReachesTheDriver)
{
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    tStatus l_Status;
    l_Chassis->NotifyPowerResume(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Sim.calls().back(), "ChassisRoute_NotifyPowerResumeEvent(257)=0");

    m_Sim.setResult(nQorTest::kRoutePowerResume, -40);
    l_Chassis->NotifyPowerResume(l_Status);
    // A negative driver code is replaced by "session lost", as in clear-all.
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorSessionLost);

    // A fresh status is needed, since the one above now holds an error. The positive code is
    // dropped altogether: the client sees success and not the warning, unlike with SetRoute.
    tStatus l_Warning;
    m_Sim.setResult(nQorTest::kRoutePowerResume, 40);
    l_Chassis->NotifyPowerResume(l_Warning);
    EXPECT_STATUS_OK(l_Warning);
}

// Runs against a simulated router that lacks the power-resume function. The notification is then
// skipped without an error, and routing stays enabled, so a driver without that function remains
// usable.
TEST(cQorTriggerChassisPowerResume, MissingEntryPointIsIgnored)
{
    nQorTest::tTestRoot l_Root;
    tSimRouter l_Sim(l_Root, nQorTest::kSimRouterWithoutPowerResume);
    nQorTest::tMemoryConfiguration l_Memory;
    tStatus l_Status;
    // Declared before the chassis, which holds a plain pointer to it and must be destroyed first.
    cTriggerRouterWrapper l_Router(nQorTest::kSimRouterWithoutPowerResume, l_Status);
    boost::shared_ptr<cQorChassisIdentifier> l_Identifier = boost::make_shared<cQorChassisIdentifier>();
    l_Identifier->m_Manufacturer = "Qor";
    l_Identifier->m_ChassisKey = kChassisKey;
    cQorTriggerChassis l_Chassis(&l_Router, l_Identifier, {1, 2}, l_Memory.m_Configuration, l_Status);
    l_Chassis.Initialize(l_Status);
    l_Chassis.NotifyPowerResume(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Chassis.IsRoutingEnabled());
}

TEST_F(cQorTriggerChassisTest, ApplyStaticSettingsClearsTheHardwareThenRemakesInStoredOrder)
{
    tStatus l_Status;
    // The settings go into the entry before the chassis exists. Adding them directly writes
    // nothing to the storage, which the write count of 0 at the end relies on.
    const boost::shared_ptr<nQORPXITRM_4_0_1::iBootPersistentTriggerEntry> l_Entry =
        m_Memory.m_Configuration.GetOrCreateEntry(kChassisKey, l_Status);
    l_Entry->AddReservation(nQorTest::storedReservation("client A", 1, 0), l_Status);
    l_Entry->AddReservation(nQorTest::storedReservation("client B", 2, 1), l_Status);
    l_Entry->AddRoute(nQorTest::storedRoute(1, 1, 2, 1), l_Status); // into B
    l_Entry->AddRoute(nQorTest::storedRoute(3, 3, 3, 4), l_Status); // into a line not stored
    l_Entry->AddRoute(nQorTest::storedRoute(2, 0, 1, 0), l_Status); // into A
    ASSERT_STATUS_OK(l_Status);

    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    uint32_t l_Handle = 0;
    // A second connection beside the one the chassis holds plants a route that nobody stored. It
    // must come after the creation, which clears the hardware itself and would remove it.
    m_Router->OpenChassis(kDescriptor, &l_Handle, l_Status);
    m_Router->SetRoute(l_Handle, 3, 7, 1, 7, 0, l_Status); // left over in the hardware
    m_Router->CloseChassis(l_Handle);

    const size_t l_Mark = mark();
    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The leftover goes first, then the routes follow the order of the stored reservations and not
    // that of the stored routes. Client A's 2/0 to 1/0 was stored last but is made first because
    // A's reservation comes first. The route into 3/4 is left out, as no stored reservation covers
    // that line.
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls({
                                           "ChassisRoute_ClearAllRoutes(257)=0",
                                           "ChassisRoute_SetRoute(257,2,0,1,0,0)=0",
                                           "ChassisRoute_SetRoute(257,1,1,2,1,0)=0",
                                       }));
    EXPECT_EQ(hardware(), tRoutes({tSimRoute{2, 0, 1, 0, 0}, tSimRoute{1, 1, 2, 1, 0}}));
    EXPECT_EQ(info(*l_Chassis, 1, 0).m_Owner, "client A");
    EXPECT_EQ(info(*l_Chassis, 2, 1).m_Owner, "client B");
    EXPECT_EQ(info(*l_Chassis, 3, 4).m_State, 0);
    // Re-making them stores nothing new.
    EXPECT_EQ(m_Memory.m_Storage->m_Writes, 0u);
}

TEST_F(cQorTriggerChassisTest, ApplyStaticSettingsWithoutRoutingOnlyReserves)
{
    tStatus l_Status;
    m_Memory.m_Configuration.GetOrCreateEntry(kChassisKey, l_Status)
        ->AddReservation(nQorTest::storedReservation("client A", 4, 2), l_Status);
    // A single bus turns routing off, so applying the settings makes no driver call, not even the
    // clear, and still restores the reservation under its stored owner.
    std::unique_ptr<cQorTriggerChassis> l_Chassis = create({4}, l_Status, identifier());
    const size_t l_Mark = mark();
    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(m_Sim.callsFrom(l_Mark), tCalls());
    EXPECT_EQ(info(*l_Chassis, 4, 2).m_Owner, "client A");
}

// The hardware is cleared before any stored setting is applied. If that fails, the driver's code
// is returned and 1/2 is not reserved, so no stored setting is laid over hardware in an unknown
// state.
TEST_F(cQorTriggerChassisTest, ApplyStaticSettingsStopsAtAFailingClear)
{
    tStatus l_Status;
    m_Memory.m_Configuration.GetOrCreateEntry(kChassisKey, l_Status)
        ->AddReservation(nQorTest::storedReservation("client A", 1, 2), l_Status);
    std::unique_ptr<cQorTriggerChassis> l_Chassis = ready();
    m_Sim.setResult(nQorTest::kRouteClearAll, -13);
    l_Chassis->ApplyStaticSettings(l_Status);
    EXPECT_STATUS_CODE(l_Status, -13);
    EXPECT_EQ(info(*l_Chassis, 1, 2).m_State, 0);
}
