// The interface that creates chassis entries, from a chassis entry object of
// the storage file or empty. Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTTRIGGERENTRYFACTORY_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTTRIGGERENTRYFACTORY_H

#include <boost/shared_ptr.hpp>
#include <cjson/cJSON.h>

#include "qorapal/tStatus.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"

namespace nQORPXITRM_4_0_1 {

class iBootPersistentTriggerEntryFactory {
public:
    virtual ~iBootPersistentTriggerEntryFactory() {}

    // An entry read from a_pItem. A failure is recorded in a_Status (null
    // item -52005, wrong type -52004, missing member -52006, memory -52000);
    // the entry holds what was read before it. Empty when a_Status already
    // holds an error or the entry could not be allocated.
    virtual boost::shared_ptr<iBootPersistentTriggerEntry> CreateFromJson(const cJSON* a_pItem, tStatus& a_Status) = 0;

    // An entry with the key and no records; empty when a_Status already holds
    // an error or memory ran out (-52000).
    virtual boost::shared_ptr<iBootPersistentTriggerEntry> CreateNew(const char* a_ChassisID, tStatus& a_Status) = 0;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_IBOOTPERSISTENTTRIGGERENTRYFACTORY_H
