// Tests of the INI file: reading (encodings, line ends, classification,
// unique names, quotes, continuation keys), the typed getters and setters,
// writing against a golden file, saving, read-only refusals and file times.
#include "pxidrivertools/inifile/cIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pxidrivertools/inifile/cIniDocument.h"
#include "support/tHostileFiles.h"
#include "support/tPowerCutModel.h"
#include "support/tStatusAssert.h"
#include "support/tSystemCallFaults.h"
#include "support/tTestRoot.h"
#include "qorpxitrm.h"

using namespace std::string_literals;
using nQorPxiDriverTools_1_0::cIniDocument;
using nQorPxiDriverTools_1_0::cIniFile;
using nQorPxiDriverTools_1_0::iIniFile;

namespace {

// Exercises cIniFile, and cIniDocument directly where the layer below has to be seen. A test
// writes a file below its own root, opens it by its system path, changes or queries it, and
// compares looked-up values, section names or the exact bytes saved. What a save does depends on
// the call before it: after open it writes directly, with names compared by case and no line
// limit, whereas clear brings the default options, which ignore case, split lines above 80
// characters and save through a temporary file. A tStatus that holds an error stops later
// operations, so an expected refusal gets a status of its own.
const int32_t kInvalidPath = kQorIni_ErrorPathEmpty;
const int32_t kLoadFailed = kQorIni_ErrorLoadFailed;
const int32_t kNoDocument = kQorIni_ErrorNoDocument;
const int32_t kReadOnly = kQorIni_ErrorReadOnly;
const int32_t kNotStored = kQorIni_ErrorWriteFailed;
const int32_t kNotDecimal = kQorIni_ErrorNotDecimal;
const int32_t kSectionAbsent = kQorIni_ErrorSectionNotFound;
const int32_t kKeyAbsent = kQorIni_ErrorKeyNotFound;
const int32_t kNoNumber = kQorIni_ErrorNoNumber;
// Without a document hasFileChanged answers this code, while the other operations tried in
// EveryOperationWithoutDocument answer kNoDocument.
const int32_t kNoDocumentForTime = kQorPxiTrm_ErrorInternal;

// A value and whether it is expected (null: the key is absent).
struct tLookup {
    // The pointers are borrowed. Strings passed by c_str(), such as l_Long in the load table, have
    // to outlive the lookups.
    const char* m_Section;
    const char* m_Key;
    const char* m_Value;
};

// Ties the two ways of naming a file together: m_Root takes paths relative to the test root,
// "ini/x.ini", while the code under test gets the system path "/ini/x.ini" for the same file. The
// helpers give each check a status of its own, so they also work after an operation that failed.
class cIniFileTest : public nQorTest::tTestRootFixture {
protected:
    // Writes a file below the test root; returns its system path.
    std::string writeIni(const std::string& a_Name, const std::string& a_Content)
    {
        // Writing the same name again replaces the content, which the load table relies on when it
        // uses one file name for its rows.
        m_Root.writeFile("ini/" + a_Name, a_Content);
        return "/ini/" + a_Name;
    }

    // Names of the files in the test's "ini" folder, sorted.
    std::vector<std::string> filesInFolder(const std::string& a_Folder = "ini")
    {
        std::vector<std::string> l_Names;
        std::error_code l_Error;
        // The error_code forms do not throw for a file system error: a missing folder yields an
        // end iterator and so an empty list, and an error during the walk ends the loop with the
        // names found so far.
        for (std::filesystem::directory_iterator l_itEntry(m_Root.pathOf(a_Folder), l_Error);
             !l_Error && l_itEntry != std::filesystem::directory_iterator(); l_itEntry.increment(l_Error)) {
            l_Names.push_back(l_itEntry->path().filename().string());
        }
        // Directory order is unspecified, so the names are sorted before tests compare them with a
        // fixed list.
        std::sort(l_Names.begin(), l_Names.end());
        return l_Names;
    }

    // Looks up each row with a fresh status, so that one absent key does not stop the rows after
    // it. The value starts as "untouched" because a getter that fails must leave its output alone;
    // an expected null therefore checks both the code and the unchanged string.
    void expectLookups(cIniFile& a_rIni, const std::vector<tLookup>& a_Lookups)
    {
        for (const tLookup& l_Lookup : a_Lookups) {
            SCOPED_TRACE(std::string("[") + l_Lookup.m_Section + "] " + l_Lookup.m_Key);
            tStatus l_Status;
            std::string l_Value = "untouched";
            a_rIni.getString(l_Lookup.m_Section, l_Lookup.m_Key, l_Value, l_Status);
            if (l_Lookup.m_Value == nullptr) {
                EXPECT_STATUS_CODE(l_Status, kKeyAbsent);
                EXPECT_EQ("untouched", l_Value);
                EXPECT_FALSE(a_rIni.keyExists(l_Lookup.m_Section, l_Lookup.m_Key, l_Status));
            } else {
                EXPECT_STATUS_OK(l_Status);
                EXPECT_EQ(l_Lookup.m_Value, l_Value);
                EXPECT_TRUE(a_rIni.keyExists(l_Lookup.m_Section, l_Lookup.m_Key, l_Status));
            }
        }
    }

