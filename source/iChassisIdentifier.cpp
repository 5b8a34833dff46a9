// What every chassis identifier holds, and the refusal of the operations
// that a kind of identifier does not support. Trigger manager core.
#include "source/iChassisIdentifier.h"

#include "qorapal/qorerr.h"

namespace nQORPXITRM_4_0_1 {

// Starts as an own chassis of kind 0 with empty texts, so whoever builds an identifier for another
// vendor's chassis must set m_IsQorChassis to false; session recovery and the start-up settings
// branch on that flag.
iChassisIdentifier::iChassisIdentifier()
    : m_Manufacturer(), m_Model(), m_ChassisKind(0), m_SlotOneIsQor(false), m_IsQorChassis(true), m_ChassisKey()
{
}

iChassisIdentifier::~iChassisIdentifier() {}

std::string iChassisIdentifier::GetTriggerRouterName() const
{
    // Throwing keeps a caller from taking an empty name for a real one; no return is needed after
    // it.
    QOR_THROW_CODE(kPXISA_ErrorUnsupported);
}

std::string iChassisIdentifier::GetRouterChassisDescriptor() const
{
    QOR_THROW_CODE(kPXISA_ErrorUnsupported);
}

std::string iChassisIdentifier::GetVendorName() const
{
    QOR_THROW_CODE(kPXISA_ErrorUnsupported);
}

std::string iChassisIdentifier::GetTriggerManagerLibrary() const
{
    QOR_THROW_CODE(kPXISA_ErrorUnsupported);
}

void iChassisIdentifier::SetTriggerRouterName(std::string)
{
    // The text passed in is dropped, so call this only on a kind that overrides it.
    QOR_THROW_CODE(kPXISA_ErrorUnsupported);
}

void iChassisIdentifier::SetRouterChassisDescriptor(std::string)
{
    QOR_THROW_CODE(kPXISA_ErrorUnsupported);
}

bool iChassisIdentifier::Equals(const iChassisIdentifier& a_Other) const
{
    return BaseEquals(a_Other);
}

bool iChassisIdentifier::BaseEquals(const iChassisIdentifier& a_Other) const
{
    // Two chassis of one maker and model still differ when their keys do. A field added to the
    // base must be added here too, or Equals ignores it.
    return m_Manufacturer == a_Other.m_Manufacturer && m_Model == a_Other.m_Model &&
           m_ChassisKind == a_Other.m_ChassisKind && m_SlotOneIsQor == a_Other.m_SlotOneIsQor &&
           m_IsQorChassis == a_Other.m_IsQorChassis && m_ChassisKey == a_Other.m_ChassisKey;
}

} // namespace nQORPXITRM_4_0_1
