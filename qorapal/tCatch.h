// The catching discipline in one place: run a step that may throw and turn
// whatever it throws into a code in the caller's record.
// Platform layer.
#ifndef QORPXITRM_QORAPAL_TCATCH_H
#define QORPXITRM_QORAPAL_TCATCH_H

#include <new>
#include <utility>

#include "qorapal/qorerr.h"
#include "qorapal/tStatus.h"

namespace nQORAPAL000 {

// Called only inside a catch block: the code of the exception being
// handled, a qorerr::Exception's own code or kQorPxiTrm_ErrorUnexpected for
// anything else (std::bad_alloc included). The one place that turns what
// was thrown into a code.
inline int32_t codeOfThrown() noexcept
{
    try {
        throw;
    } catch (const qorerr::Exception& l_Exception) {
        return l_Exception.code();
    } catch (...) {
        return kQorPxiTrm_ErrorUnexpected;
    }
}

// Runs a_Step(); a qorerr::Exception or std::bad_alloc it throws is
// recorded by codeOfThrown at a_File/a_Line and by the recording rule.
// Anything else is no failure of a step but of the library, and goes on to
// the export, which answers kQorPxiTrm_ErrorUnexpected. Returns true when
// the step finished without throwing.
template <class tStep>
bool catchInto(tStatus& a_Status, const char* a_File, uint32_t a_Line, tStep&& a_Step)
{
    try {
        std::forward<tStep>(a_Step)();
        return true;
    } catch (const qorerr::Exception&) {
        a_Status.set(codeOfThrown(), QOR_COMPONENT, a_File, a_Line);
    } catch (const std::bad_alloc&) {
        a_Status.set(codeOfThrown(), QOR_COMPONENT, a_File, a_Line);
    }
    return false;
}

// As catchInto, but every qorerr::Exception is recorded as a_Code instead of
// its own code (for steps whose failure the caller reports uniformly).
template <class tStep>
bool catchIntoAs(tStatus& a_Status, int32_t a_Code, const char* a_File, uint32_t a_Line, tStep&& a_Step)
{
    try {
        std::forward<tStep>(a_Step)();
        return true;
    } catch (const qorerr::Exception&) {
        a_Status.set(a_Code, QOR_COMPONENT, a_File, a_Line);
    } catch (const std::bad_alloc&) {
        a_Status.set(codeOfThrown(), QOR_COMPONENT, a_File, a_Line);
    }
    return false;
}

} // namespace nQORAPAL000

// QOR_CATCH_INTO(status, [&] { ... });
#define QOR_CATCH_INTO(status, step) ::nQORAPAL000::catchInto((status), __FILE__, __LINE__, step)
#define QOR_CATCH_INTO_AS(status, code, step) ::nQORAPAL000::catchIntoAs((status), (code), __FILE__, __LINE__, step)

#endif // QORPXITRM_QORAPAL_TCATCH_H
