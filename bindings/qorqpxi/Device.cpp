// Attribute reads, address, slot and chassis of a device item. Hardware
// access bindings.
#include "bindings/qorqpxi/Device.h"

namespace qorqpxi {

// Opens the slot or chassis that holds the device by its kind number, and builds the address from
// three attribute reads that pass through the typed overload to Item.
Slot Device::getContainingSlot() const
{
    return Slot(getLibrary(), openContaining(kContainingSlot));
}

Chassis Device::getContainingChassis() const
{
    return Chassis(getLibrary(), openContaining(kContainingChassis));
}

DeviceAddress Device::getAddress() const
{
    DeviceAddress l_Address;
    // The struct is declared without an initializer, so its fields are filled one by one;
    // openDeviceByAddr takes the same type.
    l_Address.m_Reserved = 0;
    l_Address.m_Bus = getU32Attribute(kBus);
    l_Address.m_Device = getU32Attribute(kDevice);
    l_Address.m_Function = getU32Attribute(kFunction);
    return l_Address;
}

std::string Device::getStringAttribute(StringAttribute a_AttributeId) const
{
    return Item::getStringAttribute(static_cast<uint32_t>(a_AttributeId));
}

uint32_t Device::getU32Attribute(U32Attribute a_AttributeId) const
{
    return Item::getU32Attribute(static_cast<uint32_t>(a_AttributeId));
}

} // namespace qorqpxi
