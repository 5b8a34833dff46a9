// The identity of a chassis: the facts that decide how the chassis is driven
// (maker, model, chassis key, kind). Trigger manager core.
#ifndef QORPXITRM_SOURCE_ICHASSISIDENTIFIER_H
#define QORPXITRM_SOURCE_ICHASSISIDENTIFIER_H

#include <cstdint>
#include <string>

namespace nQORPXITRM_4_0_1 {

// What every chassis identifier holds. The fields are read directly by the
// manager and the chassis classes; they are set while the identifier is
// built and never changed afterwards. Operations that a kind of identifier
// does not support throw qorerr::Exception with -2 "kPXISA_ErrorUnsupported".
class iChassisIdentifier {
public:
    iChassisIdentifier();
    virtual ~iChassisIdentifier();

    // Name of the chassis' trigger router driver (own chassis only).
    virtual std::string GetTriggerRouterName() const;
    // Text the trigger router driver is given to open the chassis (own chassis only).
    virtual std::string GetRouterChassisDescriptor() const;
    // Vendor name, from the chassis descriptor (other vendors' chassis only).
    virtual std::string GetVendorName() const;
    // The vendor's trigger manager library (other vendors' chassis only).
    virtual std::string GetTriggerManagerLibrary() const;
    virtual void SetTriggerRouterName(std::string a_Name);
    virtual void SetRouterChassisDescriptor(std::string a_Descriptor);
    // Base fields equal (texts compared exactly); derived classes also
    // require the same run-time class and their own fields equal.
    virtual bool Equals(const iChassisIdentifier& a_Other) const;

    std::string m_Manufacturer;  // chassis string attribute 0x1000; "Qor" marks the maker's chassis
    std::string m_Model;         // chassis string attribute 0x1001
    uint32_t m_ChassisKind;      // "QorChassisArch" of the chassis description; 0 for other vendors
    bool m_SlotOneIsQor;         // slot 1 (system controller slot) reports the maker
    bool m_IsQorChassis;         // false only for other vendors' chassis
    std::string m_ChassisKey;    // chassis string attribute 0x1005, names the stored entry

protected:
    // The base comparison of all six fields.
    bool BaseEquals(const iChassisIdentifier& a_Other) const;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_ICHASSISIDENTIFIER_H
