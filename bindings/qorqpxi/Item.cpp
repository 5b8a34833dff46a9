// Handle ownership, attribute reads and listing of the item base class.
// Hardware access bindings.
#include "bindings/qorqpxi/Item.h"

namespace qorqpxi {

namespace {

// A duplicate of a_Handle; 0 (or a moved-from item) stays 0 without a call.
uint32_t duplicateHandle(QPXILibrary* a_pLibrary, uint32_t a_Handle)
{
    if (a_pLibrary == nullptr || a_Handle == 0) {
        return 0;
    }
    tJsonStatus l_Status;
    const uint32_t l_Duplicate = a_pLibrary->duplicate(a_Handle, &l_Status);
    qorerr::throwIfError(l_Status);
    return l_Duplicate;
}

} // namespace

Item::Item(QPXILibrary& a_Library, uint32_t a_Handle) noexcept : m_pLibrary(&a_Library), m_Handle(a_Handle) {}

Item::Item(const Item& a_Other)
    : m_pLibrary(a_Other.m_pLibrary), m_Handle(duplicateHandle(a_Other.m_pLibrary, a_Other.m_Handle))
{
}

Item::Item(Item&& a_Other) noexcept : m_pLibrary(a_Other.m_pLibrary), m_Handle(a_Other.m_Handle)
{
    a_Other.m_pLibrary = nullptr;
    a_Other.m_Handle = 0;
}

Item& Item::operator=(const Item& a_Other)
{
    // Duplicate first, so that assigning an item to itself still holds a
    // live handle after the old one is closed.
    QPXILibrary* l_pLibrary = a_Other.m_pLibrary;
    const uint32_t l_NewHandle = duplicateHandle(l_pLibrary, a_Other.m_Handle);
    if (m_pLibrary != nullptr) {
        m_pLibrary->close(m_Handle);
    }
    m_pLibrary = l_pLibrary;
    m_Handle = l_NewHandle;
    return *this;
}

Item::~Item()
{
    if (m_pLibrary != nullptr) {
        m_pLibrary->close(m_Handle);
    }
}

std::string Item::getStringAttribute(uint32_t a_AttributeId) const
{
    // The status ends (and throws on failure) before the text is touched.
    const char* l_pText = callLibrary(
        [&](tJsonStatus* a_pStatus) { return m_pLibrary->getStringAttribute(m_Handle, a_AttributeId, a_pStatus); });
    return std::string(l_pText != nullptr ? l_pText : "");
}

uint32_t Item::getU32Attribute(uint32_t a_AttributeId) const
{
    return callLibrary(
        [&](tJsonStatus* a_pStatus) { return m_pLibrary->getU32Attribute(m_Handle, a_AttributeId, a_pStatus); });
}

ItemList Item::getItems(uint32_t a_ContainerId) const
{
    return listContainer<Item>(a_ContainerId);
}

uint32_t Item::openContaining(ContainingKind a_Kind) const
{
    return callLibrary(
        [&](tJsonStatus* a_pStatus) { return m_pLibrary->openContainingItem(m_Handle, a_Kind, a_pStatus); });
}

} // namespace qorqpxi
