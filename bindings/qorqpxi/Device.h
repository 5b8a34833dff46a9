// A device in a slot as the PXI query library reports it: its attributes,
// its address and the slot and chassis that hold it. Hardware access
// bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_DEVICE_H
#define QORPXITRM_BINDINGS_QORQPXI_DEVICE_H

#include <cstdint>
#include <string>

#include "bindings/qorqpxi/Chassis.h"
#include "bindings/qorqpxi/Item.h"
#include "bindings/qorqpxi/Slot.h"

namespace qorqpxi {

class Device : public Item {
public:
    enum StringAttribute : uint32_t {};
    enum U32Attribute : uint32_t {
        kBus = 0x3000,
        kDevice = 0x3001,
        kFunction = 0x3002
    };

    Device(QPXILibrary& a_Library, uint32_t a_Handle) noexcept : Item(a_Library, a_Handle) {}

    using Item::getStringAttribute;
    using Item::getU32Attribute;
    // Kind 2.
    virtual Slot getContainingSlot() const;
    // Kind 1.
    virtual Chassis getContainingChassis() const;
    // 0, then attributes 0x3000, 0x3001 and 0x3002, read in that order.
    virtual DeviceAddress getAddress() const;
    virtual std::string getStringAttribute(StringAttribute a_AttributeId) const;
    virtual uint32_t getU32Attribute(U32Attribute a_AttributeId) const;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_DEVICE_H
