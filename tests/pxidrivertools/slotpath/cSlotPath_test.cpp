// Tests of the slot path: parsing of the three root forms, printing,
// comparison of tails and shortening.
#include "pxidrivertools/slotpath/cSlotPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxidrivertools/containers/cTextBuffer.h"
#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

using nQorPxiDriverTools_1_0::cSlotPath;
using nQorPxiDriverTools_1_0::cTextBuffer;

namespace {

// The code expected when text cannot be read as a hop. Hops read before the bad place are kept:
// "01,zz" gives this code and a path that still holds hop 01.
const int32_t kInvalidHop = kQorText_ErrorNoTranslation;

// Copies the hops out through the indexed getter, so that a test can compare a whole path in one
// expectation and see both lists when it fails.
std::vector<uint8_t> hopsOf(const cSlotPath& a_Path)
{
    std::vector<uint8_t> l_Hops;
    for (size_t l_Index = 0; l_Index < a_Path.getHopCount(); ++l_Index) {
        l_Hops.push_back(a_Path.getHop(l_Index));
    }
    return l_Hops;
}

// Builds a path without going through the parser, so the tests of copying, comparing and
// shortening do not depend on parsing. One status runs through all the appends and is checked once
// after the loop; a failed append is reported, but the path is still returned.
cSlotPath makePath(uint8_t a_Root, const std::vector<uint8_t>& a_Hops)
{
    cSlotPath l_Path;
    tStatus l_Status;
    l_Path.setRoot(a_Root);
    for (size_t l_Index = 0; l_Index < a_Hops.size(); ++l_Index) {
        l_Path.appendHop(a_Hops[l_Index], l_Status);
    }
    EXPECT_STATUS_OK(l_Status);
    return l_Path;
}

// Prints with a status of its own, so a path left behind by a failed parse can still be printed.
// The start value "untouched" makes a call that wrote nothing differ from one that wrote an empty
// text.
std::string printed(const cSlotPath& a_Path)
{
    tStatus l_Status;
    std::string l_Text = "untouched";
    a_Path.toString(l_Text, l_Status);
    EXPECT_STATUS_OK(l_Status);
    return l_Text;
}

// One input and everything it must leave behind. In a row with an error code, the root and hops
// are those the parser had stored before it stopped.
struct tCase {
    const char* m_Input;
    uint8_t m_Root;
    std::vector<uint8_t> m_Hops;
    int32_t m_Code;
    const char* m_Printed;
};

} // namespace

