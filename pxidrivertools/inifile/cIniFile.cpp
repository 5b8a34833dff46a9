// The INI file: typed access to one INI document through status records,
// with the mapping of document-layer results to the driver-tools codes.
// Driver tools.
#include "pxidrivertools/inifile/cIniFile.h"

#include <cstdio>
#include <new>

#include "pxidrivertools/StringUtil.h"
#include "pxidrivertools/inifile/cIniDocument.h"
#include "qorapal/qorascii.h"

namespace nQorPxiDriverTools_1_0 {

namespace {

using nQORAPAL000::hexDigitValue;
using nQORAPAL000::isAsciiSpace;
using nQORAPAL000::isHexDigit;

const int32_t kErrorDocumentNotCreated = -313314;
const int32_t kErrorInvalidPath = -313315;
const int32_t kErrorLoadFailed = -313316;
const int32_t kErrorNoDocument = -313317;
const int32_t kErrorReadOnly = -313318;
const int32_t kErrorNotStored = -313319;
const int32_t kErrorNotDecimal = -313320;
const int32_t kErrorSectionAbsent = -313321;
const int32_t kErrorKeyAbsent = -313322;
const int32_t kErrorNoNumber = -313323;
const int32_t kErrorNoDocumentForTime = -313328;
const int32_t kErrorOutOfMemory = -52000;

const char kDoubleQuote = '"';
const int kSaveAttempts = 5;


// The scan format "%x": optional white space, an optional sign, an optional
// "0x", hexadecimal digits; anything after them is ignored. Digits beyond 32
// bits wrap around. False when no digit is found.
bool scanHex(const char* a_pText, uint32_t& a_rValue) noexcept
{
    const char* l_pChar = a_pText;
    while (isAsciiSpace(*l_pChar)) {
        ++l_pChar;
    }
    bool l_Negative = false;
    if (*l_pChar == '+' || *l_pChar == '-') {
        l_Negative = (*l_pChar == '-');
        ++l_pChar;
    }
    if (l_pChar[0] == '0' && (l_pChar[1] == 'x' || l_pChar[1] == 'X') && isHexDigit(l_pChar[2])) {
        l_pChar += 2;
    }
    if (!isHexDigit(*l_pChar)) {
        return false;
    }
    uint32_t l_Value = 0;
    while (isHexDigit(*l_pChar)) {
        l_Value = l_Value * 16u + static_cast<uint32_t>(hexDigitValue(*l_pChar));
        ++l_pChar;
    }
    a_rValue = l_Negative ? 0u - l_Value : l_Value;
    return true;
}

// The scan format "%d": optional white space, an optional sign, decimal
// digits; anything after them is ignored. Digits beyond 32 bits wrap
// around. False when no digit is found.
bool scanDecimal(const char* a_pText, int32_t& a_rValue) noexcept
{
    const char* l_pChar = a_pText;
    while (isAsciiSpace(*l_pChar)) {
        ++l_pChar;
    }
    bool l_Negative = false;
    if (*l_pChar == '+' || *l_pChar == '-') {
        l_Negative = (*l_pChar == '-');
        ++l_pChar;
    }
    if (*l_pChar < '0' || *l_pChar > '9') {
        return false;
    }
    uint32_t l_Value = 0;
    while (*l_pChar >= '0' && *l_pChar <= '9') {
        l_Value = l_Value * 10u + static_cast<uint32_t>(*l_pChar - '0');
        ++l_pChar;
    }
    if (l_Negative) {
        l_Value = 0u - l_Value;
    }
    a_rValue = static_cast<int32_t>(l_Value);
    return true;
}

// The strict decimal parse: optional white space, at most one sign directly
// before the digits, one or more digits, optional white space, nothing else;
// the magnitude at most 4294967295. Returns 0, kErrorKeyAbsent for a blank
// value or kErrorNotDecimal.
int32_t parseStrictDecimal(const std::string& a_Value, bool& a_rNegative, uint64_t& a_rMagnitude) noexcept
{
    size_t l_Index = 0;
    const size_t l_Length = a_Value.size();
    while (l_Index < l_Length && isAsciiSpace(a_Value[l_Index])) {
        ++l_Index;
    }
    if (l_Index == l_Length) {
        return kErrorKeyAbsent;
    }
    a_rNegative = false;
    if (a_Value[l_Index] == '+' || a_Value[l_Index] == '-') {
        a_rNegative = (a_Value[l_Index] == '-');
        ++l_Index;
    }
    uint64_t l_Magnitude = 0;
    size_t l_Digits = 0;
    while (l_Index < l_Length && a_Value[l_Index] >= '0' && a_Value[l_Index] <= '9') {
        l_Magnitude = l_Magnitude * 10u + static_cast<uint64_t>(a_Value[l_Index] - '0');
        if (l_Magnitude > 0xFFFFFFFFull) {
            return kErrorNotDecimal;
        }
        ++l_Digits;
        ++l_Index;
    }
    if (l_Digits == 0) {
        return kErrorNotDecimal;
    }
    while (l_Index < l_Length && isAsciiSpace(a_Value[l_Index])) {
        ++l_Index;
    }
    if (l_Index != l_Length) {
        return kErrorNotDecimal;
    }
    a_rMagnitude = l_Magnitude;
    return 0;
}

// The pieces between commas; a comma at the very end adds nothing, so the
// empty text gives no piece.
void splitAtCommas(const std::string& a_Value, std::vector<std::string>& a_rPieces)
{
    size_t l_Start = 0;
    for (;;) {
        const size_t l_Comma = a_Value.find(',', l_Start);
        if (l_Comma == std::string::npos) {
            if (l_Start < a_Value.size()) {
                a_rPieces.push_back(a_Value.substr(l_Start));
            }
            return;
        }
        a_rPieces.push_back(a_Value.substr(l_Start, l_Comma - l_Start));
        l_Start = l_Comma + 1;
    }
}

// Escaping done before a string is stored: tab, line feed, double quote and
// backslash get their backslash forms, other control characters "\x%02x";
// every other byte, 0x80 to 0xFF included, is copied.
std::string escapeValue(const std::string& a_Value)
{
    std::string l_Escaped;
    l_Escaped.reserve(a_Value.size());
    for (std::string::const_iterator l_itChar = a_Value.begin(); l_itChar != a_Value.end(); ++l_itChar) {
        const unsigned char l_Char = static_cast<unsigned char>(*l_itChar);
        if (l_Char == '\t') {
            l_Escaped += "\\t";
        } else if (l_Char == '\n') {
            l_Escaped += "\\n";
        } else if (l_Char == '"') {
            l_Escaped += "\\\"";
        } else if (l_Char == '\\') {
            l_Escaped += "\\\\";
        } else if (l_Char < 0x20 || l_Char == 0x7F) {
            char l_Code[8];
            std::snprintf(l_Code, sizeof(l_Code), "\\x%02x", static_cast<unsigned>(l_Char));
            l_Escaped += l_Code;
        } else {
            l_Escaped += static_cast<char>(l_Char);
        }
    }
    return l_Escaped;
}

} // namespace

cIniFile::cIniFile() noexcept : m_Path(), m_WidePath(), m_pDocument(), m_ReadOnly(false), m_VerifySave(false)
{
}

cIniFile::~cIniFile()
{
    close();
}

void cIniFile::open(const char* a_Path, uint32_t a_Mode, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Path == nullptr || a_Path[0] == '\0') {
        QOR_SET_STATUS(a_Status, kErrorInvalidPath);
        return;
    }
    close();
    try {
        m_Path = a_Path;
        tStatus l_Conversion;
        m_WidePath.clear();
        utf8ToWide(a_Path, m_WidePath, l_Conversion);
        if (l_Conversion.isError()) {
            m_WidePath.clear();
        }
        m_pDocument.reset(new cIniDocument());
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorDocumentNotCreated);
        return;
    }
    cIniDocument::tOptions& l_Options = m_pDocument->options();
    l_Options.caseSensitive = true;
    l_Options.maxLineLength = 0;
    l_Options.spacesAroundEquals = true;
    l_Options.safeSave = false;
    m_ReadOnly = (a_Mode & kModeReadOnly) != 0;
    if (m_pDocument->load(a_Path) != kIniOk) {
        QOR_SET_STATUS(a_Status, kErrorLoadFailed);
    }
}

