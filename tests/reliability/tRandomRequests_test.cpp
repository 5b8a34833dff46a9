// Long seeded random sequences of every request, through the exported calls
// of the built library, to one own chassis of the simulated system. After
// every request: the code is the one the documented rules give (a reference
// model, tOwnChassisModel), every line reads back as the model has it, the
// stand-in router's hardware holds exactly the routes reported (no line with
// two sources unless both are of mode 1, every driven line reserved), and
// the storage file parses and holds exactly what persistent requests stored.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "reliability/tOwnChassisModel.h"
#include "support/tSimulatedSystem.h"
#include "triggerrouter/QorSimRouter.h"

namespace {

using nQorTest::tModelReservation;
using nQorTest::tModelRoute;
using nQorTest::tOwnChassisModel;
using nQorTest::tSimulatedSystem;

// Also the text the "ChassisID" of a stored entry is compared with, byte for byte; openByKey
// expects the same key in lower case to be refused.
const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kRouterPath = "c:\\qor-rt\\system\\PXI\\drivers\\qorsimrouter.dll";
const char* const kOwnResource = "MR00:08,1C,00";
const char* const kStorageFile = "qor-rt/system/pxi/pxitriggers.json";

// Seeds that run every time; a seed whose sequence finds a fault is added
// here once the fault is fixed.
const uint32_t kRegressionSeeds[] = {1u, 2u, 3u};
// Length of each kept seed, and of the further seeds unless QOR_RANDOM_REQUESTS says otherwise.
// Shortening it also lowers the number of failed saves, of which the first test demands more than
// 20.
const int kRequestsPerSeed = 1500;

// Over the run of the program: persistent requests whose save failed, and
// the good saves that followed a request made while saves failed.
uint32_t g_FailedSaves = 0;
uint32_t g_GoodSavesAfterFailure = 0;

// What the test knows of one open handle. The model is given only the label and the persistence,
// never the handle, so two handles opened with the same label act as one owner of the same lines.
struct tClient {
    std::string m_Label;
    bool m_Persistent;
    bool m_OfService; // the handle the service holds for the stored label
};

// One seeded run. start() must succeed before step() is called. Each step draws a request, gives
// it to both the library and m_Model, compares the codes, and then compares the whole state. Since
// the model changes its own state while it works out a code, every library call that reaches the
// chassis needs exactly one model call, or the two drift apart.
class tRandomRequests {
public:
    explicit tRandomRequests(uint32_t a_Seed)
        : m_Random(a_Seed), m_Model(std::vector<int32_t>{1, 2, 3}), m_BlockedSteps(0)
    {
    }

    // The body runs before any member is destroyed, so the service is finalised while the
    // simulated system still exists, and the router is unloaded only after that. m_Router is still
    // null when start() failed early.
    ~tRandomRequests()
    {
        QORPXI_ChassisTrig_FinalizeService();
        if (m_Router != nullptr) {
            qordynlib::unload(m_Router);
        }
    }

    // The assertions here leave only this function, so runSeed looks for a fatal failure before
    // the first step. The simulated system is set up first, because the router and the service are
    // then loaded and started on it.
    void start()
    {
        m_System.reset(new tSimulatedSystem("qor-3segment.json"));
        m_System->root().makeFolder("qor-rt/system/pxi");
        tJsonStatus l_Status;
        m_Router = qordynlib::load(kRouterPath, l_Status);
        ASSERT_NE(nullptr, m_Router) << l_Status.detail();
        m_GetConnections =
            qordynlib::symbolAs<tQorSimRouter_GetConnections>(m_Router, "QorSimRouter_GetConnections", l_Status);
        ASSERT_NE(nullptr, m_GetConnections);
        // The model starts without a single route, so the router is reset before the service
        // starts; connections left by an earlier seed would otherwise show up as differences.
        qordynlib::symbolAs<tQorSimRouter_Reset>(m_Router, "QorSimRouter_Reset", l_Status)();
        ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    }

    uint32_t failedSaves() const { return m_Model.failedSaves(); }

