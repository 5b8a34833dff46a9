// The storage file C:\QOR-RT\SYSTEM\pxi\pxitriggers.json, rewritten through
// its ".tmp" companion and read in text mode. Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H

#include <string>

#include "source/BootPersistentStorage/iBootPersistentStorage.h"

namespace nQORPXITRM_4_0_1 {

class cBootPersistentStorage : public iBootPersistentStorage {
public:
    // Builds the fixed path. Throws only std::bad_alloc.
    cBootPersistentStorage();
    ~cBootPersistentStorage() override;

    void Write(const qorjsonlh::tJsonHandle& a_Document) override;
    bool WritesPrinted() const override { return true; }
    void WritePrinted(const std::string& a_Printed) override;
    void Read(qorjsonlh::tJsonHandle& a_rDocument) override;
    bool Exists() override;

    // The system path of the file (mapped below QOR_RT_ROOT by the platform).
    const std::string& GetPath() const noexcept { return m_Path; }

    // The system path of the lock file beside it, which the one service of
    // a controller disk holds while it runs ("pxitriggers.lock").
    static const char* LockFilePath() noexcept;

private:
    // Puts the printed text in place at a_Path; false when that failed
    // because the file's folder is not there under that spelling.
    bool WriteAt(const std::string& a_Path, const std::string& a_Printed);

    std::string m_Path;     // system path of pxitriggers.json
    std::string m_DiskPath; // the same spelled as the disk spells it; empty until found
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H
