// Compiled into every test program: makes the build's module folder and the
// source tree known to the test as QOR_TEST_BIN and QOR_SOURCE_DIR, unless the
// environment already names them.
#include <cstdlib>

namespace {

void setDefault(const char* a_Name, const char* a_Value)
{
    if (std::getenv(a_Name) != nullptr) {
        return;
    }
#ifdef _WIN32
    _putenv_s(a_Name, a_Value);
#else
    setenv(a_Name, a_Value, 0);
#endif
}

struct tTestEnvironment {
    tTestEnvironment()
    {
        setDefault("QOR_TEST_BIN", QOR_TEST_BIN_DEFAULT);
        setDefault("QOR_SOURCE_DIR", QOR_SOURCE_DIR_DEFAULT);
    }
};

const tTestEnvironment g_TestEnvironment;

} // namespace
