// One chassis' stored reservations and routes, with the de-duplication and
// refusal rules, and their form as a chassis entry object of the storage
// file. Boot-persistent configuration.
#include "source/BootPersistentStorage/cBootPersistentTriggerEntry.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "qorapal/qorerr.h"
#include "qorapal/tCatch.h"
#include "qorjsonlh/cJSONUtils.h"
#include "source/tRouteRules.h"

namespace nQORPXITRM_4_0_1 {

namespace {

using qorjsonlh::cJSONUtils;
using qorjsonlh::tArrayIterator;
using qorjsonlh::tJsonHandle;

// The integer member a_Name of a_pObject. A number outside the 32-bit range
// fails like any other malformed member instead of leaving the reader as
// Boost's conversion exception, which no caller of the reader expects.
int32_t readInteger(const cJSON* a_pObject, const char* a_Name)
{
    // The lookup stays outside the try, so whatever it throws passes through unchanged; only the
    // conversion's own exception is translated below.
    const cJSON* l_pMember = cJSONUtils::getMember(a_pObject, a_Name);
    try {
        // The catch names the base class of Boost's range errors, so it covers both directions:
        // 2147483648, one past the largest int32_t, ends as jsonErrorsTypeMismatch just as a value
        // below the smallest one does.
        return cJSONUtils::getInteger(l_pMember);
    } catch (const boost::numeric::bad_numeric_cast&) {
        QOR_THROW_CODE(jsonErrorsTypeMismatch);
    }
}

// Identity of a reservation is its bus and line; the label takes no part. A second client's record
// for a reserved line therefore counts as a duplicate, and a removal matches whatever label it
// carries.
bool sameLine(const tStoredReservation& a_Left, const tStoredReservation& a_Right)
{
    return a_Left.bus == a_Right.bus && a_Left.line == a_Right.line;
}

// Identity of a route for removal is its destination alone: source and mode are ignored, since a
// destination line is stored with at most one route by LoadJson and AddRoute.
bool sameDestination(const tStoredRoute& a_Left, const tStoredRoute& a_Right)
{
    return a_Left.destinationBus == a_Right.destinationBus && a_Left.destinationLine == a_Right.destinationLine;
}

// Linear scan in list order, with the caller's predicate deciding what counts as equal instead of
// a comparison of whole records.
template <class tRecord, class tSame>
bool containsRecord(const std::vector<tRecord>& a_List, const tRecord& a_Record, tSame a_Same)
{
    for (const tRecord& l_Stored : a_List) {
        if (a_Same(l_Stored, a_Record)) {
            return true;
        }
    }
    return false;
}

// Erases the first match and leaves the order of the rest intact. A record that is not in the list
// is no error; the list simply stays as it was.
template <class tRecord, class tSame>
void removeFirstRecord(std::vector<tRecord>& a_List, const tRecord& a_Record, tSame a_Same)
{
    for (typename std::vector<tRecord>::iterator l_It = a_List.begin(); l_It != a_List.end(); ++l_It) {
        if (a_Same(*l_It, a_Record)) {
            a_List.erase(l_It);
            // The erase invalidated the loop's iterator, so the scan has to end here.
            return;
        }
    }
}

// {"Bus": bus, "Line": line} added to a_pObject under a_Name.
void addBusLine(cJSON* a_pObject, const char* a_Name, int32_t a_Bus, int32_t a_Line)
{
    tJsonHandle l_Point = cJSONUtils::createObject();
    cJSONUtils::addInteger(l_Point.get(), "Bus", a_Bus);
    cJSONUtils::addInteger(l_Point.get(), "Line", a_Line);
    cJSONUtils::addItem(a_pObject, a_Name, l_Point);
}

} // namespace

// A new entry with no reservations or routes. A null key is stored as the empty string, as
// GetOrCreateEntry does for its lookup.
cBootPersistentTriggerEntry::cBootPersistentTriggerEntry(const char* a_ChassisID)
    : m_ChassisID(a_ChassisID != nullptr ? a_ChassisID : "")
{
}

// Builds the entry from one element of the stored array. Failures go into a_Status rather than out
// of the constructor, so the object exists even then, possibly holding the records read before the
// failure; the caller must check the status before using it.
cBootPersistentTriggerEntry::cBootPersistentTriggerEntry(const cJSON* a_pItem, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_pItem == nullptr) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorInvalidParameter);
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] { LoadJson(a_pItem); });
}

