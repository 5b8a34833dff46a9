// Reading the present chassis through the PXI query library binding: a
// session, its chassis, each chassis' attributes and its slots' trigger
// buses. pxitrig tool.
#include "tools/pxitrig/cChassisCatalog.h"

#include <algorithm>
#include <new>

#include "bindings/qorqpxi/Chassis.h"
#include "bindings/qorqpxi/DynamicQPXILibrary.h"
#include "bindings/qorqpxi/Session.h"
#include "bindings/qorqpxi/Slot.h"
#include "qorapal/qorerr.h"
#include "qorpxitrm.h"

namespace nPxiTrig_1_0 {

namespace {

// Builds a list of chassis records from the query library and looks chassis up in it by number or
// key. read() binds the library, opens a session, has describe() turn each chassis into a record,
// and sorts the records by number. find() searches only what the last read() left, so it finds
// nothing before a successful one. A failure on the way empties the list, so callers never see
// part of a system.
const char kMaker[] = "Qor";

// An attribute that a chassis may lack: empty then.
std::string optionalString(const qorqpxi::Chassis& a_Chassis, qorqpxi::Chassis::StringAttribute a_Attribute)
{
    // Catching here keeps one unreadable optional attribute from reaching read(), which would drop
    // every chassis.
    try {
        return a_Chassis.getStringAttribute(a_Attribute);
    } catch (const qorerr::Exception&) {
        return std::string();
    }
}

// The number, the key and the slot list are required: an exception from reading them leaves this
// function and ends the whole read().
tChassisInfo describe(const qorqpxi::Chassis& a_Chassis)
{
    tChassisInfo l_Info;
    l_Info.m_Number = a_Chassis.getU32Attribute(qorqpxi::Chassis::kChassisNumber);
    l_Info.m_Key = a_Chassis.getStringAttribute(qorqpxi::Chassis::kChassisKey);
    l_Info.m_Manufacturer = optionalString(a_Chassis, qorqpxi::Chassis::kManufacturer);
    l_Info.m_Model = optionalString(a_Chassis, qorqpxi::Chassis::kModel);
    l_Info.m_Descriptor = optionalString(a_Chassis, qorqpxi::Chassis::kDescriptor);
    // Without a backslash find() gives npos and substr() takes the whole descriptor; an empty
    // descriptor gives an empty name.
    l_Info.m_VendorName = l_Info.m_Descriptor.substr(0, l_Info.m_Descriptor.find('\\'));
    l_Info.m_VendorLibrary = optionalString(a_Chassis, qorqpxi::Chassis::kTriggerManagerLibrary);
    l_Info.m_IsMakers = l_Info.m_Manufacturer == kMaker || l_Info.m_VendorName == kMaker;
    const qorqpxi::SlotList l_Slots = a_Chassis.getSlots();
    for (const qorqpxi::Slot& l_Slot : l_Slots) {
        uint32_t l_Bus = 0;
        try {
            l_Bus = l_Slot.getU32Attribute(qorqpxi::Slot::kTriggerBus);
        } catch (const qorerr::Exception&) {
            // The slot still gets its entry, because the position in m_SlotBuses tells which slot
            // it is.
            l_Info.m_SlotBuses.push_back(0);
            continue;
        }
        const int32_t l_Number = static_cast<int32_t>(l_Bus);
        l_Info.m_SlotBuses.push_back(l_Number);
        // Slots on buses 2, 1, 0, 2 give m_SlotBuses {2, 1, 0, 2} but m_Buses {1, 2} after the
        // sort below.
        if (l_Number != 0 && std::find(l_Info.m_Buses.begin(), l_Info.m_Buses.end(), l_Number) == l_Info.m_Buses.end()) {
            l_Info.m_Buses.push_back(l_Number);
        }
    }
    std::sort(l_Info.m_Buses.begin(), l_Info.m_Buses.end());
    return l_Info;
}

} // namespace

bool cChassisCatalog::read(int32_t& a_rCode, std::string& a_rDetail)
{
    m_Chassis.clear();
    tJsonStatus l_Status;
    qorqpxi::DynamicQPXILibrary l_Library(l_Status);
    if (l_Status.isError() || !l_Library.isBound()) {
        // A library that is unbound without an error status still needs a failure code, so a fixed
        // one stands in.
        a_rCode = l_Status.isError() ? l_Status.code : kQorPxiTrm_ErrorInvalidParameter;
        a_rDetail = l_Status.detail();
        return false;
    }
    try {
        const qorqpxi::Session l_Session(l_Library);
        const qorqpxi::ChassisList l_List = l_Session.getChassis();
        for (const qorqpxi::Chassis& l_Chassis : l_List) {
            m_Chassis.push_back(describe(l_Chassis));
        }
    } catch (const qorerr::Exception& l_Exception) {
        m_Chassis.clear();
        a_rCode = l_Exception.code();
        a_rDetail = l_Exception.getDetail();
        return false;
    } catch (const std::bad_alloc&) {
        m_Chassis.clear();
        a_rCode = kQorPxiTrm_ErrorUnexpected;
        a_rDetail.clear();
        return false;
    }
    std::sort(m_Chassis.begin(), m_Chassis.end(),
              [](const tChassisInfo& a_Left, const tChassisInfo& a_Right) { return a_Left.m_Number < a_Right.m_Number; });
    a_rCode = 0;
    a_rDetail.clear();
    return true;
}

// The pointer refers into m_Chassis and is invalid after the next read(). A name that parses as a
// number is never compared with the keys.
const tChassisInfo* cChassisCatalog::find(const std::string& a_Name) const
{
    uint32_t l_Number = 0;
    const bool l_ByNumber = parseNumber(a_Name, l_Number);
    for (const tChassisInfo& l_Chassis : m_Chassis) {
        if (l_ByNumber ? l_Chassis.m_Number == l_Number : l_Chassis.m_Key == a_Name) {
            return &l_Chassis;
        }
    }
    return nullptr;
}

bool cChassisCatalog::parseNumber(const std::string& a_Name, uint32_t& a_rNumber)
{
    // Ten digits are enough for 4294967295 and keep std::stoull within range, so it cannot throw
    // here.
    if (a_Name.empty() || a_Name.size() > 10 || a_Name.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long l_Value = std::stoull(a_Name);
    // 4294967296 also has ten digits and is refused here; find() then treats it as a key.
    if (l_Value > 0xffffffffull) {
        return false;
    }
    a_rNumber = static_cast<uint32_t>(l_Value);
    return true;
}

} // namespace nPxiTrig_1_0
