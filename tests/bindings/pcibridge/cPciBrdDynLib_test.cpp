// The PCI bridge library binding on its own: an unbound binding answers
// -313008 for every entry point, and slot paths go out and come back as
// text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bindings/pcibridge/cPciBrdDynLib.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "support/tSimulatedSystem.h"
#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

namespace {

using nQorPciBrdWrapper_15_0::cPciBrdDynLib;
using nQorPxiDriverTools_1_0::cSlotPath;
using nQorTest::tSimulatedSystem;

// Calls cPciBrdDynLib directly and checks return codes, outputs and the calls counted by the
// simulated system. The simulated system is created first and the binding second, with a status
// that decides whether it binds: an error already in it leaves the binding unbound. Unbound calls
// must leave their outputs and the status alone, while a bound library needs an open session
// before a bridge can be looked up.
TEST(cPciBrdDynLib, UnboundEntryPointsAnswer313008AndCallNothing)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Status;
    // Set before the constructor runs, since this error is what prevents the binding. The same -1
    // must still be there at the end.
    l_Status.setCode(-1);
    cPciBrdDynLib l_Library(l_Status);
    uint32_t l_Word = 5;
    uint8_t l_Byte = 5;
    char l_Char = 'x';
    cSlotPath l_Path;
    typedef std::function<int32_t()> tCall;
    const tCall l_Calls[] = {
        [&] { return l_Library.OpenSession(0, &l_Word); },
        [&] { return l_Library.FindBridgesByPciIds(1, nullptr, nullptr, nullptr, nullptr, nullptr, &l_Word); },
        [&] { return l_Library.FindBridgeByAddress(1, 0, 0, 0, &l_Word); },
        [&] { return l_Library.FindBridgeBySlotPath(1, l_Path, &l_Word); },
        [&] { return l_Library.FindParentBridgeForBus(1, 0, &l_Word); },
        [&] { return l_Library.GetBridgeParent(1, 0, &l_Word); },
        [&] { return l_Library.GetBridgeChildren(1, 0, nullptr, &l_Word); },
        [&] { return l_Library.GetBusChildren(1, 0, nullptr, &l_Word); },
        [&] { return l_Library.GetRootBuses(1, &l_Byte, &l_Word); },
        [&] { return l_Library.GetBridgeAddress(1, 0, &l_Word, &l_Word, &l_Word); },
        [&] { return l_Library.GetBridgeSlotPath(1, 0, l_Path); },
        [&] { return l_Library.GetBridgeIds(1, 0, &l_Word, &l_Word, &l_Word, &l_Word); },
        [&] { return l_Library.SetAttributeU32(1, 0, 0, 0); },
        [&] { return l_Library.GetAttributeU32(1, 0, 0, &l_Word); },
        [&] { return l_Library.OpenBridge(1, 0); },
        [&] { return l_Library.EepromUpdate(1, 0, 0, 0, 0, 0, 1, &l_Byte); },
    };
    for (size_t l_Index = 0; l_Index < sizeof(l_Calls) / sizeof(l_Calls[0]); ++l_Index) {
        SCOPED_TRACE(l_Index);
        EXPECT_EQ(kQorPciBrd_ErrorEntryPointMissing, l_Calls[l_Index]());
    }
    // The two close calls return nothing, so all that can be checked is that they come back and
    // reach no library.
    l_Library.CloseSession(1);
    l_Library.CloseBridge(1, 0);
    EXPECT_EQ(5u, l_Word);
    EXPECT_EQ(5u, l_Byte);
    EXPECT_EQ('x', l_Char);
    EXPECT_STATUS_CODE(l_Status, -1);
    EXPECT_EQ(0u, l_System.pciBrdCallCount("*"));
}

TEST(cPciBrdDynLib, SlotPathTextGoesOutFormattedAndComesBackParsed)
{
    tSimulatedSystem l_System("legacy-ident.json");
    tJsonStatus l_Status;
    cPciBrdDynLib l_Library(l_Status);
    ASSERT_STATUS_OK(l_Status);
    uint32_t l_Session = 0;
    ASSERT_EQ(0, l_Library.OpenSession(0, &l_Session));
    tStatus l_PathStatus;
    const cSlotPath l_Wanted("MR02:08,1c,00", l_PathStatus);
    ASSERT_STATUS_OK(l_PathStatus);
    uint32_t l_Bridge = 0;
    EXPECT_EQ(0, l_Library.FindBridgeBySlotPath(l_Session, l_Wanted, &l_Bridge));
    // The path was written with a lower-case 1c and still finds bridge 3, so the case of the
    // digits does not matter on the way out.
    EXPECT_EQ(3u, l_Bridge);
    cSlotPath l_Back;
    EXPECT_EQ(0, l_Library.GetBridgeSlotPath(l_Session, 2, l_Back));
    std::string l_Text;
    l_Back.toString(l_Text, l_PathStatus);
    // Bridge 2 sits one level above bridge 3, so its path lacks the leading 08. The text comes
    // back in upper case.
    EXPECT_EQ("MR02:1C,00", l_Text);
    // -313013: the stand-in's code for a bridge reference it does not know.
    EXPECT_EQ(-313013, l_Library.GetBridgeSlotPath(l_Session, 99, l_Back));
    l_Library.CloseSession(l_Session);
    // Confirms that the close reached the library with the right handle.
    EXPECT_EQ(0u, l_System.pciBrdOpenSessions());
}

} // namespace
