// Creates chassis entries as shared objects, from a chassis entry object of
// the storage file or empty. Boot-persistent configuration.
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"

#include <boost/make_shared.hpp>

#include "qorapal/tCatch.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntry.h"

namespace nQORPXITRM_4_0_1 {

// Both creators hand out entries under the same contract: they start from an empty pointer, leave
// at once when a_Status already holds an error, and build the entry inside QOR_CATCH_INTO, so an
// exception becomes a status and the pointer stays empty.
cBootPersistentTriggerEntryFactory::~cBootPersistentTriggerEntryFactory()
{
}

boost::shared_ptr<iBootPersistentTriggerEntry> cBootPersistentTriggerEntryFactory::CreateFromJson(const cJSON* a_pItem,
                                                                                                 tStatus& a_Status)
{
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry;
    if (a_Status.isError()) {
        return l_Entry;
    }
    // The constructor also receives a_Status, so it can record an error and still complete. The
    // result is then a non-empty, partly read entry: test the status, not the pointer.
    QOR_CATCH_INTO(a_Status, [&] { l_Entry = boost::make_shared<cBootPersistentTriggerEntry>(a_pItem, a_Status); });
    return l_Entry;
}

boost::shared_ptr<iBootPersistentTriggerEntry> cBootPersistentTriggerEntryFactory::CreateNew(const char* a_ChassisID,
                                                                                            tStatus& a_Status)
{
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry;
    if (a_Status.isError()) {
        return l_Entry;
    }
    QOR_CATCH_INTO(a_Status, [&] { l_Entry = boost::make_shared<cBootPersistentTriggerEntry>(a_ChassisID); });
    return l_Entry;
}

} // namespace nQORPXITRM_4_0_1
