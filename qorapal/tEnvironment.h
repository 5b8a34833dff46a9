// The process environment for the programs built beside the library (tests,
// benchmarks, fuzz targets, pxitrig), which prepare the variables the
// library and the stand-ins read. Platform layer; backends in posix/ and
// win32/.
#ifndef QORPXITRM_QORAPAL_TENVIRONMENT_H
#define QORPXITRM_QORAPAL_TENVIRONMENT_H

namespace nQORAPAL000 {

// Sets the variable, or removes it when a_pValue is null. On Windows the
// process environment the system's loader reads changes too.
void setEnvironment(const char* a_pName, const char* a_pValue) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TENVIRONMENT_H
