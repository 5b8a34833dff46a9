// Identifier building from the PXI query library's chassis item. Trigger
// manager core.
#include "source/BuildChassisIdentifier.h"

#include <string>

#include <boost/make_shared.hpp>

#include "bindings/qorqpxi/Slot.h"
#include "pxiHardwareDatabase/cChassisDescIni.h"
#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "qorapal/qorerr.h"
#include "source/cQorChassisIdentifier.h"
#include "source/cThirdPartyChassisIdentifier.h"

namespace nQORPXITRM_4_0_1 {

namespace {

using qorqpxi::Chassis;
using qorqpxi::Slot;
using nQorPxiDriverTools_1_0::cSlotPath;

// Turns a queried chassis into one of two identifier kinds and fills it step by step. The maker
// name, found as manufacturer or as descriptor vendor, decides the kind. For the maker's chassis,
// the description database is looked up by manufacturer and model and yields the router name and
// chassis kind; the kind then selects how the router chassis descriptor is composed. Each step
// reads fields set by the one before, so the order is fixed. Query failures travel as exceptions,
// while database failures only leave fields unset.
const char* const kMakerName = "Qor";

// The part of the descriptor before its first backslash.
std::string VendorOf(const std::string& a_Descriptor)
{
    // Without a backslash find returns npos and the whole text is the vendor: "Qor\A1" and "Qor"
    // both give "Qor".
    return a_Descriptor.substr(0, a_Descriptor.find('\\'));
}

// Whether slot 1 reports the maker; a slot whose attribute cannot be read
// (-380756) does not.
bool SlotOneIsMaker(const Chassis& a_Chassis)
{
    try {
        const Slot l_SlotOne = a_Chassis.getSystemSlot();
        return l_SlotOne.getStringAttribute(Slot::kDescriptorPart1) == kMakerName;
    } catch (const qorerr::Exception& l_Exception) {
        // Just this one code means "not the maker's"; any other failure must reach the caller
        // rather than pass as a plain no.
        if (l_Exception.code() != kQorQpxi_ErrorSlotAttributeUnavailable) {
            throw;
        }
    }
    return false;
}

// Router name and kind from the chassis description of (manufacturer,
// model); nothing is set when there is no such description.
void ApplyDescription(iChassisIdentifier& a_Identifier)
{
    tStatus l_Status;
    nQorPxiDriverTools_1_0::cPxiDeviceDbManager* l_pDatabase = nullptr;
    nQorPxiDriverTools_1_0::cPxiDeviceDbManager::getInstance(l_pDatabase, l_Status);
    nQorPxiDriverTools_1_0::iPxiDeviceIni* l_pDescription = nullptr;
    // The pointer stays null when the database could not be obtained, so the lookup is skipped and
    // the check below ends the function.
    if (l_pDatabase) {
        l_pDatabase->lookupChassisDescription(a_Identifier.m_Manufacturer, a_Identifier.m_Model, l_pDescription,
                                              l_Status);
    }
    if (l_Status.isError() || !l_pDescription) {
        return;
    }
    nQorPxiDriverTools_1_0::cChassisDescIni* l_pChassis =
        dynamic_cast<nQorPxiDriverTools_1_0::cChassisDescIni*>(l_pDescription);
    if (!l_pChassis) {
        return;
    }
    std::string l_RouterName;
    // A status of its own for the name, because the kind is read only if this one succeeded.
    tStatus l_RouterStatus;
    l_pChassis->getString("Chassis", "QorTriggerRouter", l_RouterName, l_RouterStatus);
    if (l_RouterStatus.isError()) {
        l_RouterName.clear();
    }
    // Also called with an empty name after a failed read. In that case m_ChassisKind is not
    // touched.
    a_Identifier.SetTriggerRouterName(l_RouterName);
    if (!l_RouterStatus.isError()) {
        tStatus l_KindStatus;
        int32_t l_Kind = 0;
        l_pChassis->getChassisArch(l_Kind, l_KindStatus);
        // An unreadable kind becomes 0, which RouterChassisDescriptor answers with an empty
        // descriptor.
        a_Identifier.m_ChassisKind = l_KindStatus.isError() ? 0 : static_cast<uint32_t>(l_Kind);
    }
}

// Kind 1: the slot path of the entry bridge, from the slots' paths.
std::string EntryBridgeDescriptor(const Chassis& a_Chassis)
{
    const qorqpxi::SlotList l_Slots = a_Chassis.getSlots();
    cSlotPath l_Running;
    bool l_HaveRunning = false;
    for (const Slot& l_Slot : l_Slots) {
        if (l_Slot.getU32Attribute(Slot::kEntryBridgeSkip) == 1) {
            continue;
        }
        const std::string l_Text = l_Slot.getStringAttribute(Slot::kSlotPath);
        const uint32_t l_Root = l_Slot.getU32Attribute(Slot::kRootBus);
        tStatus l_Status;
        cSlotPath l_Candidate(l_Text.c_str(), l_Status);
        // Only the low eight bits are kept: a root of 0x103 becomes 3. The root is set before the
        // comparison, so that it is already part of the candidate.
        l_Candidate.setRoot(static_cast<uint8_t>(l_Root & 0xFF));
        // The first usable slot starts the search; later ones replace it only when their path is a
        // strict tail of the current one. Paths that are equal or unrelated leave the earlier slot
        // in place, so slot order matters for those.
        if (!l_HaveRunning || l_Candidate.isStrictTailOf(l_Running)) {
            l_Running.copyFrom(l_Candidate, l_Status);
            l_HaveRunning = true;
        }
        qorerr::throwIfError(l_Status);
    }
    // Reached when there are no slots or each one is marked to be skipped.
    if (!l_HaveRunning) {
        QOR_THROW_CODE(kPXISA_ErrorInvalidParameter);
    }
    // Done once, after the loop, so that the comparisons work on whole slot paths.
    l_Running.removeFirstHop();
    std::string l_Descriptor;
    tStatus l_Status;
    l_Running.toString(l_Descriptor, l_Status);
    qorerr::throwIfError(l_Status);
    return l_Descriptor;
}

// Depends on m_ChassisKind, and for kind 4 also on manufacturer and model, being set already. A
// kind 4 chassis "Qor", "M1" with kind name "K" gives "Qor##M1##K".
std::string RouterChassisDescriptor(const Chassis& a_Chassis, const iChassisIdentifier& a_Identifier)
{
    switch (a_Identifier.m_ChassisKind) {
    case 1:
        return EntryBridgeDescriptor(a_Chassis);
    case 2:
    case 3: {
        const Slot l_SlotOne = a_Chassis.getSystemSlot();
        return l_SlotOne.getStringAttribute(Slot::kDescriptorPart1) + "##" +
               l_SlotOne.getStringAttribute(Slot::kDescriptorPart2) + "##" +
               l_SlotOne.getStringAttribute(Slot::kDescriptorPart3) + "##" +
               l_SlotOne.getStringAttribute(Slot::kDescriptorPart4);
    }
    case 4:
        return a_Identifier.m_Manufacturer + "##" + a_Identifier.m_Model + "##" +
               a_Chassis.getStringAttribute(Chassis::kKindName);
    default:
        return std::string();
    }
}

} // namespace

boost::shared_ptr<iChassisIdentifier> BuildChassisIdentifier(const Chassis& a_Chassis)
{
    const std::string l_Manufacturer = a_Chassis.getStringAttribute(Chassis::kManufacturer);
    const std::string l_Vendor = VendorOf(a_Chassis.getStringAttribute(Chassis::kDescriptor));

    boost::shared_ptr<iChassisIdentifier> l_Identifier;
    // One match is enough: manufacturer "Acme" with descriptor "Qor\A1" still counts as the
    // maker's.
    if (l_Manufacturer == kMakerName || l_Vendor == kMakerName) {
        l_Identifier = boost::make_shared<cQorChassisIdentifier>();
    } else {
        l_Identifier = boost::make_shared<cThirdPartyChassisIdentifier>(
            l_Vendor, a_Chassis.getStringAttribute(Chassis::kTriggerManagerLibrary));
    }
    l_Identifier->m_Manufacturer = l_Manufacturer;
    l_Identifier->m_Model = a_Chassis.getStringAttribute(Chassis::kModel);
    l_Identifier->m_ChassisKey = a_Chassis.getStringAttribute(Chassis::kChassisKey);
    l_Identifier->m_SlotOneIsQor = SlotOneIsMaker(a_Chassis);

    if (l_Identifier->m_IsQorChassis) {
        // Must follow the manufacturer and model assignments, its lookup keys, and precede the
        // descriptor, which switches on the kind set here.
        ApplyDescription(*l_Identifier);
        l_Identifier->SetRouterChassisDescriptor(RouterChassisDescriptor(a_Chassis, *l_Identifier));
    } else {
        l_Identifier->m_ChassisKind = 0;
    }
    return l_Identifier;
}

} // namespace nQORPXITRM_4_0_1
