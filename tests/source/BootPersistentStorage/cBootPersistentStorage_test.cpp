// Tests of the storage file: its fixed place, the exact bytes written, the
// failures of reading, and the replace that never leaves the file half
// written or missing, under injected faults at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <cjson/cJSON.h>

#include "source/BootPersistentStorage/tStorageTestSupport.h"
#include "qorapal/tFileSystem.h"
#include "qorjsonlh/cJSONUtils.h"
#include "qorjsonlh/tJsonTestSupport.h"
#include "support/tHostileFiles.h"
#include "support/tTestRoot.h"
#include "source/BootPersistentStorage/cBootPersistentStorage.h"
#include "qorpxitrm.h"

namespace {

using nQorTest::kStorageFile;
using nQorTest::kStorageTempFile;
using nQorTest::throwsJsonError;
using qorjsonlh::cJSONUtils;
using qorjsonlh::tJsonHandle;

// Runs Write, Read and Exists of the storage class against a file under a test root and checks the
// exact bytes on disk. Documents are printed with line feeds in memory and stored with carriage
// return and line feed, so expected texts are converted with withLineFeeds before they are
// compared with a printed document. A failed Read must leave the caller's handle at the same
// document, which the tests check by comparing pointers. Faults in the replace are switched on
// through a global setting that has to be switched off again before the next write.
typedef nQORPXITRM_4_0_1::cBootPersistentStorage tStorage;

class cBootPersistentStorage : public nQorTest::tStorageFixture {
protected:
    tStorage m_Storage;
};

// The text expected with -52008 wherever the file cannot be read or written. Content that was read
// but does not parse has another code and another text, so the two kinds of failure stay distinct.
const char kOSFault[] = "nQORAPALS100_tStatus_kOSFault";

TEST(cBootPersistentStoragePath, IsTheFixedSystemPath)
{
    tStorage l_Storage;
    EXPECT_EQ("C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json", l_Storage.GetPath());
}

TEST_F(cBootPersistentStorage, WritesTheWorkedExampleByteForByte)
{
    const std::string l_Golden = nQorTest::goldenWorkedExample();
    // An example that could not be loaded would be empty, and the test stops here instead of
    // comparing against nothing.
    ASSERT_FALSE(l_Golden.empty());
    tJsonHandle l_Document = cJSONUtils::parse(nQorTest::withLineFeeds(l_Golden));
    m_Storage.Write(l_Document);
    EXPECT_EQ(l_Golden, storedBytes());
    // The new content is written under the temporary name first; after a good write that name must
    // be gone.
    EXPECT_FALSE(m_Root.exists(kStorageTempFile));
    EXPECT_TRUE(m_Storage.Exists());
}

TEST_F(cBootPersistentStorage, ReadsTheWorkedExampleBack)
{
    const std::string l_Golden = nQorTest::goldenWorkedExample();
    store(l_Golden);
    tJsonHandle l_Document;
    m_Storage.Read(l_Document);
    ASSERT_TRUE(l_Document);
    EXPECT_EQ(nQorTest::withLineFeeds(l_Golden), cJSONUtils::print(l_Document.get()));
}

TEST_F(cBootPersistentStorage, ReplacesALongerFileCompletely)
{
    // If the new bytes were written over the old file without cutting it, the rest of this long
    // key would follow the closing brace.
    store("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"a long key that makes the old file longer than the new\"}]}");
    tJsonHandle l_Document = cJSONUtils::parse("{\"a\":1}");
    m_Storage.Write(l_Document);
    EXPECT_EQ("{\r\n\t\"a\":\t1\r\n}", storedBytes());
}

TEST_F(cBootPersistentStorage, MissingFileLeavesTheHandleAsItWas)
{
    // A missing file is no error for Read: nothing is thrown and the handle is left alone, whether
    // it held a document or was empty.
    tJsonHandle l_Document = cJSONUtils::parse("{\"kept\":true}");
    cJSON* l_pBefore = l_Document.get();
    EXPECT_NO_THROW(m_Storage.Read(l_Document));
    EXPECT_EQ(l_pBefore, l_Document.get());
    tJsonHandle l_Empty;
    EXPECT_NO_THROW(m_Storage.Read(l_Empty));
    EXPECT_FALSE(l_Empty);
    EXPECT_FALSE(m_Storage.Exists());
}

TEST_F(cBootPersistentStorage, EmptyFileIsAnOSFault)
{
    store("");
    tJsonHandle l_Document = cJSONUtils::parse("{}");
    cJSON* l_pBefore = l_Document.get();
    // An empty file is treated differently from a missing one, which Read accepts quietly. Exists
    // answers false for both, so it cannot be used to tell them apart.
    EXPECT_TRUE(throwsJsonError([&] { m_Storage.Read(l_Document); }, kQorPxiTrm_ErrorOSFault, kOSFault));
    EXPECT_EQ(l_pBefore, l_Document.get());
    EXPECT_FALSE(m_Storage.Exists());
}

// What a storage file that cannot be read gives: -52008, at once, with the
// handle and the name left as they were.
TEST_F(cBootPersistentStorage, FileThatIsNoRegularFileOrTooLargeIsAnOSFault)
{
    for (nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        // The size, one byte above the limit, is there for the kind that is a file too large to
        // read.
        nQorTest::makeHostile(m_Root, kStorageFile, l_Kind, tStorage::kMaxFileSize + 1);
        // Opening a FIFO for reading normally blocks until a writer comes. The guard has to be in
        // place before the read, so that a read that waits is reported by fired() and does not
        // hang the test.
        nQorTest::tFifoGuard l_Guard(m_Root.pathOf(kStorageFile), l_Kind);
        tJsonHandle l_Document = cJSONUtils::parse("{}");
        cJSON* l_pBefore = l_Document.get();
        EXPECT_TRUE(throwsJsonError([&] { m_Storage.Read(l_Document); }, kQorPxiTrm_ErrorOSFault, kOSFault));
        EXPECT_EQ(l_pBefore, l_Document.get());
        EXPECT_FALSE(l_Guard.fired()) << "the read waited for a writer";
        EXPECT_TRUE(nQorTest::isStillHostile(m_Root, kStorageFile, l_Kind));
    }
}

TEST_F(cBootPersistentStorage, FileAtTheLimitIsReadAndOneByteMoreIsRefused)
{
    // A document of exactly the limit, padded with white space.
    const std::string l_Head = "{\"a\":1}";
    // The head has 7 bytes, so kMaxFileSize - 7 spaces make a file of exactly the limit. White
    // space after the value is valid JSON, so only the size can decide between this file and the
    // next one.
    store(l_Head + std::string(tStorage::kMaxFileSize - l_Head.size(), ' '));
    tJsonHandle l_Document;
    EXPECT_NO_THROW(m_Storage.Read(l_Document));
    EXPECT_TRUE(l_Document);
    store(l_Head + std::string(tStorage::kMaxFileSize - l_Head.size() + 1, ' '));
    tJsonHandle l_Refused;
    EXPECT_TRUE(throwsJsonError([&] { m_Storage.Read(l_Refused); }, kQorPxiTrm_ErrorOSFault, kOSFault));
    EXPECT_FALSE(l_Refused);
}

// A save that would give a file the next start refuses fails instead, and
// the file keeps what it held.
TEST_F(cBootPersistentStorage, WriteAboveTheLimitFailsAndKeepsTheOldFile)
{
    store("{\"old\":1}");
    // The label alone is as long as the limit, so the JSON around it puts the printed document
    // above it.
    const std::string l_Label(tStorage::kMaxFileSize, 'x');
    tJsonHandle l_Document = cJSONUtils::parse("{\"ClientLabel\":\"" + l_Label + "\"}");
    EXPECT_TRUE(throwsJsonError([&] { m_Storage.Write(l_Document); }, kQorPxiTrm_ErrorOSFault, kOSFault));
    EXPECT_EQ("{\"old\":1}", storedBytes());
    EXPECT_FALSE(m_Root.exists(kStorageTempFile));
}

TEST_F(cBootPersistentStorage, TextThatIsNotJsonIsInvalidJson)
{
    // The byte order mark alone and the white space alone are files with content but without a
    // value. They count as invalid JSON and not as the OS fault that a file of zero bytes gives.
    const char* const l_Texts[] = {"not json", "{", "\xEF\xBB\xBF", " \r\n\t", "{\"ChassisTriggerEntry\":[}"};
    for (const char* l_pText : l_Texts) {
        SCOPED_TRACE(l_pText);
        store(l_pText);
        tJsonHandle l_Document = cJSONUtils::parse("{}");
        cJSON* l_pBefore = l_Document.get();
        EXPECT_TRUE(throwsJsonError([&] { m_Storage.Read(l_Document); }, kQorPxiTrm_ErrorInvalidParameter, "jsonErrorsInvalidJSON"));
        EXPECT_EQ(l_pBefore, l_Document.get());
    }
}

TEST_F(cBootPersistentStorage, AcceptsByteOrderMarkAndAnyWhiteSpace)
{
    // The three bytes EF BB BF in front are skipped; cJSONUtils gets white space of every kind
    // between the parts and after the end.
    store("\xEF\xBB\xBF{\r\n\"ChassisTriggerEntry\" :\n[ ]\t}\r\n");
    tJsonHandle l_Document;
    m_Storage.Read(l_Document);
    ASSERT_TRUE(l_Document);
    EXPECT_TRUE(cJSON_IsArray(cJSONUtils::getMember(l_Document.get(), "ChassisTriggerEntry")));
}

TEST_F(cBootPersistentStorage, ExistsOnlyForAFileWithContent)
{
    EXPECT_FALSE(m_Storage.Exists());
    store("");
    EXPECT_FALSE(m_Storage.Exists());
    // One byte that is not JSON is enough: Exists looks at the size and does not parse, so a true
    // answer does not promise that Read succeeds.
    store("x");
    EXPECT_TRUE(m_Storage.Exists());
}

TEST(cBootPersistentStorageFolder, IsFoundWithoutRegardToCaseAndNeverCreated)
{
    {
        // Each half has its own scope, so the first root is gone before the second is set up. This
        // one has no folder at all, and the write has to fail without making one.
        nQorTest::tTestRoot l_Root;
        tStorage l_Storage;
        tJsonHandle l_Document = cJSONUtils::parse("{\"a\":1}");
        EXPECT_TRUE(throwsJsonError([&] { l_Storage.Write(l_Document); }, kQorPxiTrm_ErrorOSFault, kOSFault));
        EXPECT_FALSE(l_Root.exists("QOR-RT/SYSTEM/pxi"));
    }
    {
        nQorTest::tTestRoot l_Root;
        // Differs in case from the fixed path in each of its three parts. The file is then looked
        // up under this spelling, so the write must have used the existing folder.
        l_Root.makeFolder("qor-rt/system/PXI");
        tStorage l_Storage;
        tJsonHandle l_Document = cJSONUtils::parse("{\"a\":1}");
        l_Storage.Write(l_Document);
        EXPECT_EQ("{\r\n\t\"a\":\t1\r\n}", l_Root.readFile("qor-rt/system/PXI/pxitriggers.json"));
        tJsonHandle l_Read;
        l_Storage.Read(l_Read);
        ASSERT_TRUE(l_Read);
        EXPECT_EQ(1, cJSONUtils::getInteger(cJSONUtils::getMember(l_Read.get(), "a")));
    }
}

// At every step of the replace, an injected failure or a stop leaves the old
// file complete in its place and reports the OS fault; the next write works.
TEST_F(cBootPersistentStorage, FailedWriteAtAnyStepKeepsTheOldFile)
{
    const std::string l_Old = nQorTest::goldenWorkedExample();
    tJsonHandle l_New = cJSONUtils::parse("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K2\"}]}");
    for (const nQorTest::tWriteFault& l_Fault : nQorTest::kWriteFaults) {
        SCOPED_TRACE(l_Fault.m_Name);
        store(l_Old);
        tStorage l_Storage; // the file is its own from here on
        nQorTest::failWriteStep(l_Fault.m_Step, l_Fault.m_Times);
        EXPECT_TRUE(throwsJsonError([&] { l_Storage.Write(l_New); }, kQorPxiTrm_ErrorOSFault, kOSFault));
        nQorTest::failWriteStep(nQorTest::kStepNone);
        EXPECT_EQ(l_Old, storedBytes());

        tJsonHandle l_Read;
        l_Storage.Read(l_Read);
        ASSERT_TRUE(l_Read);
        EXPECT_EQ(nQorTest::withLineFeeds(l_Old), cJSONUtils::print(l_Read.get()));

        l_Storage.Write(l_New);
        EXPECT_EQ("{\r\n\t\"ChassisTriggerEntry\":\t[{\r\n\t\t\t\"ChassisID\":\t\"K2\"\r\n\t\t}]\r\n}", storedBytes());
        EXPECT_FALSE(m_Root.exists(kStorageTempFile));
    }
}

TEST_F(cBootPersistentStorage, FailedFirstWriteAtAnyStepLeavesNoFile)
{
    tJsonHandle l_New = cJSONUtils::parse("{\"a\":1}");
    for (const nQorTest::tWriteFault& l_Fault : nQorTest::kWriteFaults) {
        SCOPED_TRACE(l_Fault.m_Name);
        nQorTest::failWriteStep(l_Fault.m_Step, l_Fault.m_Times);
        EXPECT_TRUE(throwsJsonError([&] { m_Storage.Write(l_New); }, kQorPxiTrm_ErrorOSFault, kOSFault));
        nQorTest::failWriteStep(nQorTest::kStepNone);
        EXPECT_FALSE(m_Root.exists(kStorageFile));
        tJsonHandle l_Read;
        m_Storage.Read(l_Read);
        EXPECT_FALSE(l_Read);
    }
}

// When the folder flush after the rename fails and the previous text cannot
// be put back on the medium either (the flush fails again), the save still
// fails with the OS fault, and the diagnostic log says that the file may
// hold the refused change.
TEST_F(cBootPersistentStorage, FileThatCannotBePutBackIsNamedInTheDiagnosticLog)
{
    const std::string l_Old = nQorTest::goldenWorkedExample();
    store(l_Old);
    nQorTest::setEnvironment("QORPXITRM_LOG", m_Root.pathOf("diagnostic.log").c_str());
    tStorage l_Storage;
    tJsonHandle l_Read;
    l_Storage.Read(l_Read);
    tJsonHandle l_New = cJSONUtils::parse("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K2\"}]}");
    nQorTest::failWriteStep(nQorTest::kStepFlushFolder, 2);
    EXPECT_TRUE(throwsJsonError([&] { l_Storage.Write(l_New); }, kQorPxiTrm_ErrorOSFault, kOSFault));
    nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);
    const std::string l_Log = m_Root.exists("diagnostic.log") ? m_Root.readFile("diagnostic.log") : "";
    EXPECT_NE(std::string::npos, l_Log.find("\"event\":\"storage file holds a refused change\"")) << l_Log;
    EXPECT_EQ(1, std::count(l_Log.begin(), l_Log.end(), '\n')) << l_Log;

