// The in-memory form of the storage file: one shared entry per chassis, in
// file order and then in creation order. Entries are never removed; an entry
// whose lists became empty is saved with its key alone. No locking: the
// manager uses it under the process-wide service lock. Boot-persistent
// configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERCONFIGURATION_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERCONFIGURATION_H

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorapal/tStatus.h"
#include "source/BootPersistentStorage/iBootPersistentStorage.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntry.h"
#include "source/BootPersistentStorage/iBootPersistentTriggerEntryFactory.h"

namespace nQORPXITRM_4_0_1 {

class cBootPersistentTriggerConfiguration {
public:
    // Reads the storage once and creates one entry per element of
    // "ChassisTriggerEntry". No file: empty. Every failure leaves as an
    // exception: the storage's (-52008, -52005), -52004 "jsonErrorsNotAnObject"
    // / "jsonErrorsNotAnArray" for the document, and the code an entry's
    // creation recorded (-52004, -52005, -52006); std::bad_alloc.
    cBootPersistentTriggerConfiguration(const boost::shared_ptr<iBootPersistentTriggerEntryFactory>& a_Factory,
                                        const boost::shared_ptr<iBootPersistentStorage>& a_Storage);
    virtual ~cBootPersistentTriggerConfiguration();
    cBootPersistentTriggerConfiguration(const cBootPersistentTriggerConfiguration&) = delete;
    cBootPersistentTriggerConfiguration& operator=(const cBootPersistentTriggerConfiguration&) = delete;

    // The first entry whose key equals a_ChassisID exactly (byte comparison),
    // else a new empty entry appended to the list (written at the next Save).
    // Empty when a_Status holds an error (memory: -52000).
    boost::shared_ptr<iBootPersistentTriggerEntry> GetOrCreateEntry(const char* a_ChassisID, tStatus& a_Status);

    // Writes every entry, in order, to the storage. A failure records its
    // code (-52008 when the file cannot be written, -52000 for memory);
    // the file is then unchanged and the entries keep their changes.
    void Save(tStatus& a_Status);

    // The entries, in file order and then in creation order.
    const std::vector<boost::shared_ptr<iBootPersistentTriggerEntry> >& GetEntries() const noexcept { return m_Entries; }

private:
    // Writes the file as pieces, the entries' kept prints between the
    // document's own, when the storage takes pieces and every entry keeps a
    // print; false (nothing written) otherwise. Throws as Save's steps do.
    bool SavePieces();

    boost::shared_ptr<iBootPersistentTriggerEntryFactory> m_Factory;
    boost::shared_ptr<iBootPersistentStorage> m_Storage;
    std::vector<boost::shared_ptr<iBootPersistentTriggerEntry> > m_Entries;
    tStoredText m_Head;                // the document up to its first element, stored form
    tStoredText m_Separator;           // between two elements
    tStoredText m_Tail;                // after the last element
    std::vector<tStoredText> m_Pieces; // a save's pieces, kept for their capacity
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTTRIGGERCONFIGURATION_H
