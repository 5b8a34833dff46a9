// The exception family that carries a status across stack frames, and the
// conversions and guards between tStatus and tJsonStatus. Platform layer.
#ifndef QORPXITRM_QORAPAL_QORERR_H
#define QORPXITRM_QORAPAL_QORERR_H

#include <cstdint>
#include <exception>

#include "qorapal/qorcodes.h"
#include "qorapal/tJsonStatus.h"
#include "qorapal/tStatus.h"

namespace qorerr {

class ExceptionBase {
public:
    ExceptionBase() noexcept = default;
    ExceptionBase(const ExceptionBase& a_Other) noexcept = default;
    virtual ~ExceptionBase();
    // The JSON detail text, or the empty text when there is none.
    virtual const char* getDetail() const noexcept;

    int32_t code() const noexcept { return m_Status.code; }
    const tJsonStatus& status() const noexcept { return m_Status; }
    tJsonStatus& status() noexcept { return m_Status; }

protected:
    tJsonStatus m_Status;
};

class Exception : public virtual ExceptionBase, public std::exception {
public:
    Exception() noexcept = default;
    Exception(const Exception& a_Other) noexcept = default;
    // Takes the code by the recording rule; adopts the source's buffer when
    // both use the same reallocate, else copies the text.
    explicit Exception(tJsonStatus& a_Source) noexcept;
    const char* what() const noexcept override;
};

// Builds an exception filled with setWithSite and throws it.
[[noreturn]] void throwWithSite(int32_t a_Code, const tErrorSite& a_Site);

// Throws an exception with a_Status's code and detail when a_Status holds an
// error; returns on success and on a warning. The tJsonStatus form hands its
// buffer to the exception (or copies the text) and leaves a_Status without
// one.
void throwIfError(const tStatus& a_Status);
void throwIfError(tJsonStatus& a_Status);

} // namespace qorerr

// Throws qorerr::Exception with the code, this file and line, and the constant.
#define QOR_THROW(code, errorConstant) ::qorerr::throwWithSite((code), QOR_SITE(errorConstant))

// tStatus -> tJsonStatus. Returns false only when an allocation failed.
bool toJsonStatus(const tStatus& a_Record, tJsonStatus& a_Status) noexcept;
// tJsonStatus -> tStatus (component, file and line read from the detail).
void fromJsonStatus(const tJsonStatus& a_Status, tStatus& a_Record) noexcept;

// Runs tJsonStatus code inside a method that was handed a tStatus: the
// record is converted in at construction and back out at destruction.
class tStatusTranslator {
public:
    explicit tStatusTranslator(tStatus& a_Record) noexcept;
    ~tStatusTranslator();
    tStatusTranslator(const tStatusTranslator&) = delete;
    tStatusTranslator& operator=(const tStatusTranslator&) = delete;
    operator tJsonStatus&() noexcept { return m_Status; }
    tJsonStatus& json() noexcept { return m_Status; }

private:
    tStatus& m_Record;
    tJsonStatus m_Status;
};

#endif // QORPXITRM_QORAPAL_QORERR_H
