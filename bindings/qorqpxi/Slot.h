// A slot of a chassis as the PXI query library reports it: its attributes,
// its devices and its chassis. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_SLOT_H
#define QORPXITRM_BINDINGS_QORQPXI_SLOT_H

#include <cstdint>
#include <string>

#include "bindings/qorqpxi/Item.h"

namespace qorqpxi {

// getContainingChassis returns a Chassis and getDevices a list of Device:
// include "bindings/qorqpxi/Chassis.h" and "bindings/qorqpxi/Device.h" to
// use them.
class Slot : public Item {
public:
    enum StringAttribute : uint32_t {
        kSlotPath = 0x2000,        // PCI slot path text
        kDescriptorPart1 = 0x2006, // compared with "Qor" on slot 1
        kDescriptorPart2 = 0x2007,
        kDescriptorPart3 = 0x2008,
        kDescriptorPart4 = 0x2009
    };
    enum U32Attribute : uint32_t {
        kTriggerBus = 0x2005,       // trigger bus number; 0 for none
        kEntryBridgeSkip = 0x2008,  // 1: not a candidate for the entry bridge path
        kRootBus = 0x200c           // low byte: root of the slot path
    };

    Slot(QPXILibrary& a_Library, uint32_t a_Handle) noexcept : Item(a_Library, a_Handle) {}

    using Item::getStringAttribute;
    using Item::getU32Attribute;
    virtual std::string getStringAttribute(StringAttribute a_AttributeId) const;
    virtual uint32_t getU32Attribute(U32Attribute a_AttributeId) const;
    // Container 0x2000.
    virtual DeviceList getDevices() const;
    // Kind 1.
    virtual Chassis getContainingChassis() const;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_SLOT_H
