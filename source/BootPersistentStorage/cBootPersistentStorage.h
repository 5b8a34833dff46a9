// The storage file C:\QOR-RT\SYSTEM\pxi\pxitriggers.json, rewritten through
// its ".tmp" companion and read in text mode. Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H

#include <cstdint>
#include <string>

#include "source/BootPersistentStorage/iBootPersistentStorage.h"

namespace nQORPXITRM_4_0_1 {

class cBootPersistentStorage : public iBootPersistentStorage {
public:
    // The largest storage file read or written, in bytes. The largest real
    // file: 32 chassis x 4 trigger bus segments x 8 lines, each line with a
    // reservation under a 255-character label (at most 6 bytes a character
    // once escaped, about 1.6 KB with its members and indentation) and two
    // routes (about 0.2 KB each), which is 32 x 32 x 2 KB = 2 MiB; a real
    // controller's file is a few KB. 8 MiB leaves a margin of four over
    // that. A larger file is refused unread (-52008), and a save that would
    // print one fails the same way, so that nothing the library writes is
    // refused at the next start.
    static const uint64_t kMaxFileSize = 8u * 1024u * 1024u;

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
