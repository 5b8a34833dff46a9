// The private test disk: a uniquely named folder in the system's temporary
// folder, created per test and removed afterwards. Test support.
#include "support/tTestRoot.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace nQorTest {

namespace {

const char kRootVariable[] = "QOR_RT_ROOT";

std::filesystem::path relativePath(const std::string& a_Relative)
{
    // '/'-separated on every system; generic form keeps it portable.
    std::filesystem::path l_Path(a_Relative, std::filesystem::path::generic_format);
    // Dropping any root keeps the result below the disk: "/a/b" becomes "a/b". An absolute right
    // operand of operator/ would replace the left one altogether.
    return l_Path.relative_path();
}

std::filesystem::path makeUniqueFolder()
{
    // Shared by all calls in the process, and atomic for calls from several threads. Names differ
    // within one process even if the random number repeats.
    static std::atomic<unsigned> s_Counter(0);
    std::random_device l_Random;
    const std::filesystem::path l_Temp = std::filesystem::temp_directory_path();
    for (int l_Attempt = 0; l_Attempt < 100; ++l_Attempt) {
        std::ostringstream l_Name;
        l_Name << "qorpxitrm-test-" << std::hex << l_Random() << '-' << s_Counter++;
        const std::filesystem::path l_Candidate = l_Temp / l_Name.str();
        std::error_code l_Error;
        // False both on an error and when the name already exists, so only a folder made by this
        // very call is accepted; otherwise the next attempt tries a new name.
        if (std::filesystem::create_directory(l_Candidate, l_Error)) {
            return l_Candidate;
        }
    }
    ADD_FAILURE() << "cannot create a test folder in " << l_Temp.string();
    return l_Temp;
}

} // namespace

tTestRoot::tTestRoot() : m_HadPrevious(false)
{
    const char* l_pPrevious = std::getenv(kRootVariable);
    if (l_pPrevious != nullptr) {
        m_HadPrevious = true;
        // Copied, because a later change of the environment may invalidate the pointer from
        // getenv.
        m_Previous = l_pPrevious;
    }
    m_Path = makeUniqueFolder().make_preferred().string();
    setEnvironment(kRootVariable, m_Path.c_str());
}

tTestRoot::~tTestRoot()
{
    // A null value clears the variable, so one that was unset before is not left behind as an
    // empty one.
    setEnvironment(kRootVariable, m_HadPrevious ? m_Previous.c_str() : nullptr);
    std::error_code l_Error;
    // The error_code form does not throw, which a destructor must not do; a failed removal goes
    // unreported.
    std::filesystem::remove_all(m_Path, l_Error);
}

std::string tTestRoot::pathOf(const std::string& a_Relative) const
{
    return (std::filesystem::path(m_Path) / relativePath(a_Relative)).make_preferred().string();
}

std::string tTestRoot::makeFolder(const std::string& a_Relative) const
{
    const std::string l_Path = pathOf(a_Relative);
    std::error_code l_Error;
    // The return value is also false when the folder already exists, so only the error code tells
    // a failure.
    std::filesystem::create_directories(l_Path, l_Error);
    EXPECT_FALSE(l_Error) << "cannot create " << l_Path << ": " << l_Error.message();
    return l_Path;
}

std::string tTestRoot::writeFile(const std::string& a_Relative, const std::string& a_Content) const
{
    const std::filesystem::path l_Path(pathOf(a_Relative));
    std::error_code l_Error;
    // The error is not looked at here: without the parent folder the stream cannot open, and the
    // check below reports it.
    std::filesystem::create_directories(l_Path.parent_path(), l_Error);
    std::ofstream l_Stream(l_Path, std::ios::binary | std::ios::trunc);
    l_Stream << a_Content;
    EXPECT_TRUE(l_Stream.good()) << "cannot write " << l_Path.string();
    return l_Path.string();
}

std::string tTestRoot::readFile(const std::string& a_Relative) const
{
    std::ifstream l_Stream(std::filesystem::path(pathOf(a_Relative)), std::ios::binary);
    std::ostringstream l_Content;
    l_Content << l_Stream.rdbuf();
    return l_Content.str();
}

bool tTestRoot::exists(const std::string& a_Relative) const
{
    std::error_code l_Error;
    // An error while looking counts as absent.
    return std::filesystem::exists(std::filesystem::path(pathOf(a_Relative)), l_Error);
}

} // namespace nQorTest
