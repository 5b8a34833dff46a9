// The base of the PXI query library's item classes: a library handle owned
// by value (duplicated on copy, closed on destruction), attribute reads and
// container listing. Every library failure is thrown as qorerr::Exception
// with the library's code and detail. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_ITEM_H
#define QORPXITRM_BINDINGS_QORQPXI_ITEM_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bindings/qorqpxi/QPXILibrary.h"
#include "qorapal/qorerr.h"

namespace qorqpxi {

class Item;
class Session;
class Chassis;
class Slot;
class Device;
class TriggerBridge;

// Lists of items: independent items, each with a handle of its own.
typedef std::vector<Item> ItemList;
typedef std::vector<Chassis> ChassisList;
typedef std::vector<Slot> SlotList;
typedef std::vector<Device> DeviceList;
typedef std::vector<TriggerBridge> TriggerBridgeList;

// Ownership: an item closes its handle with qorqpxi_close when destroyed,
// a handle of 0 included. A copy gets its own handle from qorqpxi_duplicate
// (0 is copied as 0 without a call). Assignment duplicates the source's
// handle first, then closes the old one, then keeps the duplicate (so
// assigning an item to itself replaces its handle by a duplicate). Moving
// hands the handle over without a library call; the moved-from item owns
// nothing and calls nothing when destroyed (Requires: it is not used
// otherwise). The library must outlive every item. No lock: an item is used
// by one thread at a time.
class Item {
public:
    // Adopts a_Handle (0 for an empty item).
    Item(QPXILibrary& a_Library, uint32_t a_Handle) noexcept;
    Item(const Item& a_Other);
    Item(Item&& a_Other) noexcept;
    Item& operator=(const Item& a_Other);
    virtual ~Item();

    // The text of a string attribute, copied before anything else is done.
    virtual std::string getStringAttribute(uint32_t a_AttributeId) const;
    virtual uint32_t getU32Attribute(uint32_t a_AttributeId) const;
    // The items of the container (see ContainerId), in library order.
    virtual ItemList getItems(uint32_t a_ContainerId) const;

    uint32_t getHandle() const noexcept { return m_Handle; }
    QPXILibrary& getLibrary() const noexcept { return *m_pLibrary; }

protected:
    // Runs a_Call(status) with a fresh status and throws as soon as the call
    // returns when the library recorded an error.
    template <class tCall>
    static auto callLibrary(tCall&& a_Call) -> decltype(a_Call(static_cast<tJsonStatus*>(nullptr)))
    {
        tJsonStatus l_Status;
        auto l_Result = std::forward<tCall>(a_Call)(&l_Status);
        qorerr::throwIfError(l_Status);
        return l_Result;
    }

    // Lists a container: the end is asked anew on every pass; each item
    // returned is wrapped, copied into the list (duplicated handle) and the
    // wrapped handle closed; the container is destroyed at the end. A
    // failing call throws at that point and the container is then not
    // destroyed.
    template <class tItem>
    std::vector<tItem> listContainer(uint32_t a_ContainerId) const;

    // The handle of the chassis (kind 1) or slot (kind 2) that holds this item.
    uint32_t openContaining(ContainingKind a_Kind) const;

private:
    QPXILibrary* m_pLibrary; // not owned; null once moved from
    uint32_t m_Handle;       // owned; 0 for an empty item
};

template <class tItem>
std::vector<tItem> Item::listContainer(uint32_t a_ContainerId) const
{
    QPXILibrary& l_Library = *m_pLibrary;
    const uint32_t l_Handle = m_Handle;
    const uint32_t l_Container = callLibrary(
        [&](tJsonStatus* a_pStatus) { return l_Library.getItemContainer(l_Handle, a_ContainerId, a_pStatus); });
    uint32_t l_Iterator =
        callLibrary([&](tJsonStatus* a_pStatus) { return l_Library.ItemIterator_begin(l_Container, a_pStatus); });
    std::vector<tItem> l_Items;
    for (;;) {
        const uint32_t l_End =
            callLibrary([&](tJsonStatus* a_pStatus) { return l_Library.ItemIterator_end(l_Container, a_pStatus); });
        if (l_Iterator == l_End) {
            break;
        }
        const uint32_t l_ItemHandle = callLibrary([&](tJsonStatus* a_pStatus) {
            return l_Library.ItemIterator_nextItem(l_Container, &l_Iterator, a_pStatus);
        });
        const tItem l_Wrapped(l_Library, l_ItemHandle);
        l_Items.push_back(l_Wrapped);
    }
    l_Library.destroyItemContainer(l_Container);
    return l_Items;
}

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_ITEM_H
