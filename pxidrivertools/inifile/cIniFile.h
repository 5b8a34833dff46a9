// The INI file: one document bound to one file path, with typed getters and
// setters that report through tStatus. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIFILE_H
#define QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIFILE_H

#include <memory>

#include "pxidrivertools/inifile/iIniFile.h"

namespace nQorPxiDriverTools_1_0 {

class cIniDocument;

// Closed (no document) after construction. Not shared between threads.
// Failure codes: -313314 document not created, -313315 path null or empty,
// -313316 loading failed, -313317 no document, -313318 read-only, -313319
// not stored or not saved, -313320 not a decimal number, -313321 section
// absent, -313322 section or key absent, -313323 no number, -313328 no
// document (hasFileChanged).
class cIniFile : public iIniFile {
public:
    cIniFile() noexcept;
    ~cIniFile() override;
    cIniFile(const cIniFile&) = delete;
    cIniFile& operator=(const cIniFile&) = delete;

    void open(const char* a_Path, uint32_t a_Mode, tStatus& a_Status) override;
    void open(const wchar_t* a_Path, uint32_t a_Mode, tStatus& a_Status) override;
    void getPath(std::wstring& a_rPath) const override;
    void getPath(std::string& a_rPath) const override;
    void close() override;
    void save(tStatus& a_Status) override;
    void clear(tStatus& a_Status) override;
    void getSectionNames(std::vector<std::string>& a_rNames, tStatus& a_Status) override;
    bool sectionExists(const std::string& a_Section, tStatus& a_Status) override;
    bool keyExists(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status) override;
    void deleteKey(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status) override;
    void deleteSection(const std::string& a_Section, tStatus& a_Status) override;
    void renameSection(const std::string& a_OldName, const std::string& a_NewName, tStatus& a_Status) override;
    void getString(const std::string& a_Section, const std::string& a_Key, std::wstring& a_rValue,
                   tStatus& a_Status) override;
    void getString(const std::string& a_Section, const std::string& a_Key, std::string& a_rValue,
                   tStatus& a_Status) override;
    void setString(const std::string& a_Section, const std::string& a_Key, const std::wstring& a_Value,
                   tStatus& a_Status) override;
    void setString(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                   tStatus& a_Status) override;
    void getHex(const std::string& a_Section, const std::string& a_Key, uint32_t& a_rValue,
                tStatus& a_Status) override;
    void setHex(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value,
                tStatus& a_Status) override;
    void getInt(const std::string& a_Section, const std::string& a_Key, int32_t& a_rValue,
                tStatus& a_Status) override;
    void setInt(const std::string& a_Section, const std::string& a_Key, int32_t a_Value,
                tStatus& a_Status) override;
    void getUInt(const std::string& a_Section, const std::string& a_Key, uint32_t& a_rValue,
                 tStatus& a_Status) override;
    void setUInt(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value,
                 tStatus& a_Status) override;
    void getIntList(const std::string& a_Section, const std::string& a_Key, std::vector<int32_t>& a_rValues,
                    tStatus& a_Status) override;
    void setIntList(const std::string& a_Section, const std::string& a_Key, const std::vector<int32_t>& a_Values,
                    tStatus& a_Status) override;
    void getStringList(const std::string& a_Section, const std::string& a_Key,
                       std::vector<std::wstring>& a_rValues, tStatus& a_Status) override;
    void getStringList(const std::string& a_Section, const std::string& a_Key,
                       std::vector<std::string>& a_rValues, tStatus& a_Status) override;
    void setStringList(const std::string& a_Section, const std::string& a_Key,
                       const std::vector<std::wstring>& a_Values, tStatus& a_Status) override;
    void setStringList(const std::string& a_Section, const std::string& a_Key,
                       const std::vector<std::string>& a_Values, tStatus& a_Status) override;
    bool hasFileChanged(tStatus& a_Status) override;
    bool getVerifySave() const override;
    void setVerifySave(bool a_Verify) override;

    // Whether the open file was opened read-only.
    bool isOpenedReadOnly() const noexcept { return m_ReadOnly; }

private:
    // The strict decimal parse of a stored value, shared by getInt and
    // getUInt; false with the code recorded when absent, blank or malformed.
    bool readDecimal(const std::string& a_Section, const std::string& a_Key, bool& a_rNegative,
                     uint64_t& a_rMagnitude, tStatus& a_Status);
    // Checks shared by the modifying operations: no document (-313317) or
    // read-only (-313318). Returns true when the change may go ahead.
    bool mayChange(tStatus& a_Status);
    // Stores a value with a quote character; -313319 when not stored.
    void storeValue(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                    char a_Quote, tStatus& a_Status);

    std::string m_Path;                     // as given to open
    std::wstring m_WidePath;                // the same path as wide text
    std::unique_ptr<cIniDocument> m_pDocument; // null while closed
    bool m_ReadOnly;
    bool m_VerifySave;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_INIFILE_CINIFILE_H