TEST(cSlotPath, ParsesAndPrintsTheTable)
{
    // The root form decides the number base. After "MR" the field is hexadecimal, so "MR1a:" gives
    // 0x1A; a bare number before a colon is decimal, so "12:01" gives 0x0C; without either, the
    // root is 0 and the text starts with hops. For "300:01" the low byte is 300 - 256 = 44, or
    // 0x2C. A character other than a comma after a complete hop ends the list without an error, as
    // in "01;02", and a trailing comma is accepted. Printing uses the "MR" form with two
    // upper-case digits per byte, whatever form was read.
    const tCase l_Cases[] = {
        {"MR00:1C,00", 0x00, {0x1C, 0x00}, 0, "MR00:1C,00"},
        {"MR1a:0f,1c", 0x1A, {0x0F, 0x1C}, 0, "MR1A:0F,1C"},
        {"MRff:", 0xFF, {}, 0, "MRFF:"},
        {"5:01,02", 0x05, {0x01, 0x02}, 0, "MR05:01,02"},
        {"12:01", 0x0C, {0x01}, 0, "MR0C:01"},
        {"  7:aB", 0x07, {0xAB}, 0, "MR07:AB"},
        {"1C,00", 0x00, {0x1C, 0x00}, 0, "MR00:1C,00"},
        {"01,02,", 0x00, {0x01, 0x02}, 0, "MR00:01,02"},
        {"01;02", 0x00, {0x01}, 0, "MR00:01"},
        {"01,02 trailing", 0x00, {0x01, 0x02}, 0, "MR00:01,02"},
        {"01,zz", 0x00, {0x01}, kInvalidHop, "MR00:01"},
        {"zz", 0x00, {}, kInvalidHop, "MR00:"},
        {"", 0x00, {}, 0, "MR00:"},
        {"MR05:10,08,00", 0x05, {0x10, 0x08, 0x00}, 0, "MR05:10,08,00"},
        // A decimal root keeps the low byte of its number.
        {"300:01", 0x2C, {0x01}, 0, "MR2C:01"},
        // A root field of one digit before the colon is read like two.
        {"MR1:05", 0x01, {0x05}, 0, "MR01:05"},
        // Without the colon after the root field the hops cannot be located.
        {"MR1A", 0x1A, {}, kInvalidHop, "MR1A:"},
        {"MR1A05", 0x1A, {}, kInvalidHop, "MR1A:"},
        {"MR123:01", 0x12, {}, kInvalidHop, "MR12:"},
        // "MR" without a hexadecimal field is no root prefix: "M" is no hop.
        {"MRzz:01", 0x00, {}, kInvalidHop, "MR00:"},
        {"MR", 0x00, {}, kInvalidHop, "MR00:"},
        // A single-digit hop at the very end is read; nothing past the NUL is.
        {"01,2", 0x00, {0x01, 0x02}, 0, "MR00:01,02"},
        {"MR00:1", 0x00, {0x01}, 0, "MR00:01"},
        {"MR00:0", 0x00, {0x00}, 0, "MR00:00"},
        // A single-digit hop inside the text: the comma is not two places on.
        {"1,02", 0x00, {0x01}, 0, "MR00:01"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Input);
        // Each row needs a fresh status: the constructor does nothing with one that already holds
        // an error, so a failing row would spoil those after it.
        tStatus l_Status;
        cSlotPath l_Path(l_Case.m_Input, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        EXPECT_EQ(l_Case.m_Root, l_Path.getRoot());
        EXPECT_EQ(l_Case.m_Hops, hopsOf(l_Path));
        EXPECT_EQ(l_Case.m_Printed, printed(l_Path));
    }
}

TEST(cSlotPath, NullTextReadsAsEmpty)
{
    tStatus l_Status;
    // The path starts with root 0x33 and one hop, so the zeros below prove that a null text resets
    // it instead of leaving it alone.
    cSlotPath l_Path = makePath(0x33, {0x01});
    l_Path.setFromString(nullptr, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(0u, l_Path.getRoot());
    EXPECT_EQ(0u, l_Path.getHopCount());
}

TEST(cSlotPath, SetFromStringReplacesRootAndHops)
{
    tStatus l_Status;
    cSlotPath l_Path("MR07:01,02,03", l_Status);
    // This text names no root, so the root must fall back to 0 and not stay at 7, and one hop must
    // replace the earlier three.
    l_Path.setFromString("0A", l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(0u, l_Path.getRoot());
    EXPECT_EQ((std::vector<uint8_t>{0x0A}), hopsOf(l_Path));
}

TEST(cSlotPath, DoesNothingWhenTheStatusHoldsAnError)
{
    tStatus l_Status;
    cSlotPath l_Path("MR07:01,02", l_Status);
    // From here on the same failed status goes into each call. The calls must leave their targets
    // as they were, and the -1 must still be there at the end.
    l_Status.set(-1, "qorpxitrm", "test", 1);

    l_Path.setFromString("MR00:05", l_Status);
    EXPECT_EQ(7u, l_Path.getRoot());
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02}), hopsOf(l_Path));

    // A constructor cannot refuse to make an object, so it leaves the default path: root 0 and no
    // hops.
    cSlotPath l_Constructed("MR09:09", l_Status);
    EXPECT_EQ(0u, l_Constructed.getRoot());
    EXPECT_EQ(0u, l_Constructed.getHopCount());

    cSlotPath l_Copy;
    l_Copy.copyFrom(l_Path, l_Status);
    EXPECT_EQ(0u, l_Copy.getHopCount());

    std::string l_Text = "untouched";
    l_Path.toString(l_Text, l_Status);
    EXPECT_EQ("untouched", l_Text);
    EXPECT_STATUS_CODE(l_Status, -1);
}

TEST(cSlotPath, FormatReplacesTheBufferContent)
{
    tStatus l_Status;
    // The old content is longer than the ten characters of the result, so a call that overwrote
    // without shortening would leave a visible rest.
    cTextBuffer l_Buffer("some older and much longer content", l_Status);
    const cSlotPath l_Path = makePath(0x00, {0x1C, 0x00});
    l_Path.format(l_Buffer, l_Status);
    EXPECT_STATUS_OK(l_Status);
    // Reading by length checks the size the buffer reports; the C string comparison after it
    // checks that a NUL follows the text.
    EXPECT_EQ(std::string("MR00:1C,00"), std::string(l_Buffer.data(), l_Buffer.length()));
    EXPECT_STREQ("MR00:1C,00", l_Buffer.data());
}

