// The opt-in diagnostic log: when the environment variable QORPXITRM_LOG
// names a file, lines of JSON are appended to it (failed exported calls,
// and events of the library that no call's code can tell, such as stored
// settings skipped at a start). Platform layer; the file is written with
// appendLineBounded, so that it never blocks and never grows past its size.
#ifndef QORPXITRM_QORAPAL_TDIAGNOSTICLOG_H
#define QORPXITRM_QORAPAL_TDIAGNOSTICLOG_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace nQORAPAL000 {

// The log is started afresh when it already holds this many bytes, so it
// never grows beyond this size plus one line.
const uint64_t kMaxDiagnosticLogSize = 1024u * 1024u;

// The file QORPXITRM_LOG names, or null when it is unset or empty.
const char* diagnosticLogPath() noexcept;

// Appends a JSON string of at most a_Limit bytes of a_pText (a cut text
// ends in "..."); control characters, quotes and backslashes escaped.
void appendJsonString(std::string& a_rOut, const char* a_pText, size_t a_Limit);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" of milliseconds since 1970 (UTC).
std::string isoTime(int64_t a_Milliseconds);

// Appends a_Line (ended by a line feed) to the log when it is on. Never
// fails its caller: every failure (memory, disk, a FIFO, folder or device
// at the name) drops the line. Not flushed to the medium.
void appendDiagnosticLine(const std::string& a_Line) noexcept;
// Appends {"time":...,"event":a_pEvent,"detail":a_Detail} when the log is on.
void logDiagnosticEvent(const char* a_pEvent, const std::string& a_Detail) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TDIAGNOSTICLOG_H
