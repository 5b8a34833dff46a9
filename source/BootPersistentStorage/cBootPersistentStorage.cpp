// The storage file of the stored trigger settings: read in text mode and
// parsed, or printed and put in place through its ".tmp" companion.
// Boot-persistent configuration; file access through the platform layer.
#include "source/BootPersistentStorage/cBootPersistentStorage.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "qorapal/qorerr.h"
#include "qorapal/tDiagnosticLog.h"
#include "qorapal/tFileSystem.h"
#include "qorjsonlh/cJSONUtils.h"
#include "source/BootPersistentStorage/tTextsCutAtNul.h"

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

// Each record holding a cut text, with the first such text it holds
// itself (the one the log names).
typedef std::unordered_map<const cJSON*, const tTextCutAtNul*> tCutRecords;

void logRecordSkipped(const tTextCutAtNul& a_Text, const cJSON* a_pRecord)
{
    std::string l_Record;
    char* const l_pPrinted = cJSON_PrintUnformatted(a_pRecord);
    if (l_pPrinted != nullptr) {
        l_Record = l_pPrinted;
        cJSON_free(l_pPrinted);
    }
    nQORAPAL000::logDiagnosticEvent(
        "stored record skipped",
        "the text " + a_Text.m_Raw + " of the storage file holds a NUL, so its record (read as " + l_Record +
            ") stands for something the file does not say; it is left out and the next save drops it");
}

// One walk of the tree that never enters a record it has left out: a cut
// record inside another (a label of an entry whose key is cut too) goes
// with the outer one, whichever of their texts comes first in the file.
void leaveOutRecordsIn(cJSON* a_pItem, const tCutRecords& a_Records)
{
    cJSON* l_pChild = a_pItem->child;
    while (l_pChild != nullptr) {
        cJSON* const l_pNext = l_pChild->next; // before the child may be freed
        const tCutRecords::const_iterator l_Found =
            cJSON_IsArray(a_pItem) ? a_Records.find(l_pChild) : a_Records.end();
        if (l_Found != a_Records.end()) {
            logRecordSkipped(*l_Found->second, l_pChild);
            cJSON_Delete(cJSON_DetachItemViaPointer(a_pItem, l_pChild));
        } else if (cJSON_IsArray(l_pChild) || cJSON_IsObject(l_pChild)) {
            leaveOutRecordsIn(l_pChild, a_Records);
        }
        l_pChild = l_pNext;
    }
}

// Leaves out of the document each record (an object in an array) that
// holds a text cut at a NUL (it stands for something the file does not say:
// a label cut to "car" may be another client's), naming it in the
// diagnostic log. A cut text outside a record is in no member the reader
// uses, and stays.
void leaveOutRecordsCutAtNul(const std::string& a_Text, cJSON* a_pRoot)
{
    const std::vector<tTextCutAtNul> l_Cut = findTextsCutAtNul(a_Text, a_pRoot);
    if (l_Cut.empty()) {
        return;
    }
    tCutRecords l_Records;
    for (const tTextCutAtNul& l_Text : l_Cut) {
        if (l_Text.m_pRecord != nullptr) {
            l_Records.emplace(l_Text.m_pRecord, &l_Text); // file order: the first stays
        }
    }
    leaveOutRecordsIn(a_pRoot, l_Records);
}

} // namespace

cBootPersistentStorage::cBootPersistentStorage()
    : m_Path(std::string(kSystemFolder) + "\\" + kPxiFolder + "\\" + kFileName), m_OnDisk(kOnDiskUnknown)
{
}

cBootPersistentStorage::~cBootPersistentStorage()
{
}

const char* const cBootPersistentStorage::kLockFileName = "pxitriggers.lock";

namespace {
cBootPersistentStorage::tSaveGuard g_SaveGuard = nullptr; // changed under the service lock
} // namespace

void cBootPersistentStorage::SetSaveGuard(tSaveGuard a_Guard) noexcept
{
    g_SaveGuard = a_Guard;
}

const char* cBootPersistentStorage::FolderPath() noexcept
{
    return "C:\\QOR-RT\\SYSTEM\\pxi";
}

void cBootPersistentStorage::Write(const qorjsonlh::tJsonHandle& a_Document)
{
    // Line feeds are stored as CR LF on every target, so the file is
    // byte-identical everywhere.
    std::vector<tStoredText> l_Pieces(
        1, boost::make_shared<const std::string>(
               nQORAPAL000::toTextModeBytes(qorjsonlh::cJSONUtils::print(a_Document.get()))));
    WritePieces(l_Pieces);
}

