// Who the test process is, and a file handed to another user, for the tests
// of locks held across processes. Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TPROCESSIDENTITY_H
#define QORPXITRM_TESTS_SUPPORT_TPROCESSIDENTITY_H

#include <cstdint>
#include <string>

namespace nQorTest {

// The process id of the running test.
uint32_t ownProcessId();
// Whether the test runs with the rights of the superuser (POSIX); false on
// Windows.
bool runsAsRoot();
// Gives the file at a_Path to another user (POSIX, as root: "nobody");
// false where that cannot be done.
bool giveToAnotherOwner(const std::string& a_Path);

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TPROCESSIDENTITY_H
