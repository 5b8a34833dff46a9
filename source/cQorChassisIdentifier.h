// Identifier of a chassis of the maker's own: adds the trigger router
// driver's name and the text the driver opens the chassis with. Trigger
// manager core.
#ifndef QORPXITRM_SOURCE_CQORCHASSISIDENTIFIER_H
#define QORPXITRM_SOURCE_CQORCHASSISIDENTIFIER_H

#include <string>

#include "source/iChassisIdentifier.h"

namespace nQORPXITRM_4_0_1 {

class cQorChassisIdentifier : public iChassisIdentifier {
public:
    cQorChassisIdentifier();
    ~cQorChassisIdentifier() override;

    std::string GetTriggerRouterName() const override;
    std::string GetRouterChassisDescriptor() const override;
    void SetTriggerRouterName(std::string a_Name) override;
    void SetRouterChassisDescriptor(std::string a_Descriptor) override;
    // False unless a_Other is a cQorChassisIdentifier with equal fields.
    bool Equals(const iChassisIdentifier& a_Other) const override;

    std::string m_TriggerRouterName;        // "QorTriggerRouter" of the chassis description; empty: no driver
    std::string m_RouterChassisDescriptor;  // given to the driver's open
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CQORCHASSISIDENTIFIER_H
