// Tests of the loader: load, lookup, unload and find of a loaded module,
// the mapping of paths with a folder part, and the exact failure detail.
#include "qordynlib/qordynlib.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/tHostileFiles.h"
#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "qorpxitrm.h"

namespace {

#if defined(_WIN32)
// The path expected in the detail's "file" member. Each system has its own loader source, so the
// text differs while the rest of the detail is the same.
const char kLoaderSource[] = "qordynlib/win32/qordynlib.cpp";
#else
const char kLoaderSource[] = "qordynlib/posix/qordynlib.cpp";
#endif

// The detail with the number after "line": replaced by '#', and that number.
std::string withoutLine(const std::string& a_Detail, long& a_rLine)
{
    // The line number shifts with edits to the loader source, so it is cut out and the rest can be
    // compared exactly. For example, "line":57,"component" becomes "line":#,"component" and
    // a_rLine becomes 57.
    const std::string l_Key = "\"line\":";
    size_t l_Start = a_Detail.find(l_Key);
    // Without the key the text comes back unchanged and the number is -1, which fails the callers'
    // check for a line above 0.
    if (l_Start == std::string::npos) {
        a_rLine = -1;
        return a_Detail;
    }
    l_Start += l_Key.size();
    size_t l_End = l_Start;
    // The cast is needed because std::isdigit is undefined for negative values, which a plain char
    // can hold. If no digit follows the key, the number part is empty and strtol gives 0, which
    // the callers refuse as well.
    while (l_End < a_Detail.size() && std::isdigit(static_cast<unsigned char>(a_Detail[l_End]))) {
        ++l_End;
    }
    a_rLine = std::strtol(a_Detail.substr(l_Start, l_End - l_Start).c_str(), nullptr, 10);
    return a_Detail.substr(0, l_Start) + "#" + a_Detail.substr(l_End);
}

// The opening part shared by the load and the lookup details, with '#' where withoutLine() puts
// it. It ends in a comma with the object still open, so the caller appends the remaining members
// and the closing brace.
std::string siteDetail()
{
    return std::string("{\"error_constant\":\"qorapalerr_invalidParameter\",\"file\":\"") + kLoaderSource +
           "\",\"line\":#,\"component\":\"qorpxitrm\",";
}

class tLoaderFixture : public nQorTest::tTestRootFixture {
};

} // namespace

TEST_F(tLoaderFixture, MissingFileGivesTheLoadDetail)
{
    struct tCase {
        const char* m_Path;
        // The path as it stands inside the JSON text, where each backslash is escaped: one in
        // m_Path is two in the detail.
        const char* m_EscapedPath;
    };
    const tCase l_Cases[] = {
        {"qor_missing_module.dll", "qor_missing_module.dll"},
        {"c:\\qor-rt\\system\\PXI\\drivers\\none.dll", "c:\\\\qor-rt\\\\system\\\\PXI\\\\drivers\\\\none.dll"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Path);
        tJsonStatus l_Status;
        EXPECT_EQ(nullptr, qordynlib::load(l_Case.m_Path, l_Status));
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        long l_Line = 0;
        // The comparison covers the order of the members too. The code is 126 under "win32" on
        // both systems, so the POSIX loader has to report its failures as Win32 codes.
        EXPECT_EQ(siteDetail() + "\"qordynlib_debug\":{\"debug\":\"failed to qordynlib_load library\",\"path\":\"" +
                      l_Case.m_EscapedPath + "\"},\"internal_error\":{\"api\":\"win32\",\"code\":126}}",
                  withoutLine(l_Status.detail(), l_Line));
        EXPECT_GT(l_Line, 0);
    }
}

// A library path that names no regular file, or one above the size limit,
// is refused before the system loader sees it (a FIFO would make it wait):
// the load detail with 193 (not a loadable file) or 223 (too large).
TEST_F(tLoaderFixture, PathThatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    for (nQorTest::tHostileKind l_Kind : nQorTest::hostileKinds()) {
        SCOPED_TRACE(nQorTest::hostileName(l_Kind));
        // One byte above the limit, the smallest size that must be refused as too large.
        nQorTest::makeHostile(m_Root, "qor-rt/system/pxi/drivers/hostile.dll", l_Kind, qordynlib::kMaxLibrarySize + 1);
        // Set up before the load because opening a FIFO for reading can block until a writer
        // comes. fired() tells afterwards whether the load got stuck that way.
        nQorTest::tFifoGuard l_Guard(m_Root.pathOf("qor-rt/system/pxi/drivers/hostile.dll"), l_Kind);
        tJsonStatus l_Status;
        EXPECT_EQ(nullptr, qordynlib::load("c:\\qor-rt\\system\\PXI\\drivers\\hostile.dll", l_Status));
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        long l_Line = 0;
        // Only the huge file gives 223; the other kinds share 193.
        EXPECT_EQ(siteDetail() + "\"qordynlib_debug\":{\"debug\":\"failed to qordynlib_load library\",\"path\":\"" +
                      "c:\\\\qor-rt\\\\system\\\\PXI\\\\drivers\\\\hostile.dll\"},\"internal_error\":{\"api\":\"win32\",\"code\":" +
                      (l_Kind == nQorTest::kHostileHugeFile ? "223" : "193") + "}}",
                  withoutLine(l_Status.detail(), l_Line));
        EXPECT_FALSE(l_Guard.fired()) << "the load waited for a writer";
        // A refused load must leave what it found at the path as it was.
        EXPECT_TRUE(nQorTest::isStillHostile(m_Root, "qor-rt/system/pxi/drivers/hostile.dll", l_Kind));
    }
}

