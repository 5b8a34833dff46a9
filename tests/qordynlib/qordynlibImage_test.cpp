// A library file cut short is refused with the loader's code before the
// system loader maps it (which would fault the process when it touches a
// page past the file's end): empty, the header only, cut in the middle of
// each loaded segment, one byte short; the whole file loads. The cut points
// come from the file's own headers, read here (ELF program headers on
// Linux, PE section headers on Windows).
#include "qordynlib/qordynlibImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"
#include "support/tStatusAssert.h"
#include "support/tTestRoot.h"

namespace {

namespace fs = std::filesystem;

const char* const kDriverPath = "c:\\qor-rt\\system\\PXI\\drivers\\cut.dll";
const char* const kDriverRelative = "qor-rt/system/pxi/drivers/cut.dll";

uint64_t little(const std::string& a_Bytes, size_t a_Offset, size_t a_Width)
{
    uint64_t l_Value = 0;
    for (size_t l_Index = a_Width; l_Index > 0; --l_Index) {
        l_Value = (l_Value << 8) | static_cast<unsigned char>(a_Bytes.at(a_Offset + l_Index - 1));
    }
    return l_Value;
}

struct tPart {
    uint64_t m_Offset;
    uint64_t m_Size;
};

// The parts of the file the system loader maps: the ELF segments of type
// PT_LOAD, or the PE sections with raw data; and the size of the header.
std::vector<tPart> loadedParts(const std::string& a_Image, uint64_t& a_rHeaderSize)
{
    std::vector<tPart> l_Parts;
    if (a_Image.compare(0, 4, "\x7f" "ELF") == 0) {
        const bool l_Wide = a_Image[4] == 2;
        const size_t l_Word = l_Wide ? 8 : 4;
        a_rHeaderSize = l_Wide ? 64 : 52;
        const uint64_t l_Table = little(a_Image, l_Wide ? 32 : 28, l_Word);
        const uint64_t l_EntrySize = little(a_Image, l_Wide ? 54 : 42, 2);
        const uint64_t l_Count = little(a_Image, l_Wide ? 56 : 44, 2);
        for (uint64_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            const size_t l_Entry = static_cast<size_t>(l_Table + l_Index * l_EntrySize);
            if (little(a_Image, l_Entry, 4) == 1) { // PT_LOAD
                l_Parts.push_back({little(a_Image, l_Entry + (l_Wide ? 8 : 4), l_Word),
                                   little(a_Image, l_Entry + (l_Wide ? 32 : 16), l_Word)});
            }
        }
    } else if (a_Image.compare(0, 2, "MZ") == 0) {
        const size_t l_Pe = static_cast<size_t>(little(a_Image, 0x3C, 4));
        const uint64_t l_Count = little(a_Image, l_Pe + 6, 2);
        const size_t l_Table = l_Pe + 24 + static_cast<size_t>(little(a_Image, l_Pe + 20, 2));
        a_rHeaderSize = little(a_Image, l_Pe + 24 + 60, 4);
        for (uint64_t l_Index = 0; l_Index < l_Count; ++l_Index) {
            const size_t l_Section = static_cast<size_t>(l_Table + l_Index * 40);
            l_Parts.push_back({little(a_Image, l_Section + 20, 4), little(a_Image, l_Section + 16, 4)});
        }
    }
    return l_Parts;
}

std::string standInImage()
{
    const char* l_pBin = std::getenv("QOR_TEST_BIN");
    std::ifstream l_File(fs::path(l_pBin != nullptr ? l_pBin : "") / "ph_exec.exe", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(l_File)), std::istreambuf_iterator<char>());
}

class tLibraryImage : public nQorTest::tTestRootFixture {};

TEST_F(tLibraryImage, FileCutShortIsRefusedBeforeTheSystemLoaderMapsIt)
{
    const std::string l_Image = standInImage();
    ASSERT_GT(l_Image.size(), 1024u) << "the stand-in executive was not found in QOR_TEST_BIN";
    uint64_t l_HeaderSize = 0;
    const std::vector<tPart> l_Parts = loadedParts(l_Image, l_HeaderSize);
    ASSERT_FALSE(l_Parts.empty()) << "no loaded part in the stand-in";

    struct tCase {
        std::string m_Name;
        uint64_t m_Size;
    };
    std::vector<tCase> l_Cases = {{"empty", 0},
                                  {"the header only", l_HeaderSize},
                                  {"one byte short", l_Image.size() - 1}};
    for (size_t l_Index = 0; l_Index < l_Parts.size(); ++l_Index) {
        if (l_Parts[l_Index].m_Size > 1) {
            l_Cases.push_back({"cut in the middle of loaded part " + std::to_string(l_Index),
                               l_Parts[l_Index].m_Offset + l_Parts[l_Index].m_Size / 2});
        }
    }
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name + " (" + std::to_string(l_Case.m_Size) + " bytes)");
        m_Root.writeFile(kDriverRelative, l_Image.substr(0, static_cast<size_t>(l_Case.m_Size)));
        EXPECT_EQ(qordynlib::kImageTruncated, qordynlib::examineLibraryFile(kDriverPath));
        tJsonStatus l_Status;
        const qordynlib::tModule l_Module = qordynlib::load(kDriverPath, l_Status);
        EXPECT_EQ(nullptr, l_Module);
        qordynlib::unload(l_Module);
        EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInvalidParameter);
        EXPECT_NE(std::string::npos, std::string(l_Status.detail()).find("\"code\":193")) << l_Status.detail();
    }
    // The whole file.
    m_Root.writeFile(kDriverRelative, l_Image);
    EXPECT_EQ(qordynlib::kImageComplete, qordynlib::examineLibraryFile(kDriverPath));
    tJsonStatus l_Status;
    const qordynlib::tModule l_Module = qordynlib::load(kDriverPath, l_Status);
    EXPECT_STATUS_OK(l_Status);
    EXPECT_NE(nullptr, l_Module);
    qordynlib::unload(l_Module);
}

// Other files keep the loader's own refusal of a file that is no library.
TEST_F(tLibraryImage, FileOfAnotherKindIsForeign)
{
    const std::string l_Image = standInImage();
    ASSERT_FALSE(l_Image.empty());
    // The other system's format: ELF on Windows, PE on Linux.
    const std::string l_OtherSystem = l_Image.compare(0, 2, "MZ") == 0 ? std::string("\x7f" "ELF\x01\x01\x01")
                                                                      : std::string("MZ");
    const std::string l_Cases[] = {"this is not a library\n", std::string(4096, '\0'),
                                   l_OtherSystem + std::string(4096, 'x')};
    for (const std::string& l_Content : l_Cases) {
        SCOPED_TRACE(l_Content.substr(0, 8));
        m_Root.writeFile(kDriverRelative, l_Content);
        EXPECT_EQ(qordynlib::kImageForeign, qordynlib::examineLibraryFile(kDriverPath));
    }
}

} // namespace
