// The storage file of the stored trigger settings: read in text mode and
// parsed, or printed and put in place through its ".tmp" companion.
// Boot-persistent configuration; file access through the platform layer.
#include "source/BootPersistentStorage/cBootPersistentStorage.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "qorapal/qorerr.h"
#include "qorapal/tFileSystem.h"
#include "qorjsonlh/cJSONUtils.h"

namespace nQORPXITRM_4_0_1 {

namespace {

const char* const kSystemFolder = "C:\\QOR-RT\\SYSTEM";
const char* const kPxiFolder = "pxi";
const char* const kFileName = "pxitriggers.json";
const char* const kTempSuffix = ".tmp";

// Closes the stream on every way out of Read.
class tFileCloser {
public:
    explicit tFileCloser(FILE* a_pFile) noexcept : m_pFile(a_pFile) {}
    ~tFileCloser() { std::fclose(m_pFile); }
    tFileCloser(const tFileCloser&) = delete;
    tFileCloser& operator=(const tFileCloser&) = delete;

private:
    FILE* m_pFile;
};

} // namespace

cBootPersistentStorage::cBootPersistentStorage()
    : m_Path(std::string(kSystemFolder) + "\\" + kPxiFolder + "\\" + kFileName)
{
}

cBootPersistentStorage::~cBootPersistentStorage()
{
}

const char* cBootPersistentStorage::LockFilePath() noexcept
{
    return "C:\\QOR-RT\\SYSTEM\\pxi\\pxitriggers.lock";
}

void cBootPersistentStorage::Write(const qorjsonlh::tJsonHandle& a_Document)
{
    WritePrinted(qorjsonlh::cJSONUtils::print(a_Document.get()));
}

void cBootPersistentStorage::WritePrinted(const std::string& a_Printed)
{
    // Found once: the path as the disk spells it reaches the file without a
    // look at each of its folders for the spelling, at every save.
    if (m_DiskPath.empty()) {
        m_DiskPath = nQORAPAL000::spelledAsOnDisk(m_Path.c_str());
        if (m_DiskPath.empty()) {
            WriteAt(m_Path, a_Printed);
            return;
        }
    }
    if (!WriteAt(m_DiskPath, a_Printed)) {
        // The folders changed since the spelling was found: looked up again
        // at this save and found anew at the next.
        m_DiskPath.clear();
        WriteAt(m_Path, a_Printed);
    }
}

bool cBootPersistentStorage::WriteAt(const std::string& a_Path, const std::string& a_Printed)
{
    // The text goes to the temporary file, is flushed to the medium, and the
    // temporary file then takes the old file's place in one atomic step, so
    // a power loss at any moment leaves either the complete old file or the
    // complete new one. Deleting the old file first would open a window in
    // which no stored settings exist at all. Line feeds are stored as CR LF
    // on every target, so the file is byte-identical everywhere.
    // The size on disk, each line feed stored as CR LF.
    if (a_Printed.size() + static_cast<size_t>(std::count(a_Printed.begin(), a_Printed.end(), '\n')) > kMaxFileSize) {
        QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
    }
    nQORAPAL000::clearFileFailure();
    if (!nQORAPAL000::writeTextFileSafely(a_Path.c_str(), kTempSuffix, a_Printed)) {
        switch (nQORAPAL000::lastFileFailure()) {
        case nQORAPAL000::kFileOutOfMemory:
            throw std::bad_alloc();
        case nQORAPAL000::kFileMissing:
            if (&a_Path == &m_DiskPath) {
                return false;
            }
            QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
        default:
            QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
        }
    }
    return true;
}

void cBootPersistentStorage::Read(qorjsonlh::tJsonHandle& a_rDocument)
{
    // Opened as bytes and translated here, so CR LF becomes LF the same way
    // on every target. Only a regular file of at most kMaxFileSize bytes is
    // read, and its open cannot block (a FIFO, a device at the name).
    nQORAPAL000::clearFileFailure();
    FILE* l_pFile = nQORAPAL000::openRegularFileForReading(m_Path.c_str(), kMaxFileSize);
    if (l_pFile == nullptr) {
        // Only a file that is not there means no stored settings. A file that
        // is there but cannot be opened (memory ran out, access refused, not
        // a regular file, too large) is a failure: taken for none, the next
        // save would replace every stored setting with the few made since.
        switch (nQORAPAL000::lastFileFailure()) {
        case nQORAPAL000::kFileMissing:
            return;
        case nQORAPAL000::kFileOutOfMemory:
            throw std::bad_alloc();
        default:
            QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
        }
    }
    std::string l_Bytes;
    bool l_Failed = false;
    {
        tFileCloser l_Closer(l_pFile);
        char l_Chunk[4096];
        for (;;) {
            const size_t l_Count = std::fread(l_Chunk, 1, sizeof(l_Chunk), l_pFile);
            l_Bytes.append(l_Chunk, l_Count);
            if (l_Count < sizeof(l_Chunk)) {
                break;
            }
            // A file that grew past the limit since it was opened.
            if (l_Bytes.size() > kMaxFileSize) {
                l_Failed = true;
                break;
            }
        }
        l_Failed = l_Failed || std::ferror(l_pFile) != 0;
    }
    if (l_Failed || l_Bytes.empty()) {
        QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
    }
    qorjsonlh::tJsonHandle l_Parsed = qorjsonlh::cJSONUtils::parse(nQORAPAL000::fromTextModeBytes(l_Bytes));
    a_rDocument = std::move(l_Parsed);
}

bool cBootPersistentStorage::Exists()
{
    nQORAPAL000::tFileStatus l_Status = {0, 0};
    return nQORAPAL000::getFileStatus(m_Path.c_str(), l_Status) && l_Status.size != 0;
}

} // namespace nQORPXITRM_4_0_1
