// The PXI query library loaded at run time: "qorqpxi.dll" by bare name
// through the dynamic library loader, with its seventeen entry points bound
// by name. Hardware access bindings.
#ifndef QORPXITRM_BINDINGS_QORQPXI_DYNAMICQPXILIBRARY_H
#define QORPXITRM_BINDINGS_QORQPXI_DYNAMICQPXILIBRARY_H

#include <cstdint>

#include "bindings/qorqpxi/QPXILibrary.h"
#include "qorapal/tJsonStatus.h"
#include "qordynlib/qordynlib.h"

namespace qorqpxi {

// Calls go straight through the bound addresses, without checks: a binding
// whose construction failed must not be called (the manager gives it a
// throwing status, so its own construction fails first).
class DynamicQPXILibrary : public QPXILibrary {
public:
    typedef uint32_t(QORDYNLIB_CALL* tOpenPXISession)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tOpenChassisByNumber)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tOpenSlotByNumber)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tOpenDeviceByAddr)(uint32_t, const DeviceAddress*, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tOpenContainingItem)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tGetU32Attribute)(uint32_t, uint32_t, tJsonStatus*);
    typedef const char*(QORDYNLIB_CALL* tGetStringAttribute)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tGetItemContainer)(uint32_t, uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tDuplicateItemContainer)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tItemIteratorBegin)(uint32_t, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tItemIteratorNextItem)(uint32_t, uint32_t*, tJsonStatus*);
    typedef uint32_t(QORDYNLIB_CALL* tItemIteratorEnd)(uint32_t, tJsonStatus*);
    typedef void(QORDYNLIB_CALL* tDestroyItemContainer)(uint32_t);
    typedef uint32_t(QORDYNLIB_CALL* tDuplicate)(uint32_t, tJsonStatus*);
    typedef void(QORDYNLIB_CALL* tClose)(uint32_t);
    typedef uint32_t(QORDYNLIB_CALL* tWaitForSessionInvalidation)(uint32_t, uint32_t, tJsonStatus*);
    typedef void(QORDYNLIB_CALL* tCancelWaitForInvalidation)(uint32_t);

    // The file name loaded, by bare name.
    static const char* const kLibraryName; // "qorqpxi.dll"

    // Binds nothing when a_Status already holds an error. Loads the library
    // (the loader's -52005 and detail on failure) and looks the entry points
    // up in binding order with a_Status: a missing name records the loader's
    // failure and leaves it and every later address null.
    explicit DynamicQPXILibrary(tJsonStatus& a_Status);
    // Same, for a temporary status: when the binding fails, throws
    // qorerr::Exception with the status's code and detail from the
    // constructor itself, so that the module already loaded is unloaded
    // again; a member can then be built in place from a temporary status.
    explicit DynamicQPXILibrary(tJsonStatus&& a_Status);
    // Unloads the library when it was loaded.
    ~DynamicQPXILibrary() override;
    DynamicQPXILibrary(const DynamicQPXILibrary&) = delete;
    DynamicQPXILibrary& operator=(const DynamicQPXILibrary&) = delete;

    // True when the library was loaded and every entry point bound.
    bool isBound() const noexcept;

    uint32_t openPXISession(uint32_t a_Reserved, tJsonStatus* a_pStatus) override;
    uint32_t openChassisByNumber(uint32_t a_Session, uint32_t a_ChassisNumber, tJsonStatus* a_pStatus) override;
    uint32_t openSlotByNumber(uint32_t a_Chassis, uint32_t a_SlotNumber, tJsonStatus* a_pStatus) override;
    uint32_t openDeviceByAddr(uint32_t a_Session, const DeviceAddress* a_pAddress, tJsonStatus* a_pStatus) override;
    uint32_t openContainingItem(uint32_t a_Item, uint32_t a_Kind, tJsonStatus* a_pStatus) override;
    uint32_t getU32Attribute(uint32_t a_Item, uint32_t a_AttributeId, tJsonStatus* a_pStatus) override;
    const char* getStringAttribute(uint32_t a_Item, uint32_t a_AttributeId, tJsonStatus* a_pStatus) override;
    uint32_t getItemContainer(uint32_t a_Item, uint32_t a_ContainerId, tJsonStatus* a_pStatus) override;
    uint32_t duplicateItemContainer(uint32_t a_Container, tJsonStatus* a_pStatus) override;
    uint32_t ItemIterator_begin(uint32_t a_Container, tJsonStatus* a_pStatus) override;
    uint32_t ItemIterator_nextItem(uint32_t a_Container, uint32_t* a_pIterator, tJsonStatus* a_pStatus) override;
    uint32_t ItemIterator_end(uint32_t a_Container, tJsonStatus* a_pStatus) override;
    void destroyItemContainer(uint32_t a_Container) override;
    uint32_t duplicate(uint32_t a_Item, tJsonStatus* a_pStatus) override;
    void close(uint32_t a_Item) override;
    uint32_t waitForSessionInvalidation(uint32_t a_Session, uint32_t a_Value, tJsonStatus* a_pStatus) override;
    void cancelWaitForInvalidation(uint32_t a_Session) override;

private:
    void bind(tJsonStatus& a_Status) noexcept;

    qordynlib::tModule m_Module; // null when not loaded
    tOpenPXISession m_openPXISession;
    tOpenChassisByNumber m_openChassisByNumber;
    tOpenSlotByNumber m_openSlotByNumber;
    tOpenDeviceByAddr m_openDeviceByAddr;
    tOpenContainingItem m_openContainingItem;
    tGetU32Attribute m_getU32Attribute;
    tGetStringAttribute m_getStringAttribute;
    tGetItemContainer m_getItemContainer;
    tDuplicateItemContainer m_duplicateItemContainer;
    tItemIteratorBegin m_ItemIterator_begin;
    tItemIteratorNextItem m_ItemIterator_nextItem;
    tItemIteratorEnd m_ItemIterator_end;
    tDestroyItemContainer m_destroyItemContainer;
    tDuplicate m_duplicate;
    tClose m_close;
    tWaitForSessionInvalidation m_waitForSessionInvalidation;
    tCancelWaitForInvalidation m_cancelWaitForInvalidation;
};

} // namespace qorqpxi

#endif // QORPXITRM_BINDINGS_QORQPXI_DYNAMICQPXILIBRARY_H
