// Tests of the status record: recording rule, location truncation, short
// records, clearing and merging.
#include "qorapal/tStatus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/tStatusAssert.h"
#include "qorpxitrm.h"

namespace {

// A text of a_Length characters in which every position is recognisable.
std::string patternText(size_t a_Length)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Length; ++l_Index) {
        // Because 7 and 26 share no factor, the letters run a, h, o, v, c and repeat only after 26
        // positions, so text cut or joined at the wrong place shows up.
        l_Text += static_cast<char>('a' + (l_Index * 7) % 26);
    }
    return l_Text;
}

// Callers pass the text length as a_From, so the terminator itself is checked too. When a_From
// equals a_Size there is nothing to check and the result is true.
bool allZeroAfter(const char* a_pField, size_t a_Size, size_t a_From)
{
    for (size_t l_Index = a_From; l_Index < a_Size; ++l_Index) {
        if (a_pField[l_Index] != '\0') {
            return false;
        }
    }
    return true;
}

TEST(tStatus, StartsCompleteAndEmpty)
{
    tStatus l_Status;
    // The stored size and the real size are both pinned at 164, so a change of a field's length or
    // padding fails here.
    EXPECT_EQ(l_Status.structSize, 164u);
    EXPECT_EQ(sizeof(tStatus), 164u);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_STREQ(l_Status.component, "");
    EXPECT_STREQ(l_Status.file, "");
    EXPECT_EQ(l_Status.line, 0u);
    EXPECT_EQ(l_Status.extension[0], 0u);
    EXPECT_TRUE(l_Status.isComplete());
    EXPECT_FALSE(l_Status.isError());
}

// Negative codes are errors and positive ones warnings. An error replaces anything but an error, a
// warning replaces only success, and 0 replaces nothing.
TEST(tStatus, RecordingRule)
{
    struct tCase {
        int32_t m_First;
        int32_t m_Second;
        bool m_Recorded;
        int32_t m_Code;
    };
    const tCase l_Cases[] = {
        {0, -5, true, -5},   // success replaced by an error
        {0, 7, true, 7},     // success replaced by a warning
        {0, 0, false, 0},    // code 0 changes nothing
        {5, -3, true, -3},   // warning then error: the error wins
        {5, 6, false, 5},    // a warning does not replace a warning
        {5, 0, false, 5},    // code 0 does not clear a warning
        {-3, -4, false, -3}, // the first error stays
        {-3, 5, false, -3},  // a warning does not replace an error
        {-3, 0, false, -3},  // code 0 does not clear an error
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(std::to_string(l_Case.m_First) + " then " + std::to_string(l_Case.m_Second));
        tStatus l_Status;
        // When m_First is 0 this call records nothing, not even the location, so the last branch
        // below expects empty fields.
        l_Status.set(l_Case.m_First, "first", "first.cpp", 11);
        EXPECT_EQ(l_Status.set(l_Case.m_Second, "second", "second.cpp", 22), l_Case.m_Recorded);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        // The free function must give the same answer as set() for each pair.
        EXPECT_EQ(qorShouldRecord(l_Case.m_First, l_Case.m_Second), l_Case.m_Recorded);
        if (l_Case.m_Recorded) {
            EXPECT_STREQ(l_Status.component, "second");
            EXPECT_STREQ(l_Status.file, "second.cpp");
            EXPECT_EQ(l_Status.line, 22u);
        } else if (l_Case.m_First != 0) {
            // A refused set() must leave the whole earlier location in place; a mix of old code
            // and new file would point to the wrong source line.
            EXPECT_STREQ(l_Status.component, "first");
            EXPECT_STREQ(l_Status.file, "first.cpp");
            EXPECT_EQ(l_Status.line, 11u);
        } else {
            EXPECT_STREQ(l_Status.file, "");
            EXPECT_EQ(l_Status.line, 0u);
        }
    }
}

TEST(tStatus, FileFieldKeepsHundredCharactersAndShortensLongerPaths)
{
    // The lengths 99, 100 and 101 surround the limit: 100 is still stored whole, 101 is the first
    // to be shortened.
    const size_t l_Lengths[] = {0, 1, 99, 100, 101, 150, 400};
    for (size_t l_Length : l_Lengths) {
        SCOPED_TRACE(l_Length);
        const std::string l_Path = patternText(l_Length);
        std::string l_Expected = l_Path;
        if (l_Length > 100) {
            // 49 + 2 + 49 gives exactly 100 characters. A path of 101 loses its middle three and
            // one of 150 its middle 52, while the start and the file name's end survive.
            l_Expected = l_Path.substr(0, 49) + ".." + l_Path.substr(l_Length - 49);
        }
        tStatus l_Status;
        // Filling the whole field, terminator included, exposes bytes that set() fails to clear
        // behind a short text.
        std::memset(l_Status.file, 'x', sizeof(l_Status.file));
        ASSERT_TRUE(l_Status.set(-1, "c", l_Path.c_str(), 1));
        EXPECT_EQ(std::string(l_Status.file), l_Expected);
        EXPECT_LE(std::strlen(l_Status.file), 100u);
        EXPECT_TRUE(allZeroAfter(l_Status.file, sizeof(l_Status.file), l_Expected.size()));
    }
}

