// The PXI query library binding against the stand-in "qorqpxi.dll" serving
// the example systems: binding, the system as the items see it, injected
// faults and the balance of handles.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "bindings/qorqpxi/DynamicQPXILibrary.h"
#include "bindings/qorqpxi/Session.h"
#include "qorapal/qorerr.h"
#include "sim/qorqpxi/QorSimQpxi.h"
#include "support/tSimulatedSystem.h"
#include "support/tStatusAssert.h"

namespace {

using nQorTest::tSimulatedSystem;

// The code and detail of the exception a_Step throws; code 0 when none.
template <class tStep>
qorerr::Exception caught(tStep a_Step)
{
    // Only qorerr::Exception is caught; any other type passes through and fails the test on its
    // own. The exception is returned by value, so its code and text can be checked after a_Step
    // has unwound.
    try {
        a_Step();
    } catch (const qorerr::Exception& l_Exception) {
        return l_Exception;
    }
    // A step that does not throw ends up here, so a test that compares the result with a nonzero
    // code fails instead of passing unnoticed.
    return qorerr::Exception();
}

TEST(DynamicQPXILibrary, BindsEveryEntryPointOfTheLibrary)
{
    tSimulatedSystem l_System("qor-3segment.json");
    tJsonStatus l_Status;
    const qorqpxi::DynamicQPXILibrary l_Library(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Library.isBound());
}

TEST(DynamicQPXILibrary, BindsNothingWhenTheStatusAlreadyHoldsAnError)
{
    tSimulatedSystem l_System("qor-3segment.json");
    tJsonStatus l_Status;
    // The code must be set before the library is constructed: the constructor has to keep -17 as
    // it is and stay unbound.
    l_Status.setCode(-17);
    const qorqpxi::DynamicQPXILibrary l_Library(l_Status);
    EXPECT_STATUS_CODE(l_Status, -17);
    EXPECT_FALSE(l_Library.isBound());
}

TEST(DynamicQPXILibrary, TemporaryStatusLetsTheBindingBeBuiltInPlace)
{
    tSimulatedSystem l_System("qor-3segment.json");
    // The outer braces matter: with parentheses, l_Library(tJsonStatus()) would be parsed as the
    // declaration of a function, and nothing would be bound.
    const qorqpxi::DynamicQPXILibrary l_Library{tJsonStatus()};
    EXPECT_TRUE(l_Library.isBound());
}

TEST(DynamicQPXILibrary, SessionListsTheChassisOfTheSystemFile)
{
    // The system is declared outside the inner block so that it outlives the library, the session
    // and the items, and can still be asked for its counts once they are destroyed.
    tSimulatedSystem l_System("qor-3segment.json");
    {
        tJsonStatus l_Bind;
        qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
        // The constructor reports a failed binding through the status; turning that into an
        // exception ends the test here rather than in a later call through an unbound library.
        qorerr::throwIfError(l_Bind);
        const qorqpxi::Session l_Session(l_Library);
        EXPECT_EQ(1u, l_Session.getU32Attribute(qorqpxi::Session::kSessionValid));
        const qorqpxi::ChassisList l_Chassis = l_Session.getChassis();
        // An ASSERT rather than an EXPECT, because the lines below index element 0.
        ASSERT_EQ(1u, l_Chassis.size());
        EXPECT_EQ("PXIeChassis(QC18-000123, Qor, QorChassis-18)",
                  l_Chassis[0].getStringAttribute(qorqpxi::Chassis::kChassisKey));
        EXPECT_EQ("Qor", l_Chassis[0].getStringAttribute(qorqpxi::Chassis::kManufacturer));
        EXPECT_EQ(1u, l_Chassis[0].getU32Attribute(qorqpxi::Chassis::kChassisNumber));

        const qorqpxi::SlotList l_Slots = l_Chassis[0].getSlots();
        EXPECT_EQ(18u, l_Slots.size());
        // The set reduces the 18 slot values to the distinct buses, so the comparison below checks
        // that each of 1, 2 and 3 occurs and that no other number does.
        std::set<uint32_t> l_Buses;
        for (const qorqpxi::Slot& l_Slot : l_Slots) {
            l_Buses.insert(l_Slot.getU32Attribute(qorqpxi::Slot::kTriggerBus));
        }
        EXPECT_EQ((std::set<uint32_t>{1, 2, 3}), l_Buses);
        EXPECT_EQ(2u, l_Chassis[0].getTriggerBridges().size());
        EXPECT_EQ("Qor", l_Chassis[0].getSystemSlot().getStringAttribute(qorqpxi::Slot::kDescriptorPart1));

        const qorqpxi::Chassis l_ByNumber = l_Session.openChassisByNumber(1);
        EXPECT_EQ("QorChassis-18", l_ByNumber.getStringAttribute(qorqpxi::Chassis::kModel));
        // The system has only chassis 1, so number 2 must end in an exception and not in an empty
        // item.
        const qorerr::Exception l_Missing = caught([&] { (void)l_Session.openChassisByNumber(2); });
        EXPECT_EQ(QORSIM_QPXI_NOT_FOUND, l_Missing.code());
    }
    // Destructors at the end of the block have closed the session, chassis and slots by now;
    // inside the block these counts would still include live items.
    EXPECT_EQ(0u, l_System.qpxiOpenHandles());
    EXPECT_EQ(0u, l_System.qpxiOpenContainers());
}

TEST(DynamicQPXILibrary, DeviceAddressOpensTheSameDevice)
{
    tSimulatedSystem l_System("qor-3segment.json");
    {
        tJsonStatus l_Bind;
        qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
        qorerr::throwIfError(l_Bind);
        const qorqpxi::Session l_Session(l_Library);
        const qorqpxi::Chassis l_Chassis = l_Session.openChassisByNumber(1);
        // The list is indexed from zero, so [6] is the seventh slot. The slot list is a temporary
        // that dies at the end of this statement, so the devices must stay usable without the slot
        // they came from.
        const qorqpxi::DeviceList l_Devices = l_Chassis.getSlots()[6].getDevices();
        ASSERT_EQ(2u, l_Devices.size());
        // The address makes a round trip: it is read from the second device, checked as bus 9,
        // device 0, function 1, and then used to open the device again below.
        const qorqpxi::DeviceAddress l_Address = l_Devices[1].getAddress();
        EXPECT_EQ(0u, l_Address.m_Reserved);
        EXPECT_EQ(9u, l_Address.m_Bus);
        EXPECT_EQ(0u, l_Address.m_Device);
        EXPECT_EQ(1u, l_Address.m_Function);
        const qorqpxi::Device l_Device = l_Session.openDeviceByAddr(l_Address);
        EXPECT_EQ("MR00:00,10,1C,00", l_Device.getContainingSlot().getStringAttribute(qorqpxi::Slot::kSlotPath));
        EXPECT_EQ("QorChassis-18", l_Device.getContainingChassis().getStringAttribute(qorqpxi::Chassis::kModel));
    }
    EXPECT_EQ(0u, l_System.qpxiOpenHandles());
}

TEST(DynamicQPXILibrary, FailingSlotAttributeCarriesTheLibrarysCodeAndDetail)
{
    tSimulatedSystem l_System("qor-3segment.json");
    // The fault is narrowed to one attribute of one slot, which lets the test show below that
    // another attribute of the same slot still answers.
    l_System.addQpxiFault(
        R"({"entry":"qorqpxi_getStringAttribute","chassis":1,"slot":1,"attribute":"0x2006","code":-380756})");
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    const qorqpxi::Session l_Session(l_Library);
    const qorqpxi::Chassis l_Chassis = l_Session.openChassisByNumber(1);
    const qorqpxi::Slot l_SystemSlot = l_Chassis.getSystemSlot();
    const qorerr::Exception l_Failure =
        caught([&] { (void)l_SystemSlot.getStringAttribute(qorqpxi::Slot::kDescriptorPart1); });
    EXPECT_EQ(kQorQpxi_ErrorSlotAttributeUnavailable, l_Failure.code());
    // The exception text has to name the entry point that failed, not just carry its code.
    EXPECT_NE(nullptr, std::strstr(l_Failure.what(), "qorqpxi_getStringAttribute")) << l_Failure.what();
    // Other attributes and other slots answer.
    EXPECT_EQ("QorController-7", l_SystemSlot.getStringAttribute(qorqpxi::Slot::kDescriptorPart2));
    EXPECT_THROW((void)l_Chassis.getSlots()[1].getStringAttribute(qorqpxi::Slot::kDescriptorPart1),
                 qorerr::Exception); // slot 2 has no 0x2006 at all
}

TEST(DynamicQPXILibrary, InvalidatedSessionReadsZeroUntilANewOneIsOpened)
{
    tSimulatedSystem l_System("qor-1segment.json");
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    const qorqpxi::Session l_Old(l_Library);
    // Copied while the session is still valid, to show that a copy does not survive the
    // invalidation either.
    const qorqpxi::Session l_OldCopy(l_Old);
    EXPECT_EQ(1u, l_Old.getU32Attribute(0));
    l_System.invalidateSessions();
    // Invalidation shows up as the value 0, not as an error: an exception here would fail the
    // test.
    EXPECT_EQ(0u, l_Old.getU32Attribute(0));
    EXPECT_EQ(0u, l_OldCopy.getU32Attribute(0));
    const qorqpxi::Session l_New(l_Library);
    EXPECT_EQ(1u, l_New.getU32Attribute(0));
    // Opening a new session does not revive the old one.
    EXPECT_EQ(0u, l_Old.getU32Attribute(0));
}

TEST(DynamicQPXILibrary, FileFaultInvalidatesTheSessionAtTheNamedCall)
{
    // The constructor is given the JSON text itself here, not a file name. With skip 1 and times 1
    // the first read passes and gives 1, and the second triggers the fault and gives 0. The third
    // is past the fault but still gives 0, because the session stays invalid.
    tSimulatedSystem l_System(R"({
        "chassis": [ { "number": 3, "strings": { "0x1005": "key" } } ],
        "faults": [ { "entry": "qorqpxi_getU32Attribute", "item": "session", "attribute": 0,
                      "skip": 1, "times": 1, "action": "invalidateSession" } ] })");
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    const qorqpxi::Session l_Session(l_Library);
    EXPECT_EQ(1u, l_Session.getU32Attribute(0));
    EXPECT_EQ(0u, l_Session.getU32Attribute(0));
    EXPECT_EQ(0u, l_Session.getU32Attribute(0));
    const qorqpxi::Session l_Renewed(l_Library);
    EXPECT_EQ(1u, l_Renewed.getU32Attribute(0));
    EXPECT_EQ(3u, l_Renewed.openChassisByNumber(3).getU32Attribute(0x1000));
}