    // Uses its own status and expects it to stay good. It can thus be called after an open that
    // failed to load, where the document exists but is empty and the list has no names.
    static std::vector<std::string> sectionNames(cIniFile& a_rIni)
    {
        tStatus l_Status;
        std::vector<std::string> l_Names;
        a_rIni.getSectionNames(l_Names, l_Status);
        EXPECT_STATUS_OK(l_Status);
        return l_Names;
    }
};

// The golden files lie in the source tree, next to this test.
std::string goldenFile(const std::string& a_Name)
{
    const std::filesystem::path l_Path = std::filesystem::path(QOR_INI_TEST_DATA_DIR) / a_Name;
    // Binary mode keeps the CR LF pairs; text mode on Windows would turn them into LF and the byte
    // comparison would fail.
    std::ifstream l_Stream(l_Path, std::ios::binary);
    // ASSERT_TRUE needs a function that returns void, so a missing file is recorded as a failure
    // here and the caller goes on with an empty string.
    EXPECT_TRUE(l_Stream.good()) << "golden file " << l_Path.string() << " not found";
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

// One row of the load table: the bytes of a file, the status code of its open, the section names
// in order and the lookups to make afterwards. A row that fails to load lists no sections, since
// the document is then empty.
struct tLoadCase {
    const char* m_Name;
    // A std::string and not a pointer, because some inputs contain NUL bytes; the literals with
    // the s suffix keep them, where a plain literal would end at the first.
    std::string m_Content;
    int32_t m_OpenCode;
    std::vector<std::string> m_Sections;
    std::vector<tLookup> m_Lookups;
};

} // namespace

TEST_F(cIniFileTest, LoadsTheTableOfInputs)
{
    // Far longer than one read chunk, so the value has to be put together from several reads.
    const std::string l_Long(5000, 'x');
    // CR at byte 2083 and LF at byte 2084: the line end straddles two chunks.
    const std::string l_Straddling(2076, 'y');
    // "[S]", its line end and "a=" take 7 bytes, so 2076 more put the CR at offset 2083. An
    // unquoted blank value leaves no key, whereas a pair of quotes stores an empty one. A
    // continuation run starts only at number 1 and then takes following continuation keys whatever
    // their base name or number: A Line0001, Z Line0007, Y Line0002 become A = "abc". 4294967297
    // is 2^32 + 1 and would wrap to 1 in 32 bits, so that row shows that an overflowing number
    // starts no run.
    const tLoadCase l_Cases[] = {
        {"empty value", "[S]\r\nk=\r\nj=1\r\n", 0, {"S"}, {{"S", "k", nullptr}, {"S", "j", "1"}}},
        {"blank value", "[S]\r\nk =   \t\r\n", 0, {"S"}, {{"S", "k", nullptr}}},
        {"quoted values",
         "[S]\r\na=\"x y\"\r\nb = \"  padded  \"  \r\nc=\"\"\r\nd=\"in\"ner\"\r\ne=\"open\r\nf=close\"\r\n",
         0,
         {"S"},
         {{"S", "a", "x y"}, {"S", "b", "  padded  "}, {"S", "c", ""}, {"S", "d", "in\"ner"}, {"S", "e", "\"open"},
          {"S", "f", "close\""}}},
        {"one quote character", "[S]\r\nq=\"\r\n", 0, {"S"}, {{"S", "q", "\""}}},
        {"repeated headers",
         "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\n",
         0,
         {"S", "T"},
         {{"S", "a", "1"}, {"S", "c", "3"}, {"T", "b", "2"}, {"T", "c", nullptr}}},
        {"repeated keys", "[S]\r\na=1\r\nb=2\r\na=3\r\n", 0, {"S"}, {{"S", "a", "3"}, {"S", "b", "2"}}},
        {"names compared with case",
         "[Chassis]\r\nVendor=A\r\n[chassis]\r\nVendor=B\r\nvendor=C\r\n",
         0,
         {"Chassis", "chassis"},
         {{"Chassis", "Vendor", "A"}, {"chassis", "Vendor", "B"}, {"chassis", "vendor", "C"},
          {"Chassis", "vendor", nullptr}, {"CHASSIS", "Vendor", nullptr}, {" Chassis", "Vendor", nullptr}}},
        {"comments",
         ";k=v\r\n[S]\r\n;x=1\r\n   ; y=2\r\nk=v ;not a comment\r\n",
         0,
         {"S"},
         {{"S", ";x", nullptr}, {"S", "x", nullptr}, {"S", "; y", nullptr}, {"S", "k", "v ;not a comment"}}},
        {"hash key", "[S]\r\n#key=v\r\n", 0, {"S"}, {{"S", "#key", "v"}, {"S", "key", nullptr}}},
        {"second equals sign", "[S]\r\na=b=c\r\n", 0, {"S"}, {{"S", "a", "b=c"}}},
        {"white space around names",
         "  [  Sec One  ]  trailing\r\n  key one  =  value one  \r\n",
         0,
         {"Sec One"},
         {{"Sec One", "key one", "value one"}}},
        {"invalid lines skipped",
         "[S]\r\nno equals sign\r\n=novalue\r\n[unterminated\r\nk=v\r\n[]\r\n[ ]\r\nj=w\r\n",
         0,
         {"S"},
         {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"key before the first header", "k=v\r\n[S]\r\nj=w\r\n", 0, {"S"}, {{"S", "k", nullptr}, {"S", "j", "w"}}},
        {"bytes above 0x7F kept", "[S\xC3\xA9]\r\nk=\xC3\xA9\xFF\r\n", 0, {"S\xC3\xA9"}, {{"S\xC3\xA9", "k", "\xC3\xA9\xFF"}}},
        {"continuation keys joined",
         "[S]\r\nDesc Line0001=ab\r\nDesc Line0002=cd\r\nOther=x\r\n",
         0,
         {"S"},
         {{"S", "Desc", "abcd"}, {"S", "Desc Line0001", nullptr}, {"S", "Desc Line0002", nullptr},
          {"S", "Other", "x"}}},
        {"continuation pieces keep inner quotes' blanks",
         "[S]\r\nT Line1=\"ab \"\r\nT Line2=\" cd\"\r\n",
         0,
         {"S"},
         {{"S", "T", "ab  cd"}}},
        {"continuation run ends at a plain key",
         "[S]\r\nA Line1=a\r\nA Line2=b\r\nB=c\r\nA Line3=d\r\n",
         0,
         {"S"},
         {{"S", "A", "ab"}, {"S", "B", "c"}, {"S", "A Line3", "d"}}},
        {"continuation run ends at the next number 1",
         "[S]\r\nA Line0001=a\r\nA Line0002=b\r\nB Line0001=c\r\nB Line0003=d\r\n",
         0,
         {"S"},
         {{"S", "A", "ab"}, {"S", "B", "cd"}}},
        {"continuation base names and order not checked",
         "[S]\r\nA Line0001=a\r\nZ Line0007=b\r\nY Line0002=c\r\n",
         0,
         {"S"},
         {{"S", "A", "abc"}, {"S", "Z Line0007", nullptr}, {"S", "Z", nullptr}}},
        {"continuation not joined without number 1",
         "[S]\r\nDesc Line0002=cd\r\n",
         0,
         {"S"},
         {{"S", "Desc Line0002", "cd"}, {"S", "Desc", nullptr}}},
        {"not continuation keys",
         "[S]\r\nA Line=x\r\nB Line1a=y\r\nC Line4294967297=z\r\nD line1=w\r\nE Line 1=v\r\n",
         0,
         {"S"},
         {{"S", "A Line", "x"}, {"S", "B Line1a", "y"}, {"S", "C Line4294967297", "z"}, {"S", "C", nullptr},
          {"S", "D line1", "w"}, {"S", "E Line 1", "v"}}},
        {"continuation runs stay in their section",
         "[S]\r\nA Line1=a\r\n[T]\r\nA Line2=b\r\n",
         0,
         {"S", "T"},
         {{"S", "A", "a"}, {"T", "A Line2", "b"}}},
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", 0, {"S"}, {{"S", "k", "v"}}},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", 0, {}, {}},
        {"UTF-16 LE mark", "\xFF\xFE[\0S\0]\0\r\0\n\0"s, kLoadFailed, {}, {}},
        {"UTF-16 BE mark", "\xFE\xFF\0[\0S\0]"s, kLoadFailed, {}, {}},
        {"UTF-16 LE mark alone", "\xFF\xFE", kLoadFailed, {}, {}},
        {"UTF-32 LE mark", "\xFF\xFE\0\0[\0\0\0"s, kLoadFailed, {}, {}},
        {"UTF-32 BE mark", "\0\0\xFE\xFF\0\0\0["s, kLoadFailed, {}, {}},
        {"CR", "[S]\rk=v\rj=w\r", 0, {"S"}, {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"LF", "[S]\nk=v\nj=w\n", 0, {"S"}, {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"CR LF", "[S]\r\nk=v\r\nj=w\r\n", 0, {"S"}, {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"LF CR", "[S]\n\rk=v\n\rj=w\n\r", 0, {"S"}, {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"NUL", "[S]\0k=v\0j=w\0"s, 0, {"S"}, {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"NUL inside a line ends it", "[S]\r\nk=v\0j=w\r\n"s, 0, {"S"}, {{"S", "k", "v"}, {"S", "j", "w"}}},
        {"terminators mixed with empty lines",
         "\r\n\n[S]\r\r\n\nk=v\n\n\r\rj=w\0\0l=m"s,
         0,
         {"S"},
         {{"S", "k", "v"}, {"S", "j", "w"}, {"S", "l", "m"}}},
        {"terminator at the very start", "\n[S]\nk=v\n", 0, {"S"}, {{"S", "k", "v"}}},
        {"last line without terminator", "[S]\r\nk=v", 0, {"S"}, {{"S", "k", "v"}}},
        {"line longer than one chunk",
         "[S]\r\nlong=" + l_Long + "\r\nafter=1\r\n",
         0,
         {"S"},
         {{"S", "long", l_Long.c_str()}, {"S", "after", "1"}}},
        {"line end across two chunks",
         "[S]\r\na=" + l_Straddling + "\r\nb=2",
         0,
         {"S"},
         {{"S", "a", l_Straddling.c_str()}, {"S", "b", "2"}}},
        {"empty file", "", 0, {}, {}},
    };
    for (const tLoadCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        const std::string l_Path = writeIni("load.ini", l_Case.m_Content);
        // A new object for each row, so no sections of an earlier input can remain in the
        // document.
        cIniFile l_Ini;
        tStatus l_Status;
        l_Ini.open(l_Path.c_str(), iIniFile::kModeReadOnly, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_OpenCode);
        // Checked for refused inputs as well: nothing of a UTF-16 or UTF-32 file may have reached
        // the document.
        EXPECT_EQ(l_Case.m_Sections, sectionNames(l_Ini));
        expectLookups(l_Ini, l_Case.m_Lookups);
    }
}

TEST_F(cIniFileTest, RepeatedKeyKeepsItsPlace)
{
    const std::string l_Path = writeIni("repeat.ini", "[S]\r\na=1\r\nb=\"2\"\r\na=3\r\n[T]\r\nx=y\r\n[S]\r\nc=4\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    l_Ini.save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // The second [S] continues the first, so c is written before [T]. The later value of a takes
    // the first one's place ahead of b. Quotes are kept as they were read: b has them, a and c do
    // not. An empty line separates the sections.
    EXPECT_EQ("[S]\r\na = 3\r\nb = \"2\"\r\nc = 4\r\n\r\n[T]\r\nx = y\r\n", m_Root.readFile("ini/repeat.ini"));
}

TEST_F(cIniFileTest, OpenFailsForAMissingFileButStaysOpen)
{
    // The folder has to exist, since save can create the file but not the folder above it;
    // SaveFailsWhenTheFolderIsMissing covers the other case.
    m_Root.makeFolder("ini");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open("/ini/missing.ini", 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, kLoadFailed);

    // The document exists, empty: lookups answer instead of -313317.
    tStatus l_Lookup;
    EXPECT_FALSE(l_Ini.sectionExists("S", l_Lookup));
    EXPECT_STATUS_OK(l_Lookup);
    l_Ini.setString("S", "k", "v", l_Lookup);
    EXPECT_STATUS_OK(l_Lookup);
    // Without safe save the file is created directly.
    l_Ini.save(l_Lookup);
    EXPECT_STATUS_OK(l_Lookup);
    EXPECT_EQ("[S]\r\nk = \"v\"\r\n", m_Root.readFile("ini/missing.ini"));
}

// A description or identification file that is no regular file, or is
// above the limit, fails to load at once, as a file that cannot be read.
TEST_F(cIniFileTest, OpenRefusesWhatIsNoRegularFileOrTooLarge)
{
    for (nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        // The size is one byte above the limit, for the kind that is hostile by its size alone.
        nQorTest::makeHostile(m_Root, "ini/hostile.ini", l_Kind, cIniDocument::kMaxFileSize + 1);
        // Set up before the open, so that an open which blocks on a FIFO is noticed and reported
        // through fired() below.
        nQorTest::tFifoGuard l_Guard(m_Root.pathOf("ini/hostile.ini"), l_Kind);
        cIniFile l_Ini;
        tStatus l_Status;
        l_Ini.open("/ini/hostile.ini", 1, l_Status);
        EXPECT_STATUS_CODE(l_Status, kLoadFailed);
        EXPECT_FALSE(l_Guard.fired()) << "the open waited for a writer";
        tStatus l_Lookup;
        std::vector<std::string> l_Names;
        l_Ini.getSectionNames(l_Names, l_Lookup);
        EXPECT_TRUE(l_Names.empty());
        // The refusal must also leave the object on disk as it was, neither replaced nor emptied.
        EXPECT_TRUE(nQorTest::isStillHostile(m_Root, "ini/hostile.ini", l_Kind));
    }
}

// NUL bytes end lines; a file of nothing else up to the limit is read in one
// pass, and one byte more is refused unread.
TEST_F(cIniFileTest, FileOfNulBytesLoadsUpToTheLimit)
{
    // These 9 bytes stand at the very end, so finding k proves that the reader got through all the
    // NUL bytes before them. Their length is subtracted from the padding, which makes the file
    // exactly kMaxFileSize bytes long.
    const std::string l_Tail = "\n[S]\nk=v\n";
    m_Root.writeFile("ini/zeros.ini", std::string(cIniDocument::kMaxFileSize - l_Tail.size(), '\0') + l_Tail);
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open("/ini/zeros.ini", 1, l_Status);
    EXPECT_STATUS_OK(l_Status);
    std::string l_Value;
    l_Ini.getString("S", "k", l_Value, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ("v", l_Value);

    // One more NUL and the same tail: only the size differs from the file that loaded.
    m_Root.writeFile("ini/zeros.ini", std::string(cIniDocument::kMaxFileSize + 1 - l_Tail.size(), '\0') + l_Tail);
    tStatus l_Refused;
    l_Ini.open("/ini/zeros.ini", 1, l_Refused);
    EXPECT_STATUS_CODE(l_Refused, kLoadFailed);
}

// An absent or empty path is refused before the open document is given up. The four refusals
// below, two narrow and two wide, therefore leave k readable.
TEST_F(cIniFileTest, OpenRefusesAbsentOrEmptyPaths)
{
    const std::string l_Path = writeIni("kept.ini", "[S]\r\nk=v\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    ASSERT_STATUS_OK(l_Status);

    // The element type selects the overload; a bare nullptr would not tell the narrow open from
    // the wide one.
    const char* const l_pNarrow[] = {nullptr, ""};
    for (const char* l_pPath : l_pNarrow) {
        tStatus l_Refused;
        l_Ini.open(l_pPath, 0, l_Refused);
        EXPECT_STATUS_CODE(l_Refused, kInvalidPath);
    }
    const wchar_t* const l_pWide[] = {nullptr, L""};
    for (const wchar_t* l_pPath : l_pWide) {
        tStatus l_Refused;
        l_Ini.open(l_pPath, 0, l_Refused);
        EXPECT_STATUS_CODE(l_Refused, kInvalidPath);
    }
    // The open document was not touched.
    expectLookups(l_Ini, {{"S", "k", "v"}});
}

TEST_F(cIniFileTest, RefusesPathsLongerThan255Characters)
{
    // 270 characters naming a file that exists: refused rather than cut.
    writeIni("x.ini", "[S]\r\nk=v\r\n");
    std::string l_Path = "/ini/";
    // "/ini/" has 5 characters, 130 times "./" adds 260 and "x.ini" another 5, which makes 270.
    // The "./" steps lengthen the path without naming another file, so only the length can be the
    // reason for a refusal.
    for (int l_Index = 0; l_Index < 130; ++l_Index) {
        l_Path += "./";
    }
    l_Path += "x.ini";
    ASSERT_EQ(270u, l_Path.size());

    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, kLoadFailed);
    // The failed open leaves an empty document, so nothing of the existing file was read through a
    // shortened path.
    EXPECT_TRUE(sectionNames(l_Ini).empty());

    tStatus l_Save;
    // The change itself is accepted, because the document exists in memory. The save then meets
    // the same path limit, and the file on disk must keep its old value.
    l_Ini.setString("S", "k", std::string("changed"), l_Save);
    l_Ini.save(l_Save);
    EXPECT_STATUS_CODE(l_Save, kNotStored);
    EXPECT_EQ("[S]\r\nk=v\r\n", m_Root.readFile("ini/x.ini"));

    // The same file through a short path reads normally.
    tStatus l_Short;
    l_Ini.open("/ini/./x.ini", 0, l_Short);
    EXPECT_STATUS_OK(l_Short);
    expectLookups(l_Ini, {{"S", "k", "v"}});
}

TEST_F(cIniFileTest, OpenOfAnOpenFileDiscardsTheOldDocument)
{
    const std::string l_First = writeIni("first.ini", "[A]\r\nk=1\r\n");
    const std::string l_Second = writeIni("second.ini", "[B]\r\nk=2\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_First.c_str(), 0, l_Status);
    // Changed in memory only. Opening the second file must drop this key without writing it, as
    // the unchanged bytes of first.ini confirm below.
    l_Ini.setString("A", "new", "unsaved", l_Status);
    l_Ini.open(l_Second.c_str(), 0, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(std::vector<std::string>{"B"}, sectionNames(l_Ini));
    EXPECT_EQ("[A]\r\nk=1\r\n", m_Root.readFile("ini/first.ini"));
    std::string l_Path;
    l_Ini.getPath(l_Path);
    EXPECT_EQ(l_Second, l_Path);
}

TEST_F(cIniFileTest, EveryOperationWithoutDocument)
{
    cIniFile l_Ini;
    std::string l_Value = "untouched";
    std::vector<std::string> l_Names;
    // Each operation runs in the loop below with a status of its own; with a shared one, the first
    // kNoDocument would stop the others before they could answer for themselves.
    const std::function<void(tStatus&)> l_Operations[] = {
        [&](tStatus& a_Status) { l_Ini.save(a_Status); },
        [&](tStatus& a_Status) { l_Ini.clear(a_Status); },
        [&](tStatus& a_Status) { l_Ini.getSectionNames(l_Names, a_Status); },
        [&](tStatus& a_Status) { EXPECT_FALSE(l_Ini.sectionExists("S", a_Status)); },
        [&](tStatus& a_Status) { EXPECT_FALSE(l_Ini.keyExists("S", "k", a_Status)); },
        [&](tStatus& a_Status) { l_Ini.getString("S", "k", l_Value, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setString("S", "k", "v", a_Status); },
        [&](tStatus& a_Status) { l_Ini.deleteKey("S", "k", a_Status); },
        [&](tStatus& a_Status) { l_Ini.deleteSection("S", a_Status); },
        [&](tStatus& a_Status) { l_Ini.renameSection("S", "T", a_Status); },
    };
    for (const auto& l_Operation : l_Operations) {
        tStatus l_Status;
        l_Operation(l_Status);
        EXPECT_STATUS_CODE(l_Status, kNoDocument);
    }
    EXPECT_EQ("untouched", l_Value);

    tStatus l_Time;
    // The answer is false together with an error, so a caller has to look at the status before
    // trusting "not changed".
    EXPECT_FALSE(l_Ini.hasFileChanged(l_Time));
    EXPECT_STATUS_CODE(l_Time, kNoDocumentForTime);
    // Closing is allowed with nothing open, and also twice in a row.
    l_Ini.close();
    l_Ini.close();
}

TEST_F(cIniFileTest, OperationsDoNothingWhenTheStatusHoldsAnError)
{
    const std::string l_Path = writeIni("err.ini", "[S]\r\nk=v\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    // An error from elsewhere, set before any call. It must survive the whole chain below, since
    // an operation may neither act on it nor replace it with a code of its own.
    l_Status.set(kPXISA_ErrorLineReservedByOther, "qorpxitrm", "test", 1);
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    tStatus l_Fresh;
    // A fresh status tells whether open did anything: kNoDocument proves that it returned without
    // even making an empty document.
    EXPECT_FALSE(l_Ini.sectionExists("S", l_Fresh));
    EXPECT_STATUS_CODE(l_Fresh, kNoDocument);

    // Opened properly this time, so that the calls with the old error would have something to
    // read, change or delete if they ran.
    tStatus l_Open;
    l_Ini.open(l_Path.c_str(), 0, l_Open);
    std::string l_Value = "untouched";
    int32_t l_Number = 3;
    l_Ini.getString("S", "k", l_Value, l_Status);
    l_Ini.getInt("S", "k", l_Number, l_Status);
    l_Ini.setString("S", "k", std::string("changed"), l_Status);
    l_Ini.deleteSection("S", l_Status);
    l_Ini.clear(l_Status);
    EXPECT_FALSE(l_Ini.sectionExists("S", l_Status));
    EXPECT_EQ("untouched", l_Value);
    EXPECT_EQ(3, l_Number);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineReservedByOther);
    expectLookups(l_Ini, {{"S", "k", "v"}});
}

TEST_F(cIniFileTest, NamesCompareWithoutCaseAfterClear)
{
    const std::string l_Path = writeIni("clear.ini", "[Chassis]\r\nVendor=A\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    // An opened file compares names by case; clear brings the default options, which do not. The
    // calls below depend on that change.
    l_Ini.clear(l_Status);
    EXPECT_TRUE(sectionNames(l_Ini).empty());
    l_Ini.setString("Chassis", "Vendor", "A", l_Status);
    l_Ini.setString("chassis", "model", "B", l_Status);
    // Names are trimmed and matched without case, so this finds [Chassis] and its Vendor and
    // replaces "A" by "C". The spelling and place of the first setting stay, which is why the
    // saved file shows Vendor and not VENDOR.
    l_Ini.setString(" CHASSIS ", "VENDOR", "C", l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(std::vector<std::string>{"Chassis"}, sectionNames(l_Ini));
    expectLookups(l_Ini, {{"chassis", "vendor", "C"}, {"  Chassis", "Model ", "B"}});

    // The path is kept: the next save writes the same file.
    std::string l_Kept;
    l_Ini.getPath(l_Kept);
    EXPECT_EQ(l_Path, l_Kept);
    l_Ini.save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ("[Chassis]\r\nVendor = \"C\"\r\nmodel = \"B\"\r\n", m_Root.readFile("ini/clear.ini"));
}

TEST_F(cIniFileTest, StrictDecimalParse)
{
    struct tCase {
        const char* m_Value;
        int32_t m_IntCode;
        int32_t m_Int;
        int32_t m_UIntCode;
        uint32_t m_UInt;
    };
    // Blanks around the number and one leading sign are accepted, anything else beside the digits
    // is not. The unsigned getter refuses every minus, even "-0". 4294967296 is 2^32 and
    // 18446744073709551617 is 2^64 + 1; cut to 32 or 64 bits they would pass as 0 and 1, so they
    // check that overflow is detected. The lowest int32_t is written as -2147483647 - 1 because
    // 2147483648 does not fit an int before the minus is applied.
    const tCase l_Cases[] = {
        {"42", 0, 42, 0, 42u},
        {"  42  ", 0, 42, 0, 42u},
        {"\t42\t", 0, 42, 0, 42u},
        {"+7", 0, 7, 0, 7u},
        {" +7 ", 0, 7, 0, 7u},
        {"-7", 0, -7, kNotDecimal, 0u},
        {"007", 0, 7, 0, 7u},
        {"0", 0, 0, 0, 0u},
        {"-0", 0, 0, kNotDecimal, 0u},
        {"4 2", kNotDecimal, 0, kNotDecimal, 0u},
        {"0x10", kNotDecimal, 0, kNotDecimal, 0u},
        {"12abc", kNotDecimal, 0, kNotDecimal, 0u},
        {"- 1", kNotDecimal, 0, kNotDecimal, 0u},
        {"+-1", kNotDecimal, 0, kNotDecimal, 0u},
        {"--1", kNotDecimal, 0, kNotDecimal, 0u},
        {"+", kNotDecimal, 0, kNotDecimal, 0u},
        {"-", kNotDecimal, 0, kNotDecimal, 0u},
        {"1.5", kNotDecimal, 0, kNotDecimal, 0u},
        {"2147483647", 0, 2147483647, 0, 2147483647u},
        {"-2147483648", 0, -2147483647 - 1, kNotDecimal, 0u},
        {"2147483648", kNotDecimal, 0, 0, 2147483648u},
        {"-2147483649", kNotDecimal, 0, kNotDecimal, 0u},
        {"4294967295", kNotDecimal, 0, 0, 4294967295u},
        {"4294967296", kNotDecimal, 0, kNotDecimal, 0u},
        {"18446744073709551617", kNotDecimal, 0, kNotDecimal, 0u},
        {"   ", kKeyAbsent, 0, kKeyAbsent, 0u},
    };
    std::string l_Content = "[N]\r\n";
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        // The quotes carry the blanks and tabs through the load. Unquoted, they would be trimmed,
        // and the row of blanks alone would leave no key at all.
        l_Content += "k" + std::to_string(l_Index) + "=\"" + l_Cases[l_Index].m_Value + "\"\r\n";
    }
    const std::string l_Path = writeIni("numbers.ini", l_Content);
    cIniFile l_Ini;
    tStatus l_Open;
    l_Ini.open(l_Path.c_str(), iIniFile::kModeReadOnly, l_Open);
    ASSERT_STATUS_OK(l_Open);
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        const tCase& l_Case = l_Cases[l_Index];
        SCOPED_TRACE(std::string("\"") + l_Case.m_Value + "\"");
        const std::string l_Key = "k" + std::to_string(l_Index);
        tStatus l_IntStatus;
        // Starts at 0, the expected value of the refused rows, so these also show that a failure
        // leaves the output alone. The absent key after the loop repeats this with 5.
        int32_t l_Int = 0;
        l_Ini.getInt("N", l_Key, l_Int, l_IntStatus);
        EXPECT_STATUS_CODE(l_IntStatus, l_Case.m_IntCode);
        EXPECT_EQ(l_Case.m_Int, l_Int);
        tStatus l_UIntStatus;
        uint32_t l_UInt = 0;
        l_Ini.getUInt("N", l_Key, l_UInt, l_UIntStatus);
        EXPECT_STATUS_CODE(l_UIntStatus, l_Case.m_UIntCode);
        EXPECT_EQ(l_Case.m_UInt, l_UInt);
    }
    tStatus l_Absent;
    int32_t l_Int = 5;
    l_Ini.getInt("N", "none", l_Int, l_Absent);
    EXPECT_STATUS_CODE(l_Absent, kKeyAbsent);
    EXPECT_EQ(5, l_Int);
}

TEST_F(cIniFileTest, GetHexScansLikePercentX)
{
    struct tCase {
        const char* m_Value;
        int32_t m_Code;
        uint32_t m_Expected;
    };
    // The scan skips leading blanks, takes an optional 0x and stops at the first character that is
    // no hex digit: "1fz" gives 31 and "10 20" gives 0x10 = 16. Only a value with no digit at the
    // start fails. A blank value answers kNoNumber here, where the decimal getters answer
    // kKeyAbsent.
    const tCase l_Cases[] = {
        {"1F", 0, 31u},         {"0x1f", 0, 31u},       {"1fz", 0, 31u},        {"  0XfF", 0, 255u},
        {"ffffffff", 0, 0xFFFFFFFFu}, {"0", 0, 0u},     {"10 20", 0, 16u},      {"zz", kNoNumber, 7u},
        {"x1", kNoNumber, 7u},  {" ", kNoNumber, 7u},
    };
    std::string l_Content = "[H]\r\n";
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        l_Content += "k" + std::to_string(l_Index) + "=\"" + l_Cases[l_Index].m_Value + "\"\r\n";
    }
    const std::string l_Path = writeIni("hex.ini", l_Content);
    cIniFile l_Ini;
    tStatus l_Open;
    l_Ini.open(l_Path.c_str(), iIniFile::kModeReadOnly, l_Open);
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        SCOPED_TRACE(std::string("\"") + l_Cases[l_Index].m_Value + "\"");
        tStatus l_Status;
        // No accepted row gives 7, so a 7 afterwards means that the getter did not write its
        // output.
        uint32_t l_Value = 7u;
        l_Ini.getHex("H", "k" + std::to_string(l_Index), l_Value, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Cases[l_Index].m_Code);
        EXPECT_EQ(l_Cases[l_Index].m_Expected, l_Value);
    }
    tStatus l_Absent;
    uint32_t l_Value = 7u;
    l_Ini.getHex("H", "none", l_Value, l_Absent);
    EXPECT_STATUS_CODE(l_Absent, kKeyAbsent);
}

TEST_F(cIniFileTest, GetIntListScansEachPiece)
{
    struct tCase {
        const char* m_Value;
        int32_t m_Code;
        std::vector<int32_t> m_Expected; // after the 99 already in the list
    };
    // Numbers are appended as they are scanned, so a bad piece keeps those before it: "1,,2" adds
    // 1 and fails at the empty piece without reaching 2. A comma at the end starts no further
    // piece, so "1,2," is accepted. Within a piece the scan stops at the first other character and
    // "7x" counts as 7, unlike in getInt.
    const tCase l_Cases[] = {
        {"1, 2,3", 0, {99, 1, 2, 3}},
        {"1,,2", kNoNumber, {99, 1}},
        {"1,2,", 0, {99, 1, 2}},
        {"-5,+6, 7x", 0, {99, -5, 6, 7}},
        {"4", 0, {99, 4}},
        {"x,1", kNoNumber, {99}},
        {",1", kNoNumber, {99}},
        {"1, ,2", kNoNumber, {99, 1}},
    };
    std::string l_Content = "[L]\r\n";
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        l_Content += "k" + std::to_string(l_Index) + "=" + l_Cases[l_Index].m_Value + "\r\n";
    }
    const std::string l_Path = writeIni("intlist.ini", l_Content);
    cIniFile l_Ini;
    tStatus l_Open;
    l_Ini.open(l_Path.c_str(), iIniFile::kModeReadOnly, l_Open);
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        SCOPED_TRACE(l_Cases[l_Index].m_Value);
        tStatus l_Status;
        // The 99 shows that the getter adds to the list and does not clear it first, on failure
        // too.
        std::vector<int32_t> l_List{99};
        l_Ini.getIntList("L", "k" + std::to_string(l_Index), l_List, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Cases[l_Index].m_Code);
        EXPECT_EQ(l_Cases[l_Index].m_Expected, l_List);
    }
}

TEST_F(cIniFileTest, GetStringListSplitsAtEveryComma)
{
    struct tCase {
        const char* m_Value;
        std::vector<std::string> m_Expected; // after "old" already in the list
    };
    // Pieces are not trimmed, so "a, b" gives " b". An empty piece counts at the start or in the
    // middle but not after a final comma: ",a" gives two pieces, "a," only one. Quotes enclose the
    // whole value and are removed before the split, so the blanks inside them stay with their
    // pieces.
    const tCase l_Cases[] = {
        {"a, b", {"old", "a", " b"}},
        {"a,,b", {"old", "a", "", "b"}},
        {"a,", {"old", "a"}},
        {",a", {"old", "", "a"}},
        {"\" x ,y \"", {"old", " x ", "y "}},
        {"single", {"old", "single"}},
    };
    std::string l_Content = "[L]\r\n";
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        l_Content += "k" + std::to_string(l_Index) + "=" + l_Cases[l_Index].m_Value + "\r\n";
    }
    const std::string l_Path = writeIni("strlist.ini", l_Content);
    cIniFile l_Ini;
    tStatus l_Open;
    l_Ini.open(l_Path.c_str(), 0, l_Open);
    for (size_t l_Index = 0; l_Index < sizeof(l_Cases) / sizeof(l_Cases[0]); ++l_Index) {
        SCOPED_TRACE(l_Cases[l_Index].m_Value);
        tStatus l_Status;
        std::vector<std::string> l_List{"old"};
        l_Ini.getStringList("L", "k" + std::to_string(l_Index), l_List, l_Status);
        EXPECT_STATUS_OK(l_Status);
        EXPECT_EQ(l_Cases[l_Index].m_Expected, l_List);
    }
    // The empty value, which only a setter can store, gives no piece.
    tStatus l_Status;
    l_Ini.setString("L", "empty", "", l_Status);
    // An empty value is a list of no elements and no error, for strings and integers alike.
    std::vector<std::string> l_List;
    l_Ini.getStringList("L", "empty", l_List, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_List.empty());
    std::vector<int32_t> l_Numbers;
    l_Ini.getIntList("L", "empty", l_Numbers, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_TRUE(l_Numbers.empty());
    // A blank value is absent for the decimal getters.
    int32_t l_Int = 3;
    l_Ini.getInt("L", "empty", l_Int, l_Status);
    EXPECT_STATUS_CODE(l_Status, kKeyAbsent);
}

TEST_F(cIniFileTest, WritesTheGoldenFileAndReadsItBack)
{
    // With the key Edge, the text " = " and two quotes, 71 characters make 4 + 3 + 2 + 71 = 80,
    // exactly the line length. The key Over is as long and has one character more, 81 in all, so
    // its value must be split.
    const std::string l_Edge = std::string("abcdefghij" "abcdefghij" "abcdefghij" "abcdefghij" "abcdefghij"
                                           "abcdefghij" "abcdefghij" "a");
    // 150 characters cannot stand on one line of 80, so this value is written as continuation
    // keys.
    std::string l_Desc;
    for (int l_Index = 0; l_Index < 15; ++l_Index) {
        l_Desc += "0123456789";
    }
    const std::string l_Over = std::string("ABCDEFGHIJ" "ABCDEFGHIJ" "ABCDEFGHIJ" "ABCDEFGHIJ" "ABCDEFGHIJ"
                                           "ABCDEFGHIJ" "ABCDEFGHIJ" "AB");
    ASSERT_EQ(71u, l_Edge.size());
    ASSERT_EQ(72u, l_Over.size());

    // The old section is there to show that clear and save replace the whole file and do not merge
    // into it.
    const std::string l_Path = writeIni("written.ini", "[Old]\r\nkey=gone\r\n");
    {
        // The writer is gone before the file is read back, so the checks below see only what
        // reached the disk.
        cIniFile l_Ini;
        tStatus l_Status;
        l_Ini.open(l_Path.c_str(), 0, l_Status);
        // Default options from here: line length 80, safe save.
        l_Ini.clear(l_Status);
        l_Ini.setString("Chassis", "Vendor", "Qor", l_Status);
        l_Ini.setInt("Chassis", "Slots", 18, l_Status);
        l_Ini.setHex("Chassis", "Mask", 0x1Fu, l_Status);
        l_Ini.setHex("Chassis", "Zero", 0u, l_Status);
        l_Ini.setIntList("Chassis", "Buses", {0, 1, -2}, l_Status);
        l_Ini.setStringList("Chassis", "Names", std::vector<std::string>{"a", "b c"}, l_Status);
        l_Ini.setString("Chassis", "Path", "C:\\dir\\x.ini", l_Status);
        // Covers each kind of character at once: tab and newline have short escapes, bell and DEL
        // become \x07 and \x7f, quotes get a backslash, and the UTF-8 bytes of the last letter
        // pass unchanged.
        l_Ini.setString("Chassis", "Text", "tab\there \"q\" nl\n bell\x07 del\x7f \xC3\xA9", l_Status);
        l_Ini.setUInt("Chassis", "Count", 4294967295u, l_Status);
        // Slots was 18 above; a second setting replaces the value and adds no second key.
        l_Ini.setInt("Chassis", "Slots", -3, l_Status);
        l_Ini.setString("Notes", "Edge", l_Edge, l_Status);
        l_Ini.setString("Notes", "Desc", l_Desc, l_Status);
        l_Ini.setString("Notes", "Over", l_Over, l_Status);
        l_Ini.setString(" Third ", " k ", " v ", l_Status);
        // One status runs through all the setters, so a failure in any of them would show here.
        ASSERT_STATUS_OK(l_Status);
        l_Ini.save(l_Status);
        ASSERT_STATUS_OK(l_Status);
    }
    EXPECT_EQ(goldenFile("written.ini"), m_Root.readFile("ini/written.ini"));
    // The safe save left no temporary file behind.
    EXPECT_EQ(std::vector<std::string>{"written.ini"}, filesInFolder());

    cIniFile l_Read;
    tStatus l_Status;
    l_Read.open(l_Path.c_str(), iIniFile::kModeReadOnly, l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ((std::vector<std::string>{"Chassis", "Notes", "Third"}), sectionNames(l_Read));
    // Values come back as they stand in the file: backslashes stay doubled and \t stays two
    // characters, because getString does not undo the escapes. The pieces of Desc are joined
    // again, and their numbered keys are no longer found.
    expectLookups(l_Read, {{"Chassis", "Vendor", "Qor"},
                           {"Chassis", "Path", "C:\\\\dir\\\\x.ini"},
                           {"Chassis", "Text", "tab\\there \\\"q\\\" nl\\n bell\\x07 del\\x7f \xC3\xA9"},
                           {"Notes", "Edge", l_Edge.c_str()},
                           {"Notes", "Desc", l_Desc.c_str()},
                           {"Notes", "Over", l_Over.c_str()},
                           {"Notes", "Desc Line0001", nullptr},
                           {"Third", "k", "v"}});
    int32_t l_Slots = 0;
    uint32_t l_Mask = 0;
    // Starts at 9, so that the 0 read back can only come from the file.
    uint32_t l_Zero = 9;
    uint32_t l_Count = 0;
    std::vector<int32_t> l_Buses;
    std::vector<std::string> l_Names;
    l_Read.getInt("Chassis", "Slots", l_Slots, l_Status);
    l_Read.getHex("Chassis", "Mask", l_Mask, l_Status);
    l_Read.getHex("Chassis", "Zero", l_Zero, l_Status);
    l_Read.getUInt("Chassis", "Count", l_Count, l_Status);
    l_Read.getIntList("Chassis", "Buses", l_Buses, l_Status);
    l_Read.getStringList("Chassis", "Names", l_Names, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ(-3, l_Slots);
    EXPECT_EQ(31u, l_Mask);
    EXPECT_EQ(0u, l_Zero);
    EXPECT_EQ(4294967295u, l_Count);
    EXPECT_EQ((std::vector<int32_t>{0, 1, -2}), l_Buses);
    EXPECT_EQ((std::vector<std::string>{"a", "b c"}), l_Names);
}

TEST_F(cIniFileTest, UnquotedValuesAreWrittenInPiecesToo)
{
    // Only the document layer itself writes long unquoted values.
    const std::string l_Value(150, 'x');
    const std::string l_Source = writeIni("plain.ini", "[S]\r\nK=" + l_Value + "\r\nshort=1\r\n");
    cIniDocument l_Document;
    ASSERT_EQ(0, l_Document.load(l_Source.c_str()));
    ASSERT_EQ(0, l_Document.save("/ini/plain-out.ini"));
    // "K", " Line0001" and " = " take 1 + 9 + 3 = 13 characters and leave 67 of the 80 for the
    // value; 150 is 67 + 67 + 16. No quotes are counted, since the value was read without them.
    const std::string l_Expected = "[S]\r\nK Line0001 = " + std::string(67, 'x') + "\r\nK Line0002 = " +
                                   std::string(67, 'x') + "\r\nK Line0003 = " + std::string(16, 'x') +
                                   "\r\nshort = 1\r\n";
    EXPECT_EQ(l_Expected, m_Root.readFile("ini/plain-out.ini"));

    // Without spaces around "=" the pieces keep their length.
    l_Document.options().spacesAroundEquals = false;
    ASSERT_EQ(0, l_Document.save("/ini/plain-tight.ini"));
    // These lines have only 78 characters: the piece length is worked out as if the spaces were
    // written, whatever the option says.
    const std::string l_Tight = "[S]\r\nK Line0001=" + std::string(67, 'x') + "\r\nK Line0002=" +
                                std::string(67, 'x') + "\r\nK Line0003=" + std::string(16, 'x') + "\r\nshort=1\r\n";
    EXPECT_EQ(l_Tight, m_Root.readFile("ini/plain-tight.ini"));

    // Reading the pieces joins them; blanks at a piece boundary are lost.
    const std::string l_Spaced = writeIni("spaced.ini", "[S]\r\nK Line0001=ab \r\nK Line0002= cd\r\n");
    cIniDocument l_Joined;
    ASSERT_EQ(0, l_Joined.load(l_Spaced.c_str()));
    ASSERT_NE(nullptr, l_Joined.findEntry("S", "K"));
    // An unquoted value is trimmed before it is joined, so "ab " and " cd" give "abcd". In quotes
    // the blanks would survive, as a row of the load table shows.
    EXPECT_EQ("abcd", l_Joined.findEntry("S", "K")->getValue());
}

// A repeated header continues its section and a repeated key replaces the
// value in place, under either case rule of the document, however many
// sections and keys come before the repeat.
TEST_F(cIniFileTest, RepeatsAreFoundUnderEitherCaseRule)
{
    // The 300 fillers and 20 sections put many names between a first occurrence and its repeat, so
    // a search that covers only recent or few names would fail. The repeated headers then differ
    // from the first in case, in blanks or not at all.
    std::string l_Content = "[Alpha]\r\nKey=1\r\nkey2=a\r\n[Beta]\r\nx=1\r\n";
    for (int l_Index = 0; l_Index < 300; ++l_Index) {
        l_Content += "filler" + std::to_string(l_Index) + "=v\r\n";
    }
    l_Content += "[ ALPHA ]\r\nKEY=2\r\nkey2 =b\r\n[alpha]\r\nKey=3\r\n[Beta]\r\nfiller7=w\r\n";
    for (int l_Index = 0; l_Index < 20; ++l_Index) {
        l_Content += "[Many" + std::to_string(l_Index) + "]\r\nk=" + std::to_string(l_Index) + "\r\n";
    }
    l_Content += "[many5]\r\nk=five\r\n[Many7]\r\nk=seven\r\n";
    const std::string l_Path = writeIni("repeats.ini", l_Content);

    cIniDocument l_WithoutCase;
    ASSERT_EQ(0, l_WithoutCase.load(l_Path.c_str()));
    // Alpha, Beta and the 20 Many sections; [ ALPHA ], [alpha], [many5] and the second [Many7] all
    // continue sections that exist.
    ASSERT_EQ(22u, l_WithoutCase.getSectionCount());
    ASSERT_NE(nullptr, l_WithoutCase.findEntry("Many5", "k"));
    EXPECT_EQ("five", l_WithoutCase.findEntry("Many5", "k")->getValue());
    EXPECT_EQ("seven", l_WithoutCase.findEntry("Many7", "k")->getValue());
    EXPECT_EQ("Alpha", l_WithoutCase.getSection(0).getName());
    ASSERT_EQ(2u, l_WithoutCase.getSection(0).getEntryCount());
    EXPECT_EQ("Key", l_WithoutCase.getSection(0).getEntry(0).getKey());
    // Key was 1, then 2 under [ ALPHA ] as KEY, then 3 under [alpha]: the last value wins under
    // the first spelling.
    EXPECT_EQ("3", l_WithoutCase.getSection(0).getEntry(0).getValue());
    EXPECT_EQ("b", l_WithoutCase.getSection(0).getEntry(1).getValue());
    // x and 300 fillers. The repeated filler7 adds no entry and stays at index 8, after x at 0 and
    // filler0 to filler6 at 1 to 7.
    EXPECT_EQ(301u, l_WithoutCase.getSection(1).getEntryCount());
    EXPECT_EQ("filler7", l_WithoutCase.getSection(1).getEntry(8).getKey());
    EXPECT_EQ("w", l_WithoutCase.getSection(1).getEntry(8).getValue());

    cIniDocument l_WithCase;
    // Set before load, because repeats are merged while the file is read.
    l_WithCase.options().caseSensitive = true;
    ASSERT_EQ(0, l_WithCase.load(l_Path.c_str()));
    // Alpha, Beta, ALPHA, alpha, the 20 Many sections and many5 make 25. Many5 therefore keeps 5,
    // while [Many7], repeated with the same spelling, still takes the new value.
    ASSERT_EQ(25u, l_WithCase.getSectionCount());
    EXPECT_EQ("5", l_WithCase.findEntry("Many5", "k")->getValue());
    EXPECT_EQ("five", l_WithCase.findEntry("many5", "k")->getValue());
    EXPECT_EQ("seven", l_WithCase.findEntry("Many7", "k")->getValue());
    EXPECT_EQ("Alpha", l_WithCase.getSection(0).getName());
    EXPECT_EQ("ALPHA", l_WithCase.getSection(2).getName());
    EXPECT_EQ("alpha", l_WithCase.getSection(3).getName());
    ASSERT_NE(nullptr, l_WithCase.findEntry("Alpha", "Key"));
    EXPECT_EQ("1", l_WithCase.findEntry("Alpha", "Key")->getValue());
    ASSERT_NE(nullptr, l_WithCase.findEntry("ALPHA", "key2"));
    EXPECT_EQ("b", l_WithCase.findEntry("ALPHA", "key2")->getValue());
    ASSERT_NE(nullptr, l_WithCase.findEntry("Beta", "filler7"));
    EXPECT_EQ("w", l_WithCase.findEntry("Beta", "filler7")->getValue());
    EXPECT_EQ(301u, l_WithCase.getSection(1).getEntryCount());
}

TEST_F(cIniFileTest, ContinuationBaseNamesBeyond255CharactersAreRefused)
{
    const std::string l_Fits(255, 'B');
    const std::string l_TooLong(256, 'B');
    // The limit concerns the base name, not the key in the file: with " Line0001" the key has 264
    // characters and is still accepted.
    const std::string l_Good = writeIni("base255.ini", "[S]\r\n" + l_Fits + " Line0001=ab\r\n" + l_Fits +
                                                           " Line0002=cd\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Good.c_str(), iIniFile::kModeReadOnly, l_Status);
    EXPECT_STATUS_OK(l_Status);
    expectLookups(l_Ini, {{"S", l_Fits.c_str(), "abcd"}});

    // One character more and the whole load fails, instead of this one key being skipped or
    // shortened.
    const std::string l_Bad = writeIni("base256.ini", "[S]\r\n" + l_TooLong + " Line0001=ab\r\n");
    tStatus l_Refused;
    l_Ini.open(l_Bad.c_str(), iIniFile::kModeReadOnly, l_Refused);
    EXPECT_STATUS_CODE(l_Refused, kLoadFailed);

    // Writing: a key beyond the limit is not cut into a shorter base name.
    cIniDocument l_Document;
    l_Document.options().maxLineLength = 1000;
    // With its 256 character key the line would exceed 1000 and has to be split, which needs a
    // base name that reading would refuse. The save fails before any file appears.
    ASSERT_EQ(0, l_Document.setValue("S", l_TooLong.c_str(), std::string(800, 'v'), '"'));
    EXPECT_EQ(nQorPxiDriverTools_1_0::kIniLineTooShort, l_Document.save("/ini/written256.ini"));
    EXPECT_FALSE(m_Root.exists("ini/written256.ini"));
    // Removed first, or the same key would make the next save fail as well.
    ASSERT_TRUE(l_Document.deleteKey("S", l_TooLong.c_str()));
    ASSERT_EQ(0, l_Document.setValue("S", l_Fits.c_str(), std::string(800, 'v'), '"'));
    EXPECT_EQ(0, l_Document.save("/ini/written255.ini"));
    // 255 + 9 for " Line0001" + 3 for " = " + 2 quotes = 269, which leaves 731 of the 1000
    // characters. The second piece holds the other 69.
    EXPECT_EQ("[S]\r\n" + l_Fits + " Line0001 = \"" + std::string(731, 'v') + "\"\r\n" + l_Fits +
                  " Line0002 = \"" + std::string(69, 'v') + "\"\r\n",
              m_Root.readFile("ini/written255.ini"));
}

TEST_F(cIniFileTest, TemporaryNameBeyond255CharactersIsRefused)
{
    // The target's path fits, the temporary name in its folder would not.
    writeIni("t.ini", "[S]\r\nk=old\r\n");
    std::string l_Path = "/ini/";
    // 5 + 121 x 2 + 5 = 252 characters for the target. A temporary name such as "ini$$0.TMP" has
    // 10 characters where "t.ini" has 5, so its path comes to 257 and passes the limit of 255.
    for (int l_Index = 0; l_Index < 121; ++l_Index) {
        l_Path += "./";
    }
    l_Path += "t.ini";
    ASSERT_EQ(252u, l_Path.size());
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    ASSERT_STATUS_OK(l_Status);
    // Needed for more than emptying the document: it turns on the safe save, and only that uses a
    // temporary name. The direct save after an open would accept this path.
    l_Ini.clear(l_Status);
    l_Ini.setString("S", "k", std::string("new"), l_Status);
    l_Ini.save(l_Status);
    EXPECT_STATUS_CODE(l_Status, kNotStored);
    EXPECT_EQ("[S]\r\nk=old\r\n", m_Root.readFile("ini/t.ini"));
    EXPECT_EQ(std::vector<std::string>{"t.ini"}, filesInFolder());
}

TEST_F(cIniFileTest, KeyTooLongForItsPiecesFailsTheSave)
{
    const std::string l_Key(70, 'K');
    const std::string l_Path = writeIni("narrow.ini", "[S]\r\nold=1\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    l_Ini.clear(l_Status);
    // 70 + 3 + 2 + 10 = 85 characters exceed the line of 80. A split does not help, as " Line0001"
    // brings the part around the value to 84 and leaves no room for even one character.
    l_Ini.setString("S", l_Key, "0123456789", l_Status);
    ASSERT_STATUS_OK(l_Status);
    l_Ini.save(l_Status);
    EXPECT_STATUS_CODE(l_Status, kNotStored);
    EXPECT_EQ("[S]\r\nold=1\r\n", m_Root.readFile("ini/narrow.ini"));
    EXPECT_EQ(std::vector<std::string>{"narrow.ini"}, filesInFolder());

    tStatus l_Retry;
    // Five characters make 70 + 3 + 2 + 5 = 80, which just fits on one line. The failed save did
    // no harm to the document, so setting a shorter value and saving again is enough.
    l_Ini.setString("S", l_Key, "01234", l_Retry);
    l_Ini.save(l_Retry);
    EXPECT_STATUS_OK(l_Retry);
    EXPECT_EQ("[S]\r\n" + l_Key + " = \"01234\"\r\n", m_Root.readFile("ini/narrow.ini"));
}

TEST_F(cIniFileTest, ValueNeedingMoreThan9999PiecesIsRefused)
{
    // Key of 65 characters: pieces of one character each.
    const std::string l_Key(65, 'K');
    const std::string l_Path = writeIni("pieces.ini", "");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    l_Ini.clear(l_Status);
    // 65 + 9 + 3 + 2 = 79 leaves one character for each piece, so 9999 characters need 9999
    // pieces, the highest number that four digits can hold.
    l_Ini.setString("S", l_Key, std::string(9999, 'v'), l_Status);
    l_Ini.save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    const std::string l_Written = m_Root.readFile("ini/pieces.ini");
    EXPECT_NE(std::string::npos, l_Written.find(l_Key + " Line9999 = \"v\"\r\n"));

    // One character more would need piece 10000. The save is refused, and the file of the previous
    // save must stay complete.
    l_Ini.setString("S", l_Key, std::string(10000, 'v'), l_Status);
    l_Ini.save(l_Status);
    EXPECT_STATUS_CODE(l_Status, kNotStored);
    EXPECT_EQ(l_Written, m_Root.readFile("ini/pieces.ini"));
}

TEST_F(cIniFileTest, SafeSaveFailsWhenEveryTemporaryNameExists)
{
    const std::string l_Path = writeIni("target.ini", "[S]\r\nk=old\r\n");
    // Takes up ini$$0.TMP to ini$$999.TMP, all the names that a safe save tries.
    for (int l_Number = 0; l_Number < 1000; ++l_Number) {
        m_Root.writeFile("ini/ini$$" + std::to_string(l_Number) + ".TMP", "");
    }
    const std::vector<std::string> l_Before = filesInFolder();
    ASSERT_EQ(1001u, l_Before.size());

    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    // Switches to the safe save; without this the occupied names would have no effect, as
    // SaveAfterOpenWritesDirectly shows.
    l_Ini.clear(l_Status);
    l_Ini.setString("S", "k", "new", l_Status);
    l_Ini.save(l_Status);
    EXPECT_STATUS_CODE(l_Status, kNotStored);
    EXPECT_EQ("[S]\r\nk=old\r\n", m_Root.readFile("ini/target.ini"));
    // A name in use is neither overwritten nor deleted, since the file may belong to someone else.
    EXPECT_EQ(l_Before, filesInFolder());

    // One free name is enough; the other files stay as they are.
    ASSERT_TRUE(std::filesystem::remove(m_Root.pathOf("ini/ini$$999.TMP")));
    tStatus l_Retry;
    l_Ini.save(l_Retry);
    EXPECT_STATUS_OK(l_Retry);
    EXPECT_EQ("[S]\r\nk = \"new\"\r\n", m_Root.readFile("ini/target.ini"));
    // 999 occupied names and the target: the temporary file took the free name and was renamed
    // onto the target, so it is not counted.
    EXPECT_EQ(1000u, filesInFolder().size());
}

// The folder flush after the rename fails: the save answers -13 (the rename
// not made good) only once the old content is back, so the file agrees with
// the failure; when the put-back fails too, the diagnostic log names the
// file. The same on every target: the write-through move of Windows is
// followed by the folder entries of the system-call table, as every replace.
TEST_F(cIniFileTest, SafeSaveWhoseRenameCannotBeFlushedPutsTheOldFileBack)
{
    struct tCase {
        const char* m_Name;
        const char* m_Old;   // null: no file before the save
        uint32_t m_Failures; // failing folder flushes: the save's, then the put-back's
        const char* m_After; // null: no file after the save
        bool m_Logged;
    };
    // The first failing flush is the one after the rename of the save and starts the put-back.
    // With a count of 2 the flush of the put-back fails as well, which is the only row that
    // expects a log entry.
    const tCase kCases[] = {
        {"the old file is put back", "[S]\r\nk=old\r\n", 1, "[S]\r\nk=old\r\n", false},
        {"a file that was not there is removed", nullptr, 1, nullptr, false},
        // Its rename is made, only not put on the medium: the old bytes for
        // now, perhaps the new ones after a power cut.
        {"the put-back's flush fails too", "[S]\r\nk=old\r\n", 2, "[S]\r\nk=old\r\n", true},
    };
    for (const tCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Name);
        // Each row starts from an empty folder, so a file left by the row before cannot count as
        // old content.
        std::filesystem::remove_all(m_Root.pathOf("ini"));
        std::filesystem::create_directories(m_Root.pathOf("ini"));
        if (l_Case.m_Old != nullptr) {
            m_Root.writeFile("ini/target.ini", l_Case.m_Old);
        }
        // Kept outside the "ini" folder, or filesInFolder would list it among the results.
        const std::string l_Log = m_Root.pathOf("diagnostic.log");
        std::filesystem::remove(l_Log);
        nQorTest::setEnvironment("QORPXITRM_LOG", l_Log.c_str());

        // A new document already has the safe save among its default options, so no call to clear
        // is needed before the save.
        cIniDocument l_Document;
        ASSERT_EQ(nQorPxiDriverTools_1_0::kIniOk, l_Document.setValue("S", "k", "new", '"'));
        int l_Result = 0;
        {
            // The scope limits the override to this one save; the checks and the file helpers
            // after it run with the normal system calls.
            nQorTest::tSystemCallsOverride l_Restore;
            nQorTest::failWriteStep(nQorTest::kStepFlushFolder, l_Case.m_Failures);
            l_Result = l_Document.save("/ini/target.ini");
            nQorTest::failWriteStep(nQorTest::kStepNone);
        }
        nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);

        EXPECT_EQ(nQorPxiDriverTools_1_0::kIniNotWritable, l_Result);
        if (l_Case.m_After != nullptr) {
            EXPECT_EQ(l_Case.m_After, m_Root.readFile("ini/target.ini"));
            // The name list also shows that neither the temporary file nor a copy of the old
            // content was left in the folder.
            EXPECT_EQ(std::vector<std::string>{"target.ini"}, filesInFolder());
        } else {
            EXPECT_EQ(std::vector<std::string>{}, filesInFolder());
        }
        const std::string l_Text = m_Root.exists("diagnostic.log") ? m_Root.readFile("diagnostic.log") : "";
        // A put-back that worked writes nothing about this file; the log is for the case in which
        // the caller cannot rely on the old content being on the medium.
        EXPECT_EQ(l_Case.m_Logged, l_Text.find("/ini/target.ini") != std::string::npos) << l_Text;
        // Not recorded as saved: the document's path stays as it was.
        EXPECT_EQ("", l_Document.getPath());

        // Through cIniFile the same failure is a write that failed.
        cIniFile l_Ini;
        tStatus l_Open; // fails where there is no file
        l_Ini.open("/ini/target.ini", 0, l_Open);
        tStatus l_Status;
        // Gives the safe save to the cIniFile too. It runs with a status of its own because l_Open
        // holds an error in the row without a file and would stop it.
        l_Ini.clear(l_Status);
        l_Ini.setString("S", "k", "other", l_Status);
        tStatus l_Save;
        const std::string l_Before = m_Root.exists("ini/target.ini") ? m_Root.readFile("ini/target.ini") : "";
        {
            nQorTest::tSystemCallsOverride l_Restore;
            nQorTest::failWriteStep(nQorTest::kStepFlushFolder, 1);
            l_Ini.save(l_Save);
            nQorTest::failWriteStep(nQorTest::kStepNone);
        }
        EXPECT_STATUS_CODE(l_Save, kNotStored);
        // In that row both sides are the empty string for "no file", so a file left behind with
        // content would be noticed.
        EXPECT_EQ(l_Before, m_Root.exists("ini/target.ini") ? m_Root.readFile("ini/target.ini") : "");
    }
}

#ifndef _WIN32
// The safe save returns only once the new file is on the medium: a cut at any
// moment leaves the old file or the new one, after the return the new one.
TEST_F(cIniFileTest, SafeSaveIsOnTheMediumWhenItReturns)
{
    const std::string l_Path = writeIni("durable.ini", "[S]\r\nk=old\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    l_Ini.clear(l_Status);
    l_Ini.setString("S", "k", "new", l_Status);
    // Created after the open and right before the save, so the recorded events are those of the
    // save. It is told the old content, as this is what the medium holds before the first event.
    std::unique_ptr<nQorTest::tPowerCutRecorder> l_Recorder(new nQorTest::tPowerCutRecorder(
        m_Root.pathOf("ini"), std::map<std::string, std::string>{{"durable.ini", "[S]\r\nk=old\r\n"}}));
    l_Ini.save(l_Status);
    ASSERT_STATUS_OK(l_Status);
    const std::string l_New = m_Root.readFile("ini/durable.ini");
    ASSERT_EQ("[S]\r\nk = \"new\"\r\n", l_New);
    // Goes through a cut after each number of events short of all. contentsAfterCut gives every
    // content that may then be found, and an empty, partial or missing new file would show as a
    // text that is neither the old nor the new one.
    for (size_t l_Count = 0; l_Count < l_Recorder->eventCount(); ++l_Count) {
        for (const std::string& l_Content : l_Recorder->contentsAfterCut("durable.ini", l_Count)) {
            EXPECT_TRUE(l_Content == "[S]\r\nk=old\r\n" || l_Content == l_New) << l_Count << ": " << l_Content;
        }
    }
    // After the last event only one outcome is left. If the old content were still possible here,
    // save would have returned before the new file was durable.
    EXPECT_EQ(std::set<std::string>({l_New}), l_Recorder->contentsAfterCut("durable.ini", l_Recorder->eventCount()))
        << l_Recorder->eventText();
}
#endif

TEST_F(cIniFileTest, SaveAfterOpenWritesDirectly)
{
    // After open there is no safe save: occupied temporary names do not matter.
    const std::string l_Path = writeIni("direct.ini", "[S]\r\nk=old\r\n");
    for (int l_Number = 0; l_Number < 1000; ++l_Number) {
        m_Root.writeFile("ini/ini$$" + std::to_string(l_Number) + ".TMP", "");
    }
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    // clear is not called, so the options of open stay in force. The same 200 characters would be
    // split into pieces under the default line length.
    l_Ini.setString("S", "long", std::string(200, 'z'), l_Status);
    l_Ini.save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // No maximum line length after open: one line however long.
    EXPECT_EQ("[S]\r\nk = old\r\nlong = \"" + std::string(200, 'z') + "\"\r\n", m_Root.readFile("ini/direct.ini"));
}

TEST_F(cIniFileTest, SaveFailsWhenTheFolderIsMissing)
{
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open("/no/such/folder.ini", 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, kLoadFailed);
    tStatus l_Save;
    // Tried in both ways: this is the direct save that follows an open, and after clear below it
    // is the safe save, which cannot make its temporary file in the missing folder. Both give the
    // same code.
    l_Ini.save(l_Save);
    EXPECT_STATUS_CODE(l_Save, kNotStored);
    tStatus l_Safe;
    l_Ini.clear(l_Safe);
    l_Ini.save(l_Safe);
    EXPECT_STATUS_CODE(l_Safe, kNotStored);
}

TEST_F(cIniFileTest, ReadOnlyRefusesEveryChange)
{
    const std::string l_Content = "[S]\r\nk=v\r\nn=5\r\n[T]\r\nx=y\r\n";
    const std::string l_Path = writeIni("ro.ini", l_Content);
    cIniFile l_Ini;
    tStatus l_Open;
    l_Ini.open(l_Path.c_str(), iIniFile::kModeReadOnly, l_Open);
    ASSERT_STATUS_OK(l_Open);
    EXPECT_TRUE(l_Ini.isOpenedReadOnly());

    // Covers deleting, renaming and each typed setter, narrow and wide, and also a setter that
    // would have to make a new section. The lookups after the loop prove that the refusals came
    // before any change.
    const std::function<void(tStatus&)> l_Changes[] = {
        [&](tStatus& a_Status) { l_Ini.deleteKey("S", "k", a_Status); },
        [&](tStatus& a_Status) { l_Ini.deleteSection("T", a_Status); },
        [&](tStatus& a_Status) { l_Ini.renameSection("T", "U", a_Status); },
        [&](tStatus& a_Status) { l_Ini.setString("S", "k", std::string("new"), a_Status); },
        [&](tStatus& a_Status) { l_Ini.setString("S", "k", std::wstring(L"new"), a_Status); },
        [&](tStatus& a_Status) { l_Ini.setHex("S", "n", 1u, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setInt("S", "n", 1, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setUInt("S", "n", 1u, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setIntList("S", "n", {1, 2}, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setStringList("S", "k", std::vector<std::string>{"a"}, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setStringList("S", "k", std::vector<std::wstring>{L"a"}, a_Status); },
        [&](tStatus& a_Status) { l_Ini.setString("New", "k", std::string("v"), a_Status); },
    };
    for (size_t l_Index = 0; l_Index < sizeof(l_Changes) / sizeof(l_Changes[0]); ++l_Index) {
        SCOPED_TRACE("change " + std::to_string(l_Index));
        tStatus l_Status;
        l_Changes[l_Index](l_Status);
        EXPECT_STATUS_CODE(l_Status, kReadOnly);
    }
    EXPECT_EQ((std::vector<std::string>{"S", "T"}), sectionNames(l_Ini));
    expectLookups(l_Ini, {{"S", "k", "v"}, {"S", "n", "5"}, {"T", "x", "y"}});

    // clear and save do not consult the flag; clear keeps it.
    tStatus l_Status;
    // The read-only flag guards single changes only. Emptying the document is allowed, and the
    // flag is still set afterwards, so the setter below is refused.
    l_Ini.clear(l_Status);
    EXPECT_STATUS_OK(l_Status);
    l_Ini.setString("S", "k", std::string("v"), l_Status);
    EXPECT_STATUS_CODE(l_Status, kReadOnly);
    tStatus l_Save;
    l_Ini.save(l_Save);
    EXPECT_STATUS_OK(l_Save);
    // The save wrote the emptied document over the file although it was opened read-only, so
    // callers cannot count on the flag to protect the file on disk.
    EXPECT_EQ("", m_Root.readFile("ini/ro.ini"));
    EXPECT_EQ(std::vector<std::string>{"ro.ini"}, filesInFolder());
}

TEST_F(cIniFileTest, ChangesOnAWritableFile)
{
    const std::string l_Path = writeIni("rw.ini", "[S]\r\nk=v\r\nn=5\r\n[T]\r\nx=y\r\n[U]\r\nz=1\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);

    l_Ini.deleteKey("S", "k", l_Status);
    EXPECT_STATUS_OK(l_Status);
    tStatus l_Again;
    l_Ini.deleteKey("S", "k", l_Again);
    EXPECT_STATUS_CODE(l_Again, kKeyAbsent);
    tStatus l_NoSection;
    // A missing section is reported as a missing key here, whereas deleteSection and renameSection
    // report the section.
    l_Ini.deleteKey("Q", "k", l_NoSection);
    EXPECT_STATUS_CODE(l_NoSection, kKeyAbsent);

    l_Ini.deleteSection("T", l_Status);
    EXPECT_STATUS_OK(l_Status);
    tStatus l_Gone;
    l_Ini.deleteSection("T", l_Gone);
    EXPECT_STATUS_CODE(l_Gone, kSectionAbsent);

    // The new name is trimmed and the section keeps its place between S and New. The old name is
    // then gone, so a second rename of U finds nothing.
    l_Ini.renameSection("U", "  Renamed  ", l_Status);
    EXPECT_STATUS_OK(l_Status);
    tStatus l_Missing;
    l_Ini.renameSection("U", "V", l_Missing);
    EXPECT_STATUS_CODE(l_Missing, kSectionAbsent);
    tStatus l_Blank;
    // Nothing is left of this name after trimming. The code is the one for a missing section
    // although S exists, and S keeps its name.
    l_Ini.renameSection("S", "   ", l_Blank);
    EXPECT_STATUS_CODE(l_Blank, kSectionAbsent);

    tStatus l_EmptyKey;
    // A key or section name that is empty after trimming cannot be stored; the setters report this
    // with the code of a failed write.
    l_Ini.setString("S", "  ", std::string("v"), l_EmptyKey);
    EXPECT_STATUS_CODE(l_EmptyKey, kNotStored);
    tStatus l_EmptySection;
    l_Ini.setInt("", "k", 1, l_EmptySection);
    EXPECT_STATUS_CODE(l_EmptySection, kNotStored);

    l_Ini.setString("New", "made", std::string("yes"), l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ((std::vector<std::string>{"S", "Renamed", "New"}), sectionNames(l_Ini));
    l_Ini.save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    // n was read without quotes and is written without them, while setString stores its value in
    // quotes. A section made by a setter comes last.
    EXPECT_EQ("[S]\r\nn = 5\r\n\r\n[Renamed]\r\nz = 1\r\n\r\n[New]\r\nmade = \"yes\"\r\n", m_Root.readFile("ini/rw.ini"));
}

TEST_F(cIniFileTest, SetStringEscapesAndGetStringDoesNotDecode)
{
    const std::string l_Path = writeIni("escape.ini", "");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    struct tCase {
        std::string m_Value;
        std::string m_Stored;
    };
    // Control characters without a short escape become \x and two hex digits, so CR is stored as
    // \x0d and NUL as \x00, which keeps the value on one line. Bytes from 0x80 upwards stay as
    // they are. Blanks at the ends are trimmed before the value is stored.
    const tCase l_Cases[] = {
        {"a\\b", "a\\\\b"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"t\tn\n", "t\\tn\\n"},
        {"\x01\x1f\x7f\r"s, "\\x01\\x1f\\x7f\\x0d"},
        {"nul\0end"s, "nul\\x00end"},
        {"\x80\xFF\xC3\xA9", "\x80\xFF\xC3\xA9"},
        {"  trimmed  ", "trimmed"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Stored);
        tStatus l_Set;
        std::string l_Read;
        l_Ini.setString("S", "k", l_Case.m_Value, l_Set);
        // Returns the stored form, not the text that was set. Setting a value that was read before
        // would therefore escape it again: a\b is read as a\\b, and storing that gives four
        // backslashes.
        l_Ini.getString("S", "k", l_Read, l_Set);
        EXPECT_STATUS_OK(l_Set);
        EXPECT_EQ(l_Case.m_Stored, l_Read);
    }
    l_Ini.setString("S", "k", std::string("a\\b"), l_Status);
    l_Ini.save(l_Status);
    EXPECT_EQ("[S]\r\nk = \"a\\\\b\"\r\n", m_Root.readFile("ini/escape.ini"));
}

TEST_F(cIniFileTest, WideTextOperations)
{
    const std::string l_Path = writeIni("wide.ini", "[S]\r\nk=\xC3\xA9\r\nlist=a,\xC3\xA9\r\n");
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(L"/ini/wide.ini", 0, l_Status);
    ASSERT_STATUS_OK(l_Status);
    std::wstring l_WidePath;
    l_Ini.getPath(l_WidePath);
    // Both forms of getPath answer, whichever form of open was used.
    EXPECT_EQ(L"/ini/wide.ini", l_WidePath);
    std::string l_NarrowPath;
    l_Ini.getPath(l_NarrowPath);
    EXPECT_EQ(l_Path, l_NarrowPath);

    std::wstring l_Value;
    l_Ini.getString("S", "k", l_Value, l_Status);
    // The file holds UTF-8: the two bytes C3 A9 become the one character U+00E9. The wide setters
    // below go the other way, and U+4E2D becomes the three bytes E4 B8 AD.
    EXPECT_EQ(L"\u00e9", l_Value);
    std::vector<std::wstring> l_List{L"old"};
    l_Ini.getStringList("S", "list", l_List, l_Status);
    EXPECT_EQ((std::vector<std::wstring>{L"old", L"a", L"\u00e9"}), l_List);

    l_Ini.setString("S", "w", std::wstring(L"\u00e9\u4e2d"), l_Status);
    std::string l_Narrow;
    l_Ini.getString("S", "w", l_Narrow, l_Status);
    EXPECT_EQ("\xC3\xA9\xE4\xB8\xAD", l_Narrow);
    // The list is joined by bare commas, so an element that contains a comma would be read back as
    // two.
    l_Ini.setStringList("S", "wl", std::vector<std::wstring>{L"x", L"\u00e9"}, l_Status);
    l_Ini.getString("S", "wl", l_Narrow, l_Status);
    EXPECT_EQ("x,\xC3\xA9", l_Narrow);
    EXPECT_STATUS_OK(l_Status);

    tStatus l_Missing;
    std::wstring l_Untouched = L"untouched";
    l_Ini.getString("S", "none", l_Untouched, l_Missing);
    EXPECT_STATUS_CODE(l_Missing, kKeyAbsent);
    EXPECT_EQ(L"untouched", l_Untouched);
}

TEST_F(cIniFileTest, HasFileChanged)
{
    const std::string l_Path = writeIni("time.ini", "[S]\r\nk=v\r\n");
    const std::filesystem::path l_Native(m_Root.pathOf("ini/time.ini"));
    cIniFile l_Ini;
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    EXPECT_FALSE(l_Ini.hasFileChanged(l_Status));

    // Set an hour back, not forward: any difference from the recorded time counts as a change, not
    // only a newer one.
    std::filesystem::last_write_time(l_Native, std::filesystem::last_write_time(l_Native) - std::chrono::hours(1));
    EXPECT_TRUE(l_Ini.hasFileChanged(l_Status));

    // A save records the new time.
    l_Ini.save(l_Status);
    EXPECT_FALSE(l_Ini.hasFileChanged(l_Status));

    std::filesystem::remove(l_Native);
    // A file that has disappeared counts as changed, and this is an answer, not an error: the
    // status stays good.
    EXPECT_TRUE(l_Ini.hasFileChanged(l_Status));
    EXPECT_STATUS_OK(l_Status);

    // A cleared document has no recorded path.
    writeIni("time.ini", "[S]\r\nk=v\r\n");
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    EXPECT_FALSE(l_Ini.hasFileChanged(l_Status));
    // Only the record kept by the document is lost. getPath still answers the path after a clear,
    // as NamesCompareWithoutCaseAfterClear checks, so the two must not be confused.
    l_Ini.clear(l_Status);
    EXPECT_TRUE(l_Ini.hasFileChanged(l_Status));
    EXPECT_STATUS_OK(l_Status);
}

TEST_F(cIniFileTest, VerifySaveAcceptsAChangedFileTime)
{
    const std::string l_Path = writeIni("verify.ini", "[S]\r\nk=v\r\n");
    const std::filesystem::path l_Native(m_Root.pathOf("ini/verify.ini"));
    // Puts the file time an hour into the past, so the save is sure to change it, even on a file
    // system with a coarse clock.
    std::filesystem::last_write_time(l_Native, std::filesystem::last_write_time(l_Native) - std::chrono::hours(1));
    cIniFile l_Ini;
    EXPECT_FALSE(l_Ini.getVerifySave());
    l_Ini.setVerifySave(true);
    EXPECT_TRUE(l_Ini.getVerifySave());
    tStatus l_Status;
    l_Ini.open(l_Path.c_str(), 0, l_Status);
    l_Ini.setInt("S", "n", 1, l_Status);
    // With verification on, the save has to end with a good status although the file time now
    // differs from the one recorded by open; the bytes are compared below as well.
    l_Ini.save(l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ("[S]\r\nk = v\r\nn = 1\r\n", m_Root.readFile("ini/verify.ini"));
}