// Unlike the file field, the component is cut at its end without dots: "0123456789" loses its 9. A
// null component is stored as an empty text.
TEST(tStatus, ComponentKeepsNineCharacters)
{
    struct tCase {
        const char* m_Component;
        const char* m_Expected;
    };
    const tCase l_Cases[] = {
        {"qorpxitrm", "qorpxitrm"},
        {"abc", "abc"},
        {"0123456789", "012345678"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghi"},
        {"", ""},
        {nullptr, ""},
    };
    for (const tCase& l_Case : l_Cases) {
        // The trace uses m_Expected because m_Component is null in the last case.
        SCOPED_TRACE(l_Case.m_Expected);
        tStatus l_Status;
        std::memset(l_Status.component, 'x', sizeof(l_Status.component));
        ASSERT_TRUE(l_Status.set(-1, l_Case.m_Component, "f.cpp", 1));
        EXPECT_STREQ(l_Status.component, l_Case.m_Expected);
        EXPECT_TRUE(allZeroAfter(l_Status.component, sizeof(l_Status.component), std::strlen(l_Case.m_Expected)));
    }
}

TEST(tStatus, SetEndsTheExtensionList)
{
    tStatus l_Status;
    l_Status.extension[0] = 7;
    l_Status.extension[1] = 8;
    ASSERT_TRUE(l_Status.set(3, "c", "f.cpp", 1));
    // A zero word ends the list, so clearing word 0 is enough to drop it; the 8 left in word 1 is
    // not checked.
    EXPECT_EQ(l_Status.extension[0], 0u);
}

TEST(tStatus, MacroRecordsComponentFileAndLine)
{
    tStatus l_Status;
    // The macro call must stay on the line directly after this one, since the expected number is
    // this line plus one.
    const uint32_t l_Line = __LINE__ + 1;
    EXPECT_TRUE(QOR_SET_STATUS(l_Status, kQorPxiTrm_ErrorNotInitialized));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorNotInitialized);
    EXPECT_STREQ(l_Status.component, "qorpxitrm");
    EXPECT_STREQ(l_Status.file, __FILE__);
    EXPECT_EQ(l_Status.line, l_Line);
    // Paths are relative to the tree.
    EXPECT_STREQ(l_Status.file, "tests/qorapal/tStatus_test.cpp");
}

TEST(tStatus, ClearEmptiesEverything)
{
    tStatus l_Status;
    l_Status.set(-9, "comp", "file.cpp", 99);
    l_Status.extension[0] = 4;
    l_Status.clear();
    EXPECT_STATUS_OK(l_Status);
    EXPECT_STREQ(l_Status.component, "");
    EXPECT_STREQ(l_Status.file, "");
    EXPECT_EQ(l_Status.line, 0u);
    EXPECT_EQ(l_Status.extension[0], 0u);
    // The earlier -9 would have refused this -1 under the rule that the first error stays, so a
    // true result shows that the code was cleared as well.
    EXPECT_TRUE(l_Status.set(-1, "again", "again.cpp", 5));
}

// A short record lives in a block of its own size, so that any access past
// structSize and code is caught by the address checker.
class tShortRecord {
public:
    // Eight bytes hold just structSize and code. The fields are set by hand because constructing a
    // full tStatus here would write 164 bytes into the block.
    tShortRecord() : m_pBlock(std::malloc(8))
    {
        m_pStatus = static_cast<tStatus*>(m_pBlock);
        m_pStatus->structSize = 8;
        m_pStatus->code = 0;
    }
    ~tShortRecord() { std::free(m_pBlock); }
    // Only structSize and code may be reached through this reference; copying the whole tStatus
    // would read past the block.
    tStatus& operator*() { return *m_pStatus; }

private:
    void* m_pBlock;
    tStatus* m_pStatus;
};

// The recording rule works on the code alone: warning 4 is taken, the first error replaces it and
// the second error is refused. The component, file and line passed along have no room and must be
// dropped.
TEST(tStatus, ShortRecordTakesTheCodeOnly)
{
    tShortRecord l_Short;
    EXPECT_FALSE((*l_Short).isComplete());
    EXPECT_TRUE((*l_Short).set(4, "comp", "file.cpp", 12));
    EXPECT_TRUE((*l_Short).set(kPXISA_ErrorLineDriven, "comp", "file.cpp", 12));
    EXPECT_FALSE((*l_Short).set(kPXISA_ErrorLineReservedByOther, "comp", "file.cpp", 12));
    EXPECT_EQ((*l_Short).code, kPXISA_ErrorLineDriven);
    (*l_Short).clear();
    EXPECT_EQ((*l_Short).code, 0);
}

