// Creates cBootPersistentTriggerEntry objects as shared entries.
// Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERENTRYFACTORY_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERENTRYFACTORY_H

#include "source/BootPersistentStorage/iBootPersistentTriggerEntryFactory.h"

namespace nQORPXITRM_4_0_1 {

// Hides the concrete entry class behind the factory interface, so callers hold only shared
// interface pointers. It declares no data of its own; each call depends just on its arguments, and
// errors travel through the caller's a_Status.
class cBootPersistentTriggerEntryFactory : public iBootPersistentTriggerEntryFactory {
public:
    ~cBootPersistentTriggerEntryFactory() override;

    boost::shared_ptr<iBootPersistentTriggerEntry> CreateFromJson(const cJSON* a_pItem, tStatus& a_Status) override;
    boost::shared_ptr<iBootPersistentTriggerEntry> CreateNew(const char* a_ChassisID, tStatus& a_Status) override;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERENTRYFACTORY_H
