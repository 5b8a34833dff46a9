// The opt-in diagnostic log: when the environment variable QORPXITRM_LOG
// names a file, every exported call that ends with an error appends one
// line of JSON to it -- the time, the call, its arguments, the code it
// returned and its status record as it stood (code, component, file, line),
// which tells faults apart that return one code. Service interface.
#ifndef QORPXITRM_SOURCE_TCALLLOG_H
#define QORPXITRM_SOURCE_TCALLLOG_H

#include <cstdint>
#include <string>

#include "qorapal/tDiagnosticLog.h"
#include "qorapal/tStatus.h"

namespace nQORPXITRM_4_0_1 {

// The arguments of one call, as the members of a JSON object. Texts are cut
// to kMaxText bytes (a label is at most 255); pointers that a call only
// writes through, or arrays it may not have read, appear as whether they
// were given, never as what they point at.
class tCallArguments {
public:
    static const size_t kMaxText = 512;

    tCallArguments& number(const char* a_Name, int64_t a_Value);
    tCallArguments& text(const char* a_Name, const char* a_pValue);
    tCallArguments& pointer(const char* a_Name, const void* a_pValue);
    // Why the call failed, where the library knows more than its record
    // tells (a start refused for its disk lock); written beside the record
    // as "cause", and left out when empty.
    tCallArguments& cause(const char* a_pCause);

    const std::string& json() const noexcept { return m_Json; }
    const std::string& causeText() const noexcept { return m_Cause; }

private:
    void name(const char* a_Name);

    std::string m_Json;
    std::string m_Cause;
};

class tCallLog {
public:
    // The log is started afresh when it already holds this many bytes, so
    // it never grows beyond this size plus one line (a line is a few hundred
    // bytes; two texts of kMaxText bytes, each escaped at most six bytes a
    // byte, bound it to about 7 KB).
    static const uint64_t kMaxLogSize = nQORAPAL000::kMaxDiagnosticLogSize;

    // The file QORPXITRM_LOG names, or null when it is unset or empty.
    static const char* path() noexcept;

    // Appends the line for a failed call to a_Path. Never fails the call:
    // every failure (memory, disk, a FIFO or folder at the name) drops the
    // line. One write, not flushed to the medium: the call does not wait
    // for a slow disk.
    static void append(const char* a_Path, const char* a_Call, const tCallArguments& a_Arguments, int32_t a_Code,
                       const tStatus& a_Status) noexcept;

    // The line itself, ended by a line feed (for the tests as well).
    static std::string line(const char* a_Call, const tCallArguments& a_Arguments, int32_t a_Code,
                            const tStatus& a_Status, int64_t a_MillisecondsSinceEpoch);
};

// For the exports: the line of a call that returned a_Code, only when a_Code
// is an error and the log is on; a_Describe(tCallArguments&) fills in the
// arguments. Costs one comparison when the call succeeded.
template <class tDescribe>
void logFailedCall(const char* a_Call, int32_t a_Code, const tStatus& a_Status, tDescribe&& a_Describe) noexcept
{
    if (a_Code >= 0) {
        return;
    }
    const char* const l_pPath = tCallLog::path();
    if (l_pPath == nullptr) {
        return;
    }
    try {
        tCallArguments l_Arguments;
        a_Describe(l_Arguments);
        tCallLog::append(l_pPath, a_Call, l_Arguments, a_Code, a_Status);
    } catch (...) {
        // The log never fails a call.
    }
}

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_TCALLLOG_H
