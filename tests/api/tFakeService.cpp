// The test doubles of the manager and the device database: they log each
// call with its arguments, check that the record they get is fresh, and
// record or throw as the test configured. Service frame tests.
#include "tFakeService.h"

#include <new>
#include <stdexcept>

#include "pxiHardwareDatabase/cPxiDeviceDbManager.h"
#include "qorapal/qorerr.h"
#include "source/cTriggerManagerCache.h"

namespace nQorTest {

// Shared state behind all the doubles below. A test sets the behaviours here, runs the service
// code, then reads back the call list, the freshness flag and the counts of live objects. Since it
// is one global, anything left from an earlier test stays until reset().
tFakeService g_FakeService;

// Assigns a newly constructed object, which drops the calls, behaviours, hook, counts and
// registered instance together. Doubles still alive at this point would later lower counts that no
// longer include them, so they should be destroyed first.
void tFakeService::reset()
{
    *this = tFakeService();
}

namespace {

// A record is fresh when it has its expected size and carries no code, text or line. For the text
// fields the first character is enough, since a C string that starts with its terminator is empty.
bool isFresh(const tStatus& a_Status)
{
    return a_Status.structSize == 164 && a_Status.code == 0 && a_Status.component[0] == '\0' &&
           a_Status.file[0] == '\0' && a_Status.line == 0 && a_Status.extension[0] == 0;
}

// Plays out a configured result. The code is written before the outcome is chosen, so a behaviour
// can fill the record and throw as well, letting a test see which of the two the caller reports.
void finish(const tFakeBehaviour& a_Behaviour, tStatus& a_Status)
{
    if (a_Behaviour.m_Code != 0) {
        a_Status.set(a_Behaviour.m_Code, QOR_COMPONENT, "fake.cpp", 1);
    }
    switch (a_Behaviour.m_Outcome) {
    case kFakeRecord: break;
    case kFakeThrowQorerr: QOR_THROW(a_Behaviour.m_ThrowCode, "kFake");
    case kFakeThrowBadAlloc: throw std::bad_alloc();
    case kFakeThrowOther: throw std::runtime_error("fake");
    // An integer does not derive from std::exception, so only a catch-all handler, or one for int,
    // stops it.
    case kFakeThrowInteger: throw 42;
    }
}

// Common path of the manager's operations that take a record: log, check freshness, run the hook,
// then produce the result. The call is logged first so that it is on the list even when the hook
// or the result throws.
void operation(const std::string& a_Call, tStatus& a_Status)
{
    g_FakeService.m_Calls.push_back(a_Call);
    // Must come before finish(), which may fill the record. One stale record keeps the flag false
    // for all later calls until reset().
    g_FakeService.m_AllRecordsFresh = g_FakeService.m_AllRecordsFresh && isFresh(a_Status);
    // Lets a test act while the operation is still in progress, for example to look at the state
    // or make another call at that moment.
    if (g_FakeService.m_DuringOperation) {
        g_FakeService.m_DuringOperation();
    }
    finish(g_FakeService.m_Operation, a_Status);
}

// The quotes keep a null pointer apart from a label whose text is the word null.
std::string text(const char* a_pText)
{
    return a_pText != nullptr ? "\"" + std::string(a_pText) + "\"" : "null";
}

// Addresses differ from run to run, so only the presence of a pointer goes into the log and
// expected strings stay constant.
std::string pointer(const void* a_pAddress)
{
    return a_pAddress != nullptr ? "p" : "null";
}

} // namespace

} // namespace nQorTest

using nQorTest::g_FakeService;
using std::to_string;

namespace nQORPXITRM_4_0_1 {

cTriggerManagerCache::cTriggerManagerCache(tStatus& a_Status)
{
    g_FakeService.m_Calls.push_back("cTriggerManagerCache");
    g_FakeService.m_AllRecordsFresh = g_FakeService.m_AllRecordsFresh && nQorTest::isFresh(a_Status);
    nQorTest::finish(g_FakeService.m_Construct, a_Status);
    // Counted only after finish() has returned. If it throws, the object never comes into being
    // and its destructor does not run, so counting earlier would leave the number one too high. A
    // failure that is merely recorded still yields a live object.
    ++g_FakeService.m_LiveManagers;
}

cTriggerManagerCache::~cTriggerManagerCache()
{
    g_FakeService.m_Calls.push_back("~cTriggerManagerCache");
    --g_FakeService.m_LiveManagers;
}

// Logs in the form OpenChassis(1,"client",p). The handle is not written, so a caller's variable
// keeps its value even when the call succeeds.
void cTriggerManagerCache::OpenChassis(uint32_t a_ChassisNumber, const char* a_ClientLabel, uint32_t* a_pHandle,
                                       tStatus& a_Status)
{
    nQorTest::operation("OpenChassis(" + to_string(a_ChassisNumber) + "," + nQorTest::text(a_ClientLabel) + "," +
                            nQorTest::pointer(a_pHandle) + ")",
                        a_Status);
}

void cTriggerManagerCache::OpenChassisById(const char* a_ChassisId, const char* a_ClientLabel, uint32_t* a_pHandle,
                                           uint32_t a_Options, tStatus& a_Status)
{
    nQorTest::operation("OpenChassisById(" + nQorTest::text(a_ChassisId) + "," + nQorTest::text(a_ClientLabel) + "," +
                            nQorTest::pointer(a_pHandle) + "," + to_string(a_Options) + ")",
                        a_Status);
}

void cTriggerManagerCache::CloseChassis(uint32_t a_Handle, tStatus& a_Status)
{
    nQorTest::operation("CloseChassis(" + to_string(a_Handle) + ")", a_Status);
}

void cTriggerManagerCache::SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve,
                                          tStatus& a_Status)
{
    nQorTest::operation("SetReservation(" + to_string(a_Handle) + "," + to_string(a_Bus) + "," + to_string(a_Line) +
                            "," + to_string(a_Reserve) + ")",
                        a_Status);
}

