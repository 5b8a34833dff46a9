// Tests of the loader backends against each system's loader: paths with
// backslashes, forward slashes and any case load the module on disk, and
// the failure detail carries the Win32 code of the failure.
#include "qordynlib/qordynlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "qorpxitrm.h"

namespace {

// The build's module folder.
std::string moduleFolder()
{
    const char* l_pBin = std::getenv("QOR_TEST_BIN");
#if defined(QOR_TEST_BIN_DEFAULT)
    if (l_pBin == nullptr) {
        l_pBin = QOR_TEST_BIN_DEFAULT;
    }
#endif
    return l_pBin != nullptr ? l_pBin : "";
}

// The code of the detail's "internal_error" member, or -1.
long internalErrorCode(const tJsonStatus& a_Status)
{
    const std::string l_Detail = a_Status.detail();
    const std::string l_Key = "\"internal_error\":{\"api\":\"win32\",\"code\":";
    size_t l_Start = l_Detail.find(l_Key);
    if (l_Start == std::string::npos) {
        return -1;
    }
    return std::strtol(l_Detail.c_str() + l_Start + l_Key.size(), nullptr, 10);
}

class tLoaderBackend : public nQorTest::tTestRootFixture {
protected:
    // Copies the stand-in executive into the root's driver folder under a_Name.
    void installDriver(const char* a_Name)
    {
        const std::string l_Bin = moduleFolder();
        ASSERT_FALSE(l_Bin.empty()) << "QOR_TEST_BIN is not set";
        const std::string l_Folder = m_Root.makeFolder("QOR-RT/SYSTEM/pxi/drivers");
        std::error_code l_Error;
        std::filesystem::copy_file(std::filesystem::path(l_Bin) / "ph_exec.exe",
                                   std::filesystem::path(l_Folder) / a_Name, l_Error);
        ASSERT_FALSE(l_Error) << l_Error.message();
    }
};

} // namespace

TEST_F(tLoaderBackend, PathsWithAnySeparatorAndCaseLoadTheOneModule)
{
    installDriver("Router_Driver.dll");
    const char* const l_Paths[] = {
        "c:\\qor-rt\\system\\PXI\\drivers\\Router_Driver.dll",
        "C:\\QOR-RT\\SYSTEM\\PXI\\DRIVERS\\ROUTER_DRIVER.DLL",
        "/qor-rt/System/pxi\\Drivers/router_driver.dll",
        "\\QOR-RT\\system\\pxi\\drivers\\router_DRIVER.Dll",
    };
    tJsonStatus l_First;
    qordynlib::tModule l_Module = qordynlib::load(l_Paths[0], l_First);
    ASSERT_STATUS_OK(l_First);
    ASSERT_NE(nullptr, l_Module);
    for (const char* l_Path : l_Paths) {
        SCOPED_TRACE(l_Path);
        tJsonStatus l_Status;
        qordynlib::tModule l_Again = qordynlib::load(l_Path, l_Status);
        EXPECT_STATUS_OK(l_Status);
        // The same file: the loader hands out the module already loaded.
        EXPECT_EQ(l_Module, l_Again);
        EXPECT_NE(nullptr, qordynlib::symbol(l_Again, "EtsGetUDFVersion", l_Status));
        EXPECT_EQ(l_Module, qordynlib::findLoaded(l_Path));
        qordynlib::unload(l_Again);
    }
    qordynlib::unload(l_Module);
}

TEST_F(tLoaderBackend, FileThatIsNoModuleFailsWithTheSystemsCode)
{
    m_Root.writeFile("QOR-RT/SYSTEM/pxi/drivers/broken.dll", "this is not a module\n");
    tJsonStatus l_Status;
    EXPECT_EQ(nullptr, qordynlib::load("c:\\qor-rt\\system\\PXI\\drivers\\broken.dll", l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    // ERROR_BAD_EXE_FORMAT on both systems: POSIX refuses the file before
    // dlopen, which would tell no reason.
    EXPECT_EQ(193, internalErrorCode(l_Status));
}

TEST_F(tLoaderBackend, MissingModuleAndEntryPointGiveTheWin32Codes)
{
    struct tCase {
        const char* m_Path;
    };
    const tCase l_Cases[] = {
        {"qor_no_such_module.dll"},
        {"c:\\qor-rt\\system\\PXI\\drivers\\missing.dll"},
        {"c:\\qor-rt\\no-such-folder\\missing.dll"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Path);
        tJsonStatus l_Status;
        EXPECT_EQ(nullptr, qordynlib::load(l_Case.m_Path, l_Status));
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        EXPECT_EQ(126, internalErrorCode(l_Status)); // ERROR_MOD_NOT_FOUND
    }

    installDriver("lookup.dll");
    tJsonStatus l_Status;
    qordynlib::tModule l_Module = qordynlib::load("/qor-rt/system/pxi/drivers/LOOKUP.dll", l_Status);
    ASSERT_STATUS_OK(l_Status);
    EXPECT_EQ(nullptr, qordynlib::symbol(l_Module, "ChassisRoute_NoSuchEntry", l_Status));
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_EQ(127, internalErrorCode(l_Status)); // ERROR_PROC_NOT_FOUND
    qordynlib::unload(l_Module);
}

TEST_F(tLoaderBackend, BareNameFollowsTheSystemsSearchRule)
{
    // A bare name goes to the system's loader as it stands: Windows matches
    // it without regard to case, dlopen only as spelled.
    tJsonStatus l_Status;
    qordynlib::tModule l_Module = qordynlib::load("PH_EXEC.EXE", l_Status);
#if defined(_WIN32)
    EXPECT_STATUS_OK(l_Status);
    EXPECT_NE(nullptr, l_Module);
    EXPECT_EQ(l_Module, qordynlib::findLoaded("ph_exec.exe"));
#else
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_EQ(nullptr, l_Module);
    EXPECT_EQ(126, internalErrorCode(l_Status));
#endif
    qordynlib::unload(l_Module);
}
