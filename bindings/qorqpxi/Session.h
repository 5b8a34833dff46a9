// A session of the PXI query library: the entry to the PXI system's
// chassis and devices. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_SESSION_H
#define QORPXITRM_BINDINGS_QORQPXI_SESSION_H

#include <cstdint>
#include <string>

#include "bindings/qorqpxi/Chassis.h"
#include "bindings/qorqpxi/Device.h"
#include "bindings/qorqpxi/Item.h"

namespace qorqpxi {

class Session : public Item {
public:
    enum StringAttribute : uint32_t {};
    enum U32Attribute : uint32_t {
        kSessionValid = 0 // non-zero while the session is valid
    };

    // Opens a new session: qorqpxi_openPXISession(0, status); throws the
    // library's failure.
    explicit Session(QPXILibrary& a_Library);
    // Adopts an open session handle.
    Session(QPXILibrary& a_Library, uint32_t a_Handle) noexcept : Item(a_Library, a_Handle) {}

    using Item::getStringAttribute;
    using Item::getU32Attribute;
    virtual Device openDeviceByAddr(const DeviceAddress& a_Address) const;
    virtual Chassis openChassisByNumber(uint32_t a_ChassisNumber) const;
    // Container 0.
    virtual ChassisList getChassis() const;
    virtual std::string getStringAttribute(StringAttribute a_AttributeId) const;
    virtual uint32_t getU32Attribute(U32Attribute a_AttributeId) const;
    virtual uint32_t waitForInvalidation(uint32_t a_Value) const;
    // Passes no error status.
    virtual void cancelWaitForInvalidation() const;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_SESSION_H
