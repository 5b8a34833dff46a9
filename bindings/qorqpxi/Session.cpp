// Opening a PXI query session and the session's operations. Hardware access
// bindings.
#include "bindings/qorqpxi/Session.h"

namespace qorqpxi {

namespace {

// A free function cannot reach the protected callLibrary, so the status check is repeated here;
// the handle is returned only when no error was recorded.
uint32_t openSession(QPXILibrary& a_Library)
{
    tJsonStatus l_Status;
    const uint32_t l_Session = a_Library.openPXISession(0, &l_Status);
    qorerr::throwIfError(l_Status);
    return l_Session;
}

} // namespace

// The session is opened while the base's argument is evaluated, so a throw leaves no Item behind
// and its destructor closes nothing.
Session::Session(QPXILibrary& a_Library) : Item(a_Library, openSession(a_Library)) {}

Device Session::openDeviceByAddr(const DeviceAddress& a_Address) const
{
    QPXILibrary& l_Library = getLibrary();
    const uint32_t l_Session = getHandle();
    const uint32_t l_Device = callLibrary(
        [&](tJsonStatus* a_pStatus) { return l_Library.openDeviceByAddr(l_Session, &a_Address, a_pStatus); });
    // The opened handle is passed on without a duplicate call.
    return Device(l_Library, l_Device);
}

Chassis Session::openChassisByNumber(uint32_t a_ChassisNumber) const
{
    QPXILibrary& l_Library = getLibrary();
    const uint32_t l_Session = getHandle();
    const uint32_t l_Chassis = callLibrary([&](tJsonStatus* a_pStatus) {
        return l_Library.openChassisByNumber(l_Session, a_ChassisNumber, a_pStatus);
    });
    return Chassis(l_Library, l_Chassis);
}

ChassisList Session::getChassis() const
{
    // A failure partway through throws, and the chassis collected so far are discarded.
    return listContainer<Chassis>(kContainerSessionChassis);
}

std::string Session::getStringAttribute(StringAttribute a_AttributeId) const
{
    // The Item:: qualifier bypasses virtual dispatch, so an override of the uint32_t overload in a
    // derived class is not consulted.
    return Item::getStringAttribute(static_cast<uint32_t>(a_AttributeId));
}

uint32_t Session::getU32Attribute(U32Attribute a_AttributeId) const
{
    // For example, kSessionValid reaches the library as attribute 0.
    return Item::getU32Attribute(static_cast<uint32_t>(a_AttributeId));
}

uint32_t Session::waitForInvalidation(uint32_t a_Value) const
{
    QPXILibrary& l_Library = getLibrary();
    const uint32_t l_Session = getHandle();
    return callLibrary([&](tJsonStatus* a_pStatus) {
        return l_Library.waitForSessionInvalidation(l_Session, a_Value, a_pStatus);
    });
}

void Session::cancelWaitForInvalidation() const
{
    // With no status passed, nothing is thrown for a library failure.
    getLibrary().cancelWaitForInvalidation(getHandle());
}

} // namespace qorqpxi
