// Test support of the chassis classes: a storage that keeps the stored
// settings in memory and counts its writes, and a configuration built on it.
#ifndef QORPXITRM_TESTS_SOURCE_TOWNCHASSISTESTSUPPORT_H
#define QORPXITRM_TESTS_SOURCE_TOWNCHASSISTESTSUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cjson/cJSON.h>

#include "qorapal/qorerr.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerConfiguration.h"
#include "source/BootPersistentStorage/cBootPersistentTriggerEntryFactory.h"
#include "source/BootPersistentStorage/iBootPersistentStorage.h"
#include "source/BootPersistentStorage/tStoredReservation.h"
#include "source/BootPersistentStorage/tStoredRoute.h"

namespace nQorTest {

// Keeps the last written document as text; can be told to fail its writes.
class tMemoryStorage : public nQORPXITRM_4_0_1::iBootPersistentStorage {
public:
    // Writes succeed until a test sets m_FailWrites.
    tMemoryStorage() : m_Writes(0), m_FailWrites(false) {}

    void Write(const qorjsonlh::tJsonHandle& a_Document) override
    {
        // Counted before the failure check, so m_Writes includes attempts that throw.
        ++m_Writes;
        if (m_FailWrites) {
            // The throw comes before m_Text is touched, so a failed write leaves the last good
            // document in place, which tests can compare against.
            QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
        }
        // cJSON allocates the returned text and the caller has to free it, hence the copy into
        // m_Text and the cJSON_free below. A null result, when printing fails, is stored as an
        // empty text.
        char* l_pText = cJSON_PrintUnformatted(a_Document.get());
        m_Text = l_pText != nullptr ? l_pText : "";
        cJSON_free(l_pText);
    }

    // The handle is left as it came, so text written here is not read back through the storage.
    void Read(qorjsonlh::tJsonHandle&) override {}
    // Becomes true with the first successful write that leaves a text.
    bool Exists() override { return !m_Text.empty(); }

    uint32_t m_Writes;   // Write calls so far
    bool m_FailWrites;   // Write throws -52008
    std::string m_Text;  // the last document written
};

// A configuration over a fresh memory storage.
struct tMemoryConfiguration {
    tMemoryConfiguration()
        : m_Storage(boost::make_shared<tMemoryStorage>()),
          m_Configuration(boost::make_shared<nQORPXITRM_4_0_1::cBootPersistentTriggerEntryFactory>(), m_Storage)
    {
    }

    // Must stay declared before m_Configuration: members are initialized in declaration order, and
    // the configuration is given this pointer.
    boost::shared_ptr<tMemoryStorage> m_Storage;
    nQORPXITRM_4_0_1::cBootPersistentTriggerConfiguration m_Configuration;
};

inline nQORPXITRM_4_0_1::tStoredReservation storedReservation(const std::string& a_Label, int32_t a_Bus,
                                                              int32_t a_Line)
{
    nQORPXITRM_4_0_1::tStoredReservation l_Record;
    l_Record.clientLabel = a_Label;
    l_Record.bus = a_Bus;
    l_Record.line = a_Line;
    return l_Record;
}

// The default route mode 0 is the one the tests expect StoreRoute to accept.
inline nQORPXITRM_4_0_1::tStoredRoute storedRoute(int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                                                  int32_t a_DestinationLine, int32_t a_RouteMode = 0)
{
    nQORPXITRM_4_0_1::tStoredRoute l_Route;
    l_Route.sourceBus = a_SourceBus;
    l_Route.sourceLine = a_SourceLine;
    l_Route.destinationBus = a_DestinationBus;
    l_Route.destinationLine = a_DestinationLine;
    l_Route.routeMode = a_RouteMode;
    return l_Route;
}

// Printable forms, for comparing record lists.
inline std::string describe(const std::vector<nQORPXITRM_4_0_1::tStoredReservation>& a_Records)
{
    // Records are joined in list order without separators, so comparisons also check order: two
    // records give "[B 2/5][A 1/0]", an empty list gives "".
    std::string l_Text;
    for (const nQORPXITRM_4_0_1::tStoredReservation& l_Record : a_Records) {
        l_Text += "[" + l_Record.clientLabel + " " + std::to_string(l_Record.bus) + "/" +
                  std::to_string(l_Record.line) + "]";
    }
    return l_Text;
}

inline std::string describe(const std::vector<nQORPXITRM_4_0_1::tStoredRoute>& a_Routes)
{
    // The mode is part of the text, for example "[1/0->2/0 m0]".
    std::string l_Text;
    for (const nQORPXITRM_4_0_1::tStoredRoute& l_Route : a_Routes) {
        l_Text += "[" + std::to_string(l_Route.sourceBus) + "/" + std::to_string(l_Route.sourceLine) + "->" +
                  std::to_string(l_Route.destinationBus) + "/" + std::to_string(l_Route.destinationLine) + " m" +
                  std::to_string(l_Route.routeMode) + "]";
    }
    return l_Text;
}

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SOURCE_TOWNCHASSISTESTSUPPORT_H