    // One random request, checked; false (with a test failure) when the
    // library and the model part.
    bool step(int a_Index)
    {
        // Every request method writes its call and arguments here before making it, so a failure
        // message can name the request that caused it.
        m_Last.str(std::string());
        // Now and then the storage file cannot be written, until a save
        // failed (or for a few requests): a persistent request that reaches
        // its save fails with -52008 and must change nothing.
        if (m_BlockedSteps == 0 && pick(20) == 0) {
            blockSaves();
            m_BlockedSteps = 1;
        } else if (m_BlockedSteps > 0) {
            ++m_BlockedSteps;
        }
        const bool l_SavesFail = m_BlockedSteps > 0;
        // Compared after the request to see whether this very step ran into a failed save.
        const uint32_t l_FailedBefore = m_Model.failedSaves();
        // The bounds below are cumulative percentages: 30 to 51 makes 22 in a hundred requests a
        // SetRoute, while 98 and 99 leave one in a hundred each for a repeated initialisation and
        // a restart. The requests that wipe much state are kept rare, so that reservations and
        // routes can pile up between them.
        const int32_t l_Kind = static_cast<int32_t>(pick(100));
        if (l_Kind < 22) {
            setReservation();
        } else if (l_Kind < 30) {
            setReservationMultiple();
        } else if (l_Kind < 52) {
            setRoute(pick(2) == 0);
        } else if (l_Kind < 64) {
            clearRoute(pick(2) == 0);
        } else if (l_Kind < 71) {
            lineInformation();
        } else if (l_Kind < 73) {
            clearAll();
        } else if (l_Kind < 82) {
            openStandard();
        } else if (l_Kind < 92) {
            openByKey();
        } else if (l_Kind < 98) {
            close();
        } else if (l_Kind < 99) {
            initializeAgain();
        } else {
            reboot();
        }
        // Saves fail until one request was hit by it, or for 30 requests at most: blocked at step
        // 100, the counter is 1 there and reaches 30 at step 129. The limit is needed because
        // requests of non-persistent clients, and those refused before their save, never raise the
        // failure count.
        const bool l_Unblock = l_SavesFail && (m_Model.failedSaves() != l_FailedBefore || m_BlockedSteps >= 30);
        if (l_SavesFail) {
            m_Last << " (saves failing)";
        }
        // An assertion that fails in unblockSaves leaves only that function; the check for
        // failures just below is what stops the run then.
        if (l_Unblock) {
            unblockSaves();
            m_BlockedSteps = 0;
        }
        // Looked at before the state is compared, so the message tells a wrong code or output
        // ("request n") from a right answer that left a wrong state ("after request n"). Going on
        // after either would only report follow-on differences.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "request " << a_Index << ": " << m_Last.str();
            return false;
        }
        // Also runs after requests made while saves fail, which is how a refused persistent
        // request is shown to have left the lines, the hardware and the file alone.
        checkInvariants();
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after request " << a_Index << ": " << m_Last.str();
            return false;
        }
        if (l_Unblock) {
            // One persistent request that succeeds: what it saves must be
            // exactly what the requests that succeeded stored, nothing of
            // the failed one.
            saveAfterFailure();
            checkInvariants();
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "after a good save that followed request " << a_Index << ": " << m_Last.str();
                return false;
            }
        }
        return true;
    }