TEST(DynamicQPXILibrary, AnyEntryPointCanBeMadeToFail)
{
    // The name of each row is used twice: in the JSON of the fault and for the call count
    // afterwards.
    struct tCase {
        const char* m_Entry;
    };
    const tCase l_Cases[] = {{"qorqpxi_openChassisByNumber"}, {"qorqpxi_openSlotByNumber"},
                             {"qorqpxi_getItemContainer"},    {"qorqpxi_ItemIterator_begin"},
                             {"qorqpxi_ItemIterator_end"},    {"qorqpxi_ItemIterator_nextItem"},
                             {"qorqpxi_duplicate"},           {"qorqpxi_getU32Attribute"},
                             {"qorqpxi_getStringAttribute"}};
    // A new system for each row keeps faults and call counts from carrying over to the next one.
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Entry);
        tSimulatedSystem l_System("qor-1segment.json");
        {
            tJsonStatus l_Bind;
            qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
            qorerr::throwIfError(l_Bind);
            const qorqpxi::Session l_Session(l_Library);
            // Added only after the session is open, so that the failure comes from the calls in
            // the lambda and not from the setup. For qorqpxi_duplicate the text becomes
            // {"entry":"qorqpxi_duplicate","code":-380999}.
            l_System.addQpxiFault(std::string(R"({"entry":")") + l_Case.m_Entry + R"(","code":-380999})");
            // These calls together must reach every entry point in the table. A row whose entry is
            // not called here would yield code 0 instead of -380999, so a new row may need a new
            // call.
            const qorerr::Exception l_Failure = caught([&] {
                const qorqpxi::Chassis l_Chassis = l_Session.openChassisByNumber(1);
                const qorqpxi::Slot l_Slot = l_Chassis.getSystemSlot();
                const qorqpxi::SlotList l_Slots = l_Chassis.getSlots();
                (void)l_Slots.at(0).getU32Attribute(qorqpxi::Slot::kTriggerBus);
                (void)l_Slot.getStringAttribute(qorqpxi::Slot::kSlotPath);
            });
            EXPECT_EQ(-380999, l_Failure.code());
        }
        EXPECT_GE(l_System.qpxiCallCount(l_Case.m_Entry), 1u);
        // The exception can strike at any of the steps above, and whatever was opened before it
        // must have been closed during unwinding.
        EXPECT_EQ(0u, l_System.qpxiOpenHandles());
    }
}

