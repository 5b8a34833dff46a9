// Ownership of library handles, attribute reads and container listing of
// the PXI query library's item classes, against a recording library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bindings/qorqpxi/Chassis.h"
#include "bindings/qorqpxi/Device.h"
#include "bindings/qorqpxi/Item.h"
#include "bindings/qorqpxi/Session.h"
#include "bindings/qorqpxi/Slot.h"
#include "bindings/qorqpxi/TriggerBridge.h"
#include "qorqpxi/tRecordingLibrary.h"
#include "qorapal/qorcodes.h"

namespace {

using nQorTest::tRecordingLibrary;
using tCalls = std::vector<std::string>;

// The tests run the item classes against a library that writes down each call as text, so they pin
// down not only results but the exact number and order of library calls. Handles such as 5 or 7
// are made up by the test and handed to an item, which then closes them; handles from 100 upward
// come from the library. Because take() empties the record, a check covers just the calls since
// the previous take. Inner scopes make destructors run before the record is compared. The library
// is a fixture member, so it outlives the items in a test body, whose destructors still call it.
class ItemTest : public ::testing::Test {
protected:
    tRecordingLibrary m_Library;
};

TEST_F(ItemTest, CopyingAnEmptyItemCallsNothingAndDestroyingItClosesZero)
{
    {
        // Handle 0 marks an item without a library object. Copying it skips the duplicate call,
        // but the destructor makes no such exception and passes 0 to close.
        const qorqpxi::Item l_Empty(m_Library, 0);
        {
            const qorqpxi::Item l_Copy(l_Empty);
            EXPECT_EQ(0u, l_Copy.getHandle());
            EXPECT_EQ(tCalls{}, m_Library.m_Calls);
        }
        EXPECT_EQ(tCalls{"close(0)"}, m_Library.take());
    }
    EXPECT_EQ(tCalls{"close(0)"}, m_Library.take());
}

TEST_F(ItemTest, CopyGetsADuplicatedHandleAndBothAreClosed)
{
    {
        const qorqpxi::Item l_Item(m_Library, 5);
        const qorqpxi::Item l_Copy(l_Item);
        EXPECT_EQ(tCalls{"duplicate(5)"}, m_Library.take());
        EXPECT_EQ(100u, l_Copy.getHandle());
        EXPECT_EQ(5u, l_Item.getHandle());
    }
    // Locals are destroyed in reverse order of declaration, so the copy with handle 100 is closed
    // before the original with handle 5.
    EXPECT_EQ((tCalls{"close(100)", "close(5)"}), m_Library.take());
}

TEST_F(ItemTest, AssignmentDuplicatesTheSourceFirstThenClosesTheOldHandle)
{
    qorqpxi::Item l_Source(m_Library, 5);
    qorqpxi::Item l_Target(m_Library, 7);
    l_Target = l_Source;
    // The order matters: closing 7 first would leave the target without a usable handle if the
    // duplicate call then failed.
    EXPECT_EQ((tCalls{"duplicate(5)", "close(7)"}), m_Library.take());
    EXPECT_EQ(100u, l_Target.getHandle());
}

TEST_F(ItemTest, SelfAssignmentKeepsTheDuplicateAndClosesTheOldHandle)
{
    qorqpxi::Item l_Item(m_Library, 5);
    qorqpxi::Item& l_Alias = l_Item;
    l_Item = l_Alias;
    // Assignment has no shortcut for the same object: 5 is duplicated to 100 and then closed. Were
    // the old handle closed first, the duplicate call would be given a handle that is already
    // gone.
    EXPECT_EQ((tCalls{"duplicate(5)", "close(5)"}), m_Library.take());
    EXPECT_EQ(100u, l_Item.getHandle());
}

TEST_F(ItemTest, AssigningAnEmptyItemDuplicatesNothingAndClosesTheOldHandle)
{
    const qorqpxi::Item l_Empty(m_Library, 0);
    qorqpxi::Item l_Target(m_Library, 7);
    l_Target = l_Empty;
    // The empty source costs no duplicate call, yet the target still gives up handle 7 and ends
    // with 0.
    EXPECT_EQ(tCalls{"close(7)"}, m_Library.take());
    EXPECT_EQ(0u, l_Target.getHandle());
}

TEST_F(ItemTest, FailingDuplicateThrowsTheLibrarysCodeAndLeavesTheTargetAlone)
{
    // Building an item from a handle makes no library call, so this failure first shows in the
    // assignment below.
    m_Library.m_Failures["duplicate"] = -380001;
    const qorqpxi::Item l_Source(m_Library, 5);
    qorqpxi::Item l_Target(m_Library, 7);
    try {
        l_Target = l_Source;
        FAIL() << "no exception";
    } catch (const qorerr::Exception& l_Exception) {
        EXPECT_EQ(-380001, l_Exception.code());
        EXPECT_NE(nullptr, std::strstr(l_Exception.what(), "recordingLibraryFault")) << l_Exception.what();
    }
    // No close(7) may appear here: the exception has to leave the assignment before the target's
    // own handle is touched.
    EXPECT_EQ(tCalls{"duplicate(5)"}, m_Library.take());
    EXPECT_EQ(7u, l_Target.getHandle());
    EXPECT_THROW(qorqpxi::Item l_Copy(l_Source), qorerr::Exception);
}

TEST_F(ItemTest, FailingStringAttributeThrowsBeforeTheTextIsUsed)
{
    // Any read of this address crashes the test.
    m_Library.m_pText = reinterpret_cast<const char*>(static_cast<uintptr_t>(0x10));
    // The library returns the bad pointer even when it reports this error, so the test passes only
    // if the status is examined before the text is read.
    m_Library.m_Failures["getStringAttribute"] = kQorQpxi_ErrorSlotAttributeUnavailable;
    const qorqpxi::Slot l_Slot(m_Library, 5);
    try {
        (void)l_Slot.getStringAttribute(qorqpxi::Slot::kDescriptorPart1);
        FAIL() << "no exception";
    } catch (const qorerr::Exception& l_Exception) {
        EXPECT_EQ(kQorQpxi_ErrorSlotAttributeUnavailable, l_Exception.code());
    }
    // Arguments are recorded in decimal: 8198 is 0x2006, the id passed as kDescriptorPart1.
    EXPECT_EQ(tCalls{"getStringAttribute(5,8198)"}, m_Library.take());
}

TEST_F(ItemTest, StringAttributeIsCopiedAndAWarningDoesNotThrow)
{
    char l_Text[] = "Qor";
    m_Library.m_pText = l_Text;
    // A positive code is a warning: the status carries it, but the library still gives its normal
    // answer and the item must not throw.
    m_Library.m_Failures["getStringAttribute"] = 42;
    const qorqpxi::Chassis l_Chassis(m_Library, 5);
    const std::string l_Value = l_Chassis.getStringAttribute(qorqpxi::Chassis::kManufacturer);
    // Changing the library's buffer after the read shows that the returned string holds its own
    // characters.
    l_Text[0] = 'X';
    EXPECT_EQ("Qor", l_Value);
    m_Library.m_pText = nullptr;
    m_Library.m_Failures.clear();
    // A null text without an error has to become an empty string, since building a std::string
    // from a null pointer is undefined.
    EXPECT_EQ("", l_Chassis.getStringAttribute(0x1005));
}

TEST_F(ItemTest, U32AttributeFailureThrows)
{
    m_Library.m_U32[0x2005] = 3;
    const qorqpxi::Slot l_Slot(m_Library, 5);
    EXPECT_EQ(3u, l_Slot.getU32Attribute(qorqpxi::Slot::kTriggerBus));
    // Failures are keyed by call name and not by attribute id, so from here on a read of any id
    // fails.
    m_Library.m_Failures["getU32Attribute"] = kQorQpxi_ErrorSlotAttributeUnavailable;
    EXPECT_THROW(l_Slot.getU32Attribute(0x2008), qorerr::Exception);
}

TEST_F(ItemTest, ListingWrapsCopiesAndClosesEveryItemAndDestroysTheContainer)
{
    m_Library.m_Ends = {3};
    const qorqpxi::Chassis l_Chassis(m_Library, 5);
    {
        const qorqpxi::SlotList l_Slots = l_Chassis.getSlots();
        // The library hands out 100, the list's copy is the duplicate 101, and the temporary with
        // 100 is closed; the next passes give 102 and 103, then 104 and 105. The fourth end call
        // answers 3 when the iterator is 3 and stops the loop. Growing the list must not copy the
        // items it already holds, or further duplicate and close calls would show up here.
        const tCalls l_Expected = {
            "getItemContainer(5,4096)", "ItemIterator_begin(900)",
            "ItemIterator_end(900)",    "ItemIterator_nextItem(900,0)", "duplicate(100)", "close(100)",
            "ItemIterator_end(900)",    "ItemIterator_nextItem(900,1)", "duplicate(102)", "close(102)",
            "ItemIterator_end(900)",    "ItemIterator_nextItem(900,2)", "duplicate(104)", "close(104)",
            "ItemIterator_end(900)",    "destroyItemContainer(900)"};
        EXPECT_EQ(l_Expected, m_Library.take());
        ASSERT_EQ(3u, l_Slots.size());
        EXPECT_EQ(101u, l_Slots[0].getHandle());
        EXPECT_EQ(103u, l_Slots[1].getHandle());
        EXPECT_EQ(105u, l_Slots[2].getHandle());
    }
    // The list closes its items from front to back. The chassis is still alive, so close(5) is not
    // among the calls.
    EXPECT_EQ((tCalls{"close(101)", "close(103)", "close(105)"}), m_Library.take());
}

TEST_F(ItemTest, ListingAContainerWithoutItemsGivesAnEmptyListAndDestroysTheContainer)
{
    const qorqpxi::Session l_Session(m_Library, 5);
    const qorqpxi::ChassisList l_Chassis = l_Session.getChassis();
    EXPECT_TRUE(l_Chassis.empty());
    // With the default end of 0 the iterator starts at the end, so no item is requested, but the
    // container is still destroyed.
    const tCalls l_Expected = {"getItemContainer(5,0)", "ItemIterator_begin(900)", "ItemIterator_end(900)",
                               "destroyItemContainer(900)"};
    EXPECT_EQ(l_Expected, m_Library.take());
}

TEST_F(ItemTest, ListingAsksForTheEndAnewOnEveryPass)
{
    // The library reports two items at first, then only one.
    m_Library.m_Ends = {2, 1};
    const qorqpxi::Slot l_Slot(m_Library, 5);
    const qorqpxi::DeviceList l_Devices = l_Slot.getDevices();
    // The first pass sees end 2 with iterator 0 and takes an item; the second sees end 1 with
    // iterator 1 and stops. An end remembered from the first pass would have led to a second item.
    EXPECT_EQ(1u, l_Devices.size());
    const tCalls l_Calls = m_Library.take();
    ASSERT_FALSE(l_Calls.empty());
    EXPECT_EQ("getItemContainer(5,8192)", l_Calls.front());
    EXPECT_EQ("destroyItemContainer(900)", l_Calls.back());
    size_t l_EndCalls = 0;
    for (const std::string& l_Call : l_Calls) {
        l_EndCalls += l_Call == "ItemIterator_end(900)" ? 1 : 0;
    }
    EXPECT_EQ(2u, l_EndCalls);
}

TEST_F(ItemTest, FailureWhileListingThrowsLeavesTheContainerAndClosesEveryHandle)
{
    struct tCase {
        const char* m_Failing; // the call that fails
    };
    const tCase l_Cases[] = {{"getItemContainer"}, {"ItemIterator_begin"}, {"ItemIterator_end"},
                             {"ItemIterator_nextItem"}, {"duplicate"}};
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Failing);
        // A library of its own for each case keeps failures, handle numbers and recorded calls
        // from carrying over to the next.
        tRecordingLibrary l_Library;
        l_Library.m_Ends = {2};
        l_Library.m_Failures[l_Case.m_Failing] = -380123;
        {
            const qorqpxi::Chassis l_Chassis(l_Library, 5);
            try {
                (void)l_Chassis.getTriggerBridges();
                ADD_FAILURE() << "no exception";
            } catch (const qorerr::Exception& l_Exception) {
                EXPECT_EQ(-380123, l_Exception.code());
            }
        }
        // Counts item handles still open: a successful nextItem or duplicate adds one, a close
        // takes one away. When duplicate fails, nextItem raises the count to 2, then closing 100
        // and 5 brings it to 0.
        int l_Open = 1; // the chassis
        for (const std::string& l_Call : l_Library.m_Calls) {
            EXPECT_NE("destroyItemContainer(900)", l_Call);
            // Failing calls are recorded too but hand out no handle, so the failing entry must not
            // be counted. The std::string makes this a comparison of text instead of pointers.
            if (l_Call.rfind("ItemIterator_nextItem", 0) == 0 && l_Case.m_Failing != std::string("ItemIterator_nextItem")) {
                ++l_Open;
            }
            if (l_Call.rfind("duplicate", 0) == 0 && l_Case.m_Failing != std::string("duplicate")) {
                ++l_Open;
            }
            if (l_Call.rfind("close", 0) == 0) {
                --l_Open;
            }
        }
        EXPECT_EQ(0, l_Open);
    }
}