TEST(tStatus, MergingAShortRecordRecordsAnEmptyLocation)
{
    tShortRecord l_Short;
    (*l_Short).set(kPXISA_ErrorLineDriven, "comp", "file.cpp", 12);
    tStatus l_Complete;
    // The warning gives the destination a location and an extension word of its own. Both must
    // vanish in the merge, or the new error would appear to come from warn.cpp.
    l_Complete.set(3, "warn", "warn.cpp", 30);
    l_Complete.extension[0] = 5;
    EXPECT_TRUE(l_Complete.mergeFrom(*l_Short));
    EXPECT_STATUS_CODE(l_Complete, kPXISA_ErrorLineDriven);
    EXPECT_STREQ(l_Complete.component, "");
    EXPECT_STREQ(l_Complete.file, "");
    EXPECT_EQ(l_Complete.line, 0u);
    EXPECT_EQ(l_Complete.extension[0], 0u);
}

// The source is complete, yet only its code may be written: storing its location or extension word
// would run past the eight bytes.
TEST(tStatus, MergingIntoAShortRecordCopiesTheCode)
{
    tStatus l_Source;
    l_Source.set(kPXISA_ErrorUnsupported, "comp", "file.cpp", 12);
    l_Source.extension[0] = 1;
    tShortRecord l_Short;
    EXPECT_TRUE((*l_Short).mergeFrom(l_Source));
    EXPECT_EQ((*l_Short).code, kPXISA_ErrorUnsupported);
}

TEST(tStatus, MergeCopiesLocationAndExtensionWordsUpToTheFirstZero)
{
    tStatus l_Source;
    l_Source.set(kPXISA_ErrorLineReservedByOther, "comp", "src/file.cpp", 77);
    l_Source.extension[0] = 1;
    l_Source.extension[1] = 2;
    l_Source.extension[2] = 0;
    // This 9 lies behind the terminating zero, so it is not part of the list and must not be
    // copied.
    l_Source.extension[3] = 9;
    tStatus l_Destination;
    for (uint32_t& l_Word : l_Destination.extension) {
        // The filler 5 tells untouched words from copied ones: 5, 5, 5, 5 becomes 1, 2, 0, 5, with
        // the zero copied as the end mark.
        l_Word = 5;
    }
    EXPECT_TRUE(l_Destination.mergeFrom(l_Source));
    EXPECT_STATUS_CODE(l_Destination, kPXISA_ErrorLineReservedByOther);
    EXPECT_STREQ(l_Destination.component, "comp");
    EXPECT_STREQ(l_Destination.file, "src/file.cpp");
    EXPECT_EQ(l_Destination.line, 77u);
    EXPECT_EQ(l_Destination.extension[0], 1u);
    EXPECT_EQ(l_Destination.extension[1], 2u);
    EXPECT_EQ(l_Destination.extension[2], 0u);
    EXPECT_EQ(l_Destination.extension[3], 5u); // copying stopped at the zero word
}

// All ten words are non-zero, so no end mark stops the copy and it must stop by count.
TEST(tStatus, MergeCopiesAtMostTenExtensionWords)
{
    tStatus l_Source;
    l_Source.set(kPXISA_ErrorLineReservedByOther, "comp", "f.cpp", 1);
    for (uint32_t l_Index = 0; l_Index < 10; ++l_Index) {
        l_Source.extension[l_Index] = l_Index + 1;
    }
    tStatus l_Destination;
    EXPECT_TRUE(l_Destination.mergeFrom(l_Source));
    for (uint32_t l_Index = 0; l_Index < 10; ++l_Index) {
        EXPECT_EQ(l_Destination.extension[l_Index], l_Index + 1);
    }
}

// A refused merge must leave the extension list alone too: the 3 in the source does not arrive.
TEST(tStatus, MergeKeepsTheFirstError)
{
    tStatus l_Source;
    l_Source.set(kPXISA_ErrorLineReservedByOther, "second", "second.cpp", 2);
    l_Source.extension[0] = 3;
    tStatus l_Destination;
    l_Destination.set(-1, "first", "first.cpp", 1);
    EXPECT_FALSE(l_Destination.mergeFrom(l_Source));
    EXPECT_STATUS_CODE(l_Destination, -1);
    EXPECT_STREQ(l_Destination.file, "first.cpp");
    EXPECT_EQ(l_Destination.extension[0], 0u);

    // Merging success into success changes nothing and therefore returns false, just as set() does
    // with code 0.
    tStatus l_Success;
    tStatus l_Target;
    EXPECT_FALSE(l_Target.mergeFrom(l_Success));
    EXPECT_STATUS_OK(l_Target);
}

} // namespace