cBootPersistentTriggerEntry::~cBootPersistentTriggerEntry()
{
}

// Fills the lists by the same duplicate and mode rules as the Add methods, but a record that
// breaks them is skipped instead of failing the load. A malformed member, by contrast, throws and
// ends it.
void cBootPersistentTriggerEntry::LoadJson(const cJSON* a_pItem)
{
    m_Printed.reset();
    cJSONUtils::assertObject(a_pItem);
    m_ChassisID = cJSONUtils::getString(cJSONUtils::getMember(a_pItem, "ChassisID"));

    const cJSON* l_pReservations = cJSONUtils::findMember(a_pItem, "Reservations");
    // ToJson leaves out an empty list, so a missing member means no reservations and is not an
    // error.
    if (l_pReservations != nullptr) {
        const tArrayIterator l_End = cJSONUtils::arrayEnd(l_pReservations);
        for (tArrayIterator l_It = cJSONUtils::arrayBegin(l_pReservations); l_It != l_End; ++l_It) {
            const cJSON* l_pElement = *l_It;
            tStoredReservation l_Reservation;
            l_Reservation.clientLabel = cJSONUtils::getString(cJSONUtils::getMember(l_pElement, "ClientLabel"));
            l_Reservation.line = readInteger(l_pElement, "Line");
            l_Reservation.bus = readInteger(l_pElement, "Bus");
            if (!containsRecord(m_Reservations, l_Reservation, sameLine)) {
                m_Reservations.push_back(l_Reservation);
            }
        }
    }

    const cJSON* l_pRoutes = cJSONUtils::findMember(a_pItem, "Routes");
    if (l_pRoutes != nullptr) {
        const tArrayIterator l_End = cJSONUtils::arrayEnd(l_pRoutes);
        for (tArrayIterator l_It = cJSONUtils::arrayBegin(l_pRoutes); l_It != l_End; ++l_It) {
            const cJSON* l_pElement = *l_It;
            tStoredRoute l_Route;
            l_Route.routeMode = readInteger(l_pElement, "Flag");
            // The mode is read and tested before the two end points, so a route with an unstorable
            // mode is dropped without its Source and Destination being looked at.
            if (CheckStorableRouteMode(l_Route.routeMode) != 0) {
                continue;
            }
            const cJSON* l_pSource = cJSONUtils::getMember(l_pElement, "Source");
            const cJSON* l_pDestination = cJSONUtils::getMember(l_pElement, "Destination");
            l_Route.sourceLine = readInteger(l_pSource, "Line");
            l_Route.sourceBus = readInteger(l_pSource, "Bus");
            l_Route.destinationLine = readInteger(l_pDestination, "Line");
            l_Route.destinationBus = readInteger(l_pDestination, "Bus");
            // Tested against the routes accepted so far, so of two routes to one destination the
            // earlier in the file stays, even when their sources differ.
            if (CheckStoredDestinationUnrouted(m_Routes, l_Route.destinationBus, l_Route.destinationLine) == 0) {
                m_Routes.push_back(l_Route);
            }
        }
    }
}

const char* cBootPersistentTriggerEntry::GetChassisID() const
{
    return m_ChassisID.c_str();
}

