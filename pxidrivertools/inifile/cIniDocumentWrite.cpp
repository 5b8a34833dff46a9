// Writing an INI document as text and saving it to its file, directly or
// through a temporary file renamed over the target (the old content put
// back when the rename cannot be put on the medium). Driver tools.
#include "pxidrivertools/inifile/cIniDocument.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "qorapal/tDiagnosticLog.h"
#include "qorapal/tFileSystem.h"

namespace nQorPxiDriverTools_1_0 {

namespace {

// Appends text to the output; a line feed inside it is written as CR LF so
// that every line of the file ends the same way.
void appendText(std::string& a_rOut, const std::string& a_Text)
{
    for (std::string::const_iterator l_itChar = a_Text.begin(); l_itChar != a_Text.end(); ++l_itChar) {
        if (*l_itChar == '\n') {
            a_rOut += "\r\n";
        } else {
            a_rOut += *l_itChar;
        }
    }
}

// Drive and directory of a path ("C:" and "\dir\" of "C:\dir\file.ini"),
// or the empty text for a bare file name.
std::string folderOf(const std::string& a_Path)
{
    const size_t l_Separator = a_Path.find_last_of("/\\");
    if (l_Separator != std::string::npos) {
        return a_Path.substr(0, l_Separator + 1);
    }
    if (a_Path.size() >= 2 && a_Path[1] == ':') {
        return a_Path.substr(0, 2);
    }
    return std::string();
}

// Reads the rest of the stream into a_rBytes; false on a read error or
// beyond the largest file a document reads.
bool readWhole(FILE* a_pFile, std::string& a_rBytes)
{
    char l_Chunk[cIniDocument::kReadChunkSize];
    for (;;) {
        const size_t l_Read = std::fread(l_Chunk, 1, sizeof(l_Chunk), a_pFile);
        a_rBytes.append(l_Chunk, l_Read);
        if (a_rBytes.size() > cIniDocument::kMaxFileSize) {
            return false;
        }
        if (l_Read < sizeof(l_Chunk)) {
            return std::ferror(a_pFile) == 0;
        }
    }
}

// The put-back's temporary file: beside the target, in the family of the
// safe save's own names.
const char* const kPutBackSuffix = "$$.TMP";

} // namespace

int cIniDocument::writeEntry(std::string& a_rOut, const cIniEntry& a_Entry) const
{
    const std::string l_Separator = m_Options.spacesAroundEquals ? " = " : "=";
    const std::string& l_Key = a_Entry.getKey();
    const std::string& l_Value = a_Entry.getValue();
    const char l_Quote = a_Entry.getQuote();
    const bool l_Quoted = (l_Quote != cIniEntry::kNoQuote);
    const uint64_t l_LineLength = static_cast<uint64_t>(l_Key.size()) + l_Value.size() + l_Separator.size() +
                                  (l_Quoted ? 2u : 0u);
    if (m_Options.maxLineLength == 0 || l_LineLength <= m_Options.maxLineLength) {
        appendText(a_rOut, l_Key);
        a_rOut += l_Separator;
        if (l_Quoted) {
            a_rOut += l_Quote;
        }
        appendText(a_rOut, l_Value);
        if (l_Quoted) {
            a_rOut += l_Quote;
        }
        a_rOut += "\r\n";
        return kIniOk;
    }

    // The line is too long: the value goes out in numbered pieces, each on a
    // key line of its own that reading joins back together.
    const int64_t l_PieceLength = static_cast<int64_t>(m_Options.maxLineLength) -
                                  static_cast<int64_t>(l_Key.size()) - (l_Quoted ? 14 : 12);
    if (l_PieceLength <= 0) {
        return kIniLineTooShort;
    }
    // Refused rather than truncated: a base name beyond the name limit, and
    // more pieces than the four-digit counter can number.
    const size_t l_Piece = static_cast<size_t>(l_PieceLength);
    if (l_Key.size() > cIniSection::kMaxBaseNameLength || (l_Value.size() + l_Piece - 1) / l_Piece > kMaxPieceCount) {
        return kIniLineTooShort;
    }
    int l_Counter = 1;
    for (size_t l_Offset = 0; l_Offset < l_Value.size(); l_Offset += l_Piece, ++l_Counter) {
        char l_Number[16];
        std::snprintf(l_Number, sizeof(l_Number), "%04d", l_Counter);
        appendText(a_rOut, l_Key);
        a_rOut += " Line";
        a_rOut += l_Number;
        a_rOut += l_Separator;
        if (l_Quoted) {
            a_rOut += l_Quote;
        }
        appendText(a_rOut, l_Value.substr(l_Offset, l_Piece));
        if (l_Quoted) {
            a_rOut += l_Quote;
        }
        a_rOut += "\r\n";
    }
    return kIniOk;
}

int cIniDocument::writeSection(std::string& a_rOut, const cIniSection& a_Section) const
{
    a_rOut += '[';
    appendText(a_rOut, a_Section.getName());
    a_rOut += "]\r\n";
    for (size_t l_Index = 0; l_Index < a_Section.getEntryCount(); ++l_Index) {
        const int l_Result = writeEntry(a_rOut, a_Section.getEntry(l_Index));
        if (l_Result != kIniOk) {
            return l_Result;
        }
    }
    return kIniOk;
}

int cIniDocument::write(FILE* a_pFile) noexcept
{
    if (a_pFile == nullptr) {
        return kIniWriteFailed;
    }
    try {
        std::string l_Out;
        for (size_t l_Index = 0; l_Index < m_Sections.size(); ++l_Index) {
            const int l_Result = writeSection(l_Out, m_Sections[l_Index]);
            if (l_Result != kIniOk) {
                return l_Result;
            }
            if (l_Index + 1 < m_Sections.size()) {
                l_Out += "\r\n";
            }
        }
        if (!l_Out.empty() && std::fwrite(l_Out.data(), 1, l_Out.size(), a_pFile) != l_Out.size()) {
            return kIniWriteFailed;
        }
        if (std::fflush(a_pFile) != 0) {
            return kIniWriteFailed;
        }
        return kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

int cIniDocument::save(const char* a_Path) noexcept
{
    if (a_Path == nullptr || a_Path[0] == '\0' || std::strlen(a_Path) > kMaxPathLength) {
        return kIniNoSuchFile;
    }
    const int l_Result = m_Options.safeSave ? saveSafely(a_Path) : saveDirect(a_Path);
    if (l_Result == kIniOk) {
        recordFile(a_Path);
    }
    return l_Result;
}

int cIniDocument::saveDirect(const char* a_Path) noexcept
{
    FILE* l_pFile = nQORAPAL000::openFile(a_Path, "wb");
    if (l_pFile == nullptr) {
        return kIniCannotOpenForWrite;
    }
    int l_Result = write(l_pFile);
    if (std::fclose(l_pFile) != 0 && l_Result == kIniOk) {
        l_Result = kIniWriteFailed;
    }
    if (l_Result != kIniOk) {
        nQORAPAL000::removeFile(a_Path);
    }
    return l_Result;
}

int cIniDocument::saveSafely(const char* a_Path) noexcept
{
    try {
        // The target must be writable before anything else is touched. An
        // existing file must open for update; a missing one must be
        // creatable. The creation is exclusive so that a file whose status
        // cannot be read is never truncated by the check.
        // The existing file's bytes are kept: when the rename cannot be put
        // on the medium they are put back, so that a save reported as
        // failed leaves the file as it was.
        std::string l_OldBytes;
        FILE* l_pTarget = nQORAPAL000::openFile(a_Path, "r+b");
        const bool l_Existed = l_pTarget != nullptr;
        if (l_Existed) {
            const bool l_Read = readWhole(l_pTarget, l_OldBytes);
            std::fclose(l_pTarget);
            if (!l_Read) {
                return kIniNotWritable;
            }
        } else {
            nQORAPAL000::tFileStatus l_FileStatus;
            uint32_t l_Error = 0;
            if (nQORAPAL000::getFileStatus(a_Path, l_FileStatus) ||
                !nQORAPAL000::createFileExclusive(a_Path, l_Error)) {
                return kIniNotWritable;
            }
            nQORAPAL000::removeFile(a_Path);
        }

        // The temporary file lies in the target's folder, so that the final
        // rename stays within one file system.
        const std::string l_Folder = folderOf(a_Path);
        std::string l_TempPath;
        FILE* l_pTemp = nullptr;
        for (int l_Number = 0; l_Number < kTempNameCount && l_pTemp == nullptr; ++l_Number) {
            char l_Name[32];
            std::snprintf(l_Name, sizeof(l_Name), "ini$$%d.%s", l_Number, "TMP");
            const std::string l_Candidate = l_Folder + l_Name;
            if (l_Candidate.size() > kMaxPathLength) {
                return kIniTempNotCreatable;
            }
            // The stream of the exclusive creation itself is written: a
            // file opened again by name could be a link put there meanwhile.
            // Anything already at a name (a link included) is skipped.
            errno = 0;
            l_pTemp = nQORAPAL000::createNewFile(l_Candidate.c_str());
            if (l_pTemp != nullptr) {
                l_TempPath = l_Candidate;
            } else if (errno != EEXIST) {
                return kIniTempNotCreatable;
            }
        }
        if (l_pTemp == nullptr) {
            return kIniNoTempName;
        }

        int l_Result = write(l_pTemp);
        // The content reaches the medium before it takes the target's place.
        if (l_Result == kIniOk && !nQORAPAL000::flushToMedium(l_pTemp)) {
            l_Result = kIniWriteFailed;
        }
        if (std::fclose(l_pTemp) != 0 && l_Result == kIniOk) {
            l_Result = kIniWriteFailed;
        }
        if (l_Result != kIniOk) {
            nQORAPAL000::removeFile(l_TempPath.c_str());
            return l_Result;
        }
        // One atomic step, so the disk never holds neither file.
        switch (nQORAPAL000::replaceFile(l_TempPath.c_str(), a_Path)) {
        case nQORAPAL000::kReplaced:
            return kIniOk;
        case nQORAPAL000::kNotReplaced:
            nQORAPAL000::removeFile(l_TempPath.c_str());
            return kIniNotWritable;
        case nQORAPAL000::kReplacedNotDurable:
            break;
        }
        // The new file is in place but may not survive a power cut: the
        // failure is answered only once the old content is back.
        const nQORAPAL000::tBytes l_Old = {l_OldBytes.data(), l_OldBytes.size()};
        if (!nQORAPAL000::putBackFile(a_Path, kPutBackSuffix, l_Existed, &l_Old, 1)) {
            nQORAPAL000::logDiagnosticEvent(
                "INI file holds a refused save",
                std::string("a save of ") + a_Path + " could not be put on the medium after its rename (-13), and "
                "what the file held before could not be put back on the medium either: the file may hold the "
                "document whose save was reported as failed");
        }
        return kIniNotWritable;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

} // namespace nQorPxiDriverTools_1_0
