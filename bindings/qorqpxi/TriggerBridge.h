// A trigger bridge of a chassis as the PXI query library reports it.
// Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_TRIGGERBRIDGE_H
#define QORPXITRM_BINDINGS_QORQPXI_TRIGGERBRIDGE_H

#include <cstdint>
#include <string>

#include "bindings/qorqpxi/Item.h"

namespace qorqpxi {

// getContainingChassis returns a Chassis: include
// "bindings/qorqpxi/Chassis.h" to use it.
class TriggerBridge : public Item {
public:
    enum StringAttribute : uint32_t {};
    enum U32Attribute : uint32_t {};

    TriggerBridge(QPXILibrary& a_Library, uint32_t a_Handle) noexcept : Item(a_Library, a_Handle) {}

    using Item::getStringAttribute;
    using Item::getU32Attribute;
    virtual std::string getStringAttribute(StringAttribute a_AttributeId) const;
    virtual uint32_t getU32Attribute(U32Attribute a_AttributeId) const;
    // Kind 1.
    virtual Chassis getContainingChassis() const;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_TRIGGERBRIDGE_H