TEST_F(ItemTest, ListsUseTheirContainerIds)
{
    const qorqpxi::Session l_Session(m_Library, 1);
    const qorqpxi::Chassis l_Chassis(m_Library, 2);
    const qorqpxi::Slot l_Slot(m_Library, 3);
    (void)l_Session.getChassis();
    (void)l_Chassis.getSlots();
    (void)l_Chassis.getTriggerBridges();
    (void)l_Slot.getDevices();
    (void)l_Slot.getItems(0x1234);
    std::vector<std::string> l_Containers;
    for (const std::string& l_Call : m_Library.take()) {
        // Each list is empty here, but begin, end and destroy calls are recorded as well; only the
        // container requests are kept.
        if (l_Call.rfind("getItemContainer", 0) == 0) {
            l_Containers.push_back(l_Call);
        }
    }
    // The first four ids are chosen by the list methods; the last is the caller's 0x1234, passed
    // through getItems and printed as 4660.
    const tCalls l_Expected = {"getItemContainer(1,0)", "getItemContainer(2,4096)", "getItemContainer(2,4097)",
                               "getItemContainer(3,8192)", "getItemContainer(3,4660)"};
    EXPECT_EQ(l_Expected, l_Containers);
}

TEST_F(ItemTest, SessionOpensWithZeroAndReportsItsValidity)
{
    m_Library.m_U32[0] = 1;
    {
        const qorqpxi::Session l_Session(m_Library);
        EXPECT_EQ(100u, l_Session.getHandle());
        EXPECT_EQ(1u, l_Session.getU32Attribute(qorqpxi::Session::kSessionValid));
        EXPECT_EQ(77u, l_Session.waitForInvalidation(250));
        l_Session.cancelWaitForInvalidation();
    }
    const tCalls l_Expected = {"openPXISession(0)", "getU32Attribute(100,0)", "waitForSessionInvalidation(100,250)",
                               "cancelWaitForInvalidation(100)", "close(100)"};
    EXPECT_EQ(l_Expected, m_Library.take());
}

