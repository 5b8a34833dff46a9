// Attribute reads, devices and chassis of a slot item. Hardware access
// bindings.
#include "bindings/qorqpxi/Slot.h"

#include "bindings/qorqpxi/Chassis.h"
#include "bindings/qorqpxi/Device.h"

namespace qorqpxi {

std::string Slot::getStringAttribute(StringAttribute a_AttributeId) const
{
    return Item::getStringAttribute(static_cast<uint32_t>(a_AttributeId));
}

uint32_t Slot::getU32Attribute(U32Attribute a_AttributeId) const
{
    return Item::getU32Attribute(static_cast<uint32_t>(a_AttributeId));
}

DeviceList Slot::getDevices() const
{
    return listContainer<Device>(kContainerSlotDevices);
}

Chassis Slot::getContainingChassis() const
{
    return Chassis(getLibrary(), openContaining(kContainingChassis));
}

} // namespace qorqpxi
