// Whether a standard stream of the process is an interactive terminal, so
// that a program shows live progress to a person and plain lines to a
// pipe or a file, and how wide the terminal is. Platform layer.
#ifndef QORPXITRM_QORAPAL_TCONSOLE_H
#define QORPXITRM_QORAPAL_TCONSOLE_H

namespace nQORAPAL000 {

enum tStandardStream { kStandardOutput = 1, kStandardError = 2 };

// True when the stream is a terminal (a console on Windows); false for a
// pipe, a file, or a stream that is closed.
bool isTerminal(tStandardStream a_Stream) noexcept;
// The width in columns of the terminal the stream writes to; 0 when the
// stream is no terminal or the terminal does not tell its width.
unsigned terminalColumns(tStandardStream a_Stream) noexcept;

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TCONSOLE_H
