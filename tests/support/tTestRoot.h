// A private controller disk for one test: a fresh temporary folder named by
// QOR_RT_ROOT while the test runs, removed afterwards. Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TTESTROOT_H
#define QORPXITRM_TESTS_SUPPORT_TTESTROOT_H

#include <gtest/gtest.h>

#include <string>

#include "qorapal/tEnvironment.h"

namespace nQorTest {

// Creates the folder and sets QOR_RT_ROOT on construction; restores the
// previous value and removes the folder with everything in it on destruction.
class tTestRoot {
public:
    tTestRoot();
    ~tTestRoot();
    tTestRoot(const tTestRoot&) = delete;
    tTestRoot& operator=(const tTestRoot&) = delete;

    // The root folder (absolute, native separators, no trailing separator).
    const std::string& path() const { return m_Path; }
    // The absolute path of a_Relative (a '/'-separated path) below the root.
    std::string pathOf(const std::string& a_Relative) const;
    // Creates a_Relative and its parents below the root; returns its path.
    std::string makeFolder(const std::string& a_Relative) const;
    // Writes a_Content to the file a_Relative (parents created), in binary.
    std::string writeFile(const std::string& a_Relative, const std::string& a_Content) const;
    // The content of the file a_Relative, read in binary; empty when absent.
    std::string readFile(const std::string& a_Relative) const;
    bool exists(const std::string& a_Relative) const;

private:
    std::string m_Path;
    bool m_HadPrevious;
    std::string m_Previous;
};

// A fixture giving every test its own root.
class tTestRootFixture : public ::testing::Test {
protected:
    tTestRoot m_Root;
};

// Sets or clears (a_pValue null) an environment variable.
using nQORAPAL000::setEnvironment;

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TTESTROOT_H