private:
    // A number from 0 to a_Count - 1; a_Count must not be 0. All randomness comes through here,
    // and the generator's output is fixed by the standard, so a seed gives the same draws on each
    // platform. Adding, removing or reordering a draw changes the sequence of every kept seed from
    // that point on.
    uint32_t pick(uint32_t a_Count) { return static_cast<uint32_t>(m_Random() % a_Count); }

    // The array size is deduced from the argument, also from a braced list. Repeating a value is
    // how callers weight it: {1, 1, 1, 0, 0, 2} gives 1 half of the time.
    template <class tValue, size_t kCount>
    tValue pickFrom(const tValue (&a_Values)[kCount])
    {
        return a_Values[pick(static_cast<uint32_t>(kCount))];
    }

    // Nine of the twelve entries are buses of the model; 0, 4 and -1 lie outside it, so a quarter
    // of the draws test the refusal of a bad bus.
    int32_t pickBus() { return pickFrom<int32_t>({1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 4, -1}); }
    int32_t pickLine()
    {
        return pick(12) == 0 ? pickFrom<int32_t>({-1, 8, 100}) : static_cast<int32_t>(pick(4));
    }

    std::string pickLabel()
    {
        // Few labels, so that several handles often share one. The label with a quote and a
        // backslash has to survive being escaped in the JSON file. The one of 300 characters is
        // longer than the 255 that a line's owner is reported with. Both can come in only through
        // openByKey, as openStandard expects them to be refused.
        static const std::string kLabels[] = {"A", "B", "P", "A", "B", "P", "A", "P", "Q\"uote\\", std::string(300, 'L')};
        return pickFrom(kLabels);
    }

    // An open handle most of the time, else one that is not open, or now
    // and then the one the service holds for itself (a client's stale handle
    // from before a restart, or a guess), which no client reaches.
    uint32_t pickHandle()
    {
        // Handles of clients only. The map is ordered, so the same draw picks the same handle in
        // every run of a seed.
        std::vector<uint32_t> l_Open;
        for (const std::map<uint32_t, tClient>::value_type& l_Client : m_Clients) {
            if (!l_Client.second.m_OfService) {
                l_Open.push_back(l_Client.first);
            } else if (pick(16) == 0) {
                return l_Client.first;
            }
        }
        if (!l_Open.empty() && pick(10) < 9) {
            return l_Open[pick(static_cast<uint32_t>(l_Open.size()))];
        }
        // Ends for certain: the expected handles are counted from 1, so 0 is never a key of
        // m_Clients and can always be drawn in the end.
        for (;;) {
            const uint32_t l_Handle = pickFrom<uint32_t>({0u, 1u, 2u, 3u, 4u, 40u, 0xFFFFFFFFu});
            if (m_Clients.count(l_Handle) == 0) {
                return l_Handle;
            }
        }
    }

    // The manager's checks before the chassis is asked: -3 unknown handle,
    // and so for the service's own handle.
    const tClient* client(uint32_t a_Handle) const
    {
        // A null result means that the caller expects kPXISA_ErrorInvalidParameter and must not
        // ask the model, whose state then stays as it is. The pointer refers into m_Clients and is
        // valid until that entry is erased.
        const std::map<uint32_t, tClient>::const_iterator l_Found = m_Clients.find(a_Handle);
        return (l_Found == m_Clients.end() || l_Found->second.m_OfService) ? nullptr : &l_Found->second;
    }

    // A folder with a file in it where the temporary file of the storage
    // file goes: it can be neither removed nor replaced by a new file, so
    // every save fails, on both targets.
    void blockSaves()
    {
        // The storage and the model have to be switched together, here and in unblockSaves; with
        // only one of them changed, the next persistent request would be measured against the
        // wrong code.
        m_System->root().writeFile(std::string(kStorageFile) + ".tmp/blocker", "x");
        m_Model.setSavesFail(true);
    }

    void unblockSaves()
    {
        // The error code keeps remove_all from throwing. Its value is not looked at, because the
        // assertion on the folder itself decides whether saves can work again.
        std::error_code l_Error;
        std::filesystem::remove_all(m_System->root().pathOf(std::string(kStorageFile) + ".tmp"), l_Error);
        ASSERT_FALSE(m_System->root().exists(std::string(kStorageFile) + ".tmp"));
        m_Model.setSavesFail(false);
    }

    // A persistent reservation and its release by a client of its own, on
    // a line free and not stored; both must succeed.
    void saveAfterFailure()
    {
        ++g_GoodSavesAfterFailure;
        int32_t l_Bus = -1;
        int32_t l_Line = -1;
        // Takes the first match in bus and line order. Once l_Bus is set the inner loop no longer
        // runs, for later buses either.
        for (int32_t l_Candidate : m_Model.buses()) {
            for (int32_t l_Number = 0; l_Number < 8 && l_Bus < 0; ++l_Number) {
                bool l_Stored = false;
                for (const tModelReservation& l_Record : m_Model.storedReservations()) {
                    l_Stored = l_Stored || (l_Record.m_Bus == l_Candidate && l_Record.m_Line == l_Number);
                }
                // Two separate conditions, since m_Owned tells only who holds the line now, and
                // the stored reservations are a list of their own.
                if (!m_Model.line(l_Candidate, l_Number)->m_Owned && !l_Stored) {
                    l_Bus = l_Candidate;
                    l_Line = l_Number;
                }
            }
        }
        m_Last << "; then a persistent reservation and release of " << l_Bus << "." << l_Line;
        if (l_Bus < 0) {
            return; // every line taken: nothing to save with
        }
        // This handle is closed again below and never entered in m_Clients, so the handle numbers
        // expected of later opens are not disturbed. Its label is none of those pickLabel gives,
        // so no random client shares its line.
        uint32_t l_Handle = 0;
        ASSERT_EQ(0, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "after failure", &l_Handle, 1));
        EXPECT_EQ(0, m_Model.setReservation("after failure", l_Bus, l_Line, 1, true));
        EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, l_Bus, l_Line, 1));
        // Checked between the two requests, while the new record must be in the file; after the
        // release it would be gone again. The state after the release is left to the caller's
        // checkInvariants.
        checkStoredSettings();
        EXPECT_EQ(0, m_Model.setReservation("after failure", l_Bus, l_Line, 0, true));
        EXPECT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, l_Bus, l_Line, 0));
        PXISA_ChassisTrig_CloseChassis(l_Handle);
    }

    // The number both kinds of open must hand out: with 1, 2 and 4 in use it is 3. The service's
    // own handle counts as in use, so after a restart with a stored reservation the first client
    // gets 2.
    uint32_t smallestFreeHandle() const
    {
        uint32_t l_Handle = 1;
        while (m_Clients.count(l_Handle) != 0) {
            ++l_Handle;
        }
        return l_Handle;
    }

    void setReservation()
    {
        const uint32_t l_Handle = pickHandle();
        const int32_t l_Bus = pickBus();
        const int32_t l_Line = pickLine();
        // Mostly reserve, sometimes release, and now and then 2, which is neither.
        const int32_t l_Reserve = pickFrom<int32_t>({1, 1, 1, 0, 0, 2});
        m_Last << "SetReservation(" << l_Handle << ", " << l_Bus << ", " << l_Line << ", " << l_Reserve << ")";
        const tClient* l_pClient = client(l_Handle);
        const int32_t l_Expected =
            l_pClient == nullptr ? kPXISA_ErrorInvalidParameter : m_Model.setReservation(l_pClient->m_Label, l_Bus, l_Line, l_Reserve, l_pClient->m_Persistent);
        EXPECT_EQ(l_Expected, PXISA_ChassisTrig_SetReservation(l_Handle, l_Bus, l_Line, l_Reserve));
    }

    void setReservationMultiple()
    {
        const uint32_t l_Handle = pickHandle();
        // 0 and -1 are counts without any line to work on. The arrays still get one element then,
        // so that the count alone is at fault and not an empty array.
        const int32_t l_Count = pickFrom<int32_t>({1, 2, 2, 3, 3, 4, 0, -1});
        std::vector<int32_t> l_Buses;
        std::vector<int32_t> l_Lines;
        for (int32_t l_Index = 0; l_Index < (l_Count > 0 ? l_Count : 1); ++l_Index) {
            // Now and then a line named again.
            if (l_Index > 0 && pick(6) == 0) {
                // Repeats a whole bus and line pair from earlier in the same call, so the second
                // mention meets a line that the call itself has already dealt with.
                const uint32_t l_Again = pick(static_cast<uint32_t>(l_Index));
                l_Buses.push_back(l_Buses[l_Again]);
                l_Lines.push_back(l_Lines[l_Again]);
            } else {
                l_Buses.push_back(pickBus());
                l_Lines.push_back(pickLine());
            }
        }
        const bool l_NullBuses = pick(20) == 0;
        const bool l_NullIndex = pick(5) == 0;
        m_Last << "SetReservationMultiple(" << l_Handle << ", " << l_Count << ",";
        for (size_t l_Index = 0; l_Index < l_Buses.size(); ++l_Index) {
            m_Last << " " << l_Buses[l_Index] << "." << l_Lines[l_Index];
        }
        m_Last << (l_NullBuses ? ", no buses" : "") << (l_NullIndex ? ", no index" : "") << ")";
        const int32_t* l_pBuses = l_NullBuses ? nullptr : l_Buses.data();
        // Both indexes start from the same marker, so the comparison at the end also shows whether
        // the library left the index alone where the model does. With no index passed, both simply
        // keep 1234.
        int32_t l_ExpectedIndex = 1234;
        int32_t l_Index = 1234;
        const tClient* l_pClient = client(l_Handle);
        const int32_t l_Expected =
            l_pClient == nullptr ? kPXISA_ErrorInvalidParameter
                                 : m_Model.setReservationMultiple(l_pClient->m_Label, l_Count, l_pBuses, l_Lines.data(),
                                                                  l_pClient->m_Persistent, l_NullIndex ? nullptr : &l_ExpectedIndex);
        EXPECT_EQ(l_Expected, PXISA_ChassisTrig_SetReservationMultiple(l_Handle, l_Count, l_pBuses, l_Lines.data(),
                                                                       l_NullIndex ? nullptr : &l_Index));
        EXPECT_EQ(l_ExpectedIndex, l_Index) << "failed index";
    }

    void setRoute(bool a_Standard)
    {
        const uint32_t l_Handle = pickHandle();
        int32_t l_DestinationBus = pickBus();
        int32_t l_DestinationLine = pickLine();
        // Mostly into a line the client holds, from the same line number of
        // another bus: second sources, loops and reverse routes come up.
        const tClient* l_pHolder = client(l_Handle);
        // Three times in four the destination becomes a line this client's label holds. With
        // purely random lines most routes would end at the ownership check, and the rules about
        // sources would hardly be reached.
        if (l_pHolder != nullptr && pick(4) != 0) {
            ownedLine(l_pHolder->m_Label, l_DestinationBus, l_DestinationLine);
        }
        const int32_t l_SourceBus = pickBus();
        const int32_t l_SourceLine = pick(4) == 0 ? pickLine() : l_DestinationLine;
        // Mode 1 is weighted to three in five, because a line may have two sources only when both
        // are of that mode. The standard call has no mode argument, and the model is given 0 for
        // it.
        const int32_t l_Mode = a_Standard ? 0 : pickFrom<int32_t>({0, 1, 1, 1, 2});
        m_Last << (a_Standard ? "PXISA" : "QORPXI") << " SetRoute(" << l_Handle << ", " << l_SourceBus << "."
               << l_SourceLine << " > " << l_DestinationBus << "." << l_DestinationLine << ", mode " << l_Mode << ")";
        const tClient* l_pClient = client(l_Handle);
        int32_t l_Expected = kPXISA_ErrorInvalidParameter;
        // A persistent client that asks for mode 1 is expected to be refused before the chassis is
        // asked, so the model is left out and keeps its state.
        if (l_pClient != nullptr && !(l_pClient->m_Persistent && l_Mode == 1)) {
            l_Expected = m_Model.setRoute(l_pClient->m_Label, l_SourceBus, l_SourceLine, l_DestinationBus,
                                          l_DestinationLine, l_Mode, l_pClient->m_Persistent);
        }
        const int32_t l_Code =
            a_Standard ? PXISA_ChassisTrig_SetRoute(l_Handle, l_SourceBus, l_SourceLine, l_DestinationBus, l_DestinationLine)
                       : QORPXI_ChassisTrig_SetRoute(l_Handle, l_SourceBus, l_SourceLine, l_DestinationBus,
                                                     l_DestinationLine, l_Mode);
        EXPECT_EQ(l_Expected, l_Code);
    }

    // A line that a_Label holds, when there is one (the arguments unchanged otherwise).
    void ownedLine(const std::string& a_Label, int32_t& a_rBus, int32_t& a_rLine)
    {
        std::vector<std::pair<int32_t, int32_t> > l_Owned;
        for (int32_t l_Bus : m_Model.buses()) {
            for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
                const tOwnChassisModel::tLine* l_pLine = m_Model.line(l_Bus, l_Line);
                if (l_pLine->m_Owned && l_pLine->m_Owner == a_Label) {
                    l_Owned.push_back(std::make_pair(l_Bus, l_Line));
                }
            }
        }
        if (!l_Owned.empty()) {
            const std::pair<int32_t, int32_t>& l_Pick = l_Owned[pick(static_cast<uint32_t>(l_Owned.size()))];
            a_rBus = l_Pick.first;
            a_rLine = l_Pick.second;
        }
    }

    void clearRoute(bool a_Standard)
    {
        const uint32_t l_Handle = pickHandle();
        int32_t l_DestinationBus = pickBus();
        int32_t l_DestinationLine = pickLine();
        const tClient* l_pHolder = client(l_Handle);
        if (l_pHolder != nullptr && pick(2) != 0) {
            ownedLine(l_pHolder->m_Label, l_DestinationBus, l_DestinationLine);
        }
        // -1.-1 stands for no source named. It is what the model gets for the standard call, which
        // has no source arguments, and for a quarter of the extended ones.
        int32_t l_SourceBus = -1;
        int32_t l_SourceLine = -1;
        if (!a_Standard && pick(4) != 0) {
            // Draws the two halves apart, so that a source with only one of them at -1 comes up
            // too.
            l_SourceBus = pick(8) == 0 ? -1 : pickBus();
            l_SourceLine = pick(3) == 0 ? pickLine() : l_DestinationLine;
        }
        m_Last << (a_Standard ? "PXISA" : "QORPXI") << " ClearRoute(" << l_Handle << ", " << l_SourceBus << "."
               << l_SourceLine << " > " << l_DestinationBus << "." << l_DestinationLine << ")";
        const tClient* l_pClient = client(l_Handle);
        int32_t l_Expected = kPXISA_ErrorInvalidParameter;
        // For a persistent client, naming either half of a source is enough to be refused: -1.2
        // never reaches the model, only -1.-1 does.
        if (l_pClient != nullptr && !(l_pClient->m_Persistent && (l_SourceBus != -1 || l_SourceLine != -1))) {
            l_Expected = m_Model.clearRoute(l_pClient->m_Label, l_SourceBus, l_SourceLine, l_DestinationBus,
                                            l_DestinationLine, l_pClient->m_Persistent);
        }
        const int32_t l_Code =
            a_Standard ? PXISA_ChassisTrig_ClearRoute(l_Handle, l_DestinationBus, l_DestinationLine)
                       : QORPXI_ChassisTrig_ClearRoute(l_Handle, l_SourceBus, l_SourceLine, l_DestinationBus,
                                                       l_DestinationLine);
        EXPECT_EQ(l_Expected, l_Code);
    }

    void lineInformation()
    {
        const uint32_t l_Handle = pickHandle();
        const int32_t l_Bus = pickBus();
        const int32_t l_Line = pickLine();
        const bool l_AllOutputs = pick(4) != 0;
        m_Last << "GetLineInformation(" << l_Handle << ", " << l_Bus << ", " << l_Line
               << (l_AllOutputs ? "" : ", no outputs") << ")";
        // Markers that no valid answer uses, so an output the library did not write can be told
        // from one it did.
        int32_t l_State = -9;
        int32_t l_SourceBus = -9;
        int32_t l_SourceLine = -9;
        // One byte more than the 255 characters and terminator a label may take. The last byte
        // must still be '#' afterwards, which catches a write past the 256th.
        char l_Label[257];
        std::memset(l_Label, '#', sizeof(l_Label));
        const int32_t l_Code =
            l_AllOutputs ? PXISA_ChassisTrig_GetLineInformation(l_Handle, l_Bus, l_Line, &l_State, &l_SourceBus,
                                                                &l_SourceLine, l_Label)
                         : PXISA_ChassisTrig_GetLineInformation(l_Handle, l_Bus, l_Line, nullptr, nullptr, nullptr,
                                                                nullptr);
        if (client(l_Handle) == nullptr) {
            EXPECT_EQ(kPXISA_ErrorInvalidParameter, l_Code);
            return;
        }
        int32_t l_ExpectedState = 0;
        int32_t l_ExpectedBus = 0;
        int32_t l_ExpectedLine = 0;
        bool l_WritesSource = false;
        std::string l_Owner;
        const int32_t l_Expected =
            m_Model.lineInformation(l_Bus, l_Line, l_ExpectedState, l_ExpectedBus, l_ExpectedLine, l_WritesSource, l_Owner);
        EXPECT_EQ(l_Expected, l_Code);
        // A failed call must leave the state untouched. Without outputs the variable was never
        // passed, so only the code is really tested in that case.
        if (l_Expected != 0 || !l_AllOutputs) {
            EXPECT_EQ(-9, l_State);
            return;
        }
        EXPECT_EQ(l_ExpectedState, l_State);
        // When the model reports no source to write, the marker must still be there: leaving the
        // source alone is part of the expected behaviour, not just a value to ignore.
        EXPECT_EQ(l_WritesSource ? l_ExpectedBus : -9, l_SourceBus);
        EXPECT_EQ(l_WritesSource ? l_ExpectedLine : -9, l_SourceLine);
        EXPECT_EQ(l_Owner, std::string(l_Label));
        EXPECT_EQ('#', l_Label[256]);
    }

    void clearAll()
    {
        const uint32_t l_Handle = pickHandle();
        m_Last << "ClearAllRoutesAndReservations(" << l_Handle << ")";
        const tClient* l_pClient = client(l_Handle);
        // The model clears by label, so lines reserved through another handle with the same label
        // are expected to go as well.
        const int32_t l_Expected = l_pClient == nullptr ? kPXISA_ErrorInvalidParameter : m_Model.clearAll(l_pClient->m_Label, l_pClient->m_Persistent);
        EXPECT_EQ(l_Expected, PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle));
    }

    void openStandard()
    {
        // A single space and the empty label are refused, while two spaces are a valid label and
        // must open.
        const std::string l_Label = pick(10) == 0 ? pickFrom<std::string>({" ", "", "  "}) : pickLabel();
        const uint32_t l_Number = pick(10) == 0 ? 2u : 1u;
        const bool l_NullHandle = pick(30) == 0;
        m_Last << "PXISA OpenChassis(" << l_Number << ", \"" << l_Label.substr(0, 20) << "\""
               << (l_NullHandle ? ", no handle" : "") << ")";
        uint32_t l_Handle = 777;
        const int32_t l_Code = PXISA_ChassisTrig_OpenChassis(l_Number, l_Label.c_str(), l_NullHandle ? nullptr : &l_Handle);
        // The labels the standard call turns down, with 255 characters as the longest allowed.
        // openByKey does not apply these rules and takes such labels as they are.
        const bool l_Screened = l_Label == " " || l_Label.size() > 255 || l_Label.find('"') != std::string::npos;
        if (l_Screened || l_Label.empty() || l_Number != 1 || l_NullHandle) {
            EXPECT_EQ(kPXISA_ErrorInvalidParameter, l_Code);
            // A refused open must not write the handle.
            EXPECT_EQ(777u, l_Handle);
            return;
        }
        EXPECT_EQ(0, l_Code);
        EXPECT_EQ(smallestFreeHandle(), l_Handle);
        // The standard call has no options, so its clients are never persistent.
        m_Clients[l_Handle] = tClient{l_Label, false, false};
    }

    void openByKey()
    {
        const std::string l_Label = pick(15) == 0 ? std::string() : pickLabel();
        const uint32_t l_Options = pickFrom<uint32_t>({0u, 1u, 1u, 2u});
        const char* l_pKey = pick(12) == 0 ? pickFrom<const char*>({"", "PXIeChassis(nope)", "pxiechassis(qc18-000123, qor, qorchassis-18)"})
                                           : kOwnKey;
        m_Last << "QORPXI OpenChassis(\"" << l_pKey << "\", \"" << l_Label.substr(0, 20) << "\", " << l_Options << ")";
        uint32_t l_Handle = 777;
        const int32_t l_Code = QORPXI_ChassisTrig_OpenChassis(l_pKey, l_Label.c_str(), &l_Handle, l_Options);
        // Only the empty label is refused here. Of the options drawn, 0 and 1 are valid, 1 asking
        // for a persistent handle, and 2 is refused.
        if (l_Label.empty() || l_Options > 1 || std::strcmp(l_pKey, kOwnKey) != 0) {
            EXPECT_EQ(kPXISA_ErrorInvalidParameter, l_Code);
            return;
        }
        EXPECT_EQ(0, l_Code);
        EXPECT_EQ(smallestFreeHandle(), l_Handle);
        m_Clients[l_Handle] = tClient{l_Label, l_Options == 1, false};
    }

    void close()
    {
        uint32_t l_Handle = pickHandle();
        // Now and then the handle the service holds, as a client with a
        // stale handle from before a restart would close it.
        if (pick(8) == 0 && m_Clients.count(1) != 0 && m_Clients[1].m_OfService) {
            l_Handle = 1;
        }
        m_Last << "CloseChassis(" << l_Handle << ")";
        PXISA_ChassisTrig_CloseChassis(l_Handle);
        // The service's own handle is not a client's to close: it stays.
        const tClient* const l_pClient = client(l_Handle);
        // The model is not told of a close: what a label holds stays with it after its handle is
        // gone, and a later open with that label finds it again. The check of the lines after this
        // step would show a reservation lost by closing.
        if (l_pClient != nullptr) {
            m_Clients.erase(l_Handle);
        }
    }

    void initializeAgain()
    {
        m_Last << "InitializeService again";
        // Initialising a running service must succeed and change nothing, so neither m_Clients nor
        // the model is touched. The checks after this step then read through a handle opened
        // before the call.
        EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    }

    void reboot()
    {
        m_Last << "FinalizeService, InitializeService";
        QORPXI_ChassisTrig_FinalizeService();
        EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
        // No client handle survives the restart. If something was stored, the service itself takes
        // handle 1 before any client can, under the label of the first stored reservation; it is
        // marked as the service's own, so that requests through it are expected to fail.
        m_Clients.clear();
        if (m_Model.reboot()) {
            m_Clients[1] = tClient{m_Model.storedReservations().front().m_Label, true, true};
        }
    }

    // Reads every line through some open handle (one of its own when none
    // is open) and compares with the model and the hardware.
    void checkInvariants()
    {
        // 0 is never handed out as a handle, so it can mean that none was found. Any client's
        // handle will do, as reading a line does not depend on who owns it.
        uint32_t l_Handle = 0;
        bool l_Observer = false;
        for (const std::map<uint32_t, tClient>::value_type& l_Client : m_Clients) {
            if (!l_Client.second.m_OfService) {
                l_Handle = l_Client.first;
                break;
            }
        }
        if (l_Handle == 0) {
            // The observer is closed at the end and not entered in m_Clients, so the handle
            // numbers expected later stay right.
            ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "observer", &l_Handle));
            l_Observer = true;
        }
        // Read once, as nothing below changes a route; all 24 lines are held against the same
        // picture.
        const std::vector<tModelRoute> l_Hardware = hardware();
        for (int32_t l_Bus : m_Model.buses()) {
            for (int32_t l_Line = 0; l_Line < 8; ++l_Line) {
                int32_t l_State = -9;
                int32_t l_SourceBus = -9;
                int32_t l_SourceLine = -9;
                char l_Label[256];
                ASSERT_EQ(0, PXISA_ChassisTrig_GetLineInformation(l_Handle, l_Bus, l_Line, &l_State, &l_SourceBus,
                                                                  &l_SourceLine, l_Label));
                int32_t l_ExpectedState = 0;
                int32_t l_ExpectedBus = 0;
                int32_t l_ExpectedLine = 0;
                bool l_WritesSource = false;
                std::string l_Owner;
                // The code is not needed: the loops name only buses and lines that exist.
                m_Model.lineInformation(l_Bus, l_Line, l_ExpectedState, l_ExpectedBus, l_ExpectedLine, l_WritesSource,
                                        l_Owner);
                EXPECT_EQ(l_ExpectedState, l_State) << "line " << l_Bus << "." << l_Line;
                EXPECT_EQ(l_Owner, std::string(l_Label)) << "line " << l_Bus << "." << l_Line;
                // The source is compared only for a driven line. lineInformation covers the case
                // in which it must be left unwritten.
                if (l_State == 2) {
                    EXPECT_EQ(l_ExpectedBus, l_SourceBus) << "line " << l_Bus << "." << l_Line;
                    EXPECT_EQ(l_ExpectedLine, l_SourceLine) << "line " << l_Bus << "." << l_Line;
                }
                // Each route into the line: reserved, and two only when both are of mode 1.
                int l_Into = 0;
                bool l_AllModeOne = true;
                // Starts true for a line that is not driven, as there is no reported source to
                // look for. For a driven one, some route of the hardware has to match the source
                // the library gave.
                bool l_FromReported = l_State != 2;
                for (const tModelRoute& l_Route : l_Hardware) {
                    if (l_Route.m_Values[2] == l_Bus && l_Route.m_Values[3] == l_Line) {
                        ++l_Into;
                        l_AllModeOne = l_AllModeOne && l_Route.m_Values[4] == 1;
                        l_FromReported = l_FromReported ||
                                         (l_Route.m_Values[0] == l_SourceBus && l_Route.m_Values[1] == l_SourceLine);
                    }
                }
                // These four tests hold the library's answer against the hardware without using
                // the model, so a mistake shared by the library and the model would still show.
                // For example, 1.0 and 3.0 both routed to 2.0 in mode 1 give two routes into the
                // line, which is allowed; with one of them in mode 0 the last test fails.
                EXPECT_TRUE(l_Into == 0 || l_State == 2) << "line " << l_Bus << "." << l_Line << " is driven but reads " << l_State;
                EXPECT_TRUE(l_State != 2 || l_Into > 0) << "line " << l_Bus << "." << l_Line << " reads driven, the hardware has no route";
                EXPECT_TRUE(l_FromReported) << "line " << l_Bus << "." << l_Line << " is not driven from the source reported";
                EXPECT_TRUE(l_Into <= 1 || (l_Into == 2 && l_AllModeOne)) << "line " << l_Bus << "." << l_Line << " has " << l_Into << " sources";
            }
        }
        // Compared as text, so that a failure prints both sets of routes. Both sides are sorted,
        // as the order in which the hardware lists them carries no meaning.
        EXPECT_EQ(describe(m_Model.connections()), describe(l_Hardware)) << "hardware routes";
        if (l_Observer) {
            PXISA_ChassisTrig_CloseChassis(l_Handle);
        }
        checkStoredSettings();
    }

    std::vector<tModelRoute> hardware()
    {
        // Five numbers for each of up to 64 routes. The 24 lines with at most two sources each
        // need 48, so a correct state fits with room to spare.
        int32_t l_Values[5 * 64];
        const int32_t l_Count = m_GetConnections(kOwnResource, l_Values, 64);
        std::vector<tModelRoute> l_Routes;
        // Bounded by the buffer as well as by the count returned, so that only the space passed to
        // the router is read.
        for (int32_t l_Index = 0; l_Index < l_Count && l_Index < 64; ++l_Index) {
            tModelRoute l_Route;
            std::memcpy(l_Route.m_Values, &l_Values[5 * l_Index], sizeof(l_Route.m_Values));
            l_Routes.push_back(l_Route);
        }
        std::sort(l_Routes.begin(), l_Routes.end());
        return l_Routes;
    }

    static std::string describe(const std::vector<tModelRoute>& a_Routes)
    {
        std::string l_Text;
        for (const tModelRoute& l_Route : a_Routes) {
            l_Text += l_Route.text() + " ";
        }
        return l_Text;
    }

    static int32_t number(const cJSON* a_pObject, const char* a_pName)
    {
        // A missing parent object or member gives null, which cJSON_IsNumber answers with false,
        // so a malformed record fails the test instead of crashing it. The -99 returned then
        // matches no valid bus, line or mode.
        const cJSON* l_pItem = cJSON_GetObjectItemCaseSensitive(a_pObject, a_pName);
        EXPECT_TRUE(cJSON_IsNumber(l_pItem)) << a_pName;
        return cJSON_IsNumber(l_pItem) ? static_cast<int32_t>(l_pItem->valuedouble) : -99;
    }

    // The storage file parses; the own chassis' entry holds what the model stored.
    void checkStoredSettings()
    {
        // No file is acceptable only as long as nothing is stored; before the first successful
        // persistent request this is the normal state.
        if (!m_System->root().exists(kStorageFile)) {
            EXPECT_TRUE(m_Model.storedReservations().empty() && m_Model.storedRoutes().empty())
                << "stored settings without storage file";
            return;
        }
        const std::string l_Text = m_System->root().readFile(kStorageFile);
        cJSON* l_pRoot = cJSON_Parse(l_Text.c_str());
        ASSERT_NE(nullptr, l_pRoot) << "the storage file does not parse:\n" << l_Text;
        std::vector<tModelReservation> l_Reservations;
        std::vector<tModelRoute> l_Routes;
        int l_Entries = 0;
        const cJSON* l_pEntry = nullptr;
        // The loop treats a missing array as empty, here and for the two lists within an entry. An
        // entry without "Routes" therefore counts as one with no stored routes.
        cJSON_ArrayForEach(l_pEntry, cJSON_GetObjectItemCaseSensitive(l_pRoot, "ChassisTriggerEntry"))
        {
            const cJSON* l_pKey = cJSON_GetObjectItemCaseSensitive(l_pEntry, "ChassisID");
            EXPECT_TRUE(cJSON_IsString(l_pKey));
            // Entries for other keys are passed over and not counted; only the entry of the own
            // chassis is compared.
            if (!cJSON_IsString(l_pKey) || std::strcmp(l_pKey->valuestring, kOwnKey) != 0) {
                continue;
            }
            ++l_Entries;
            const cJSON* l_pItem = nullptr;
            cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Reservations"))
            {
                const cJSON* l_pLabel = cJSON_GetObjectItemCaseSensitive(l_pItem, "ClientLabel");
                // The label is copied into a std::string, so it outlives the parsed tree. A label
                // that is not a string becomes "?", which no client uses, and so shows as a
                // difference.
                l_Reservations.push_back(tModelReservation{cJSON_IsString(l_pLabel) ? l_pLabel->valuestring : "?",
                                                           number(l_pItem, "Bus"), number(l_pItem, "Line")});
            }
            cJSON_ArrayForEach(l_pItem, cJSON_GetObjectItemCaseSensitive(l_pEntry, "Routes"))
            {
                const cJSON* l_pSource = cJSON_GetObjectItemCaseSensitive(l_pItem, "Source");
                const cJSON* l_pDestination = cJSON_GetObjectItemCaseSensitive(l_pItem, "Destination");
                l_Routes.push_back(tModelRoute{{number(l_pSource, "Bus"), number(l_pSource, "Line"),
                                                number(l_pDestination, "Bus"), number(l_pDestination, "Line"),
                                                number(l_pItem, "Flag")}});
            }
        }
        // Everything needed has been copied by now. No assertion stands between the parse and this
        // line that could return early and leak the tree.
        cJSON_Delete(l_pRoot);
        EXPECT_LE(l_Entries, 1) << "the own chassis has several entries";
        // The texts cut labels to 8 characters to keep the message readable with labels of 300.
        // The comparison of the records after it covers the full labels, which the short form
        // cannot tell apart.
        std::string l_Stored;
        std::string l_Expected;
        for (const tModelReservation& l_Reservation : l_Reservations) {
            l_Stored += l_Reservation.m_Label.substr(0, 8) + "@" + std::to_string(l_Reservation.m_Bus) + "." +
                        std::to_string(l_Reservation.m_Line) + " ";
        }
        for (const tModelReservation& l_Reservation : m_Model.storedReservations()) {
            l_Expected += l_Reservation.m_Label.substr(0, 8) + "@" + std::to_string(l_Reservation.m_Bus) + "." +
                          std::to_string(l_Reservation.m_Line) + " ";
        }
        EXPECT_EQ(l_Expected, l_Stored) << "stored reservations";
        EXPECT_TRUE(l_Reservations == m_Model.storedReservations()) << "stored reservation labels";
        // Unlike the hardware routes, these are not sorted: the order in the file must be the
        // model's order too. It matters because a restart makes the stored settings again one by
        // one and stops at the first that fails.
        std::vector<tModelRoute> l_ExpectedRoutes = m_Model.storedRoutes();
        EXPECT_EQ(describe(l_ExpectedRoutes), describe(l_Routes)) << "stored routes";
    }

    std::mt19937 m_Random;
    tOwnChassisModel m_Model;
    int m_BlockedSteps; // requests made so far while saves fail; 0 when they do not
    // By handle, with the service's own handle included when it holds one.
    std::map<uint32_t, tClient> m_Clients;
    // Null until start(). Destroyed only after the destructor's body has finalised the service.
    std::unique_ptr<tSimulatedSystem> m_System;
    qordynlib::tModule m_Router = nullptr;
    tQorSimRouter_GetConnections m_GetConnections = nullptr;
    std::ostringstream m_Last;
};