TEST(DynamicQPXILibrary, ListingThatFailsHalfwayLeavesTheContainerButNoItem)
{
    tSimulatedSystem l_System("qor-1segment.json");
    {
        tJsonStatus l_Bind;
        qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
        qorerr::throwIfError(l_Bind);
        const qorqpxi::Session l_Session(l_Library);
        const qorqpxi::Chassis l_Chassis = l_Session.openChassisByNumber(1);
        // With skip 3, three items are delivered and the fourth call fails; times 1 uses the fault
        // up, so a later listing runs through.
        l_System.addQpxiFault(R"({"entry":"qorqpxi_ItemIterator_nextItem","skip":3,"times":1,"code":-380998})");
        EXPECT_EQ(-380998, caught([&] { (void)l_Chassis.getSlots(); }).code());
        EXPECT_EQ(1u, l_System.qpxiOpenContainers());
        // One duplicate for each of the three delivered items. This must be checked before the
        // next listing, which adds duplicates of its own.
        EXPECT_EQ(3u, l_System.qpxiCallCount("qorqpxi_duplicate"));
        EXPECT_EQ(8u, l_Chassis.getSlots().size());
    }
    EXPECT_EQ(0u, l_System.qpxiOpenHandles());
}

TEST(DynamicQPXILibrary, EmptyContainerIsStillDestroyed)
{
    tSimulatedSystem l_System("qor-1segment.json");
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    const qorqpxi::Session l_Session(l_Library);
    const qorqpxi::Chassis l_Chassis = l_Session.openChassisByNumber(1);
    EXPECT_TRUE(l_Chassis.getTriggerBridges().empty());
    // The count is exact because this is the only listing in the test; an empty result must still
    // give back its container.
    EXPECT_EQ(1u, l_System.qpxiCallCount("qorqpxi_destroyItemContainer"));
    EXPECT_EQ(0u, l_System.qpxiOpenContainers());
    // The end of an empty container is recognised before an item is requested.
    EXPECT_EQ(0u, l_System.qpxiCallCount("qorqpxi_ItemIterator_nextItem"));
}

