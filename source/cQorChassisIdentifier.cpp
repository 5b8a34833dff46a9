// Identifier of a chassis of the maker's own. Trigger manager core.
#include "source/cQorChassisIdentifier.h"

#include <typeinfo>
#include <utility>

namespace nQORPXITRM_4_0_1 {

cQorChassisIdentifier::cQorChassisIdentifier() : m_TriggerRouterName(), m_RouterChassisDescriptor() {}

cQorChassisIdentifier::~cQorChassisIdentifier() {}

std::string cQorChassisIdentifier::GetTriggerRouterName() const
{
    return m_TriggerRouterName;
}

std::string cQorChassisIdentifier::GetRouterChassisDescriptor() const
{
    return m_RouterChassisDescriptor;
}

void cQorChassisIdentifier::SetTriggerRouterName(std::string a_Name)
{
    m_TriggerRouterName = std::move(a_Name);
}

void cQorChassisIdentifier::SetRouterChassisDescriptor(std::string a_Descriptor)
{
    m_RouterChassisDescriptor = std::move(a_Descriptor);
}

bool cQorChassisIdentifier::Equals(const iChassisIdentifier& a_Other) const
{
    // A class derived from this one is another kind of identifier, so the
    // exact run-time class is compared, not convertibility.
    if (typeid(a_Other) != typeid(*this)) {
        return false;
    }
    const cQorChassisIdentifier& l_Other = static_cast<const cQorChassisIdentifier&>(a_Other);
    return BaseEquals(a_Other) && m_TriggerRouterName == l_Other.m_TriggerRouterName &&
           m_RouterChassisDescriptor == l_Other.m_RouterChassisDescriptor;
}

} // namespace nQORPXITRM_4_0_1