TEST_F(ItemTest, FailingSessionOpenThrowsAndClosesNothing)
{
    m_Library.m_Failures["openPXISession"] = -380702;
    EXPECT_THROW(qorqpxi::Session l_Session(m_Library), qorerr::Exception);
    // The constructor throws before the session exists, so no destructor runs and no close(0)
    // follows.
    EXPECT_EQ(tCalls{"openPXISession(0)"}, m_Library.take());
}

TEST_F(ItemTest, OpeningByNumberAndAddress)
{
    const qorqpxi::Session l_Session(m_Library, 1);
    {
        const qorqpxi::Chassis l_Chassis = l_Session.openChassisByNumber(4);
        const qorqpxi::Slot l_SystemSlot = l_Chassis.getSystemSlot();
        qorqpxi::DeviceAddress l_Address = {0, 3, 8, 1};
        const qorqpxi::Device l_Device = l_Session.openDeviceByAddr(l_Address);
        EXPECT_EQ(100u, l_Chassis.getHandle());
        EXPECT_EQ(101u, l_SystemSlot.getHandle());
        EXPECT_EQ(102u, l_Device.getHandle());
    }
    // The system slot is requested as slot number 1. No duplicate call appears, so opened handles
    // reach the caller's objects without being copied.
    const tCalls l_Expected = {"openChassisByNumber(1,4)", "openSlotByNumber(100,1)",
                               "openDeviceByAddr(1,0,3,8,1)", "close(102)", "close(101)", "close(100)"};
    EXPECT_EQ(l_Expected, m_Library.take());
}

