// A chassis of the PXI system as the PXI query library reports it: its
// attributes, its slots and trigger bridges. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_CHASSIS_H
#define QORPXITRM_BINDINGS_QORQPXI_CHASSIS_H

#include <cstdint>
#include <string>

#include "bindings/qorqpxi/Item.h"
#include "bindings/qorqpxi/Slot.h"
#include "bindings/qorqpxi/TriggerBridge.h"

namespace qorqpxi {

class Chassis : public Item {
public:
    enum StringAttribute : uint32_t {
        kManufacturer = 0x1000,          // "Qor" marks the maker's own chassis
        kModel = 0x1001,
        kDescriptor = 0x1002,            // vendor before the first backslash
        kTriggerManagerLibrary = 0x1003, // another vendor's trigger manager library
        kKindName = 0x1004,
        kChassisKey = 0x1005             // the text that identifies the chassis
    };
    enum U32Attribute : uint32_t {
        kChassisNumber = 0x1000
    };

    Chassis(QPXILibrary& a_Library, uint32_t a_Handle) noexcept : Item(a_Library, a_Handle) {}

    using Item::getStringAttribute;
    using Item::getU32Attribute;
    virtual std::string getStringAttribute(StringAttribute a_AttributeId) const;
    virtual uint32_t getU32Attribute(U32Attribute a_AttributeId) const;
    // Container 0x1000.
    virtual SlotList getSlots() const;
    // Container 0x1001.
    virtual TriggerBridgeList getTriggerBridges() const;

    // Slot number 1 (the system controller slot), opened by number.
    Slot getSystemSlot() const;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_CHASSIS_H
