// One-line status checks for tests: the code a status holds, with its
// location or detail printed when the check fails. Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TSTATUSASSERT_H
#define QORPXITRM_TESTS_SUPPORT_TSTATUSASSERT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "qorapal/tJsonStatus.h"
#include "qorapal/tStatus.h"

namespace nQorTest {

// The text of a fixed-size field, up to its first NUL.
inline std::string fieldText(const char* a_pField, size_t a_Size)
{
    // A field filled to its last byte has no NUL, so the search is bounded and the whole size is
    // taken: "ab" followed by NUL in 4 bytes gives "ab", "abcd" gives all four.
    const void* l_pNul = std::memchr(a_pField, 0, a_Size);
    return std::string(a_pField, l_pNul != nullptr ? static_cast<const char*>(l_pNul) - a_pField : a_Size);
}

inline std::string describeStatus(const tStatus& a_Status)
{
    std::string l_Text = "code " + std::to_string(a_Status.code);
    // File, line and component are read only from a complete record; for a short one the size it
    // declares is printed instead.
    if (a_Status.isComplete()) {
        const std::string l_File = fieldText(a_Status.file, sizeof(a_Status.file));
        const std::string l_Component = fieldText(a_Status.component, sizeof(a_Status.component));
        l_Text += " at " + l_File + ":" + std::to_string(a_Status.line) + " (" + l_Component + ")";
    } else {
        l_Text += " (short record of " + std::to_string(a_Status.structSize) + " bytes)";
    }
    return l_Text;
}

inline std::string describeStatus(const tJsonStatus& a_Status)
{
    return "code " + std::to_string(a_Status.code) + " detail " + a_Status.detail();
}

// Has the form that the PRED_FORMAT2 macros call: the source text of both arguments first, then
// their values. The type of the status selects the describeStatus() overload.
template <class tAnyStatus>
::testing::AssertionResult statusCodeIs(const char* a_pStatusText, const char* a_pCodeText,
                                        const tAnyStatus& a_Status, int32_t a_Code)
{
    if (a_Status.code == a_Code) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a_pStatusText << " holds " << describeStatus(a_Status) << ", expected "
                                         << a_pCodeText << " (" << a_Code << ")";
}

} // namespace nQorTest

// The EXPECT form lets the test go on after a failure. The ASSERT form returns from the current
// function, which must therefore return void.
#define EXPECT_STATUS_CODE(status, code) EXPECT_PRED_FORMAT2(::nQorTest::statusCodeIs, status, code)
#define ASSERT_STATUS_CODE(status, code) ASSERT_PRED_FORMAT2(::nQorTest::statusCodeIs, status, code)
// Compares for equality with 0, so any other code fails, whether positive or negative.
#define EXPECT_STATUS_OK(status) EXPECT_STATUS_CODE(status, 0)
#define ASSERT_STATUS_OK(status) ASSERT_STATUS_CODE(status, 0)

#endif // QORPXITRM_TESTS_SUPPORT_TSTATUSASSERT_H
