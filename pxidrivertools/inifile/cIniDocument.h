// The INI document layer: parses a file into sections and entries, answers
// lookups, applies changes and writes the document back. Reports failures as
// small negative integers and knows nothing of status records. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIDOCUMENT_H
#define QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIDOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "pxidrivertools/inifile/cIniEntry.h"
#include "pxidrivertools/inifile/cIniSection.h"

namespace nQorPxiDriverTools_1_0 {

// Results of the document layer (0 is success).
enum tIniResult {
    kIniOk = 0,
    kIniAbsent = -1,              // the section or key looked for is absent
    kIniLineTooShort = -2,        // line length too small for the key, or a name or piece count beyond the limits
    kIniUnsupportedEncoding = -3, // UTF-16 or UTF-32 byte order mark
    kIniTempNotCreatable = -5,
    kIniEmptyName = -6,           // empty section or key
    kIniOutOfMemory = -12,
    kIniNotWritable = -13,        // target not writable, or the final rename failed
    kIniNoSuchFile = -22,         // no such file, empty path or path too long
    kIniWriteFailed = -28,        // short write or failed flush
    kIniCannotOpen = -5001,       // the file exists but cannot be opened
    kIniReadError = -5002,
    kIniNoTempName = -5003,       // all temporary names exist
    kIniCannotOpenForWrite = -5004
};

class cIniDocument {
public:
    struct tOptions {
        bool uniqueNames;        // a repeated header continues its section; a repeated key replaces the value
        bool caseSensitive;      // how section and key names compare
        uint32_t maxLineLength;  // 0: none; longer key lines are written as continuation keys
        bool spacesAroundEquals; // " = " rather than "="
        bool safeSave;           // save through a numbered temporary file and a rename
        bool stripQuotes;        // a value in double quotes loses them on reading
    };

    // Longest path and continuation base name handled; longer ones are refused.
    static const size_t kMaxPathLength = 255;
    // Largest file loaded, in bytes. The largest real INI files of a
    // controller are chassis descriptions of a few KB and the
    // identification file: 32 chassis x (a chassis section, 4 trigger bus
    // reservation sections of 8 keys and a routing source section), about
    // 1 KB per chassis, so some 32 KB. 1 MiB leaves a margin of thirty over
    // that; a larger file is refused unread (-5002), and so is anything
    // that is not a regular file (-5001: a folder, a FIFO, a device).
    static const uint64_t kMaxFileSize = 1024u * 1024u;
    // Bytes read from the file at a time.
    static const size_t kReadChunkSize = 2084;
    // Number of temporary names tried by a safe save.
    static const int kTempNameCount = 1000;
    // Largest continuation counter that four digits can hold.
    static const size_t kMaxPieceCount = 9999;

    // No sections, default options: unique names, names compared without
    // case, maximum line length 80, spaces around "=", safe save, quote
    // stripping.
    cIniDocument();

    tOptions& options() noexcept { return m_Options; }
    const tOptions& options() const noexcept { return m_Options; }

    // Loads the file: sections are replaced by those read. On failure the
    // document keeps what was read before it. Returns kIniOk, -3, -12, -22,
    // -5001 (not openable, or not a regular file), -5002 (read error, or
    // more than kMaxFileSize bytes), or -2 for a continuation base name
    // beyond the limit.
    int load(const char* a_Path) noexcept;
    // Writes the document to a_Path (through a temporary file with safe
    // save) and records the path and the file's new time. Returns kIniOk,
    // -2, -5, -12, -13, -22, -28, -5003 or -5004.
    int save(const char* a_Path) noexcept;
    // Writes the document to an open stream and flushes it. Returns kIniOk,
    // -2, -12 or -28.
    int write(FILE* a_pFile) noexcept;

    // Path and last-write time recorded at the last load or save.
    const std::string& getPath() const noexcept { return m_Path; }
    bool hasFileTime() const noexcept { return m_HasFileTime; }
    uint64_t getFileTime() const noexcept { return m_FileTime; }
    // True when the recorded file's time differs from the recorded one, the
    // file cannot be found, or no path is recorded.
    bool hasFileChanged() const noexcept;

    // The section of that name, trying the current section first; a section
    // found becomes current. Null when absent.
    cIniSection* findSection(const char* a_Section) noexcept;
    // The entry of that key in that section, or null.
    cIniEntry* findEntry(const char* a_Section, const char* a_Key) noexcept;

    // Stores a value (trimmed) under the trimmed key in the trimmed section,
    // creating the section when absent. Returns kIniOk, -6 or -12.
    int setValue(const char* a_Section, const char* a_Key, const std::string& a_Value, char a_Quote) noexcept;
    // False when the section or key is absent.
    bool deleteKey(const char* a_Section, const char* a_Key) noexcept;
    bool deleteSection(const char* a_Section) noexcept;
    // Returns kIniOk, -1 when the old section is absent, -6 when the new
    // name is empty once trimmed, or -12.
    int renameSection(const char* a_OldName, const char* a_NewName) noexcept;

    size_t getSectionCount() const noexcept { return m_Sections.size(); }
    const cIniSection& getSection(size_t a_Index) const noexcept { return m_Sections[a_Index]; }
    // Throws std::bad_alloc.
    void appendSectionNames(std::vector<std::string>& a_rNames) const;

    // Name comparison under the document's case rule: exact when case
    // sensitive; otherwise ASCII upper case, ignoring white space at either
    // end of either name.
    static bool namesMatch(const char* a_Left, const char* a_Right, bool a_CaseSensitive) noexcept;
    static std::string trim(const std::string& a_Text);

private:
    class tLineReader;
    struct tLoadIndex;

    size_t findSectionIndex(const char* a_Section) noexcept;
    // Classifies one line read from a file and stores what it holds; with
    // unique names, a_rIndex finds the section or key a line repeats.
    void storeLine(const std::string& a_Line, size_t& a_rCurrent, tLoadIndex& a_rIndex);
    int writeSection(std::string& a_rOut, const cIniSection& a_Section) const;
    int writeEntry(std::string& a_rOut, const cIniEntry& a_Entry) const;
    int saveDirect(const char* a_Path) noexcept;
    int saveSafely(const char* a_Path) noexcept;
    void recordFile(const char* a_Path) noexcept;

    std::vector<cIniSection> m_Sections;
    size_t m_Current;       // index of the current section, or cIniSection::kNotFound
    tOptions m_Options;
    std::string m_Path;     // recorded at the last load or save
    bool m_HasFileTime;
    uint64_t m_FileTime;    // the platform's opaque last-write time
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIDOCUMENT_H
