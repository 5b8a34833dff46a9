// The catching discipline in one place: run a step that may throw and turn
// qorerr::Exception and std::bad_alloc into codes in the caller's record.
// Platform layer.
#ifndef QORPXITRM_QORAPAL_TCATCH_H
#define QORPXITRM_QORAPAL_TCATCH_H

#include <new>
#include <utility>

#include "qorapal/qorerr.h"
#include "qorapal/tStatus.h"

namespace nQORAPAL000 {

// Runs a_Step(); a qorerr::Exception records its code, std::bad_alloc
// records kQorPxiTrm_ErrorUnexpected, both at a_File/a_Line and by the recording rule.
// Returns true when the step finished without throwing.
template <class tStep>
bool catchInto(tStatus& a_Status, const char* a_File, uint32_t a_Line, tStep&& a_Step)
{
    try {
        std::forward<tStep>(a_Step)();
        return true;
    } catch (const qorerr::Exception& l_Exception) {
        a_Status.set(l_Exception.code(), QOR_COMPONENT, a_File, a_Line);
    } catch (const std::bad_alloc&) {
        a_Status.set(kQorPxiTrm_ErrorUnexpected, QOR_COMPONENT, a_File, a_Line);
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
        a_Status.set(kQorPxiTrm_ErrorUnexpected, QOR_COMPONENT, a_File, a_Line);
    }
    return false;
}

} // namespace nQORAPAL000

// QOR_CATCH_INTO(status, [&] { ... });
#define QOR_CATCH_INTO(status, step) ::nQORAPAL000::catchInto((status), __FILE__, __LINE__, step)
#define QOR_CATCH_INTO_AS(status, code, step) ::nQORAPAL000::catchIntoAs((status), (code), __FILE__, __LINE__, step)

#endif // QORPXITRM_QORAPAL_TCATCH_H