void cBootPersistentStorage::WritePieces(std::vector<tStoredText>& a_rPieces)
{
    // The size as stored, so that nothing the library writes is refused at
    // the next start.
    uint64_t l_Size = 0;
    m_Runs.clear();
    for (const tStoredText& l_Piece : a_rPieces) {
        l_Size += l_Piece->size();
        m_Runs.push_back(nQORAPAL000::tBytes{l_Piece->data(), l_Piece->size()});
    }
    if (l_Size > kMaxFileSize) {
        QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
    }
    if (g_SaveGuard != nullptr && !g_SaveGuard()) {
        QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
    }
    if (m_OnDisk == kOnDiskUnknown) {
        LearnOnDisk(); // a storage written without a Read first
    }
    // Found once: the path as the disk spells it reaches the folder in one
    // call, without a look at each of its folders for the spelling.
    if (m_DiskPath.empty()) {
        m_DiskPath = nQORAPAL000::spelledAsOnDisk(m_Path.c_str());
        if (m_DiskPath.empty()) {
            WriteAt(m_Path, a_rPieces);
            return;
        }
    }
    if (!WriteAt(m_DiskPath, a_rPieces)) {
        // The folders changed since the spelling was found: looked up again
        // at this save and found anew at the next.
        m_DiskPath.clear();
        WriteAt(m_Path, a_rPieces);
    }
}

bool cBootPersistentStorage::WriteAt(const std::string& a_Path, std::vector<tStoredText>& a_rPieces)
{
    // The text goes to the temporary file, is flushed to the medium, and the
    // temporary file then takes the old file's place in one atomic step, so
    // a power loss at any moment leaves either the complete old file or the
    // complete new one. Deleting the old file first would open a window in
    // which no stored settings exist at all.
    nQORAPAL000::clearFileFailure();
    switch (nQORAPAL000::replaceFileDurably(a_Path.c_str(), kTempSuffix, m_Runs.data(), m_Runs.size())) {
    case nQORAPAL000::kReplaced:
        m_OnDisk = kOnDiskText;
        m_OnDiskText.swap(a_rPieces);
        return true;
    case nQORAPAL000::kReplacedNotDurable:
        // The file holds the refused change now and may hold either text
        // after a power cut; the caller keeps the settings as they were, so
        // the file must say so again.
        // What the storage keeps as the file's text stays the previous one:
        // the text memory agrees with, the one a later put-back restores.
        if (!PutBack(a_Path)) {
            nQORAPAL000::logDiagnosticEvent(
                "storage file holds a refused change",
                "a save of " + a_Path + " could not be put on the medium after its rename (-52008), and the text "
                "before it could not be put back on the medium either: until the next save the file may hold "
                "settings that the request reported as not stored");
        }
        QOR_THROW_CODE(nQORAPALS100_tStatus_kOSFault);
    case nQORAPAL000::kNotReplaced:
        break;
    }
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

bool cBootPersistentStorage::PutBack(const std::string& a_Path) noexcept
{
    try {
        switch (m_OnDisk) {
        case kOnDiskNoFile:
            return nQORAPAL000::putBackFile(a_Path.c_str(), kTempSuffix, false, nullptr, 0);
        case kOnDiskText: {
            std::vector<nQORAPAL000::tBytes> l_Runs;
            l_Runs.reserve(m_OnDiskText.size());
            for (const tStoredText& l_Piece : m_OnDiskText) {
                l_Runs.push_back(nQORAPAL000::tBytes{l_Piece->data(), l_Piece->size()});
            }
            return nQORAPAL000::putBackFile(a_Path.c_str(), kTempSuffix, true, l_Runs.data(), l_Runs.size());
        }
        case kOnDiskUnknown:
            break;
        }
    } catch (...) {
    }
    return false;
}

bool cBootPersistentStorage::ReadBytes(std::string& a_rBytes)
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
            return false;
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
    a_rBytes.swap(l_Bytes);
    return true;
}

void cBootPersistentStorage::LearnOnDisk() noexcept
{
    try {
        std::string l_Bytes;
        if (!ReadBytes(l_Bytes)) {
            m_OnDisk = kOnDiskNoFile;
            return;
        }
        m_OnDiskText.assign(1, boost::make_shared<const std::string>(std::move(l_Bytes)));
        m_OnDisk = kOnDiskText;
    } catch (...) {
        // Still unknown: a save that cannot be made durable then cannot put
        // the file back, and the diagnostic log says so.
    }
}

void cBootPersistentStorage::Read(qorjsonlh::tJsonHandle& a_rDocument)
{
    std::string l_Bytes;
    if (!ReadBytes(l_Bytes)) {
        m_OnDisk = kOnDiskNoFile;
        return;
    }
    // A NUL byte would end the parse there and hide what follows: the file
    // is broken, not shorter.
    if (std::memchr(l_Bytes.data(), '\0', l_Bytes.size()) != nullptr) {
        QOR_THROW_CODE(jsonErrorsInvalidJSON);
    }
    const std::string l_Text = nQORAPAL000::fromTextModeBytes(l_Bytes);
    qorjsonlh::tJsonHandle l_Parsed = qorjsonlh::cJSONUtils::parse(l_Text);
    leaveOutRecordsCutAtNul(l_Text, l_Parsed.get());
    m_OnDiskText.assign(1, boost::make_shared<const std::string>(std::move(l_Bytes)));
    m_OnDisk = kOnDiskText;
    a_rDocument = std::move(l_Parsed);
}

bool cBootPersistentStorage::Exists()
{
    nQORAPAL000::tFileStatus l_Status = {0, 0};
    return nQORAPAL000::getFileStatus(m_Path.c_str(), l_Status) && l_Status.size != 0;
}

} // namespace nQORPXITRM_4_0_1