void cIniFile::open(const wchar_t* a_Path, uint32_t a_Mode, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Path == nullptr || a_Path[0] == L'\0') {
        QOR_SET_STATUS(a_Status, kErrorInvalidPath);
        return;
    }
    std::string l_Path;
    try {
        wideToUtf8(a_Path, l_Path, a_Status);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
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

void cIniFile::close()
{
    m_pDocument.reset();
}

void cIniFile::save(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
        return;
    }
    const bool l_HadTime = m_pDocument->hasFileTime();
    const uint64_t l_TimeBefore = m_pDocument->getFileTime();
    for (int l_Attempt = 0; l_Attempt < kSaveAttempts; ++l_Attempt) {
        if (m_pDocument->save(m_Path.c_str()) != kIniOk) {
            QOR_SET_STATUS(a_Status, kErrorNotStored);
            return;
        }
        if (!m_VerifySave) {
            return;
        }
        if (m_pDocument->hasFileTime() != l_HadTime || m_pDocument->getFileTime() != l_TimeBefore) {
            return;
        }
    }
    QOR_SET_STATUS(a_Status, kErrorNotStored);
}

void cIniFile::clear(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
        return;
    }
    try {
        m_pDocument.reset(new cIniDocument());
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorDocumentNotCreated);
    }
}

