// Replays the fuzz targets' seed corpus and every kept finding
// (tests/fuzz/corpus/<target>/ and tests/fuzz/regressions/<target>/)
// through the same targets, in the normal test suite of every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/tFuzzTargets.h"

namespace {

std::filesystem::path fuzzFolder()
{
    const char* l_pSource = std::getenv("QOR_SOURCE_DIR");
    return std::filesystem::path(l_pSource != nullptr ? l_pSource : ".") / "tests" / "fuzz";
}

// The files of one folder, sorted by name; none when it does not exist.
std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& a_Folder)
{
    std::vector<std::filesystem::path> l_Inputs;
    std::error_code l_Error;
    for (std::filesystem::directory_iterator l_It(a_Folder, l_Error), l_End; !l_Error && l_It != l_End;
         l_It.increment(l_Error)) {
        if (l_It->is_regular_file()) {
            l_Inputs.push_back(l_It->path());
        }
    }
    std::sort(l_Inputs.begin(), l_Inputs.end());
    return l_Inputs;
}

std::string readBytes(const std::filesystem::path& a_Path)
{
    std::ifstream l_Stream(a_Path, std::ios::binary);
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

// Runs every input of both folders of a target; returns how many ran.
size_t replay(const char* a_pTarget)
{
    const nQorFuzz::tFuzzTargetEntry* l_pEntry = nQorFuzz::findFuzzTarget(a_pTarget);
    EXPECT_NE(nullptr, l_pEntry) << a_pTarget;
    if (l_pEntry == nullptr) {
        return 0;
    }
    size_t l_Count = 0;
    for (const char* l_pKind : {"corpus", "regressions"}) {
        for (const std::filesystem::path& l_Input : inputsIn(fuzzFolder() / l_pKind / a_pTarget)) {
            SCOPED_TRACE(l_Input.string());
            const std::string l_Bytes = readBytes(l_Input);
            EXPECT_EQ("", l_pEntry->m_Run(reinterpret_cast<const uint8_t*>(l_Bytes.data()), l_Bytes.size()));
            ++l_Count;
        }
    }
    return l_Count;
}

class FuzzCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzCorpus, EveryKeptInputHoldsTheProperties)
{
    // Every target is seeded with real examples.
    EXPECT_GT(replay(GetParam()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values("ini", "jsondetail", "slotpath", "storedsettings", "identfile",
                                           "chassisdesc", "apirequest"),
                         [](const ::testing::TestParamInfo<const char*>& a_Info) { return std::string(a_Info.param); });

} // namespace
