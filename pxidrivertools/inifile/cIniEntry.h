// One key line of an INI document: key, value and the quote character that
// surrounds the value in the file. Driver tools, INI document layer.
#ifndef QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIENTRY_H
#define QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIENTRY_H

#include <string>

namespace nQorPxiDriverTools_1_0 {

class cIniEntry {
public:
    // No quote character.
    static const char kNoQuote = '\0';

    // Requires: a_Key trimmed and not empty; a_Value trimmed.
    cIniEntry(const std::string& a_Key, const std::string& a_Value, char a_Quote);

    const std::string& getKey() const noexcept { return m_Key; }
    const std::string& getValue() const noexcept { return m_Value; }
    char getQuote() const noexcept { return m_Quote; }

    void setKey(const std::string& a_Key) { m_Key = a_Key; }
    void setValue(const std::string& a_Value) { m_Value = a_Value; }
    void setQuote(char a_Quote) noexcept { m_Quote = a_Quote; }

private:
    std::string m_Key;
    std::string m_Value;
    char m_Quote; // kNoQuote, or the character written around the value
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIENTRY_H
