// The INI file interface: one document bound to one file path, with typed
// getters and setters reporting through tStatus. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_INIFILE_IINIFILE_H
#define QORPXITRM_PXIDRIVERTOOLS_INIFILE_IINIFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

// Every operation taking a status does nothing when it already holds an
// error. Without an open document an operation records -313317 unless its
// comment says otherwise; a modifying operation on a file opened read-only
// records -313318 and changes nothing. The slot order is part of the contract.
class iIniFile {
public:
    // Mode bit of open: the file is opened read-only.
    static const uint32_t kModeReadOnly = 0x1;

    // Closes without saving.
    virtual ~iIniFile() {}

    // Closes any open document, stores the path, creates a document (names
    // compared with case, no line length limit, no safe save) and loads the
    // file. -313315 path null or empty, -313314 document not created,
    // -313316 loading failed (the document stays open with what was read).
    virtual void open(const char* a_Path, uint32_t a_Mode, tStatus& a_Status) = 0;
    // The path converted to UTF-8, then the 8-bit open.
    virtual void open(const wchar_t* a_Path, uint32_t a_Mode, tStatus& a_Status) = 0;
    // The path given to open, as wide or 8-bit text.
    virtual void getPath(std::wstring& a_rPath) const = 0;
    virtual void getPath(std::string& a_rPath) const = 0;
    // Discards the document without saving; safe when nothing is open.
    virtual void close() = 0;
    // Writes the document to the path given to open; with verify-save,
    // retries (5 attempts) until the file's time changed. -313319 on failure.
    virtual void save(tStatus& a_Status) = 0;
    // Replaces the document by an empty one with the default options; keeps
    // the path and the read-only flag.
    virtual void clear(tStatus& a_Status) = 0;
    // Appends every section name in document order.
    virtual void getSectionNames(std::vector<std::string>& a_rNames, tStatus& a_Status) = 0;
    virtual bool sectionExists(const std::string& a_Section, tStatus& a_Status) = 0;
    virtual bool keyExists(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status) = 0;
    // -313322 when the section or key is absent.
    virtual void deleteKey(const std::string& a_Section, const std::string& a_Key, tStatus& a_Status) = 0;
    // -313321 when the section is absent.
    virtual void deleteSection(const std::string& a_Section, tStatus& a_Status) = 0;
    // -313321 when the old section is absent, the new name is blank, or
    // memory runs out. An existing section of the new name is not checked.
    virtual void renameSection(const std::string& a_OldName, const std::string& a_NewName, tStatus& a_Status) = 0;
    // The stored value as read (no escape sequence decoded); -313322 absent.
    virtual void getString(const std::string& a_Section, const std::string& a_Key, std::wstring& a_rValue,
                           tStatus& a_Status) = 0;
    virtual void getString(const std::string& a_Section, const std::string& a_Key, std::string& a_rValue,
                           tStatus& a_Status) = 0;
    // Escapes the value and stores it in double quotes; -313319 not stored.
    virtual void setString(const std::string& a_Section, const std::string& a_Key, const std::wstring& a_Value,
                           tStatus& a_Status) = 0;
    virtual void setString(const std::string& a_Section, const std::string& a_Key, const std::string& a_Value,
                           tStatus& a_Status) = 0;
    // The value scanned as "%x"; -313323 when it does not start with a
    // hexadecimal number.
    virtual void getHex(const std::string& a_Section, const std::string& a_Key, uint32_t& a_rValue,
                        tStatus& a_Status) = 0;
    // Formatted with "%#x", stored as a string.
    virtual void setHex(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value,
                        tStatus& a_Status) = 0;
    // Strict decimal parse: -313322 absent or blank, -313320 not a signed
    // 32-bit decimal number.
    virtual void getInt(const std::string& a_Section, const std::string& a_Key, int32_t& a_rValue,
                        tStatus& a_Status) = 0;
    // Stored as "%d" without quotes; -313319 not stored.
    virtual void setInt(const std::string& a_Section, const std::string& a_Key, int32_t a_Value,
                        tStatus& a_Status) = 0;
    // Strict decimal parse, minus sign refused: -313322 absent or blank,
    // -313320 not an unsigned 32-bit decimal number.
    virtual void getUInt(const std::string& a_Section, const std::string& a_Key, uint32_t& a_rValue,
                         tStatus& a_Status) = 0;
    // Stored as "%u" without quotes; -313319 not stored.
    virtual void setUInt(const std::string& a_Section, const std::string& a_Key, uint32_t a_Value,
                         tStatus& a_Status) = 0;
    // Appends each ","-separated piece scanned as "%d"; -313323 at the first
    // piece without a number (the pieces before it stay appended).
    virtual void getIntList(const std::string& a_Section, const std::string& a_Key, std::vector<int32_t>& a_rValues,
                            tStatus& a_Status) = 0;
    // Joined with "," and stored as a string.
    virtual void setIntList(const std::string& a_Section, const std::string& a_Key,
                            const std::vector<int32_t>& a_Values, tStatus& a_Status) = 0;
    // Appends each ","-separated piece unchanged (empty pieces between two
    // commas kept; a comma at the very end adds nothing).
    virtual void getStringList(const std::string& a_Section, const std::string& a_Key,
                               std::vector<std::wstring>& a_rValues, tStatus& a_Status) = 0;
    virtual void getStringList(const std::string& a_Section, const std::string& a_Key,
                               std::vector<std::string>& a_rValues, tStatus& a_Status) = 0;
    // Joined with "," and stored as a string.
    virtual void setStringList(const std::string& a_Section, const std::string& a_Key,
                               const std::vector<std::wstring>& a_Values, tStatus& a_Status) = 0;
    virtual void setStringList(const std::string& a_Section, const std::string& a_Key,
                               const std::vector<std::string>& a_Values, tStatus& a_Status) = 0;
    // True when the file last loaded or saved has another last-write time,
    // cannot be found, or no path is recorded. -313328 without a document.
    virtual bool hasFileChanged(tStatus& a_Status) = 0;
    virtual bool getVerifySave() const = 0;
    virtual void setVerifySave(bool a_Verify) = 0;
};

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_INIFILE_IINIFILE_H
