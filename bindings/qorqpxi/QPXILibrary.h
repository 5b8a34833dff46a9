// The program's view of the PXI query library "qorqpxi.dll": one virtual
// operation per entry point, in binding order, plus the identifiers of the
// containers and containing-item kinds. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_QPXILIBRARY_H
#define QORPXITRM_BINDINGS_QORQPXI_QPXILIBRARY_H

#include <cstdint>

#include "qorapal/tJsonStatus.h"

namespace qorqpxi {

// Container identifiers of getItemContainer.
enum ContainerId : uint32_t {
    kContainerSessionChassis = 0,          // chassis of a session
    kContainerChassisSlots = 0x1000,       // slots of a chassis
    kContainerChassisTriggerBridges = 0x1001, // trigger bridges of a chassis
    kContainerSlotDevices = 0x2000         // devices of a slot
};

// Kinds of openContainingItem.
enum ContainingKind : uint32_t {
    kContainingChassis = 1,
    kContainingSlot = 2
};

// Address of a device: 0, then the device's U32 attributes 0x3000 (bus),
// 0x3001 (device) and 0x3002 (function).
struct DeviceAddress {
    uint32_t m_Reserved;
    uint32_t m_Bus;
    uint32_t m_Device;
    uint32_t m_Function;
};

// Every handle, container and iterator value is an opaque 32-bit value of
// the library. Each operation passes its arguments to the entry point of the
// same name and returns its result unchanged; the library writes its code
// and detail into the status given as last argument. No lock: callers
// serialise.
class QPXILibrary {
public:
    virtual ~QPXILibrary() {}

    virtual uint32_t openPXISession(uint32_t a_Reserved, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t openChassisByNumber(uint32_t a_Session, uint32_t a_ChassisNumber, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t openSlotByNumber(uint32_t a_Chassis, uint32_t a_SlotNumber, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t openDeviceByAddr(uint32_t a_Session, const DeviceAddress* a_pAddress, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t openContainingItem(uint32_t a_Item, uint32_t a_Kind, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t getU32Attribute(uint32_t a_Item, uint32_t a_AttributeId, tJsonStatus* a_pStatus) = 0;
    // The text is owned by the library: copy or compare it at once.
    virtual const char* getStringAttribute(uint32_t a_Item, uint32_t a_AttributeId, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t getItemContainer(uint32_t a_Item, uint32_t a_ContainerId, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t duplicateItemContainer(uint32_t a_Container, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t ItemIterator_begin(uint32_t a_Container, tJsonStatus* a_pStatus) = 0;
    // The item at *a_pIterator; the library advances the iterator.
    virtual uint32_t ItemIterator_nextItem(uint32_t a_Container, uint32_t* a_pIterator, tJsonStatus* a_pStatus) = 0;
    virtual uint32_t ItemIterator_end(uint32_t a_Container, tJsonStatus* a_pStatus) = 0;
    virtual void destroyItemContainer(uint32_t a_Container) = 0;
    virtual uint32_t duplicate(uint32_t a_Item, tJsonStatus* a_pStatus) = 0;
    virtual void close(uint32_t a_Item) = 0;
    virtual uint32_t waitForSessionInvalidation(uint32_t a_Session, uint32_t a_Value, tJsonStatus* a_pStatus) = 0;
    virtual void cancelWaitForInvalidation(uint32_t a_Session) = 0;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_QPXILIBRARY_H
