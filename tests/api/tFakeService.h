// What the test doubles of the manager and the device database do, and the
// log of every call they receive. Service frame tests.
#ifndef QORPXITRM_TESTS_API_TFAKESERVICE_H
#define QORPXITRM_TESTS_API_TFAKESERVICE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "qorpxitrm.h"

namespace nQorTest {

// How a double ends a call.
enum tFakeOutcome {
    kFakeRecord,         // records the configured code (0 records nothing)
    kFakeThrowQorerr,    // records the configured code, then throws qorerr::Exception with m_ThrowCode
    kFakeThrowBadAlloc,  // throws std::bad_alloc
    kFakeThrowOther,     // throws a std::runtime_error
    kFakeThrowInteger    // throws an int
};

struct tFakeBehaviour {
    tFakeOutcome m_Outcome = kFakeRecord;
    int32_t m_Code = 0;
    int32_t m_ThrowCode = kQorPxiTrm_ErrorInvalidParameter;
};

struct tFakeService {
    tFakeBehaviour m_Construct;   // manager constructor
    tFakeBehaviour m_Database;    // device database constructor
    tFakeBehaviour m_Operation;   // every chassis operation
    tFakeBehaviour m_Convert;     // ConvertIdentificationFile (records into its own status)
    tFakeBehaviour m_Apply;       // ApplyStoredStaticSettings
    // Runs inside every chassis operation, before it ends.
    std::function<void()> m_DuringOperation;

    std::vector<std::string> m_Calls; // one line per call, with its arguments
    bool m_AllRecordsFresh = true;    // every record handed over was in initial state
    int m_LiveManagers = 0;
    int m_LiveDatabases = 0;
    void* m_pInstance = nullptr;      // what setInstance published

    void reset();
};

extern tFakeService g_FakeService;

} // namespace nQorTest

#endif // QORPXITRM_TESTS_API_TFAKESERVICE_H
