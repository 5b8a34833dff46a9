// Tests of the chassis description file: always read-only, vendor and model,
// and the architecture code.
#include "pxiHardwareDatabase/cChassisDescIni.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"
#include "qorpxitrm.h"

using namespace std::string_literals;
using nQorPxiDriverTools_1_0::cChassisDescIni;
using nQorPxiDriverTools_1_0::iIniFile;
using nQorPxiDriverTools_1_0::iPxiDeviceIni;

namespace {

// Writes small description files below the test root, opens them through cChassisDescIni and
// checks the values and status codes that come back. Each test goes through writeDescription, then
// open, then a getter or a refused write. A status that already holds an error turns the getter
// into a no-op, so a test that goes on after an expected failure takes a fresh status for the next
// call.
const int32_t kLoadFailed = kQorIni_ErrorLoadFailed;
const int32_t kReadOnly = kQorIni_ErrorReadOnly;
const int32_t kNotDecimal = kQorIni_ErrorNotDecimal;
const int32_t kKeyAbsent = kQorIni_ErrorKeyNotFound;

class cChassisDescIniTest : public nQorTest::tTestRootFixture {
protected:
    // The file is written by its name relative to the test root, while the returned path starts
    // with '/' and is the one given to open. The file name is fixed, so a test holds one
    // description at a time, and the loop over architecture cases needs a later call to replace
    // the earlier text.
    std::string writeDescription(const std::string& a_Content)
    {
        m_Root.writeFile("qor-rt/system/pxi/chassis/desc.ini", a_Content);
        return "/qor-rt/system/pxi/chassis/desc.ini";
    }
};

} // namespace

// Blanks around '=' and the quotes around the model are not part of the value, while the blank
// inside "Qor Inc" is kept.
TEST_F(cChassisDescIniTest, ReadsVendorAndModel)
{
    const std::string l_Path =
        writeDescription("[Chassis]\r\nVendor = Qor Inc\r\nModel = \"PXIe-1088\"\r\nTriggerBusList = 0,1\r\n");
    cChassisDescIni l_Description;
    tStatus l_Status;
    l_Description.open(l_Path.c_str(), 0, l_Status);
    ASSERT_STATUS_OK(l_Status);
    std::string l_Vendor;
    std::string l_Model;
    l_Description.getVendor(l_Vendor, l_Status);
    l_Description.getModel(l_Model, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_EQ("Qor Inc", l_Vendor);
    EXPECT_EQ("PXIe-1088", l_Model);
}

TEST_F(cChassisDescIniTest, KeyNamesAreCaseSensitive)
{
    const std::string l_Path = writeDescription("[Chassis]\r\nvendor = Qor\r\nMODEL = X\r\n");
    cChassisDescIni l_Description;
    tStatus l_Status;
    l_Description.open(l_Path.c_str(), 0, l_Status);
    ASSERT_STATUS_OK(l_Status);
    std::string l_Vendor = "untouched";
    l_Description.getVendor(l_Vendor, l_Status);
    EXPECT_STATUS_CODE(l_Status, kKeyAbsent);
    EXPECT_EQ("untouched", l_Vendor);
    // l_Status holds the error of the vendor lookup by now; reusing it would leave the model
    // lookup undone and prove nothing about "MODEL".
    tStatus l_ModelStatus;
    std::string l_Model = "untouched";
    l_Description.getModel(l_Model, l_ModelStatus);
    EXPECT_STATUS_CODE(l_ModelStatus, kKeyAbsent);
    EXPECT_EQ("untouched", l_Model);
}

TEST_F(cChassisDescIniTest, GetChassisArch)
{
    struct tCase {
        const char* m_Name;
        const char* m_Line;
        int32_t m_Code;
        int32_t m_Arch;
    };
    // The whole value must be a decimal number once quotes and outer blanks are gone: " 4 " gives
    // 4, but "3a" is refused and does not count as 3. The failing rows expect 0 as the
    // architecture, because this getter overwrites its output on failure, unlike the string
    // getters, which leave "untouched" in place.
    const tCase l_Cases[] = {
        {"blanks around the number", "QorChassisArch =   3   \r\n", 0, 3},
        {"blanks inside quotes", "QorChassisArch = \" 4 \"\r\n", 0, 4},
        {"negative", "QorChassisArch = -2\r\n", 0, -2},
        {"hexadecimal", "QorChassisArch = 0x3\r\n", kNotDecimal, 0},
        {"trailing text", "QorChassisArch = 3a\r\n", kNotDecimal, 0},
        {"absent", "", kKeyAbsent, 0},
        {"other letter case", "qorchassisarch = 3\r\n", kKeyAbsent, 0},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        const std::string l_Path = writeDescription(std::string("[Chassis]\r\nVendor = Qor\r\nModel = M\r\n"
                                                                "TriggerBusList = 0\r\n") +
                                                    l_Case.m_Line);
        cChassisDescIni l_Description;
        tStatus l_Status;
        l_Description.open(l_Path.c_str(), 0, l_Status);
        ASSERT_STATUS_OK(l_Status);
        // Neither 0 nor a value in the table, so a getter that wrote nothing would fail the
        // comparison in each row.
        int32_t l_Arch = 77;
        l_Description.getChassisArch(l_Arch, l_Status);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        EXPECT_EQ(l_Case.m_Arch, l_Arch);
    }
}

TEST_F(cChassisDescIniTest, GetChassisArchDoesNothingAfterAnError)
{
    const std::string l_Path = writeDescription("[Chassis]\r\nQorChassisArch = 3\r\n");
    cChassisDescIni l_Description;
    tStatus l_Status;
    l_Description.open(l_Path.c_str(), 0, l_Status);
    // The error is set after the file was opened, so the value 3 is there to be read. An output
    // still at 77 shows that the getter returned before its lookup, and the code shows that the
    // first error is kept.
    l_Status.set(kPXISA_ErrorLineAlreadyReserved, "qorpxitrm", "test", 1);
    int32_t l_Arch = 77;
    l_Description.getChassisArch(l_Arch, l_Status);
    EXPECT_EQ(77, l_Arch);
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineAlreadyReserved);
}

