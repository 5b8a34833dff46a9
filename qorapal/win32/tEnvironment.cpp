// Environment variables through _putenv_s, which also updates the process
// environment the system's loader reads; an empty value removes the
// variable. Windows backend of the platform layer.
#include "qorapal/tEnvironment.h"

#include <stdlib.h>

namespace nQORAPAL000 {

void setEnvironment(const char* a_pName, const char* a_pValue) noexcept
{
    _putenv_s(a_pName, a_pValue != nullptr ? a_pValue : "");
}

} // namespace nQORAPAL000