TEST(DynamicQPXILibrary, EmptyItemIsCopiedWithoutACallAndClosesZero)
{
    tSimulatedSystem l_System("qor-1segment.json");
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    // No session is opened in this test, so the call log compared below holds nothing but the
    // calls of these two items.
    qorerr::throwIfError(l_Bind);
    {
        const qorqpxi::Chassis l_Empty(l_Library, 0);
        const qorqpxi::Chassis l_Copy(l_Empty);
    }
    EXPECT_EQ(0u, l_System.qpxiCallCount("qorqpxi_duplicate"));
    // Original and copy each close their own handle 0 on destruction, and the system counts both
    // as closes of an unknown handle.
    EXPECT_EQ(2u, l_System.qpxiCallCount("qorqpxi_close"));
    EXPECT_EQ(2u, l_System.qpxiUnknownCloses());
    EXPECT_EQ("qorqpxi_close(0)\nqorqpxi_close(0)\n", l_System.qpxiCallLog());
}

TEST(DynamicQPXILibrary, MissingSystemFileFailsTheSessionOpen)
{
    tSimulatedSystem l_System("qor-1segment.json");
    // Changed after the system is set up and before the session is opened. Binding the library
    // still succeeds with the absent file; the error appears only when the session is constructed.
    nQorTest::setEnvironment("QOR_SIM_SYSTEM", (l_System.root().path() + "/absent.json").c_str());
    tJsonStatus l_Bind;
    qorqpxi::DynamicQPXILibrary l_Library{l_Bind};
    qorerr::throwIfError(l_Bind);
    EXPECT_EQ(QORSIM_QPXI_SYSTEM_FILE, caught([&] { qorqpxi::Session l_Session(l_Library); }).code());
}

} // namespace
