// Tests of the file backends against what each system does: text-mode
// files byte-identical to a golden file on both targets (and, on Windows, to
// the runtime's own text mode), and the Windows placement of system paths
// below QOR_RT_ROOT.
#include "qorapal/tFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tTestRoot.h"

using namespace nQORAPAL000;

namespace {

// The text the golden file holds in text mode: empty lines, a tab, a lone
// CR, a CR LF already in the text, trailing blanks, no final line feed.
const char kText[] =
    "[Chassis]\n"
    "Model = PXIe-1085\n"
    "\n"
    "\tindented line\n"
    "carriage return alone\rinside\n"
    "already CR LF\r\n"
    "trailing blanks   \n"
    "\n\n"
    "last line without a line feed";

// The golden file, copied next to the test program by the build.
std::string goldenBytes()
{
    std::ifstream l_File("data/textmode_golden.txt", std::ios::in | std::ios::binary);
    EXPECT_TRUE(l_File.is_open()) << "cannot open data/textmode_golden.txt";
    return std::string(std::istreambuf_iterator<char>(l_File), std::istreambuf_iterator<char>());
}

std::string readAll(FILE* a_pFile)
{
    std::string l_Bytes;
    char l_Buffer[256];
    size_t l_Count = 0;
    while ((l_Count = std::fread(l_Buffer, 1, sizeof(l_Buffer), a_pFile)) > 0) {
        l_Bytes.append(l_Buffer, l_Count);
    }
    return l_Bytes;
}

class tFileSystemBackend : public nQorTest::tTestRootFixture {
};

} // namespace

TEST_F(tFileSystemBackend, TextModeFileMatchesTheGoldenFileByteForByte)
{
    const std::string l_Golden = goldenBytes();
    ASSERT_FALSE(l_Golden.empty());
    m_Root.makeFolder("QOR-RT/SYSTEM/pxi");
    ASSERT_TRUE(writeTextFileSafely("C:\\QOR-RT\\SYSTEM\\pxi\\golden.txt", ".tmp", kText));
    EXPECT_EQ(l_Golden, m_Root.readFile("QOR-RT/SYSTEM/pxi/golden.txt"));

    // Read back through the platform layer, the text is the one written.
    FILE* l_pFile = openFile("/qor-rt/system/pxi/golden.txt", "rb");
    ASSERT_NE(nullptr, l_pFile);
    const std::string l_Bytes = readAll(l_pFile);
    std::fclose(l_pFile);
    EXPECT_EQ(std::string(kText), fromTextModeBytes(l_Bytes));
}

#if defined(_WIN32)

TEST_F(tFileSystemBackend, TextModeBytesAreTheRuntimeTextModeOfWindows)
{
    const std::string l_Golden = goldenBytes();
    ASSERT_FALSE(l_Golden.empty());
    m_Root.makeFolder("out");
    FILE* l_pFile = openFile("/out/crt.txt", "w");
    ASSERT_NE(nullptr, l_pFile);
    std::fputs(kText, l_pFile);
    std::fclose(l_pFile);
    EXPECT_EQ(l_Golden, m_Root.readFile("out/crt.txt"));
    EXPECT_EQ(l_Golden, toTextModeBytes(kText));

    l_pFile = openFile("/out/crt.txt", "r");
    ASSERT_NE(nullptr, l_pFile);
    EXPECT_EQ(fromTextModeBytes(l_Golden), readAll(l_pFile));
    std::fclose(l_pFile);
}

TEST_F(tFileSystemBackend, SystemPathsArePlacedBelowTheRootWithTheDriveDropped)
{
    const std::string l_Root = m_Root.path();
    struct tCase {
        const char* m_Input;
        const char* m_Expected; // after the root
    };
    const tCase l_Cases[] = {
        {"C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json", "\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json"},
        {"c:\\qor-rt\\system\\PXI\\drivers\\Router.dll", "\\qor-rt\\system\\PXI\\drivers\\Router.dll"},
        {"/qor-rt/system/pxi/", "\\qor-rt\\system\\pxi\\"},
        {"c:/Qor-Rt/System/PXI/CHASSIS", "\\Qor-Rt\\System\\PXI\\CHASSIS"},
        {"\\qor-rt\\system\\pxi\\chassis\\*.ini", "\\qor-rt\\system\\pxi\\chassis\\*.ini"},
        {"D:\\", "\\"},
        {"/", "\\"},
        // Resolved as Windows resolves them, never above the root.
        {"\\qor-rt\\.\\system\\..\\SYSTEM\\\\pxi", "\\qor-rt\\SYSTEM\\pxi"},
        {"C:\\..\\..\\outside.txt", "\\outside.txt"},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Input);
        EXPECT_EQ(l_Root + l_Case.m_Expected, mapPath(l_Case.m_Input));
    }
    // Not system paths: relative, drive-relative and UNC names stay as given
    // (with backslashes).
    EXPECT_EQ("no-such-folder-qor\\file.txt", mapPath("no-such-folder-qor/file.txt"));
    EXPECT_EQ("C:relative.txt", mapPath("C:relative.txt"));
    EXPECT_EQ("\\\\server\\share\\x.ini", mapPath("\\\\server\\share\\x.ini"));
    EXPECT_EQ("", mapPath(""));

    // A root given with a final separator, or with forward slashes.
    nQorTest::setEnvironment("QOR_RT_ROOT", (l_Root + "\\").c_str());
    EXPECT_EQ(l_Root + "\\QOR-RT\\x", mapPath("C:\\QOR-RT\\x"));
    nQorTest::setEnvironment("QOR_RT_ROOT", "Z:/tmp/qor-root/");
    EXPECT_EQ("Z:\\tmp\\qor-root\\QOR-RT\\x", mapPath("C:\\QOR-RT\\x"));
}

TEST_F(tFileSystemBackend, WithoutARootSystemPathsAreUsedAsGiven)
{
    const char* const l_Values[] = {nullptr, ""};
    for (const char* l_Value : l_Values) {
        SCOPED_TRACE(l_Value == nullptr ? "unset" : "empty");
        nQorTest::setEnvironment("QOR_RT_ROOT", l_Value);
        EXPECT_EQ("C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json", mapPath("C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.json"));
        EXPECT_EQ("\\qor-rt\\system\\pxi\\", mapPath("/qor-rt/system/pxi/"));
    }
}

#endif // _WIN32