    // Put back once: nothing to say.
    store(l_Old);
    tStorage l_Again;
    nQorTest::setEnvironment("QORPXITRM_LOG", m_Root.pathOf("again.log").c_str());
    nQorTest::failWriteStep(nQorTest::kStepFlushFolder, 1);
    EXPECT_TRUE(throwsJsonError([&] { l_Again.Write(l_New); }, kQorPxiTrm_ErrorOSFault, kOSFault));
    nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);
    EXPECT_EQ(l_Old, storedBytes());
    EXPECT_FALSE(m_Root.exists("again.log"));
}

// The size limit holds for the bytes as stored, each line feed a CR LF:
// a document of exactly kMaxFileSize stored bytes is written and read, one
// byte more is refused on both ways.
TEST_F(cBootPersistentStorage, SizeLimitCountsTheCarriageReturnOfEachLineEnd)
{
    const uint64_t kLimit = tStorage::kMaxFileSize;
    // {"a": "x...x"} prints with two line feeds: four bytes of line ends
    // stored, two of them carriage returns.
    const std::string l_Empty = cJSONUtils::print(cJSONUtils::parse("{\"a\":\"\"}").get());
    ASSERT_EQ(2, std::count(l_Empty.begin(), l_Empty.end(), '\n'));
    const size_t l_Base = l_Empty.size() + 2;
    struct tCase {
        uint64_t m_Stored;
        bool m_Fits;
    };
    const tCase l_Cases[] = {{kLimit, true}, {kLimit + 1, false}};
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Stored);
        store("{}");
        tStorage l_Storage;
        tJsonHandle l_Document = cJSONUtils::parse("{\"a\":\"\"}");
        cJSON_SetValuestring(cJSON_GetObjectItem(l_Document.get(), "a"),
                             std::string(static_cast<size_t>(l_Case.m_Stored) - l_Base, 'x').c_str());
        if (l_Case.m_Fits) {
            l_Storage.Write(l_Document);
            EXPECT_EQ(l_Case.m_Stored, storedBytes().size());
        } else {
            EXPECT_TRUE(throwsJsonError([&] { l_Storage.Write(l_Document); }, kQorPxiTrm_ErrorOSFault, kOSFault));
            EXPECT_EQ("{}", storedBytes());
            // The same bytes put there by another hand are not read.
            store(nQORAPAL000::toTextModeBytes(cJSONUtils::print(l_Document.get())));
            ASSERT_EQ(l_Case.m_Stored, storedBytes().size());
        }
        tJsonHandle l_Read;
        if (l_Case.m_Fits) {
            l_Storage.Read(l_Read);
            EXPECT_TRUE(l_Read);
        } else {
            EXPECT_TRUE(throwsJsonError([&] { l_Storage.Read(l_Read); }, kQorPxiTrm_ErrorOSFault, kOSFault));
        }
    }
}