// Builds a fresh object from the current lists on each call. The caller owns the returned object
// and must free it; null comes with an error in a_Status.
cJSON* cBootPersistentTriggerEntry::ToJson(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return nullptr;
    }
    tJsonHandle l_Entry;
    const bool l_Built = QOR_CATCH_INTO(a_Status, [&] {
        l_Entry = cJSONUtils::createObject();
        cJSONUtils::addString(l_Entry.get(), "ChassisID", m_ChassisID);
        // An empty list gets no member at all, so an entry without settings is written with its
        // key alone.
        if (!m_Reservations.empty()) {
            tJsonHandle l_Reservations = cJSONUtils::createArray();
            for (const tStoredReservation& l_Reservation : m_Reservations) {
                tJsonHandle l_Item = cJSONUtils::createObject();
                cJSONUtils::addString(l_Item.get(), "ClientLabel", l_Reservation.clientLabel);
                cJSONUtils::addInteger(l_Item.get(), "Bus", l_Reservation.bus);
                cJSONUtils::addInteger(l_Item.get(), "Line", l_Reservation.line);
                cJSONUtils::appendItem(l_Reservations.get(), l_Item);
            }
            cJSONUtils::addItem(l_Entry.get(), "Reservations", l_Reservations);
        }
        if (!m_Routes.empty()) {
            tJsonHandle l_Routes = cJSONUtils::createArray();
            for (const tStoredRoute& l_Route : m_Routes) {
                tJsonHandle l_Item = cJSONUtils::createObject();
                addBusLine(l_Item.get(), "Source", l_Route.sourceBus, l_Route.sourceLine);
                addBusLine(l_Item.get(), "Destination", l_Route.destinationBus, l_Route.destinationLine);
                cJSONUtils::addInteger(l_Item.get(), "Flag", l_Route.routeMode);
                cJSONUtils::appendItem(l_Routes.get(), l_Item);
            }
            cJSONUtils::addItem(l_Entry.get(), "Routes", l_Routes);
        }
    });
    // Ownership leaves the handle only on success; after a failure the handle frees the partly
    // built object.
    return l_Built ? l_Entry.release() : nullptr;
}

bool cBootPersistentTriggerEntry::HasSettings() const
{
    return !m_Reservations.empty() || !m_Routes.empty();
}

// The reference is to the live list, so a later add, remove, clear or restore changes what the
// caller sees and can invalidate its iterators.
const std::vector<tStoredReservation>& cBootPersistentTriggerEntry::GetReservations() const
{
    return m_Reservations;
}

void cBootPersistentTriggerEntry::AddReservation(const tStoredReservation& a_Reservation, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    // Dropped before the list is touched, so no path can leave a print that disagrees with the
    // list. After a refusal this costs just one needless reprint.
    m_Printed.reset();
    if (containsRecord(m_Reservations, a_Reservation, sameLine)) {
        QOR_SET_STATUS(a_Status, kPXISA_ErrorLineAlreadyReserved);
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] { m_Reservations.push_back(a_Reservation); });
}

void cBootPersistentTriggerEntry::AddReservations(const std::vector<tStoredReservation>& a_Reservations,
                                                  int32_t* a_pAddedCount, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    int32_t l_Added = 0;
    if (a_pAddedCount != nullptr) {
        *a_pAddedCount = 0;
    }
    m_Printed.reset();
    QOR_CATCH_INTO(a_Status, [&] {
        // Copied before the first change, so running out of memory here leaves the list untouched,
        // and the way back is a swap that needs no memory.
        std::vector<tStoredReservation> l_Saved(m_Reservations);
        for (const tStoredReservation& l_Reservation : a_Reservations) {
            AddReservation(l_Reservation, a_Status);
            if (a_Status.isError()) {
                // All or nothing: none of this call's records stay.
                m_Reservations.swap(l_Saved);
                return;
            }
            ++l_Added;
            if (a_pAddedCount != nullptr) {
                *a_pAddedCount = l_Added;
            }
        }
        // Once every record is in, the count is set to -1, which sets success apart from any index
        // of a refused record.
        if (a_pAddedCount != nullptr) {
            *a_pAddedCount = -1;
        }
    });
}