TEST_F(ItemTest, DeviceAddressIsZeroThenBusDeviceFunction)
{
    m_Library.m_U32[0x3000] = 9;
    m_Library.m_U32[0x3001] = 2;
    m_Library.m_U32[0x3002] = 1;
    const qorqpxi::Device l_Device(m_Library, 5);
    const qorqpxi::DeviceAddress l_Address = l_Device.getAddress();
    EXPECT_EQ(0u, l_Address.m_Reserved);
    EXPECT_EQ(9u, l_Address.m_Bus);
    EXPECT_EQ(2u, l_Address.m_Device);
    EXPECT_EQ(1u, l_Address.m_Function);
    // The reserved field is filled with 0 without asking the library; just bus, device and
    // function are read, in that order.
    const tCalls l_Expected = {"getU32Attribute(5,12288)", "getU32Attribute(5,12289)", "getU32Attribute(5,12290)"};
    EXPECT_EQ(l_Expected, m_Library.take());
}

TEST_F(ItemTest, ContainingItemsAskForTheirKind)
{
    const qorqpxi::Slot l_Slot(m_Library, 5);
    const qorqpxi::Device l_Device(m_Library, 6);
    const qorqpxi::TriggerBridge l_Bridge(m_Library, 7);
    {
        const qorqpxi::Chassis l_FromSlot = l_Slot.getContainingChassis();
        const qorqpxi::Slot l_FromDevice = l_Device.getContainingSlot();
        const qorqpxi::Chassis l_ChassisOfDevice = l_Device.getContainingChassis();
        const qorqpxi::Chassis l_FromBridge = l_Bridge.getContainingChassis();
    }
    // Kind 1 asks for a chassis and kind 2 for a slot. A device asks for its chassis directly,
    // without opening its slot on the way.
    const tCalls l_Expected = {"openContainingItem(5,1)", "openContainingItem(6,2)", "openContainingItem(6,1)",
                               "openContainingItem(7,1)", "close(103)",
                               "close(102)",              "close(101)",              "close(100)"};
    EXPECT_EQ(l_Expected, m_Library.take());
}

TEST_F(ItemTest, ListedItemsCanBeCopiedAndAssignedIndependently)
{
    m_Library.m_Ends = {2};
    const qorqpxi::Chassis l_Chassis(m_Library, 5);
    qorqpxi::SlotList l_Slots = l_Chassis.getSlots();
    // Drops the calls made by the listing, which leaves the slots with handles 101 and 103.
    m_Library.take();
    qorqpxi::SlotList l_Copy = l_Slots;
    EXPECT_EQ((tCalls{"duplicate(101)", "duplicate(103)"}), m_Library.take());
    l_Slots.clear();
    EXPECT_EQ((tCalls{"close(101)", "close(103)"}), m_Library.take());
    // The copied list owns duplicates 104 and 105, so clearing the original closes only 101 and
    // 103.
    EXPECT_EQ(2u, l_Copy.size());
}

} // namespace