// The arrays are logged by presence alone and their elements are not read, so a test may pass a
// count that does not match them.
void cTriggerManagerCache::SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses,
                                                  const int32_t* a_pLines, int32_t* a_pFailedIndex, tStatus& a_Status)
{
    nQorTest::operation("SetReservationMultiple(" + to_string(a_Handle) + "," + to_string(a_Count) + "," +
                            nQorTest::pointer(a_pBuses) + "," + nQorTest::pointer(a_pLines) + "," +
                            nQorTest::pointer(a_pFailedIndex) + ")",
                        a_Status);
}

void cTriggerManagerCache::SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                    int32_t a_DestinationBus, int32_t a_DestinationLine, int32_t a_RouteFlag,
                                    tStatus& a_Status)
{
    nQorTest::operation("SetRoute(" + to_string(a_Handle) + "," + to_string(a_SourceBus) + "," +
                            to_string(a_SourceLine) + "," + to_string(a_DestinationBus) + "," +
                            to_string(a_DestinationLine) + "," + to_string(a_RouteFlag) + ")",
                        a_Status);
}

// The log puts the destination first, then the word record, then the source, unlike the parameter
// order. Source 2,3 and destination 4,5 on handle 1 give ClearRoute(1,4,5,record,2,3), and
// expected strings must follow that form.
void cTriggerManagerCache::ClearRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                                      int32_t a_DestinationBus, int32_t a_DestinationLine, tStatus& a_Status)
{
    nQorTest::operation("ClearRoute(" + to_string(a_Handle) + "," + to_string(a_DestinationBus) + "," +
                            to_string(a_DestinationLine) + ",record," + to_string(a_SourceBus) + "," +
                            to_string(a_SourceLine) + ")",
                        a_Status);
}

void cTriggerManagerCache::GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                                              int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pClientLabel,
                                              tStatus& a_Status)
{
    nQorTest::operation("GetLineInformation(" + to_string(a_Handle) + "," + to_string(a_Bus) + "," +
                            to_string(a_Line) + "," + nQorTest::pointer(a_pState) + "," +
                            nQorTest::pointer(a_pSourceBus) + "," + nQorTest::pointer(a_pSourceLine) + "," +
                            nQorTest::pointer(a_pClientLabel) + ")",
                        a_Status);
}

void cTriggerManagerCache::ClearAllRoutesAndReservations(uint32_t a_Handle, tStatus& a_Status)
{
    nQorTest::operation("ClearAllRoutesAndReservations(" + to_string(a_Handle) + ")", a_Status);
}

void cTriggerManagerCache::ConvertIdentificationFile()
{
    g_FakeService.m_Calls.push_back("ConvertIdentificationFile");
    // The caller passes no record, so a configured code ends in this local one and is lost. Only a
    // configured throw can make the failure visible outside.
    tStatus l_Own;
    nQorTest::finish(g_FakeService.m_Convert, l_Own);
}

void cTriggerManagerCache::ApplyStoredStaticSettings()
{
    g_FakeService.m_Calls.push_back("ApplyStoredStaticSettings");
    // As in ConvertIdentificationFile, a recorded code stays local and only an exception reaches
    // the caller.
    tStatus l_Own;
    nQorTest::finish(g_FakeService.m_Apply, l_Own);
}

} // namespace nQORPXITRM_4_0_1

namespace nQorPxiDriverTools_1_0 {

// Does not register itself; that takes a separate setInstance() call. As with the manager, the
// count rises only once construction can no longer throw.
cPxiDeviceDbManager::cPxiDeviceDbManager(tStatus& a_Status)
{
    g_FakeService.m_Calls.push_back("cPxiDeviceDbManager");
    nQorTest::finish(g_FakeService.m_Database, a_Status);
    ++g_FakeService.m_LiveDatabases;
}

// Leaves the registered pointer alone, so the order of setInstance(null) and this entry in the log
// shows whether the database was withdrawn before it was destroyed.
cPxiDeviceDbManager::~cPxiDeviceDbManager()
{
    g_FakeService.m_Calls.push_back("~cPxiDeviceDbManager");
    --g_FakeService.m_LiveDatabases;
}

// Lookups are not logged, so they do not disturb an expected call sequence. With nothing
// registered, the record gets an internal error and a_rpOut keeps its previous value.
void cPxiDeviceDbManager::getInstance(cPxiDeviceDbManager*& a_rpOut, tStatus& a_Status)
{
    if (g_FakeService.m_pInstance == nullptr) {
        a_Status.set(kQorPxiTrm_ErrorInternal, QOR_COMPONENT, "fake.cpp", 1);
        return;
    }
    a_rpOut = static_cast<cPxiDeviceDbManager*>(g_FakeService.m_pInstance);
}

// Stores the pointer without taking ownership; null withdraws the registration. The log tells the
// two uses apart.
void cPxiDeviceDbManager::setInstance(cPxiDeviceDbManager* a_pManager) noexcept
{
    g_FakeService.m_Calls.push_back(a_pManager != nullptr ? "setInstance(database)" : "setInstance(null)");
    g_FakeService.m_pInstance = a_pManager;
}

} // namespace nQorPxiDriverTools_1_0
