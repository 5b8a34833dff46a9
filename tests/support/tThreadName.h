// The debugger name of the calling thread, where the system can tell it.
// Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TTHREADNAME_H
#define QORPXITRM_TESTS_SUPPORT_TTHREADNAME_H

#include <string>

namespace nQorTest {

// False when the system offers no way to read it back.
bool currentThreadName(std::string& a_rName);

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TTHREADNAME_H
