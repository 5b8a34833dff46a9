// The in-memory form of the storage file: built from it once, saved whole
// after every change. Boot-persistent configuration.
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"

#include <cstring>
#include <string>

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
    : m_Factory(a_Factory), m_Storage(a_Storage)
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
        if (SavePrinted()) {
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

bool cBootPersistentTriggerConfiguration::SavePrinted()
{
    if (!m_Storage->WritesPrinted()) {
        return false;
    }
    // cJSON's formatted print of {"ChassisTriggerEntry": [entries]}: the
    // member on its own line after one tab, the elements joined by ", ".
    // Only the entries that changed since they were last printed are
    // printed again.
    // Two passes: the first prints what changed and sums the sizes, so that
    // the text is assembled in one block of its final size.
    const char* const kHead = "{\n\t\"";
    const char* const kMemberEnd = "\":\t[";
    const char* const kSeparator = ", ";
    const char* const kTail = "]\n}";
    size_t l_Size = std::strlen(kHead) + std::strlen(kEntriesMember) + std::strlen(kMemberEnd) + std::strlen(kTail);
    for (size_t l_Index = 0; l_Index < m_Entries.size(); ++l_Index) {
        const std::string* l_pElement = nullptr;
        {
            tStatus l_Status;
            l_pElement = m_Entries[l_Index]->GetPrintedElement(l_Status);
            qorerr::throwIfError(l_Status);
        }
        if (l_pElement == nullptr) {
            return false; // an entry that keeps no print: the document is printed whole
        }
        l_Size += l_pElement->size() + (l_Index > 0 ? std::strlen(kSeparator) : 0);
    }
    std::string l_Printed;
    l_Printed.reserve(l_Size);
    l_Printed += kHead;
    l_Printed += kEntriesMember;
    l_Printed += kMemberEnd;
    for (size_t l_Index = 0; l_Index < m_Entries.size(); ++l_Index) {
        tStatus l_Status; // the print is kept from the first pass
        const std::string* const l_pElement = m_Entries[l_Index]->GetPrintedElement(l_Status);
        qorerr::throwIfError(l_Status);
        if (l_pElement == nullptr) {
            return false;
        }
        if (l_Index > 0) {
            l_Printed += kSeparator;
        }
        l_Printed += *l_pElement;
    }
    l_Printed += kTail;
    m_Storage->WritePrinted(l_Printed);
    return true;
}

} // namespace nQORPXITRM_4_0_1
