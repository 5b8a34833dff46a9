// The in-memory form of the storage file: built from it once, saved whole
// after every change. Boot-persistent configuration.
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"

#include <cstring>
#include <string>
#include <utility>

#include <boost/make_shared.hpp>

#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "qorjsonlh/cJSONUtils.h"

namespace nQORPXITRM_4_0_1 {

namespace {

using qorjsonlh::cJSONUtils;
using qorjsonlh::tArrayIterator;
using qorjsonlh::tJsonHandle;

const char* const kEntriesMember = "ChassisTriggerEntry";

} // namespace

cBootPersistentTriggerConfiguration::cBootPersistentTriggerConfiguration(
    const boost::shared_ptr<iBootPersistentTriggerEntryFactory>& a_Factory,
    const boost::shared_ptr<iBootPersistentStorage>& a_Storage)
    : m_Factory(a_Factory), m_Storage(a_Storage),
      // cJSON's formatted print of {"ChassisTriggerEntry": [entries]}: the
      // member on its own line after one tab, the elements joined by ", ".
      m_Head(boost::make_shared<const std::string>(std::string("{\r\n\t\"") + kEntriesMember + "\":\t[")),
      m_Separator(boost::make_shared<const std::string>(", ")),
      m_Tail(boost::make_shared<const std::string>("]\r\n}"))
{
    tJsonHandle l_Document;
    m_Storage->Read(l_Document);
    if (!l_Document) {
        return; // no file: nothing stored yet
    }
    cJSONUtils::assertObject(l_Document.get());
    const cJSON* l_pEntries = cJSONUtils::findMember(l_Document.get(), kEntriesMember);
    if (l_pEntries == nullptr) {
        return;
    }
    const tArrayIterator l_End = cJSONUtils::arrayEnd(l_pEntries);
    for (tArrayIterator l_It = cJSONUtils::arrayBegin(l_pEntries); l_It != l_End; ++l_It) {
        tStatus l_Status;
        m_Entries.push_back(m_Factory->CreateFromJson(*l_It, l_Status));
        qorerr::throwIfError(l_Status);
    }
}

cBootPersistentTriggerConfiguration::~cBootPersistentTriggerConfiguration()
{
    m_Entries.clear();
    m_Storage.reset();
    m_Factory.reset();
}

boost::shared_ptr<iBootPersistentTriggerEntry> cBootPersistentTriggerConfiguration::GetOrCreateEntry(
    const char* a_ChassisID, tStatus& a_Status)
{
    boost::shared_ptr<iBootPersistentTriggerEntry> l_Entry;
    if (a_Status.isError()) {
        return l_Entry;
    }
    const char* l_ChassisID = a_ChassisID != nullptr ? a_ChassisID : "";
    for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Stored : m_Entries) {
        // Chassis keys are compared byte for byte, with letter case.
        if (std::strcmp(l_Stored->GetChassisID(), l_ChassisID) == 0) {
            return l_Stored;
        }
    }
    l_Entry = m_Factory->CreateNew(l_ChassisID, a_Status);
    if (a_Status.isError()) {
        return boost::shared_ptr<iBootPersistentTriggerEntry>();
    }
    if (!QOR_CATCH_INTO(a_Status, [&] { m_Entries.push_back(l_Entry); })) {
        l_Entry.reset();
    }
    return l_Entry;
}

void cBootPersistentTriggerConfiguration::Save(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        if (SavePieces()) {
            return;
        }
        tJsonHandle l_Document = cJSONUtils::createObject();
        tJsonHandle l_Array = cJSONUtils::createArray();
        cJSON* l_pArray = l_Array.get();
        cJSONUtils::addItem(l_Document.get(), kEntriesMember, l_Array);
        for (const boost::shared_ptr<iBootPersistentTriggerEntry>& l_Entry : m_Entries) {
            tJsonHandle l_Item;
            {
                tStatus l_Status;
                l_Item.reset(l_Entry->ToJson(l_Status));
                qorerr::throwIfError(l_Status);
            }
            cJSONUtils::appendCopy(l_pArray, l_Item.get());
        }
        m_Storage->Write(l_Document);
    });
}

bool cBootPersistentTriggerConfiguration::SavePieces()
{
    if (!m_Storage->WritesPieces()) {
        return false;
    }
    // Only the entries that changed since they were last printed are
    // printed again; nothing of the text is copied.
    m_Pieces.clear();
    m_Pieces.push_back(m_Head);
    for (size_t l_Index = 0; l_Index < m_Entries.size(); ++l_Index) {
        tStatus l_Status;
        tStoredText l_Element = m_Entries[l_Index]->GetPrintedElement(l_Status);
        qorerr::throwIfError(l_Status);
        if (!l_Element) {
            m_Pieces.clear();
            return false; // an entry that keeps no print: the document is printed whole
        }
        if (l_Index > 0) {
            m_Pieces.push_back(m_Separator);
        }
        m_Pieces.push_back(std::move(l_Element));
    }
    m_Pieces.push_back(m_Tail);
    m_Storage->WritePieces(m_Pieces);
    // What the storage gave back is not needed: the prints of entries that
    // have changed since are freed now.
    m_Pieces.clear();
    return true;
}

} // namespace nQORPXITRM_4_0_1
