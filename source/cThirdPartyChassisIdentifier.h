// Identifier of another vendor's chassis: adds the vendor name and the
// vendor's trigger manager library. Trigger manager core.
#ifndef QORPXITRM_SOURCE_CTHIRDPARTYCHASSISIDENTIFIER_H
#define QORPXITRM_SOURCE_CTHIRDPARTYCHASSISIDENTIFIER_H

#include <string>

#include "source/iChassisIdentifier.h"

namespace nQORPXITRM_4_0_1 {

class cThirdPartyChassisIdentifier : public iChassisIdentifier {
public:
    // Keeps both texts; m_IsQorChassis becomes false.
    cThirdPartyChassisIdentifier(std::string a_VendorName, std::string a_TriggerManagerLibrary);
    ~cThirdPartyChassisIdentifier() override;

    std::string GetVendorName() const override;
    std::string GetTriggerManagerLibrary() const override;
    // False unless a_Other is a cThirdPartyChassisIdentifier with equal fields.
    bool Equals(const iChassisIdentifier& a_Other) const override;

    std::string m_VendorName;             // chassis string attribute 0x1002 up to its first backslash
    std::string m_TriggerManagerLibrary;  // chassis string attribute 0x1003, loaded by name
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CTHIRDPARTYCHASSISIDENTIFIER_H