TEST_F(tLoaderFixture, MissingSymbolGivesTheLookupDetail)
{
    tJsonStatus l_Status;
    qordynlib::tModule l_Module = qordynlib::load("ph_exec.exe", l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_NE(nullptr, l_Module);
    // A successful lookup first shows that the module and the status are good, so the error below
    // belongs to the missing name.
    EXPECT_NE(nullptr, qordynlib::symbol(l_Module, "EtsGetUDFVersion", l_Status));
    EXPECT_STATUS_OK(l_Status);

    // The quotes in the name test the escaping: Ets"Missing" must appear as Ets\"Missing\" in the
    // detail, or the JSON would break.
    EXPECT_EQ(nullptr, qordynlib::symbol(l_Module, "Ets\"Missing\"", l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    long l_Line = 0;
    EXPECT_EQ(siteDetail() + "\"qordynlib_debug\":{\"debug\":\"failed to get symbol\",\"qordynlib_symbol\":" +
                  "\"Ets\\\"Missing\\\"\"},\"internal_error\":{\"api\":\"win32\",\"code\":127}}",
              withoutLine(l_Status.detail(), l_Line));
    // unload() takes no status, so it can be called as usual although l_Status is in error by now.
    qordynlib::unload(l_Module);
}

TEST_F(tLoaderFixture, StatusInErrorLoadsNothingAndKeepsTheDetail)
{
    tJsonStatus l_Status;
    EXPECT_EQ(nullptr, qordynlib::load("qor_missing_module.dll", l_Status));
    const std::string l_Detail = l_Status.detail();
    // This module loads in other tests, so the null result comes from the error already in the
    // status. The null module in the next call must not matter for the same reason.
    EXPECT_EQ(nullptr, qordynlib::load("ph_exec.exe", l_Status));
    EXPECT_EQ(nullptr, qordynlib::symbol(nullptr, "x", l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_EQ(l_Detail, l_Status.detail());
}

TEST_F(tLoaderFixture, WarningIsReplacedByTheFailure)
{
    tJsonStatus l_Status;
    // A warning does not count as an error on entry: the load is still tried, and its failure
    // overwrites the warning.
    l_Status.setCode(kQorFs_WarningNoMatch);
    EXPECT_EQ(nullptr, qordynlib::load("qor_missing_module.dll", l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_NE(std::string::npos, std::string(l_Status.detail()).find("\"code\":126"));
}

TEST_F(tLoaderFixture, PathWithFolderIsMappedBelowTheRoot)
{
    const char* l_pBin = std::getenv("QOR_TEST_BIN");
#if defined(QOR_TEST_BIN_DEFAULT)
    if (l_pBin == nullptr) {
        l_pBin = QOR_TEST_BIN_DEFAULT;
    }
#endif
    // Stops the test here, since a null pointer must not reach the path constructor below.
    ASSERT_NE(nullptr, l_pBin) << "QOR_TEST_BIN is not set";
    const std::string l_Folder = m_Root.makeFolder("QOR-RT/SYSTEM/pxi/drivers");
    std::error_code l_Error;
    // The overload with an error code does not throw, so a failed copy is reported by the
    // assertion with the system's message.
    std::filesystem::copy_file(std::filesystem::path(l_pBin) / "ph_exec.exe",
                               std::filesystem::path(l_Folder) / "Copied_Exec.dll", l_Error);
    ASSERT_FALSE(l_Error) << l_Error.message();

    tJsonStatus l_Status;
    // The drive letter, the separators and the letter case all differ from the file on disk,
    // Copied_Exec.dll under QOR-RT/SYSTEM, so the load works only if the path is mapped.
    qordynlib::tModule l_Module = qordynlib::load("c:\\qor-rt\\system\\PXI\\drivers\\copied_exec.DLL", l_Status);
    ASSERT_STATUS_OK(l_Status);
    ASSERT_NE(nullptr, l_Module);
    EXPECT_NE(nullptr, qordynlib::symbol(l_Module, "EtsRTSimulatorServiceIOCTL", l_Status));
    qordynlib::unload(l_Module);
    EXPECT_STATUS_OK(l_Status);
}

TEST_F(tLoaderFixture, FindLoadedSeesOnlyModulesOfTheProcess)
{
    EXPECT_EQ(nullptr, qordynlib::findLoaded("qor_never_loaded.dll"));
    // A null name is answered like an unknown one.
    EXPECT_EQ(nullptr, qordynlib::findLoaded(nullptr));
    tJsonStatus l_Status;
    qordynlib::tModule l_Module = qordynlib::load("ph_exec.exe", l_Status);
    ASSERT_NE(nullptr, l_Module);
    EXPECT_EQ(l_Module, qordynlib::findLoaded("ph_exec.exe"));
    EXPECT_EQ(l_Module, qordynlib::findLoaded("ph_exec.exe")); // takes no reference
    // findSymbol() has no status parameter: a missing entry or a null module is told by the null
    // result alone.
    EXPECT_NE(nullptr, qordynlib::findSymbol(l_Module, "EtsGetUDFVersion"));
    EXPECT_EQ(nullptr, qordynlib::findSymbol(l_Module, "NoSuchEntry"));
    EXPECT_EQ(nullptr, qordynlib::findSymbol(nullptr, "EtsGetUDFVersion"));
    qordynlib::unload(l_Module);
    EXPECT_STATUS_OK(l_Status);
}
