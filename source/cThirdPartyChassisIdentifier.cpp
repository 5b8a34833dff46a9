// Identifier of another vendor's chassis. Trigger manager core.
#include "source/cThirdPartyChassisIdentifier.h"

#include <typeinfo>
#include <utility>

namespace nQORPXITRM_4_0_1 {

cThirdPartyChassisIdentifier::cThirdPartyChassisIdentifier(std::string a_VendorName,
                                                           std::string a_TriggerManagerLibrary)
    : m_VendorName(std::move(a_VendorName)), m_TriggerManagerLibrary(std::move(a_TriggerManagerLibrary))
{
    // Set in the body because a base class member cannot appear in this initialiser list. The
    // manager tests this flag to pick the forwarding chassis and the vendor open.
    m_IsQorChassis = false;
}

cThirdPartyChassisIdentifier::~cThirdPartyChassisIdentifier() {}

std::string cThirdPartyChassisIdentifier::GetVendorName() const
{
    return m_VendorName;
}

std::string cThirdPartyChassisIdentifier::GetTriggerManagerLibrary() const
{
    return m_TriggerManagerLibrary;
}

bool cThirdPartyChassisIdentifier::Equals(const iChassisIdentifier& a_Other) const
{
    // typeid on a reference to a polymorphic object gives its dynamic type, so a class derived
    // from this one also compares unequal.
    if (typeid(a_Other) != typeid(*this)) {
        return false;
    }
    // Valid only after the type test above, since static_cast checks nothing at run time.
    const cThirdPartyChassisIdentifier& l_Other = static_cast<const cThirdPartyChassisIdentifier&>(a_Other);
    return BaseEquals(a_Other) && m_VendorName == l_Other.m_VendorName &&
           m_TriggerManagerLibrary == l_Other.m_TriggerManagerLibrary;
}

} // namespace nQORPXITRM_4_0_1
