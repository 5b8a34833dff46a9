// The INI document layer: reading a file into sections and entries, lookups
// and changes; writing and saving are in cIniDocumentWrite.cpp. Driver tools.
#include "pxidrivertools/inifile/cIniDocument.h"

#include <cstring>
#include <new>

#include "qorapal/qorascii.h"
#include "qorapal/tFileSystem.h"

namespace nQorPxiDriverTools_1_0 {

namespace {

using nQORAPAL000::isAsciiSpace;
using nQORAPAL000::toAsciiUpper;

// Loading cuts the file's bytes into lines and stores each as a section header or a key under the
// section last opened; lookups and edits then work on the resulting list of sections. Lookups by
// section name go through findSectionIndex, which remembers the section it found in m_Current, so
// even a read-only query moves that position and every change to the list has to keep it valid.
// The options are consulted while lines are stored, so those for repeats, case and quotes must be
// set before load. The recorded path and time serve only to tell later whether the file on disk
// has changed.
const char kDoubleQuote = '"';

// NUL ends a line just as CR and LF do, so a line taken from a file never contains one, and names
// passed on through c_str() are compared in full.
bool isTerminator(char a_Char) noexcept
{
    return a_Char == '\r' || a_Char == '\n' || a_Char == '\0';
}

// Closes a stream on every way out of a scope.
class tStreamCloser {
public:
    // Takes over the stream: load has many early returns, and each of them closes the file through
    // this object. A null stream is accepted and left alone.
    explicit tStreamCloser(FILE* a_pFile) noexcept : m_pFile(a_pFile) {}
    ~tStreamCloser()
    {
        if (m_pFile != nullptr) {
            std::fclose(m_pFile);
        }
    }
    // A copy would close the same stream a second time, hence no copying.
    tStreamCloser(const tStreamCloser&) = delete;
    tStreamCloser& operator=(const tStreamCloser&) = delete;

private:
    FILE* m_pFile;
};

} // namespace

// Starts with no current section and no recorded file time, so hasFileChanged answers true until a
// load or save has recorded one.
cIniDocument::cIniDocument()
    : m_Sections(),
      m_Current(cIniSection::kNotFound),
      m_Options(),
      m_Path(),
      m_HasFileTime(false),
      m_FileTime(0)
{
    m_Options.uniqueNames = true;
    m_Options.caseSensitive = false;
    m_Options.maxLineLength = 80;
    m_Options.spacesAroundEquals = true;
    m_Options.safeSave = true;
    m_Options.stripQuotes = true;
}

// Moves two bounds inward and copies what lies between them: "  a b " gives "a b", with the inner
// space kept.
std::string cIniDocument::trim(const std::string& a_Text)
{
    size_t l_Begin = 0;
    size_t l_End = a_Text.size();
    while (l_Begin < l_End && isAsciiSpace(a_Text[l_Begin])) {
        ++l_Begin;
    }
    // The lower bound is l_Begin, not 0: for text of white space only both bounds meet at the end
    // and the result is empty.
    while (l_End > l_Begin && isAsciiSpace(a_Text[l_End - 1])) {
        --l_End;
    }
    return a_Text.substr(l_Begin, l_End - l_Begin);
}

// A null name matches nothing, not even another null. Without case the names are narrowed in place
// by pointers, with no copy, so the function cannot run out of memory.
bool cIniDocument::namesMatch(const char* a_Left, const char* a_Right, bool a_CaseSensitive) noexcept
{
    if (a_Left == nullptr || a_Right == nullptr) {
        return false;
    }
    // The exact comparison trims nothing: "Slot" and "Slot " are different names here, but equal
    // without case.
    if (a_CaseSensitive) {
        return std::strcmp(a_Left, a_Right) == 0;
    }
    const char* l_pLeft = a_Left;
    const char* l_pRight = a_Right;
    while (isAsciiSpace(*l_pLeft)) {
        ++l_pLeft;
    }
    while (isAsciiSpace(*l_pRight)) {
        ++l_pRight;
    }
    const char* l_pLeftEnd = l_pLeft + std::strlen(l_pLeft);
    const char* l_pRightEnd = l_pRight + std::strlen(l_pRight);
    while (l_pLeftEnd > l_pLeft && isAsciiSpace(l_pLeftEnd[-1])) {
        --l_pLeftEnd;
    }
    while (l_pRightEnd > l_pRight && isAsciiSpace(l_pRightEnd[-1])) {
        --l_pRightEnd;
    }
    // Equal lengths are required first, because the loop below tests only the left end and relies
    // on the right name being just as long. " Abc" and "ABC  " both narrow to 3 characters and go
    // on to match.
    if (l_pLeftEnd - l_pLeft != l_pRightEnd - l_pRight) {
        return false;
    }
    for (; l_pLeft != l_pLeftEnd; ++l_pLeft, ++l_pRight) {
        if (toAsciiUpper(*l_pLeft) != toAsciiUpper(*l_pRight)) {
            return false;
        }
    }
    return true;
}

// The names read so far during one load, for the repeats of unique names:
// each under its form for namesMatch, with the index of its section or
// entry. Finding a repeat among many names is then a lookup instead of a
// walk over every section or every key of the section, so that loading
// stays linear in the number of keys. namesMatch holds exactly when the
// forms are equal, and a repeat never adds a section or key, so the first
// match of a walk is the only one. Below kIndexFrom names a walk costs
// less, and the index is built only when a list reaches that size.
struct cIniDocument::tLoadIndex {
    static const size_t kIndexFrom = 16;

