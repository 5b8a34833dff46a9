// The INI file: typed access to one INI document through status records,
// with the mapping of document-layer results to the driver-tools codes.
// Driver tools.
#include "pxidrivertools/inifile/cIniFile.h"

#include <cstdio>
#include <new>

#include "pxidrivertools/StringUtil.h"
#include "pxidrivertools/inifile/IniScan.h"
#include "pxidrivertools/inifile/cIniDocument.h"
#include "qorapal/qorcodes.h"
#include "qorapal/tCatch.h"

namespace nQorPxiDriverTools_1_0 {

namespace {


// setString writes this quote around each value, and setHex and the list setters reach the file
// through it. setInt and setUInt pass cIniEntry::kNoQuote instead, so plain decimal numbers are
// stored bare.
const char kDoubleQuote = '"';
// Upper limit on writes in one save call. It matters only while m_VerifySave is on; otherwise the
// first successful write ends the loop.
const int kSaveAttempts = 5;

} // namespace

// Starts closed. Until open creates a document, operations that need one report an error code
// through their status.
cIniFile::cIniFile() noexcept : m_Path(), m_WidePath(), m_pDocument(), m_ReadOnly(false), m_VerifySave(false)
{
}

// Defined here, where cIniDocument is a complete type, because the unique_ptr member needs that to
// delete it. Closing does not call save, so a caller that wants its changes on disk must save
// first.
cIniFile::~cIniFile()
{
    close();
}

// Binds this object to a path and loads the file into a fresh document. Like the other operations
// that take a status, it does nothing when the status already holds an error, so a caller can
// chain calls and check once at the end.
void cIniFile::open(const char* a_Path, uint32_t a_Mode, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Path == nullptr || a_Path[0] == '\0') {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorPathEmpty);
        return;
    }
    // The old document goes before the new one is built, so a failure further down does not bring
    // it back. The path check above comes first, so a null or empty path leaves the current
    // document open.
    close();
    try {
        m_Path = a_Path;
        // The wide path has its own status: a path that cannot be converted leaves m_WidePath
        // empty but does not make open fail, since loading and saving use only the narrow m_Path.
        tStatus l_Conversion;
        m_WidePath.clear();
        utf8ToWide(a_Path, m_WidePath, l_Conversion);
        if (l_Conversion.isError()) {
            m_WidePath.clear();
        }
        m_pDocument.reset(new cIniDocument());
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorDocumentNotCreated);
        return;
    }
    // The options are set before load so that they are already in force while the file is read.
    // Names are matched case-sensitively from here on.
    cIniDocument::tOptions& l_Options = m_pDocument->options();
    l_Options.caseSensitive = true;
    l_Options.maxLineLength = 0;
    l_Options.spacesAroundEquals = true;
    l_Options.safeSave = false;
    m_ReadOnly = (a_Mode & kModeReadOnly) != 0;
    // A failed load reports its code but keeps the new document, the path and the read-only flag,
    // so later calls do not see the closed state.
    if (m_pDocument->load(a_Path) != kIniOk) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorLoadFailed);
    }
}

// Converts the path to UTF-8 and hands over to the narrow overload, which then fills m_WidePath by
// converting back.
void cIniFile::open(const wchar_t* a_Path, uint32_t a_Mode, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Path == nullptr || a_Path[0] == L'\0') {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorPathEmpty);
        return;
    }
    std::string l_Path;
    QOR_CATCH_INTO(a_Status, [&] {
        wideToUtf8(a_Path, l_Path, a_Status);
    });
    // A return inside the lambda would leave only the lambda, so the status is tested again here
    // before a path that failed to convert can be opened.
    if (a_Status.isError()) {
        return;
    }
    open(l_Path.c_str(), a_Mode, a_Status);
}

void cIniFile::getPath(std::wstring& a_rPath) const
{
    a_rPath = m_WidePath;
}

void cIniFile::getPath(std::string& a_rPath) const
{
    a_rPath = m_Path;
}

// Drops the document but keeps the paths, the read-only flag and the verify setting. getPath
// therefore still gives the last path after closing. Calling it while already closed has no
// effect.
void cIniFile::close()
{
    m_pDocument.reset();
}