TEST(cSlotPath, CopyFromTakesRootAndHops)
{
    tStatus l_Status;
    const cSlotPath l_Source = makePath(0x04, {0x10, 0x08});
    // The target has one hop more than the source, so a copy that merely overwrote the first hops
    // would leave 03 behind.
    cSlotPath l_Target = makePath(0x09, {0x01, 0x02, 0x03});
    l_Target.copyFrom(l_Source, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(0x04u, l_Target.getRoot());
    EXPECT_EQ((std::vector<uint8_t>{0x10, 0x08}), hopsOf(l_Target));
    // The copy is independent of its source.
    l_Target.removeFirstHop();
    EXPECT_EQ(2u, l_Source.getHopCount());
}

// A strict tail has the same root, fewer hops, and hops equal to the last ones of the other path.
// For 08,00 against 10,08,00 the comparison is with the second and third hop.
TEST(cSlotPath, IsStrictTailOf)
{
    struct tTailCase {
        const char* m_Name;
        cSlotPath m_This;
        cSlotPath m_Other;
        bool m_Expected;
    };
    // The relation has a direction: the "longer" row is the first row with its paths exchanged,
    // and its answer is false. An empty path is a strict tail of a non-empty one with the same
    // root, but not of another empty one.
    const tTailCase l_Cases[] = {
        {"shorter tail", makePath(0, {0x08, 0x00}), makePath(0, {0x10, 0x08, 0x00}), true},
        {"itself", makePath(0, {0x10, 0x08, 0x00}), makePath(0, {0x10, 0x08, 0x00}), false},
        {"other root", makePath(1, {0x08, 0x00}), makePath(0, {0x10, 0x08, 0x00}), false},
        {"empty against non-empty", makePath(3, {}), makePath(3, {0x01}), true},
        {"empty against empty", makePath(3, {}), makePath(3, {}), false},
        {"head instead of tail", makePath(0, {0x10, 0x08}), makePath(0, {0x10, 0x08, 0x00}), false},
        {"differs at the last hop", makePath(0, {0x08, 0x01}), makePath(0, {0x10, 0x08, 0x00}), false},
        {"differs at an earlier hop", makePath(0, {0x07, 0x00}), makePath(0, {0x10, 0x08, 0x00}), false},
        {"longer", makePath(0, {0x10, 0x08, 0x00}), makePath(0, {0x08, 0x00}), false},
    };
    for (const tTailCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        EXPECT_EQ(l_Case.m_Expected, l_Case.m_This.isStrictTailOf(l_Case.m_Other));
    }
}

TEST(cSlotPath, RemoveFirstHopAndClear)
{
    cSlotPath l_Path = makePath(0x02, {0x10, 0x08, 0x00});
    l_Path.removeFirstHop();
    EXPECT_EQ((std::vector<uint8_t>{0x08, 0x00}), hopsOf(l_Path));
    EXPECT_EQ("MR02:08,00", printed(l_Path));

    cSlotPath l_Empty;
    // Removing from an empty path is allowed and leaves it empty, so callers need not check the
    // count first.
    l_Empty.removeFirstHop();
    EXPECT_EQ(0u, l_Empty.getHopCount());

    // Clearing takes away the hops but keeps the root, which is why the path still prints as
    // "MR02:".
    l_Path.clear();
    EXPECT_EQ(0u, l_Path.getHopCount());
    EXPECT_EQ(0x02u, l_Path.getRoot());
    EXPECT_EQ("MR02:", printed(l_Path));
}

TEST(cSlotPath, ReadsItsOwnPrintedForm)
{
    tStatus l_Status;
    // The hops include both ends of the byte range, 00 and FF, and the root has a letter digit.
    // The text in between is "MRA5:00,FF,7E,10".
    const cSlotPath l_Original = makePath(0xA5, {0x00, 0xFF, 0x7E, 0x10});
    cSlotPath l_Read(printed(l_Original).c_str(), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(l_Original.getRoot(), l_Read.getRoot());
    EXPECT_EQ(hopsOf(l_Original), hopsOf(l_Read));
}
