// The tool's commands: their table (synopsis, help text, options), the
// parsed form of one command, and the word splitting of script lines.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TCOMMAND_H
#define QORPXITRM_TOOLS_PXITRIG_TCOMMAND_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nPxiTrig_1_0 {

// Options a command may accept.
enum tOptionBits : unsigned {
    kOptionLabel = 1u << 0,      // --label LABEL
    kOptionPersistent = 1u << 1, // --persistent
    kOptionMode = 1u << 2,       // --mode N
    kOptionJson = 1u << 3,       // --json
    kOptionServe = 1u << 4       // --listen ADDRESS:PORT, --token-file FILE
};

struct tCommandEntry {
    const char* m_pName;
    const char* m_pSynopsis; // the command's usage line, without the tool's name
    const char* m_pSummary;  // one line
    const char* m_pDetails;  // the help text's body, lines ended by line feeds
    unsigned m_Options;      // tOptionBits
    size_t m_MinArguments;
    size_t m_MaxArguments;
    bool m_InScript;         // may be a line of a script
};

// Every command in the order of the general help; a_rCount receives the
// number of entries.
const tCommandEntry* commandTable(size_t& a_rCount);
// The command of that name, or null.
const tCommandEntry* findCommandEntry(const std::string& a_Name);

// The general help (every command's synopsis and summary, and the global
// options), and one command's help.
std::string generalHelp();
std::string commandHelp(const tCommandEntry& a_Entry);

// One command, parsed.
struct tCommand {
    tCommand();

    const tCommandEntry* m_pEntry;
    std::vector<std::string> m_Arguments; // the positional words
    std::string m_Label;                  // --label, or the default label
    bool m_Persistent;
    bool m_HasMode;                       // --mode was given
    int32_t m_Mode;
    bool m_Json;
    bool m_Help;                          // --help: print the command's help only
    std::string m_Listen;                 // --listen, empty when not given
    std::string m_TokenFile;              // --token-file, empty when not given
    std::string m_Text;                   // the words joined, for messages
};

// The largest script run reads, and the longest line of one, in bytes (the
// help of run states them).
const unsigned long long kMaxScriptBytes = 1024ull * 1024ull;
const size_t kMaxScriptLineBytes = 4096;

// The label used when a command names none.
extern const char* const kDefaultLabel;

// Parses the words of one command (the name first). False with a message
// for an unknown command, an option the command does not take, a missing
// option value, or a wrong number of arguments (--help skips that check).
bool parseCommand(const std::vector<std::string>& a_Words, tCommand& a_rCommand, std::string& a_rError);

// "unknown option WORD", with the nearest global option when one is close
// ("did you mean --json?") and where the options are told.
std::string unknownGlobalOption(const std::string& a_Word);

// The option of a_Candidates nearest to a_Word (at most two letters added,
// dropped, changed or swapped, and fewer than half of the word), or empty.
std::string nearestOption(const std::string& a_Word, const std::vector<std::string>& a_Candidates);

// Splits a script line into words: blanks separate words, double or single
// quotes group a word (a chassis key with blanks), '#' at the start of a
// word outside quotes starts a comment. False with a message for an unclosed quote.
bool splitLine(const std::string& a_Line, std::vector<std::string>& a_rWords, std::string& a_rError);

// A signed decimal 32-bit number.
bool parseInteger(const std::string& a_Text, int32_t& a_rValue);
// "BUS.LINE", for example "2.0".
bool parseLine(const std::string& a_Text, int32_t& a_rBus, int32_t& a_rLine);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TCOMMAND_H
