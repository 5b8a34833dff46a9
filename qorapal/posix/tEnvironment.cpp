// Environment variables through setenv and unsetenv. POSIX backend of the
// platform layer.
#include "qorapal/tEnvironment.h"

#include <stdlib.h>

namespace nQORAPAL000 {

void setEnvironment(const char* a_pName, const char* a_pValue) noexcept
{
    if (a_pValue != nullptr) {
        setenv(a_pName, a_pValue, 1);
    } else {
        unsetenv(a_pName);
    }
}

} // namespace nQORAPAL000
