// Shared pieces of the storage and configuration tests: the storage file's
// place on the private test disk and the golden file of the worked example.
// Tests of the persistence layer.
#ifndef QORPXITRM_TESTS_BOOTPERSISTENTSTORAGE_TSTORAGETESTSUPPORT_H
#define QORPXITRM_TESTS_BOOTPERSISTENTSTORAGE_TSTORAGETESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "qorapal/tFileSystem.h"
#include "support/tSystemCallFaults.h"
#include "support/tTestRoot.h"

namespace nQorTest {

// The storage folder and file, relative to the test root.
const char kStorageFolder[] = "QOR-RT/SYSTEM/pxi";
const char kStorageFile[] = "QOR-RT/SYSTEM/pxi/pxitriggers.json";
const char kStorageTempFile[] = "QOR-RT/SYSTEM/pxi/pxitriggers.json.tmp";

// The exact bytes of the worked example as the storage writes it: cJSON's
// formatted print, tab indentation, CR LF line ends, no final line end.
inline std::string goldenWorkedExample()
{
    // The build copies the file into the tests' working folder; a run from
    // elsewhere finds it in the source tree named by QOR_SOURCE_DIR.
    const char* l_pSource = std::getenv("QOR_SOURCE_DIR");
    const std::string l_Path =
        l_pSource != nullptr && l_pSource[0] != '\0'
            ? std::string(l_pSource) + "/tests/source/BootPersistentStorage/data/pxitriggers_worked_example.json"
            : std::string("data/pxitriggers_worked_example.json");
    std::ifstream l_File(l_Path.c_str(), std::ios::in | std::ios::binary);
    EXPECT_TRUE(l_File.is_open()) << "cannot open " << l_Path;
    return std::string(std::istreambuf_iterator<char>(l_File), std::istreambuf_iterator<char>());
}

// The same text with LF line ends, as cJSON prints it.
inline std::string withLineFeeds(const std::string& a_Bytes)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Bytes.size(); ++l_Index) {
        if (a_Bytes[l_Index] == '\r' && l_Index + 1 < a_Bytes.size() && a_Bytes[l_Index + 1] == '\n') {
            continue;
        }
        l_Text += a_Bytes[l_Index];
    }
    return l_Text;
}

// A private disk with the storage folder, and the platform layer's system
// calls as they were once the test ends.
class tStorageFixture : public tTestRootFixture {
protected:
    tStorageFixture() { m_Root.makeFolder(kStorageFolder); }

    std::string storedBytes() const { return m_Root.readFile(kStorageFile); }
    void store(const std::string& a_Bytes) const { m_Root.writeFile(kStorageFile, a_Bytes); }

    tSystemCallsOverride m_SystemCalls;
};

struct tWriteFault {
    tWriteStep m_Step;
    uint32_t m_Times; // failures of the step; 0: every time
    const char* m_Name;
};

// Every step of the replace at which a write can fail or the process stop.
// A folder flush that fails once, after the rename, is undone by putting
// the previous text back.
const tWriteFault kWriteFaults[] = {
    {kStepOpenFolder, 0, "open the folder (no read access)"},
    {kStepOpenTemp, 0, "open temporary file"},
    {kStepWriteTemp, 0, "write temporary file"},
    {kStepFlushTemp, 0, "flush temporary file"},
    {kStepCloseTemp, 0, "close temporary file"},
    {kStepReplace, 0, "replace"},
    {kStepFlushFolder, 1, "flush the folder after the rename"},
    {kStepStopAfterWrite, 0, "stop after writing"},
    {kStepStopAfterClose, 0, "stop after closing"},
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_BOOTPERSISTENTSTORAGE_TSTORAGETESTSUPPORT_H
