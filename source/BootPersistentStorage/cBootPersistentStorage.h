// The storage file C:\QOR-RT\SYSTEM\pxi\pxitriggers.json, rewritten through
// its ".tmp" companion and read in text mode. Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "qorapal/tFileSystem.h"

#include "source/BootPersistentStorage/iBootPersistentStorage.h"

namespace nQORPXITRM_4_0_1 {

class cBootPersistentStorage : public iBootPersistentStorage {
public:
    // The largest storage file read or written, in bytes (as stored: each
    // line feed a CR LF). The largest real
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

    // A replace that cannot be made durable after its rename (the folder
    // flush failed) puts the previous text back with the same durable
    // replace before it fails with -52008, so that the file agrees with the
    // stored settings in memory; when that fails too, the diagnostic log
    // says so.
    void Write(const qorjsonlh::tJsonHandle& a_Document) override;
    bool WritesPieces() const override { return true; }
    void WritePieces(std::vector<tStoredText>& a_rPieces) override;
    // As the interface says; in addition a NUL byte in the file makes it
    // not JSON (-52005), and a record (an object in an array) with a text
    // that holds the escape \u0000 is left out of the document, each named
    // in the diagnostic log.
    void Read(qorjsonlh::tJsonHandle& a_rDocument) override;
    bool Exists() override;

    // The system path of the file (mapped below QOR_RT_ROOT by the platform).
    const std::string& GetPath() const noexcept { return m_Path; }

    // The system path of the storage folder, which the one service of a
    // controller disk locks while it runs, and the name of the lock file in
    // it where the system locks through one (Win32).
    static const char* FolderPath() noexcept;
    static const char* const kLockFileName;

    // A check every save makes before it writes anything: false refuses the
    // save (-52008). The service sets it while it runs, so that a service
    // that started without the disk lock (no storage folder yet) never
    // writes beside another; null (the default) saves unchecked.
    typedef bool (*tSaveGuard)() noexcept;
    static void SetSaveGuard(tSaveGuard a_Guard) noexcept;

private:
    // What the file holds as far as the storage knows.
    enum tOnDisk { kOnDiskUnknown, kOnDiskNoFile, kOnDiskText };

    // The file's bytes (at most kMaxFileSize); false when there is no file.
    // Throws -52008 when it cannot be read, std::bad_alloc.
    bool ReadBytes(std::string& a_rBytes);
    // Reads what the file holds into m_OnDisk / m_OnDiskText; unknown stays
    // unknown when it cannot be read.
    void LearnOnDisk() noexcept;
    // Puts the pieces (m_Runs) in place at a_Path; false when that failed
    // because the file's folder is not there under that spelling.
    bool WriteAt(const std::string& a_Path, std::vector<tStoredText>& a_rPieces);
    // After a rename that could not be made durable: the text the file held
    // before put back (or the file removed, when there was none). False
    // when that failed too.
    bool PutBack(const std::string& a_Path) noexcept;

    std::string m_Path;                 // system path of pxitriggers.json
    std::string m_DiskPath;             // the same spelled as the disk spells it; empty until found
    tOnDisk m_OnDisk;                   // what the file holds: nothing known, no file, m_OnDiskText
    std::vector<tStoredText> m_OnDiskText; // the file's text as last read or written
    std::vector<nQORAPAL000::tBytes> m_Runs; // the runs of a save, kept for their capacity
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_CBOOTPERSISTENTSTORAGE_H