// Each seed gets a fresh object, and with it a new model, simulated system and service start, so a
// failing seed can be run again alone. A run that fails returns before its failed saves are added
// to the total.
void runSeed(uint32_t a_Seed, int a_Requests)
{
    SCOPED_TRACE("seed " + std::to_string(a_Seed));
    tRandomRequests l_Run(a_Seed);
    l_Run.start();
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    for (int l_Index = 0; l_Index < a_Requests; ++l_Index) {
        if (!l_Run.step(l_Index)) {
            return;
        }
    }
    g_FailedSaves += l_Run.failedSaves();
}

TEST(RandomRequests, KeptSeedsAgreeWithTheModelAndTheHardware)
{
    for (uint32_t l_Seed : kRegressionSeeds) {
        runSeed(l_Seed, kRequestsPerSeed);
        // A failure stays set for the rest of the test, and step() would take it for its own, so
        // no further seed is started.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    // Saves fail often enough to be met by every kind of persistent request.
    EXPECT_GT(g_FailedSaves, 20u);
    RecordProperty("failed_saves", static_cast<int>(g_FailedSaves));
    RecordProperty("good_saves_after", static_cast<int>(g_GoodSavesAfterFailure));
}

// QOR_RANDOM_SEEDS=first:count and QOR_RANDOM_REQUESTS=n, set by hand for a
// longer run, choose the seeds and their length; without them a few seeds
// beyond the fixed ones run.
TEST(RandomRequests, FurtherSeedsAgreeWithTheModelAndTheHardware)
{
    uint32_t l_First = 100;
    uint32_t l_Count = 4;
    int l_Requests = kRequestsPerSeed;
    if (const char* l_pSeeds = std::getenv("QOR_RANDOM_SEEDS")) {
        // strtoul stops at the colon: "500:10" runs seeds 500 to 509, and "500" alone runs just
        // that one.
        l_First = static_cast<uint32_t>(std::strtoul(l_pSeeds, nullptr, 10));
        const char* l_pColon = std::strchr(l_pSeeds, ':');
        l_Count = l_pColon != nullptr ? static_cast<uint32_t>(std::strtoul(l_pColon + 1, nullptr, 10)) : 1u;
    }
    if (const char* l_pRequests = std::getenv("QOR_RANDOM_REQUESTS")) {
        l_Requests = std::atoi(l_pRequests);
    }
    // The counter runs on over the whole program, so the difference is what gives the failed saves
    // of this test alone.
    const uint32_t l_FailedBefore = g_FailedSaves;
    for (uint32_t l_Seed = l_First; l_Seed < l_First + l_Count; ++l_Seed) {
        runSeed(l_Seed, l_Requests);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    RecordProperty("failed_saves", static_cast<int>(g_FailedSaves - l_FailedBefore));
}

} // namespace