// A NUL byte would end the parse early and hide what follows it: the file
// is not JSON. The escape \u0000 in a text cuts that text where it stands,
// so the record holding it is left out (and named in the diagnostic log),
// the rest of the file is kept.
TEST_F(cBootPersistentStorage, NulInTheFile)
{
    const std::string l_Tail = "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\"}]}";
    struct tCase {
        const char* m_Name;
        std::string m_File;
        bool m_Broken;
        const char* m_Kept; // the document read, printed unformatted
        const char* m_Logged; // a text the log names, or null
    };
    const tCase l_Cases[] = {
        {"a NUL byte ends nothing", std::string("{\"ChassisTriggerEntry\":[]}\0", 27) + l_Tail, true, "", nullptr},
        {"a NUL byte inside a text", std::string("{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K\0\"}]}", 44), true, "",
         nullptr},
        {"a label holding the escape",
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"car\\u0000ol\",\"Bus\":1,"
         "\"Line\":3},{\"ClientLabel\":\"car\",\"Bus\":1,\"Line\":4}]}]}",
         false,
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"car\",\"Bus\":1,"
         "\"Line\":4}]}]}",
         "car\\\\u0000ol"},
        {"a chassis key holding the escape",
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K\\u00001\"},{\"ChassisID\":\"K2\"}]}", false,
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K2\"}]}", "K\\\\u00001"},
        // The record of a cut label inside an entry whose key is cut too
        // goes with the entry, the key's text first in the file or last;
        // the odd records beside them are kept as they stand.
        {"a chassis key and a label in its entry holding the escape",
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K\\u00001\",\"Reservations\":[{\"ClientLabel\":\"P\","
         "\"Bus\":2,\"Line\":3},{\"Line\":3},{\"ClientLabel\":\"Qor \\u0000 Settings\",\"Bus\":1,\"Line\":0}],"
         "\"Routes\":[{\"Flag\":0}]},{\"ChassisID\":\"K2\"},{\"chassisid\":\"k\",\"r[servations\":[{\"bus\":-1}]}]}",
         false,
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K2\"},{\"chassisid\":\"k\",\"r[servations\":[{\"bus\":-1}]}]}",
         "K\\\\u00001"},
        {"a label holding the escape before the cut key of its entry",
         "{\"ChassisTriggerEntry\":[{\"Reservations\":[{\"ClientLabel\":\"a\\u0000\",\"Bus\":1,\"Line\":1},"
         "{\"ClientLabel\":\"b\\u0000\",\"Bus\":1,\"Line\":2}],\"ChassisID\":\"K\\u00001\"},{\"ChassisID\":\"K2\"}]}",
         false, "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K2\"}]}", "K\\\\u00001"},
        {"labels of neighbouring records holding the escape",
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"a\\u0000\",\"Bus\":1,"
         "\"Line\":1},{\"ClientLabel\":\"b\\u0000\",\"Bus\":1,\"Line\":2},{\"ClientLabel\":\"c\",\"Bus\":1,"
         "\"Line\":3}]}]}",
         false,
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K1\",\"Reservations\":[{\"ClientLabel\":\"c\",\"Bus\":1,"
         "\"Line\":3}]}]}",
         "b\\\\u0000"},
        {"a text outside any record", "{\"Note\":\"a\\u0000b\",\"ChassisTriggerEntry\":[]}", false,
         "{\"Note\":\"a\",\"ChassisTriggerEntry\":[]}", nullptr},
        {"an escaped backslash before u0000 is no NUL",
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K\\\\u0000\"}]}", false,
         "{\"ChassisTriggerEntry\":[{\"ChassisID\":\"K\\\\u0000\"}]}", nullptr},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        store(l_Case.m_File);
        std::error_code l_Error;
        std::filesystem::remove(m_Root.pathOf("diagnostic.log"), l_Error);
        nQorTest::setEnvironment("QORPXITRM_LOG", m_Root.pathOf("diagnostic.log").c_str());
        tStorage l_Storage;
        tJsonHandle l_Read;
        if (l_Case.m_Broken) {
            EXPECT_TRUE(throwsJsonError([&] { l_Storage.Read(l_Read); }, kQorPxiTrm_ErrorInvalidParameter,
                                        "jsonErrorsInvalidJSON"));
        } else {
            l_Storage.Read(l_Read);
            ASSERT_TRUE(l_Read);
            char* l_pPrinted = cJSON_PrintUnformatted(l_Read.get());
            EXPECT_STREQ(l_Case.m_Kept, l_pPrinted);
            cJSON_free(l_pPrinted);
        }
        nQorTest::setEnvironment("QORPXITRM_LOG", nullptr);
        const std::string l_Log = m_Root.exists("diagnostic.log") ? m_Root.readFile("diagnostic.log") : "";
        if (l_Case.m_Logged == nullptr) {
            EXPECT_EQ("", l_Log);
        } else {
            EXPECT_NE(std::string::npos, l_Log.find("\"event\":\"stored record skipped\"")) << l_Log;
            EXPECT_NE(std::string::npos, l_Log.find(l_Case.m_Logged)) << l_Log;
        }
    }
}

} // namespace