void cIniFile::getSectionNames(std::vector<std::string>& a_rNames, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
        return;
    }
    try {
        m_pDocument->appendSectionNames(a_rNames);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
}

bool cIniFile::sectionExists(const std::string& a_Section, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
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
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
        return false;
    }
    return m_pDocument->findEntry(a_Section.c_str(), a_Key.c_str()) != nullptr;
}

bool cIniFile::mayChange(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (m_ReadOnly) {
        QOR_SET_STATUS(a_Status, kErrorReadOnly);
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
        return false;
    }
    return true;
}

void cIniFile::deleteKey(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (!m_pDocument->deleteKey(a_Section.c_str(), a_Key.c_str())) {
        QOR_SET_STATUS(a_Status, kErrorKeyAbsent);
    }
}

void cIniFile::deleteSection(const std::string& a_Section, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (!m_pDocument->deleteSection(a_Section.c_str())) {
        QOR_SET_STATUS(a_Status, kErrorSectionAbsent);
    }
}

void cIniFile::renameSection(const std::string& a_OldName, const std::string& a_NewName, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (m_pDocument->renameSection(a_OldName.c_str(), a_NewName.c_str()) != kIniOk) {
        QOR_SET_STATUS(a_Status, kErrorSectionAbsent);
    }
}

void cIniFile::getString(const std::string& a_Section, const std::string& a_Key, std::wstring& a_rValue,
                         tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    try {
        std::string l_Value;
        getString(a_Section, a_Key, l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        utf8ToWide(l_Value.c_str(), a_rValue, a_Status);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
}

void cIniFile::getString(const std::string& a_Section, const std::string& a_Key, std::string& a_rValue,
                         tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocument);
        return;
    }
    const cIniEntry* l_pEntry = m_pDocument->findEntry(a_Section.c_str(), a_Key.c_str());
    if (l_pEntry == nullptr) {
        QOR_SET_STATUS(a_Status, kErrorKeyAbsent);
        return;
    }
    try {
        a_rValue = l_pEntry->getValue();
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
}

void cIniFile::storeValue(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                          char a_Quote, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    if (m_pDocument->setValue(a_Section.c_str(), a_Key.c_str(), a_Value, a_Quote) != kIniOk) {
        QOR_SET_STATUS(a_Status, kErrorNotStored);
    }
}

void cIniFile::setString(const std::string& a_Section, const std::string& a_Key, const std::wstring& a_Value,
                         tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    try {
        std::string l_Value;
        wideToUtf8(a_Value.c_str(), l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        setString(a_Section, a_Key, l_Value, a_Status);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
}

void cIniFile::setString(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                         tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    std::string l_Escaped;
    try {
        l_Escaped = escapeValue(a_Value);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorNotStored);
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
    uint32_t l_Number = 0;
    if (!scanHex(l_Value.c_str(), l_Number)) {
        QOR_SET_STATUS(a_Status, kErrorNoNumber);
        return;
    }
    a_rValue = l_Number;
}

void cIniFile::setHex(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value, tStatus& a_Status)
{
    if (!mayChange(a_Status)) {
        return;
    }
    char l_Text[16];
    std::snprintf(l_Text, sizeof(l_Text), "%#x", static_cast<unsigned>(a_Value));
    setString(a_Section, a_Key, std::string(l_Text), a_Status);
}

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
    const int32_t l_Code = parseStrictDecimal(l_Value, a_rNegative, a_rMagnitude);
    if (l_Code != 0) {
        QOR_SET_STATUS(a_Status, l_Code);
        return false;
    }
    return true;
}

void cIniFile::getInt(const std::string& a_Section, const std::string& a_Key, int32_t& a_rValue, tStatus& a_Status)
{
    bool l_Negative = false;
    uint64_t l_Magnitude = 0;
    if (!readDecimal(a_Section, a_Key, l_Negative, l_Magnitude, a_Status)) {
        return;
    }
    if (l_Negative ? l_Magnitude > 2147483648ull : l_Magnitude > 2147483647ull) {
        QOR_SET_STATUS(a_Status, kErrorNotDecimal);
        return;
    }
    a_rValue = l_Negative ? static_cast<int32_t>(-static_cast<int64_t>(l_Magnitude)) : static_cast<int32_t>(l_Magnitude);
}

void cIniFile::setInt(const std::string& a_Section, const std::string& a_Key, int32_t a_Value, tStatus& a_Status)
{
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
    if (l_Negative) {
        QOR_SET_STATUS(a_Status, kErrorNotDecimal);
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

void cIniFile::getIntList(const std::string& a_Section, const std::string& a_Key, std::vector<int32_t>& a_rValues,
                          tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    try {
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
            if (!scanDecimal(l_itPiece->c_str(), l_Number)) {
                QOR_SET_STATUS(a_Status, kErrorNoNumber);
                return;
            }
            a_rValues.push_back(l_Number);
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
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
            std::snprintf(l_Text, sizeof(l_Text), l_Index == 0 ? "%d" : ",%d", static_cast<int>(a_Values[l_Index]));
            l_Joined += l_Text;
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorNotStored);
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
    try {
        std::vector<std::string> l_Pieces;
        getStringList(a_Section, a_Key, l_Pieces, a_Status);
        for (std::vector<std::string>::const_iterator l_itPiece = l_Pieces.begin();
             l_itPiece != l_Pieces.end() && !a_Status.isError(); ++l_itPiece) {
            std::wstring l_Wide;
            utf8ToWide(l_itPiece->c_str(), l_Wide, a_Status);
            if (!a_Status.isError()) {
                a_rValues.push_back(l_Wide);
            }
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
}

void cIniFile::getStringList(const std::string& a_Section, const std::string& a_Key,
                             std::vector<std::string>& a_rValues, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    try {
        std::string l_Value;
        getString(a_Section, a_Key, l_Value, a_Status);
        if (a_Status.isError()) {
            return;
        }
        splitAtCommas(l_Value, a_rValues);
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
}

void cIniFile::setStringList(const std::string& a_Section, const std::string& a_Key,
                             const std::vector<std::wstring>& a_Values, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    try {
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
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorOutOfMemory);
    }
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
            if (l_Index != 0) {
                l_Joined += ',';
            }
            l_Joined += a_Values[l_Index];
        }
    } catch (const std::bad_alloc&) {
        QOR_SET_STATUS(a_Status, kErrorNotStored);
        return;
    }
    setString(a_Section, a_Key, l_Joined, a_Status);
}

bool cIniFile::hasFileChanged(tStatus& a_Status)
{
    if (a_Status.isError()) {
        return false;
    }
    if (!m_pDocument) {
        QOR_SET_STATUS(a_Status, kErrorNoDocumentForTime);
        return false;
    }
    return m_pDocument->hasFileChanged();
}

bool cIniFile::getVerifySave() const
{
    return m_VerifySave;
}

void cIniFile::setVerifySave(bool a_Verify)
{
    m_VerifySave = a_Verify;
}

} // namespace nQorPxiDriverTools_1_0
