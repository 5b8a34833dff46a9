// Loading and binding of the PXI query library, and the calls through the
// bound entry points. Hardware access bindings.
#include "bindings/qorqpxi/DynamicQPXILibrary.h"

#include "qorapal/qorerr.h"

namespace qorqpxi {

// Loads the PXI query library at run time and forwards the interface's calls to the functions
// found in it. Construction binds once: it loads the module, then looks up seventeen names in a
// fixed order under one status. The forwarding methods do not test their pointers, so a caller has
// to check the status or isBound() before the first call. Handles, results and statuses pass
// through unchanged. The pointers are valid only while the module is loaded, which ends with the
// destructor.
const char* const DynamicQPXILibrary::kLibraryName = "qorqpxi.dll";

// All pointers start as null because bind() can return early; isBound() and the destructor then
// still read defined values. This constructor leaves a failure in the caller's status instead of
// throwing it.
DynamicQPXILibrary::DynamicQPXILibrary(tJsonStatus& a_Status)
    : m_Module(nullptr),
      m_openPXISession(nullptr),
      m_openChassisByNumber(nullptr),
      m_openSlotByNumber(nullptr),
      m_openDeviceByAddr(nullptr),
      m_openContainingItem(nullptr),
      m_getU32Attribute(nullptr),
      m_getStringAttribute(nullptr),
      m_getItemContainer(nullptr),
      m_duplicateItemContainer(nullptr),
      m_ItemIterator_begin(nullptr),
      m_ItemIterator_nextItem(nullptr),
      m_ItemIterator_end(nullptr),
      m_destroyItemContainer(nullptr),
      m_duplicate(nullptr),
      m_close(nullptr),
      m_waitForSessionInvalidation(nullptr),
      m_cancelWaitForInvalidation(nullptr)
{
    bind(a_Status);
}

// Chosen for a temporary status, which the caller could not read afterwards, so a failure is
// thrown. Inside the constructor the named parameter is an lvalue, so the delegation reaches the
// other constructor and not this one again.
DynamicQPXILibrary::DynamicQPXILibrary(tJsonStatus&& a_Status) : DynamicQPXILibrary(a_Status)
{
    // The binding is constructed once the delegated constructor returned:
    // thrown from here, its destructor runs and frees the module.
    qorerr::throwIfError(a_Status);
}

DynamicQPXILibrary::~DynamicQPXILibrary()
{
    // The module is null when the load failed or was skipped. It is set when only a name was
    // missing, so a partly bound library is unloaded as well.
    if (m_Module != nullptr) {
        qordynlib::unload(m_Module);
    }
}

void DynamicQPXILibrary::bind(tJsonStatus& a_Status) noexcept
{
    // With an error already in the status nothing is loaded, and the object stays unbound.
    if (a_Status.isError()) {
        return;
    }
    m_Module = qordynlib::load(kLibraryName, a_Status);
    if (m_Module == nullptr) {
        return;
    }
    // One status for all names: once a name is missing the loader does
    // nothing more, so that address and every later one stay null.
    m_openPXISession = qordynlib::symbolAs<tOpenPXISession>(m_Module, "qorqpxi_openPXISession", a_Status);
    m_openChassisByNumber =
        qordynlib::symbolAs<tOpenChassisByNumber>(m_Module, "qorqpxi_openChassisByNumber", a_Status);
    m_openSlotByNumber = qordynlib::symbolAs<tOpenSlotByNumber>(m_Module, "qorqpxi_openSlotByNumber", a_Status);
    m_openDeviceByAddr = qordynlib::symbolAs<tOpenDeviceByAddr>(m_Module, "qorqpxi_openDeviceByAddr", a_Status);
    m_openContainingItem =
        qordynlib::symbolAs<tOpenContainingItem>(m_Module, "qorqpxi_openContainingItem", a_Status);
    m_getU32Attribute = qordynlib::symbolAs<tGetU32Attribute>(m_Module, "qorqpxi_getU32Attribute", a_Status);
    m_getStringAttribute =
        qordynlib::symbolAs<tGetStringAttribute>(m_Module, "qorqpxi_getStringAttribute", a_Status);
    m_getItemContainer = qordynlib::symbolAs<tGetItemContainer>(m_Module, "qorqpxi_getItemContainer", a_Status);
    m_duplicateItemContainer =
        qordynlib::symbolAs<tDuplicateItemContainer>(m_Module, "qorqpxi_duplicateItemContainer", a_Status);
    m_ItemIterator_begin =
        qordynlib::symbolAs<tItemIteratorBegin>(m_Module, "qorqpxi_ItemIterator_begin", a_Status);
    m_ItemIterator_nextItem =
        qordynlib::symbolAs<tItemIteratorNextItem>(m_Module, "qorqpxi_ItemIterator_nextItem", a_Status);
    m_ItemIterator_end = qordynlib::symbolAs<tItemIteratorEnd>(m_Module, "qorqpxi_ItemIterator_end", a_Status);
    m_destroyItemContainer =
        qordynlib::symbolAs<tDestroyItemContainer>(m_Module, "qorqpxi_destroyItemContainer", a_Status);
    m_duplicate = qordynlib::symbolAs<tDuplicate>(m_Module, "qorqpxi_duplicate", a_Status);
    m_close = qordynlib::symbolAs<tClose>(m_Module, "qorqpxi_close", a_Status);
    m_waitForSessionInvalidation =
        qordynlib::symbolAs<tWaitForSessionInvalidation>(m_Module, "qorqpxi_waitForSessionInvalidation", a_Status);
    // This lookup has to stay the last one, because isBound() tests only this pointer; a new entry
    // point belongs before it.
    m_cancelWaitForInvalidation =
        qordynlib::symbolAs<tCancelWaitForInvalidation>(m_Module, "qorqpxi_cancelWaitForInvalidation", a_Status);
}

// If the eighth name is missing, for example, pointers eight to seventeen stay null, so the result
// is false although the module is loaded and seven addresses are set.
bool DynamicQPXILibrary::isBound() const noexcept
{
    // The last address is bound only when every earlier one was.
    return m_Module != nullptr && m_cancelWaitForInvalidation != nullptr;
}

uint32_t DynamicQPXILibrary::openPXISession(uint32_t a_Reserved, tJsonStatus* a_pStatus)
{
    return m_openPXISession(a_Reserved, a_pStatus);
}

uint32_t DynamicQPXILibrary::openChassisByNumber(uint32_t a_Session, uint32_t a_ChassisNumber,
                                                 tJsonStatus* a_pStatus)
{
    return m_openChassisByNumber(a_Session, a_ChassisNumber, a_pStatus);
}

uint32_t DynamicQPXILibrary::openSlotByNumber(uint32_t a_Chassis, uint32_t a_SlotNumber, tJsonStatus* a_pStatus)
{
    return m_openSlotByNumber(a_Chassis, a_SlotNumber, a_pStatus);
}

uint32_t DynamicQPXILibrary::openDeviceByAddr(uint32_t a_Session, const DeviceAddress* a_pAddress,
                                              tJsonStatus* a_pStatus)
{
    return m_openDeviceByAddr(a_Session, a_pAddress, a_pStatus);
}

// a_Kind selects which enclosing item is opened: Device passes 2 for its slot and 1 for its
// chassis.
uint32_t DynamicQPXILibrary::openContainingItem(uint32_t a_Item, uint32_t a_Kind, tJsonStatus* a_pStatus)
{
    return m_openContainingItem(a_Item, a_Kind, a_pStatus);
}

uint32_t DynamicQPXILibrary::getU32Attribute(uint32_t a_Item, uint32_t a_AttributeId, tJsonStatus* a_pStatus)
{
    return m_getU32Attribute(a_Item, a_AttributeId, a_pStatus);
}

// Hands on the library's own pointer; the text is neither copied nor freed here.
const char* DynamicQPXILibrary::getStringAttribute(uint32_t a_Item, uint32_t a_AttributeId, tJsonStatus* a_pStatus)
{
    return m_getStringAttribute(a_Item, a_AttributeId, a_pStatus);
}

// The result is a container handle, which has its own release call, destroyItemContainer, apart
// from close for items.
uint32_t DynamicQPXILibrary::getItemContainer(uint32_t a_Item, uint32_t a_ContainerId, tJsonStatus* a_pStatus)
{
    return m_getItemContainer(a_Item, a_ContainerId, a_pStatus);
}

uint32_t DynamicQPXILibrary::duplicateItemContainer(uint32_t a_Container, tJsonStatus* a_pStatus)
{
    return m_duplicateItemContainer(a_Container, a_pStatus);
}

uint32_t DynamicQPXILibrary::ItemIterator_begin(uint32_t a_Container, tJsonStatus* a_pStatus)
{
    return m_ItemIterator_begin(a_Container, a_pStatus);
}

// The iterator is passed by address, so the library can move it on between calls, while begin and
// end return theirs by value.
uint32_t DynamicQPXILibrary::ItemIterator_nextItem(uint32_t a_Container, uint32_t* a_pIterator,
                                                   tJsonStatus* a_pStatus)
{
    return m_ItemIterator_nextItem(a_Container, a_pIterator, a_pStatus);
}

uint32_t DynamicQPXILibrary::ItemIterator_end(uint32_t a_Container, tJsonStatus* a_pStatus)
{
    return m_ItemIterator_end(a_Container, a_pStatus);
}

// Has no status parameter, so the caller learns nothing of a failure; close and
// cancelWaitForInvalidation work the same way.
void DynamicQPXILibrary::destroyItemContainer(uint32_t a_Container)
{
    m_destroyItemContainer(a_Container);
}

uint32_t DynamicQPXILibrary::duplicate(uint32_t a_Item, tJsonStatus* a_pStatus)
{
    return m_duplicate(a_Item, a_pStatus);
}

void DynamicQPXILibrary::close(uint32_t a_Item)
{
    m_close(a_Item);
}

// The session given here is also what cancelWaitForInvalidation takes to name the wait it is meant
// for.
uint32_t DynamicQPXILibrary::waitForSessionInvalidation(uint32_t a_Session, uint32_t a_Value,
                                                        tJsonStatus* a_pStatus)
{
    return m_waitForSessionInvalidation(a_Session, a_Value, a_pStatus);
}

void DynamicQPXILibrary::cancelWaitForInvalidation(uint32_t a_Session)
{
    m_cancelWaitForInvalidation(a_Session);
}

} // namespace qorqpxi
