// Attribute reads and listings of a chassis item. Hardware access bindings.
#include "bindings/qorqpxi/Chassis.h"

namespace qorqpxi {

// Maps the typed chassis attributes to the raw ids that Item reads, lists slots and trigger
// bridges by container id, and opens the system slot from the chassis handle.
std::string Chassis::getStringAttribute(StringAttribute a_AttributeId) const
{
    return Item::getStringAttribute(static_cast<uint32_t>(a_AttributeId));
}

uint32_t Chassis::getU32Attribute(U32Attribute a_AttributeId) const
{
    return Item::getU32Attribute(static_cast<uint32_t>(a_AttributeId));
}

SlotList Chassis::getSlots() const
{
    return listContainer<Slot>(kContainerChassisSlots);
}

TriggerBridgeList Chassis::getTriggerBridges() const
{
    return listContainer<TriggerBridge>(kContainerChassisTriggerBridges);
}

Slot Chassis::getSystemSlot() const
{
    QPXILibrary& l_Library = getLibrary();
    const uint32_t l_Chassis = getHandle();
    // callLibrary supplies the status for the lambda. The 1 is a slot number, not an index into
    // getSlots().
    const uint32_t l_Slot = callLibrary(
        [&](tJsonStatus* a_pStatus) { return l_Library.openSlotByNumber(l_Chassis, 1, a_pStatus); });
    return Slot(l_Library, l_Slot);
}

} // namespace qorqpxi