TEST_F(cChassisDescIniTest, AlwaysOpensReadOnly)
{
    const std::string l_Content = "[Chassis]\r\nVendor = Qor\r\nModel = M\r\n";
    const std::string l_Path = writeDescription(l_Content);
    cChassisDescIni l_Description;
    EXPECT_TRUE(l_Description.isReadOnly());
    // The caller's mode makes no difference: 0 asks for nothing, and 0xFFFFFFFE has every bit set
    // but the lowest.
    const uint32_t l_Modes[] = {0u, iIniFile::kModeReadOnly, 0xFFFFFFFEu};
    for (uint32_t l_Mode : l_Modes) {
        SCOPED_TRACE(l_Mode);
        tStatus l_Status;
        l_Description.open(l_Path.c_str(), l_Mode, l_Status);
        ASSERT_STATUS_OK(l_Status);
        EXPECT_TRUE(l_Description.isOpenedReadOnly());
        l_Description.setString("Chassis", "Vendor", std::string("Other"), l_Status);
        EXPECT_STATUS_CODE(l_Status, kReadOnly);
        // The refused write left its error in l_Status, so the deletion and the read each need a
        // status of their own to run at all.
        tStatus l_Delete;
        l_Description.deleteSection("Chassis", l_Delete);
        EXPECT_STATUS_CODE(l_Delete, kReadOnly);
        tStatus l_Read;
        std::string l_Vendor;
        l_Description.getVendor(l_Vendor, l_Read);
        EXPECT_EQ("Qor", l_Vendor);
    }
    // Compares the text on disk as well, since the getters alone would not show a write that
    // reached the file.
    EXPECT_EQ(l_Content, m_Root.readFile("qor-rt/system/pxi/chassis/desc.ini"));
}

TEST_F(cChassisDescIniTest, OpensThroughTheWidePathAndTheInterface)
{
    writeDescription("[Chassis]\r\nVendor = Qor\r\nModel = M\r\n");
    cChassisDescIni l_Description;
    iPxiDeviceIni& l_rDevice = l_Description;
    iIniFile& l_rIni = l_Description;
    tStatus l_Status;
    // Opening through one base and reading through the other shows that both act on the same
    // object. The key "n" set below is absent from the file, so adding a key is refused just like
    // changing one.
    l_rIni.open(L"/qor-rt/system/pxi/chassis/desc.ini", 0, l_Status);
    ASSERT_STATUS_OK(l_Status);
    std::string l_Model;
    l_rDevice.getModel(l_Model, l_Status);
    EXPECT_EQ("M", l_Model);
    l_rIni.setInt("Chassis", "n", 1, l_Status);
    EXPECT_STATUS_CODE(l_Status, kReadOnly);
}

TEST_F(cChassisDescIniTest, ParseDescriptionChecksNothing)
{
    // No "Chassis" section and none of its keys, yet both the open and the parse succeed: a
    // missing key shows up only when a getter asks for it.
    const std::string l_Path = writeDescription("[Other]\r\nkey = value\r\n");
    cChassisDescIni l_Description;
    tStatus l_Status;
    l_Description.open(l_Path.c_str(), 0, l_Status);
    EXPECT_STATUS_OK(l_Status);
    l_Description.parseDescription(l_Status);
    EXPECT_STATUS_OK(l_Status);
}

TEST_F(cChassisDescIniTest, MissingOrUnreadableFileFailsTheOpen)
{
    cChassisDescIni l_Description;
    tStatus l_Status;
    l_Description.open("/qor-rt/system/pxi/chassis/none.ini", 0, l_Status);
    EXPECT_STATUS_CODE(l_Status, kLoadFailed);

    // UTF-16 text with its byte order mark. The s suffix keeps the embedded zero bytes; a plain
    // literal would end at the first one, after "[".
    const std::string l_Path = writeDescription("\xFF\xFE[\0C\0]\0"s);
    tStatus l_Utf16;
    l_Description.open(l_Path.c_str(), 0, l_Utf16);
    EXPECT_STATUS_CODE(l_Utf16, kLoadFailed);
}