    std::unordered_map<std::string, size_t> m_Sections;         // once there are kIndexFrom sections
    // An empty map means that the section's keys are not indexed yet. Positions stay right because
    // a load only appends sections and never removes one.
    std::vector<std::unordered_map<std::string, size_t> > m_Keys; // by section, once it has kIndexFrom keys
    bool m_SectionsIndexed;
    // Copied from the options when the load starts; it must agree with the rule given to
    // namesMatch, or short and long lists would treat repeats differently.
    bool m_CaseSensitive;

    // The name as namesMatch reads it: up to its first NUL; without case,
    // trimmed and in ASCII upper case.
    std::string formOf(const std::string& a_Name) const
    {
        // Going through c_str() cuts the name at its first NUL, as the comparison of C strings
        // does.
        std::string l_Form(a_Name.c_str());
        if (m_CaseSensitive) {
            return l_Form;
        }
        size_t l_Begin = 0;
        size_t l_End = l_Form.size();
        while (l_Begin < l_End && isAsciiSpace(l_Form[l_Begin])) {
            ++l_Begin;
        }
        while (l_End > l_Begin && isAsciiSpace(l_Form[l_End - 1])) {
            --l_End;
        }
        l_Form = l_Form.substr(l_Begin, l_End - l_Begin);
        for (char& l_Char : l_Form) {
            l_Char = toAsciiUpper(l_Char);
        }
        return l_Form;
    }
};

// Reads in fixed chunks and carries the unfinished line, the last terminator and the current
// section from one chunk to the next, so a line or a CR LF pair may straddle a boundary.
// Continuation keys are joined only after the last line, and the path and time are recorded last
// of all.
int cIniDocument::load(const char* a_Path) noexcept
{
    // Refused before the file system is touched; a path of exactly 255 characters still passes.
    if (a_Path == nullptr || a_Path[0] == '\0' || std::strlen(a_Path) > kMaxPathLength) {
        return kIniNoSuchFile;
    }
    // The function is noexcept, so an allocation failure that left it would end the process; it is
    // turned into a result instead.
    try {
        nQORAPAL000::tFileStatus l_FileStatus;
        // Only a regular file is read, and its open cannot block: a FIFO or
        // a link to a device at the name is refused like a file that cannot
        // be opened, a file above the limit like one that cannot be read.
        nQORAPAL000::clearFileFailure();
        // The recorded failure is cleared just before this call and read right after it, so that
        // the reason examined below belongs to this open.
        FILE* l_pFile = nQORAPAL000::openRegularFileForReading(a_Path, kMaxFileSize);
        if (l_pFile == nullptr) {
            switch (nQORAPAL000::lastFileFailure()) {
            case nQORAPAL000::kFileMissing:
                return kIniNoSuchFile;
            case nQORAPAL000::kFileTooLarge:
                return kIniReadError;
            case nQORAPAL000::kFileOutOfMemory:
                return kIniOutOfMemory;
            default:
                return kIniCannotOpen;
            }
        }
        tStreamCloser l_Closer(l_pFile);
        // The time of the file opened, without looking its path up again.
        const bool l_HaveTime = nQORAPAL000::getOpenFileStatus(l_pFile, l_FileStatus);

        char l_Chunk[kReadChunkSize];
        bool l_FirstChunk = true;
        // Kept apart from m_Current, which stays unset, so lookups after a load start without a
        // current section.
        size_t l_Current = cIniSection::kNotFound; // section that key lines go to
        tLoadIndex l_Names;
        l_Names.m_SectionsIndexed = false;
        l_Names.m_CaseSensitive = m_Options.caseSensitive;
        std::string l_Line;
        l_Line.reserve(256);
        // Before the first line the previous terminator counts as NUL, so a
        // CR or LF at the very start of the file is skipped.
        char l_PreviousTerminator = '\0';
        bool l_AtLineStart = true;
        uint64_t l_TotalRead = 0;
        for (;;) {
            const size_t l_Count = std::fread(l_Chunk, 1, sizeof(l_Chunk), l_pFile);
            // A short count alone is the normal end of the file; only the stream's error flag
            // tells a failed read from it.
            if (l_Count < sizeof(l_Chunk) && std::ferror(l_pFile)) {
                return kIniReadError;
            }
            // A file that grew past the limit since it was opened.
            l_TotalRead += l_Count;
            if (l_TotalRead > kMaxFileSize) {
                return kIniReadError;
            }
            size_t l_Start = 0;
            if (l_FirstChunk) {
                l_FirstChunk = false;
                const unsigned char* l_pBytes = reinterpret_cast<const unsigned char*>(l_Chunk);
                // The byte order mark cannot be split, since fread returns fewer bytes than asked
                // only at the end of the file or on an error. The UTF-32 mark FF FE 00 00 needs no
                // test of its own: its first two bytes are caught by the UTF-16 test below.
                if (l_Count >= 4 && l_pBytes[0] == 0x00 && l_pBytes[1] == 0x00 && l_pBytes[2] == 0xFE &&
                    l_pBytes[3] == 0xFF) {
                    return kIniUnsupportedEncoding;
                }
                if (l_Count >= 2 && ((l_pBytes[0] == 0xFF && l_pBytes[1] == 0xFE) ||
                                     (l_pBytes[0] == 0xFE && l_pBytes[1] == 0xFF))) {
                    return kIniUnsupportedEncoding;
                }
                // The UTF-8 mark is stepped over; left in place it would become part of the first
                // line and hide a '[' there.
                if (l_Count >= 3 && l_pBytes[0] == 0xEF && l_pBytes[1] == 0xBB && l_pBytes[2] == 0xBF) {
                    l_Start = 3;
                }
                // Done only after the encoding tests, so a file refused by them leaves the old
                // sections in place. m_Current has to go with the list it points into. An empty
                // file gets here too, with a count of 0, and gives an empty document.
                m_Sections.clear();
                m_Current = cIniSection::kNotFound;
            }
            for (size_t l_Index = l_Start; l_Index < l_Count; ++l_Index) {
                const char l_Char = l_Chunk[l_Index];
                const bool l_IsTerminator = isTerminator(l_Char);
                if (l_AtLineStart) {
                    l_AtLineStart = false;
                    // CR LF and LF CR end one line; CR CR or LF LF enclose
                    // an empty one.
                    if (l_IsTerminator && l_Char != l_PreviousTerminator) {
                        continue;
                    }
                }
                // For CR LF CR LF, the first CR stores the line, the LF differs from it and is
                // skipped, the second CR stores an empty line and its LF is skipped again. For LF
                // LF the second one equals the first, so it is not skipped and ends an empty line.
                if (l_IsTerminator) {
                    storeLine(l_Line, l_Current, l_Names);
                    l_Line.clear();
                    l_PreviousTerminator = l_Char;
                    l_AtLineStart = true;
                } else {
                    l_Line += l_Char;
                }
            }
            // A file whose size is an exact multiple of the chunk takes one more read, which
            // returns 0 and ends the loop.
            if (l_Count < sizeof(l_Chunk)) {
                break;
            }
        }
        // The last line may lack a terminator and is still stored.
        if (!l_Line.empty()) {
            storeLine(l_Line, l_Current, l_Names);
        }
        for (std::vector<cIniSection>::iterator l_itSection = m_Sections.begin(); l_itSection != m_Sections.end();
             ++l_itSection) {
            // Joins the numbered pieces into which writeEntry splits a long value. It has to wait
            // for the end of the file, when all pieces of a section are stored.
            if (!l_itSection->joinContinuationKeys()) {
                return kIniLineTooShort;
            }
        }
        // Reached only on success, so a failed load leaves the earlier path and time recorded.
        m_Path = a_Path;
        m_HasFileTime = l_HaveTime;
        m_FileTime = l_HaveTime ? l_FileStatus.lastWriteTime : 0;
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

// Lines that hold neither a header nor a complete key are dropped without an error. a_rCurrent is
// input and output: a header sets it, and the key lines that follow store into that section.
void cIniDocument::storeLine(const std::string& a_Line, size_t& a_rCurrent, tLoadIndex& a_rIndex)
{
    const size_t l_Length = a_Line.size();
    size_t l_Begin = 0;
    while (l_Begin < l_Length && isAsciiSpace(a_Line[l_Begin])) {
        ++l_Begin;
    }
    // A semicolon starts a comment only as the first visible character; later in a line it belongs
    // to the name or value.
    if (l_Begin == l_Length || a_Line[l_Begin] == ';') {
        return; // empty line or comment
    }
    if (a_Line[l_Begin] == '[') {
        size_t l_NameBegin = l_Begin + 1;
        while (l_NameBegin < l_Length && isAsciiSpace(a_Line[l_NameBegin])) {
            ++l_NameBegin;
        }
        // The name ends at the first ']' and the rest of the line is ignored: "[ Slot 1 ] x" opens
        // "Slot 1". A header without ']' or with a blank name leaves a_rCurrent as it was.
        const size_t l_Close = a_Line.find(']', l_NameBegin);
        if (l_Close == std::string::npos) {
            return;
        }
        size_t l_NameEnd = l_Close;
        while (l_NameEnd > l_NameBegin && isAsciiSpace(a_Line[l_NameEnd - 1])) {
            --l_NameEnd;
        }
        if (l_NameEnd == l_NameBegin) {
            return;
        }
        const std::string l_Name = a_Line.substr(l_NameBegin, l_NameEnd - l_NameBegin);
        // Want of memory ends the load, and the index with it.
        if (m_Options.uniqueNames) {
            // With 16 sections stored, the next header builds the index from all of them; headers
            // before that walk the list.
            if (!a_rIndex.m_SectionsIndexed && m_Sections.size() >= tLoadIndex::kIndexFrom) {
                for (size_t l_Index = 0; l_Index < m_Sections.size(); ++l_Index) {
                    a_rIndex.m_Sections.insert(std::make_pair(a_rIndex.formOf(m_Sections[l_Index].getName()), l_Index));
                }
                a_rIndex.m_SectionsIndexed = true;
            }
            if (a_rIndex.m_SectionsIndexed) {
                // One insert both looks up and registers: a new name gets the current count, which
                // is the position push_back gives it below. On a repeat the map stays unchanged
                // and returns the earlier position.
                const std::pair<std::unordered_map<std::string, size_t>::iterator, bool> l_Found =
                    a_rIndex.m_Sections.insert(std::make_pair(a_rIndex.formOf(l_Name), m_Sections.size()));
                if (!l_Found.second) {
                    a_rCurrent = l_Found.first->second;
                    return;
                }
            } else {
                for (size_t l_Index = 0; l_Index < m_Sections.size(); ++l_Index) {
                    if (namesMatch(m_Sections[l_Index].getName().c_str(), l_Name.c_str(), m_Options.caseSensitive)) {
                        a_rCurrent = l_Index;
                        return;
                    }
                }
            }
        }
        m_Sections.push_back(cIniSection(l_Name));
        a_rCurrent = m_Sections.size() - 1;
        return;
    }

    // The first '=' divides the line, so "a = b = c" gives key "a" and value "b = c".
    const size_t l_Equals = a_Line.find('=', l_Begin);
    if (l_Equals == std::string::npos) {
        return;
    }
    size_t l_KeyEnd = l_Equals;
    while (l_KeyEnd > l_Begin && isAsciiSpace(a_Line[l_KeyEnd - 1])) {
        --l_KeyEnd;
    }
    size_t l_ValueBegin = l_Equals + 1;
    size_t l_ValueEnd = l_Length;
    while (l_ValueBegin < l_ValueEnd && isAsciiSpace(a_Line[l_ValueBegin])) {
        ++l_ValueBegin;
    }
    while (l_ValueEnd > l_ValueBegin && isAsciiSpace(a_Line[l_ValueEnd - 1])) {
        --l_ValueEnd;
    }
    // The value is tested before quotes are removed, so a pair of quotes with nothing between them
    // is kept as an empty quoted value.
    if (l_KeyEnd == l_Begin || l_ValueEnd == l_ValueBegin || a_rCurrent == cIniSection::kNotFound) {
        return; // empty key, empty value, or a key before the first header
    }
    const std::string l_Key = a_Line.substr(l_Begin, l_KeyEnd - l_Begin);
    std::string l_Value = a_Line.substr(l_ValueBegin, l_ValueEnd - l_ValueBegin);
    char l_Quote = cIniEntry::kNoQuote;
    // At least two characters are needed, or a lone double quote would count as both the opening
    // and the closing one. White space inside the quotes survives, as trimming came before. The
    // quote is remembered with the entry so that writing can put it back.
    if (m_Options.stripQuotes && l_Value.size() >= 2 && l_Value[0] == kDoubleQuote &&
        l_Value[l_Value.size() - 1] == kDoubleQuote) {
        l_Value = l_Value.substr(1, l_Value.size() - 2);
        l_Quote = kDoubleQuote;
    }
    cIniSection& l_Section = m_Sections[a_rCurrent];
    if (m_Options.uniqueNames) {
        size_t l_Entry = cIniSection::kNotFound;
        if (l_Section.getEntryCount() < tLoadIndex::kIndexFrom) {
            l_Entry = l_Section.findEntry(l_Key.c_str(), m_Options.caseSensitive);
        } else {
            // Grown to the number of sections at once, as the section in hand need not be the
            // newest: a repeated header can return to an earlier one.
            if (a_rIndex.m_Keys.size() <= a_rCurrent) {
                a_rIndex.m_Keys.resize(m_Sections.size());
            }
            std::unordered_map<std::string, size_t>& l_Keys = a_rIndex.m_Keys[a_rCurrent];
            // The build runs once per section: there are at least 16 entries by now, so the map is
            // not empty afterwards. insert keeps the first index of equal forms, the same entry a
            // walk from the front would meet.
            if (l_Keys.empty()) {
                for (size_t l_Index = 0; l_Index < l_Section.getEntryCount(); ++l_Index) {
                    l_Keys.insert(std::make_pair(a_rIndex.formOf(l_Section.getEntry(l_Index).getKey()), l_Index));
                }
            }
            // A new key is registered under the current entry count, so the append at the end of
            // this method must follow: with 16 entries it is registered as 16 and becomes entry
            // 16.
            const std::pair<std::unordered_map<std::string, size_t>::iterator, bool> l_Found =
                l_Keys.insert(std::make_pair(a_rIndex.formOf(l_Key), l_Section.getEntryCount()));
            if (!l_Found.second) {
                l_Entry = l_Found.first->second;
            }
        }
        if (l_Entry != cIniSection::kNotFound) {
            // The later line wins for value and quote, while the entry keeps its place and the
            // spelling of its key from the first line.
            l_Section.getEntry(l_Entry).setValue(l_Value);
            l_Section.getEntry(l_Entry).setQuote(l_Quote);
            return;
        }
    }
    l_Section.appendEntry(cIniEntry(l_Key, l_Value, l_Quote));
}

// Tries the current section, then walks from the front and makes the first match current. If two
// sections bear the same name, the current one is found even when the other comes earlier. A miss
// leaves m_Current unchanged.
size_t cIniDocument::findSectionIndex(const char* a_Section) noexcept
{
    if (a_Section == nullptr) {
        return cIniSection::kNotFound;
    }
    if (m_Current < m_Sections.size() &&
        namesMatch(m_Sections[m_Current].getName().c_str(), a_Section, m_Options.caseSensitive)) {
        return m_Current;
    }
    for (size_t l_Index = 0; l_Index < m_Sections.size(); ++l_Index) {
        if (namesMatch(m_Sections[l_Index].getName().c_str(), a_Section, m_Options.caseSensitive)) {
            m_Current = l_Index;
            return l_Index;
        }
    }
    return cIniSection::kNotFound;
}

// The pointer leads into the vector of sections, so it must not be used after a section is added
// or deleted or a file is loaded.
cIniSection* cIniDocument::findSection(const char* a_Section) noexcept
{
    const size_t l_Index = findSectionIndex(a_Section);
    return l_Index == cIniSection::kNotFound ? nullptr : &m_Sections[l_Index];
}

cIniEntry* cIniDocument::findEntry(const char* a_Section, const char* a_Key) noexcept
{
    cIniSection* l_pSection = findSection(a_Section);
    if (l_pSection == nullptr || a_Key == nullptr) {
        return nullptr;
    }
    const size_t l_Entry = l_pSection->findEntry(a_Key, m_Options.caseSensitive);
    return l_Entry == cIniSection::kNotFound ? nullptr : &l_pSection->getEntry(l_Entry);
}

// Replaces the entry with that key when names are unique; otherwise it adds another entry even if
// the key exists. Quotes inside a_Value are not examined: a_Quote alone decides what is written
// around it.
int cIniDocument::setValue(const char* a_Section, const char* a_Key, const std::string& a_Value, char a_Quote) noexcept
{
    if (a_Section == nullptr || a_Key == nullptr) {
        return kIniEmptyName;
    }
    try {
        // Trimmed before the lookup because a case-sensitive comparison does not ignore white
        // space: " Slot " would miss the stored "Slot" and create a second section.
        const std::string l_Section = trim(a_Section);
        const std::string l_Key = trim(a_Key);
        if (l_Section.empty() || l_Key.empty()) {
            return kIniEmptyName;
        }
        const std::string l_Value = trim(a_Value);
        const size_t l_Index = findSectionIndex(l_Section.c_str());
        if (l_Index == cIniSection::kNotFound) {
            // The new section is appended only once it holds the entry.
            cIniSection l_NewSection(l_Section);
            l_NewSection.appendEntry(cIniEntry(l_Key, l_Value, a_Quote));
            m_Sections.push_back(l_NewSection);
            // The new section becomes current, so further keys set in it are found without a walk.
            m_Current = m_Sections.size() - 1;
            return kIniOk;
        }
        cIniSection& l_Found = m_Sections[l_Index];
        if (m_Options.uniqueNames) {
            const size_t l_Entry = l_Found.findEntry(l_Key.c_str(), m_Options.caseSensitive);
            if (l_Entry != cIniSection::kNotFound) {
                l_Found.getEntry(l_Entry).setValue(l_Value);
                l_Found.getEntry(l_Entry).setQuote(a_Quote);
                return kIniOk;
            }
        }
        l_Found.appendEntry(cIniEntry(l_Key, l_Value, a_Quote));
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

// Removes the one entry that findEntry reports; the section stays, even when that was its last
// key.
bool cIniDocument::deleteKey(const char* a_Section, const char* a_Key) noexcept
{
    const size_t l_Index = findSectionIndex(a_Section);
    if (l_Index == cIniSection::kNotFound || a_Key == nullptr) {
        return false;
    }
    cIniSection& l_Section = m_Sections[l_Index];
    const size_t l_Entry = l_Section.findEntry(a_Key, m_Options.caseSensitive);
    if (l_Entry == cIniSection::kNotFound) {
        return false;
    }
    l_Section.removeEntry(l_Entry);
    return true;
}

bool cIniDocument::deleteSection(const char* a_Section) noexcept
{
    const size_t l_Index = findSectionIndex(a_Section);
    if (l_Index == cIniSection::kNotFound) {
        return false;
    }
    m_Sections.erase(m_Sections.begin() + static_cast<std::ptrdiff_t>(l_Index));
    // m_Current is an index, and the erase moves the next section into the freed place; without
    // the reset it would silently name that neighbour.
    if (m_Current == l_Index) {
        m_Current = cIniSection::kNotFound;
    } else if (m_Current != cIniSection::kNotFound && m_Current > l_Index) {
        --m_Current;
    }
    return true;
}

// The new name is checked before the old one is looked up, so a blank new name gives kIniEmptyName
// even when the old section is absent. The section keeps its position and its entries.
int cIniDocument::renameSection(const char* a_OldName, const char* a_NewName) noexcept
{
    if (a_NewName == nullptr) {
        return kIniEmptyName;
    }
    try {
        const std::string l_NewName = trim(a_NewName);
        if (l_NewName.empty()) {
            return kIniEmptyName;
        }
        const size_t l_Index = findSectionIndex(a_OldName);
        if (l_Index == cIniSection::kNotFound) {
            return kIniAbsent;
        }
        m_Sections[l_Index].setName(l_NewName);
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

void cIniDocument::appendSectionNames(std::vector<std::string>& a_rNames) const
{
    for (std::vector<cIniSection>::const_iterator l_itSection = m_Sections.begin(); l_itSection != m_Sections.end();
         ++l_itSection) {
        a_rNames.push_back(l_itSection->getName());
    }
}

// Called by save once the file is complete, so that the document's own writing does not count as a
// change. It reads the time by path, since the stream is closed by then.
void cIniDocument::recordFile(const char* a_Path) noexcept
{
    try {
        m_Path = a_Path;
    } catch (const std::bad_alloc&) {
        // Without a stored path hasFileChanged answers true, so a failed copy leads to a needless
        // reload at worst, not to a missed change.
        m_Path.clear();
    }
    nQORAPAL000::tFileStatus l_FileStatus;
    m_HasFileTime = nQORAPAL000::getFileStatus(a_Path, l_FileStatus);
    m_FileTime = m_HasFileTime ? l_FileStatus.lastWriteTime : 0;
}

// Whatever cannot be established counts as changed.
bool cIniDocument::hasFileChanged() const noexcept
{
    if (m_Path.empty() || !m_HasFileTime) {
        return true;
    }
    nQORAPAL000::tFileStatus l_FileStatus;
    if (!nQORAPAL000::getFileStatus(m_Path.c_str(), l_FileStatus)) {
        return true;
    }
    // Tested for difference, not for a later time: an older file copied over the recorded one is a
    // change too, and the time is opaque, so its order is not relied on.
    return l_FileStatus.lastWriteTime != m_FileTime;
}

} // namespace nQorPxiDriverTools_1_0