// Writes the document to the path given to open. With verification on, a write counts only once
// the document's recorded file time differs from the one before the first attempt; otherwise the
// write is repeated.
void cIniFile::save(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return;
    }
    // Taken once, before the loop, so that each attempt is compared with the state before any
    // writing. The flag is compared as well as the time, so a document that had no file time
    // before passes as soon as it has one.
    const bool l_HadTime = m_pDocument->hasFileTime();
    const uint64_t l_TimeBefore = m_pDocument->getFileTime();
    for (int l_Attempt = 0; l_Attempt < kSaveAttempts; ++l_Attempt) {
        // A write that reports failure ends the save at once. Only writes that report success but
        // leave the file time unchanged are repeated.
        if (m_pDocument->save(m_Path.c_str()) != kIniOk) {
            QOR_SET_STATUS(a_Status, kQorIni_ErrorWriteFailed);
            return;
        }
        if (!m_VerifySave) {
            return;
        }
        if (m_pDocument->hasFileTime() != l_HadTime || m_pDocument->getFileTime() != l_TimeBefore) {
            return;
        }
    }
    // Reached only with verification on, after five writes that each returned kIniOk without a
    // change of file time.
    QOR_SET_STATUS(a_Status, kQorIni_ErrorWriteFailed);
}

void cIniFile::clear(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return;
    }
    try {
        // The new document is allocated before reset releases the old one, so when memory runs out
        // the old content stays in place.
        m_pDocument.reset(new cIniDocument());
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorDocumentNotCreated);
    }
}

void cIniFile::getSectionNames(std::vector<std::string>& a_rNames, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        m_pDocument->appendSectionNames(a_rNames);
    });
}

// A missing section is a normal answer: it returns false and leaves the status alone. False also
// comes back on error, so the status tells the two apart.
bool cIniFile::sectionExists(const std::string& a_Section, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return false;
    }
    return m_pDocument->findSection(a_Section.c_str()) != nullptr;
}

bool cIniFile::keyExists(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return false;
    }
    return m_pDocument->findEntry(a_Section.c_str(), a_Key.c_str()) != nullptr;
}

// Gate for the modifying operations. Read-only is tested before the document, and close does not
// reset that flag, so a file opened read-only and then closed still reports read-only here.
bool cIniFile::mayChange(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (m_ReadOnly) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorReadOnly);
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return false;
    }
    return true;
}

// Deleting a key that is not there is an error, unlike keyExists, which just answers false.
void cIniFile::deleteKey(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (!m_pDocument->deleteKey(a_Section.c_str(), a_Key.c_str())) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorKeyNotFound);
    }
}

void cIniFile::deleteSection(const std::string& a_Section, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (!m_pDocument->deleteSection(a_Section.c_str())) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorSectionNotFound);
    }
}

void cIniFile::renameSection(const std::string& a_OldName, const std::string& a_NewName, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (m_pDocument->renameSection(a_OldName.c_str(), a_NewName.c_str()) != kIniOk) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorSectionNotFound);
    }
}

// Reads the narrow value into a local first and converts it only when that worked, so a missing
// key leaves a_rValue unchanged.
void cIniFile::getString(const std::string& a_Section, const std::string& a_Key, std::wstring& a_rValue,
                         tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        std::string l_Value;
        getString(a_Section, a_Key, l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        utf8ToWide(l_Value.c_str(), a_rValue, a_Status);
    });
}

// The base of the typed getters: hex, decimal and list reads all fetch their text here. The value
// is copied out, so the caller does not depend on the entry staying in the document.
void cIniFile::getString(const std::string& a_Section, const std::string& a_Key, std::string& a_rValue,
                         tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoDocument);
        return;
    }
    const cIniEntry* l_pEntry = m_pDocument->findEntry(a_Section.c_str(), a_Key.c_str());
    if (l_pEntry == nullptr) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorKeyNotFound);
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        a_rValue = l_pEntry->getValue();
    });
}

// The common last step of the setters. It runs mayChange itself, which is what guards setInt and
// setUInt, as they make no check of their own.
void cIniFile::storeValue(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                          char a_Quote, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (m_pDocument->setValue(a_Section.c_str(), a_Key.c_str(), a_Value, a_Quote) != kIniOk) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorWriteFailed);
    }
}

// Converts before the narrow overload checks for read-only or a missing document, so a conversion
// error is the one reported when both apply.
void cIniFile::setString(const std::string& a_Section, const std::string& a_Key, const std::wstring& a_Value,
                         tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        std::string l_Value;
        wideToUtf8(a_Value.c_str(), l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        setString(a_Section, a_Key, l_Value, a_Status);
    });
}

void cIniFile::setString(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                         tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    // The value is escaped before storeValue puts it in double quotes. Running out of memory here
    // is reported as not stored, and the document is not touched.
    std::string l_Escaped;
    try {
        l_Escaped = escapeValue(a_Value);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorWriteFailed);
        return;
    }
    storeValue(a_Section, a_Key, l_Escaped, kDoubleQuote, a_Status);
}

