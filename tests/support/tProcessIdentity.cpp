// Process identity for the tests: getpid and chown on POSIX, _getpid on
// Windows. Test support.
#include "support/tProcessIdentity.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace nQorTest {

namespace {

#ifndef _WIN32
// The user and group "nobody" of Debian.
const uid_t kAnotherUser = 65534;
const gid_t kAnotherGroup = 65534;
#endif

} // namespace

uint32_t ownProcessId()
{
#ifdef _WIN32
    return static_cast<uint32_t>(_getpid());
#else
    return static_cast<uint32_t>(getpid());
#endif
}

bool runsAsRoot()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

bool giveToAnotherOwner(const std::string& a_Path)
{
#ifdef _WIN32
    (void)a_Path;
    return false;
#else
    return runsAsRoot() && chown(a_Path.c_str(), kAnotherUser, kAnotherGroup) == 0;
#endif
}

} // namespace nQorTest