void cBootPersistentTriggerEntry::RemoveReservation(const tStoredReservation& a_Reservation, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    m_Printed.reset();
    removeFirstRecord(m_Reservations, a_Reservation, sameLine);
}

const std::vector<tStoredRoute>& cBootPersistentTriggerEntry::GetRoutes() const
{
    return m_Routes;
}

void cBootPersistentTriggerEntry::AddRoute(const tStoredRoute& a_Route, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    m_Printed.reset();
    // The mode is checked first, and the destination only when the mode passed, so a_Status
    // receives the first refusal alone.
    if (!QOR_RECORD_REFUSAL(a_Status, CheckStorableRouteMode(a_Route.routeMode)) ||
        !QOR_RECORD_REFUSAL(a_Status,
                            CheckStoredDestinationUnrouted(m_Routes, a_Route.destinationBus, a_Route.destinationLine))) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] { m_Routes.push_back(a_Route); });
}

void cBootPersistentTriggerEntry::RemoveRoute(const tStoredRoute& a_Route, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    m_Printed.reset();
    removeFirstRecord(m_Routes, a_Route, sameDestination);
}

// Empties both lists but returns the number of reservations only: with 3 reservations and 2 routes
// the result is 3. With an error already in a_Status nothing is cleared and the result is 0.
int32_t cBootPersistentTriggerEntry::Clear(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return 0;
    }
    m_Printed.reset();
    const int32_t l_Count = static_cast<int32_t>(m_Reservations.size());
    m_Reservations.clear();
    m_Routes.clear();
    return l_Count;
}

// Swaps instead of copying, so it cannot fail; the caller's vectors receive the lists held until
// now. No duplicate or mode rule is applied, so the lists passed must already satisfy them.
void cBootPersistentTriggerEntry::RestoreSettings(std::vector<tStoredReservation>& a_rReservations,
                                                  std::vector<tStoredRoute>& a_rRoutes) noexcept
{
    m_Reservations.swap(a_rReservations);
    m_Routes.swap(a_rRoutes);
    m_Printed.reset();
}

// Prints on the first call after a change and hands out the same shared text until the next one. A
// holder of an earlier print keeps it valid, because a change only drops this entry's reference.
tStoredText cBootPersistentTriggerEntry::GetPrintedElement(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return tStoredText();
    }
    if (!m_Printed) {
        tJsonHandle l_Object(ToJson(a_Status));
        if (!l_Object) {
            return tStoredText();
        }
        QOR_CATCH_INTO(a_Status, [&] {
            // Printed alone, the object's lines carry the indentation of
            // the top level; inside the file's array they stand two levels
            // deeper. Every line feed of the print ends a line of the layout
            // (a line feed inside a text is printed as an escape), and is
            // stored as CR LF: the print is made once, in its stored form.
            const std::string l_Text = cJSONUtils::print(l_Object.get());
            std::string l_Element;
            size_t l_LineFeeds = 0;
            for (const char l_Char : l_Text) {
                l_LineFeeds += l_Char == '\n' ? 1 : 0;
            }
            // Each line feed becomes four characters, CR LF and two tabs, a growth of three. A
            // 21-character print with 2 line feeds needs 21 + 3 * 2 = 27, so the appends below do
            // not reallocate.
            l_Element.reserve(l_Text.size() + 3 * l_LineFeeds);
            size_t l_Start = 0;
            for (size_t l_End = l_Text.find('\n'); l_End != std::string::npos; l_End = l_Text.find('\n', l_Start)) {
                l_Element.append(l_Text, l_Start, l_End - l_Start);
                l_Element += "\r\n\t\t";
                l_Start = l_End + 1;
            }
            // The rest after the last line feed, normally the closing brace.
            l_Element.append(l_Text, l_Start, std::string::npos);
            // Assigned only when the text is complete, so a failure on the way leaves m_Printed
            // empty and the next call tries again.
            m_Printed = boost::make_shared<const std::string>(std::move(l_Element));
        });
    }
    return m_Printed;
}

} // namespace nQORPXITRM_4_0_1