void cIniFile::getHex(const std::string& a_Section, const std::string& a_Key, uint32_t& a_rValue, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    std::string l_Value;
    getString(a_Section, a_Key, l_Value, a_Status);
    if (a_Status.isError()) {
        return;
    }
    // Scanned into a local so that a_rValue changes only when the text holds a hex number.
    uint32_t l_Number = 0;
    if (!scanHex(l_Value.c_str(), l_Number)) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNoNumber);
        return;
    }
    a_rValue = l_Number;
}

void cIniFile::setHex(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    // The longest text, 0xffffffff, takes 10 characters plus the terminator. The # flag adds the
    // 0x prefix except for zero: 255 becomes 0xff, 0 becomes 0.
    char l_Text[16];
    std::snprintf(l_Text, sizeof(l_Text), "%#x", static_cast<unsigned>(a_Value));
    setString(a_Section, a_Key, std::string(l_Text), a_Status);
}

// Splits the stored text into sign and magnitude, leaving the range check to the caller because
// the signed and unsigned limits differ.
bool cIniFile::readDecimal(const std::string& a_Section, const std::string& a_Key, bool& a_rNegative,
                           uint64_t& a_rMagnitude, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    std::string l_Value;
    getString(a_Section, a_Key, l_Value, a_Status);
    if (a_Status.isError()) {
        return false;
    }
    switch (parseStrictDecimal(l_Value, a_rNegative, a_rMagnitude)) {
    case kDecimalValid:
        return true;
    // A key that is present but blank is reported with the same code as an absent key, so callers
    // can treat both as not set.
    case kDecimalBlank:
        QOR_SET_STATUS(a_Status, kQorIni_ErrorKeyNotFound);
        return false;
    case kDecimalInvalid:
        break;
    }
    QOR_SET_STATUS(a_Status, kQorIni_ErrorNotDecimal);
    return false;
}

void cIniFile::getInt(const std::string& a_Section, const std::string& a_Key, int32_t& a_rValue, tStatus& a_Status)
{
    bool l_Negative = false;
    uint64_t l_Magnitude = 0;
    if (!readDecimal(a_Section, a_Key, l_Negative, l_Magnitude, a_Status)) {
        return;
    }
    // The negative side reaches one further than the positive. The text -2147483648 gives
    // magnitude 2147483648 and passes, while the same digits without the sign are rejected.
    if (l_Negative ? l_Magnitude > 2147483648ull : l_Magnitude > 2147483647ull) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNotDecimal);
        return;
    }
    // The negation is done in 64 bits, because 2147483648 does not fit in int32_t until it has
    // been made negative.
    a_rValue =
        l_Negative ? static_cast<int32_t>(-static_cast<int64_t>(l_Magnitude)) : static_cast<int32_t>(l_Magnitude);
}

void cIniFile::setInt(const std::string& a_Section, const std::string& a_Key, int32_t a_Value, tStatus& a_Status)
{
    // The longest text, -2147483648, takes 11 characters plus the terminator.
    char l_Text[16];
    std::snprintf(l_Text, sizeof(l_Text), "%d", static_cast<int>(a_Value));
    storeValue(a_Section, a_Key, l_Text, cIniEntry::kNoQuote, a_Status);
}

void cIniFile::getUInt(const std::string& a_Section, const std::string& a_Key, uint32_t& a_rValue, tStatus& a_Status)
{
    bool l_Negative = false;
    uint64_t l_Magnitude = 0;
    if (!readDecimal(a_Section, a_Key, l_Negative, l_Magnitude, a_Status)) {
        return;
    }
    // The sign flag alone decides, so a value parsed as negative is refused whatever its
    // magnitude.
    if (l_Negative) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorNotDecimal);
        return;
    }
    a_rValue = static_cast<uint32_t>(l_Magnitude);
}

void cIniFile::setUInt(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value, tStatus& a_Status)
{
    char l_Text[16];
    std::snprintf(l_Text, sizeof(l_Text), "%u", static_cast<unsigned>(a_Value));
    storeValue(a_Section, a_Key, l_Text, cIniEntry::kNoQuote, a_Status);
}

