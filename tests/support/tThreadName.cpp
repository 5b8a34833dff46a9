// Reads the calling thread's name with pthread_getname_np; not available on
// Windows. Test support.
#include "support/tThreadName.h"

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace nQorTest {

bool currentThreadName(std::string& a_rName)
{
#if defined(_WIN32)
    (void)a_rName;
    return false;
#else
    char l_Name[64] = {};
    if (pthread_getname_np(pthread_self(), l_Name, sizeof(l_Name)) != 0) {
        return false;
    }
    a_rName = l_Name;
    return true;
#endif
}

} // namespace nQorTest
