// Attribute reads and chassis of a trigger bridge item. Hardware access
// bindings.
#include "bindings/qorqpxi/TriggerBridge.h"

#include "bindings/qorqpxi/Chassis.h"

namespace qorqpxi {

std::string TriggerBridge::getStringAttribute(StringAttribute a_AttributeId) const
{
    return Item::getStringAttribute(static_cast<uint32_t>(a_AttributeId));
}

uint32_t TriggerBridge::getU32Attribute(U32Attribute a_AttributeId) const
{
    return Item::getU32Attribute(static_cast<uint32_t>(a_AttributeId));
}

Chassis TriggerBridge::getContainingChassis() const
{
    return Chassis(getLibrary(), openContaining(kContainingChassis));
}

} // namespace qorqpxi
