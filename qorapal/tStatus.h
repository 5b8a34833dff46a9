// The fixed-layout status record that every operation fills, and the macro
// through which failures are recorded. Platform layer.
#ifndef QORPXITRM_QORAPAL_TSTATUS_H
#define QORPXITRM_QORAPAL_TSTATUS_H

#include <cstdint>

// Component name every record of this library carries.
#define QOR_COMPONENT "qorpxitrm"

// A status record: code 0 success, negative error, positive warning. The
// first error recorded is never replaced (see set). A record whose
// structSize is below kCompleteSize is short: only structSize and code exist.
struct tStatus {
    static const uint32_t kCompleteSize = 164;

    uint32_t structSize;    // bytes the caller reserved for the record
    int32_t code;
    char component[10];     // NUL-terminated, at most 9 characters
    char file[101];         // NUL-terminated, at most 100 characters
    uint32_t line;
    uint32_t extension[10]; // ended by the first zero word

    // Initial state: complete record, code 0, empty texts, line 0.
    tStatus() noexcept;

    bool isError() const noexcept { return code < 0; }
    bool isComplete() const noexcept { return structSize >= kCompleteSize; }

    // Code 0; on a complete record also empty texts, line 0, no extension.
    void clear() noexcept;

    // Applies the recording rule; when the code was recorded (and is not 0)
    // writes component, file (long paths shortened to 49 + ".." + 49
    // characters) and line. Returns whether the code was recorded.
    bool set(int32_t a_Code, const char* a_Component, const char* a_File, uint32_t a_Line) noexcept;

    // set() with the source's code and location; on success, and when both
    // records are complete, copies the extension words too.
    bool mergeFrom(const tStatus& a_Source) noexcept;
};

// The recording rule shared by both status types: a new code replaces the
// current one when the current is 0 and the new is not, or the current is a
// warning and the new is an error.
inline bool qorShouldRecord(int32_t a_Current, int32_t a_New) noexcept
{
    return (a_Current == 0 && a_New != 0) || (a_Current > 0 && a_New < 0);
}

// Records a code with this library's component and the calling file and line.
#define QOR_SET_STATUS(status, code) ((status).set((code), QOR_COMPONENT, __FILE__, __LINE__))

#endif // QORPXITRM_QORAPAL_TSTATUS_H