// Reads a comma-separated value and appends its numbers to a_rValues, which is not cleared first.
// Pieces go through scanDecimal, not the strict parse that getInt uses.
void cIniFile::getIntList(const std::string& a_Section, const std::string& a_Key, std::vector<int32_t>& a_rValues,
                          tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        std::string l_Value;
        getString(a_Section, a_Key, l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        std::vector<std::string> l_Pieces;
        splitAtCommas(l_Value, l_Pieces);
        for (std::vector<std::string>::const_iterator l_itPiece = l_Pieces.begin(); l_itPiece != l_Pieces.end();
             ++l_itPiece) {
            int32_t l_Number = 0;
            // The first piece without a number stops the read. Numbers from earlier pieces stay in
            // a_rValues, so on error the list may be partly filled.
            if (!scanDecimal(l_itPiece->c_str(), l_Number)) {
                QOR_SET_STATUS(a_Status, kQorIni_ErrorNoNumber);
                return;
            }
            a_rValues.push_back(l_Number);
        }
    });
}

void cIniFile::setIntList(const std::string& a_Section, const std::string& a_Key, const std::vector<int32_t>& a_Values,
                          tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    std::string l_Joined;
    try {
        for (size_t l_Index = 0; l_Index < a_Values.size(); ++l_Index) {
            char l_Text[16];
            // The comma is part of the format for all but the first number, so 1, -2 and 30 give
            // 1,-2,30. The longest piece, a comma and -2147483648, takes 12 characters plus the
            // terminator. An empty list stores an empty value.
            std::snprintf(l_Text, sizeof(l_Text), l_Index == 0 ? "%d" : ",%d", static_cast<int>(a_Values[l_Index]));
            l_Joined += l_Text;
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorWriteFailed);
        return;
    }
    setString(a_Section, a_Key, l_Joined, a_Status);
}

void cIniFile::getStringList(const std::string& a_Section, const std::string& a_Key,
                             std::vector<std::wstring>& a_rValues, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        std::vector<std::string> l_Pieces;
        getStringList(a_Section, a_Key, l_Pieces, a_Status);
        // The status test in the loop condition also covers a failed read above: the body then
        // never runs. If a later piece fails to convert, the pieces before it have already been
        // appended.
        for (std::vector<std::string>::const_iterator l_itPiece = l_Pieces.begin();
             l_itPiece != l_Pieces.end() && !a_Status.isError(); ++l_itPiece) {
            std::wstring l_Wide;
            utf8ToWide(l_itPiece->c_str(), l_Wide, a_Status);
            if (!a_Status.isError()) {
                a_rValues.push_back(l_Wide);
            }
        }
    });
}

void cIniFile::getStringList(const std::string& a_Section, const std::string& a_Key,
                             std::vector<std::string>& a_rValues, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        std::string l_Value;
        getString(a_Section, a_Key, l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        splitAtCommas(l_Value, a_rValues);
    });
}

// Converts the whole list before storing, so one element that fails to convert leaves the stored
// value as it was.
void cIniFile::setStringList(const std::string& a_Section, const std::string& a_Key,
                             const std::vector<std::wstring>& a_Values, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    QOR_CATCH_INTO(a_Status, [&] {
        std::vector<std::string> l_Values;
        for (std::vector<std::wstring>::const_iterator l_itValue = a_Values.begin(); l_itValue != a_Values.end();
             ++l_itValue) {
            std::string l_Value;
            wideToUtf8(l_itValue->c_str(), l_Value, a_Status);
            if (a_Status.isError()) {
                return;
            }
            l_Values.push_back(l_Value);
        }
        setStringList(a_Section, a_Key, l_Values, a_Status);
    });
}

void cIniFile::setStringList(const std::string& a_Section, const std::string& a_Key,
                             const std::vector<std::string>& a_Values, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    std::string l_Joined;
    try {
        for (size_t l_Index = 0; l_Index < a_Values.size(); ++l_Index) {
            // The comma goes before each element but the first, so there is no trailing comma: a,
            // b and c give a,b,c.
            if (l_Index != 0) {
                l_Joined += ',';
            }
            l_Joined += a_Values[l_Index];
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kQorIni_ErrorWriteFailed);
        return;
    }
    setString(a_Section, a_Key, l_Joined, a_Status);
}

// Returns false both for an unchanged file and on error, so check the status. Without a document
// it records a different code from the other operations.
bool cIniFile::hasFileChanged(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kQorPxiTrm_ErrorInternal);
        return false;
    }
    return m_pDocument->hasFileChanged();
}

bool cIniFile::getVerifySave() const
{
    return m_VerifySave;
}

// Takes effect from the next save. Neither open nor close resets it, so it holds for later files
// opened through this object.
void cIniFile::setVerifySave(bool a_Verify)
{
    m_VerifySave = a_Verify;
}

} // namespace nQorPxiDriverTools_1_0
