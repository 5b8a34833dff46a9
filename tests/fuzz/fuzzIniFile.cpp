// Fuzz target: any bytes as an INI file, opened read-only the way the
// service opens description and identification files, then every getter on
// every section and key it loaded. Test support of the fuzz targets.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/tFuzzDisk.h"
#include "fuzz/tFuzzTargets.h"
#include "pxidrivertools/inifile/cIniDocument.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "qorpxitrm.h"

namespace nQorFuzz {

namespace {

using nQorPxiDriverTools_1_0::cIniDocument;
using nQorPxiDriverTools_1_0::cIniFile;
using nQorPxiDriverTools_1_0::iIniFile;

const char kSystemPath[] = "/qor-rt/system/pxi/fuzz.ini";
const char kRelativePath[] = "qor-rt/system/pxi/fuzz.ini";
const size_t kMaxSections = 32;
const size_t kMaxKeys = 32;

// Every getter once on (section, key); fresh status each, as callers do.
void readEveryWay(cIniFile& a_File, const std::string& a_Section, const std::string& a_Key)
{
    {
        tStatus l_Status;
        a_File.keyExists(a_Section, a_Key, l_Status);
    }
    {
        tStatus l_Status;
        std::wstring l_Value;
        a_File.getString(a_Section, a_Key, l_Value, l_Status);
    }
    {
        tStatus l_Status;
        uint32_t l_Value = 0;
        a_File.getHex(a_Section, a_Key, l_Value, l_Status);
    }
    {
        tStatus l_Status;
        int32_t l_Value = 0;
        a_File.getInt(a_Section, a_Key, l_Value, l_Status);
    }
    {
        tStatus l_Status;
        uint32_t l_Value = 0;
        a_File.getUInt(a_Section, a_Key, l_Value, l_Status);
    }
    {
        tStatus l_Status;
        std::vector<int32_t> l_Values;
        a_File.getIntList(a_Section, a_Key, l_Values, l_Status);
    }
    {
        tStatus l_Status;
        std::vector<std::string> l_Values;
        a_File.getStringList(a_Section, a_Key, l_Values, l_Status);
    }
    {
        tStatus l_Status;
        std::vector<std::wstring> l_Values;
        a_File.getStringList(a_Section, a_Key, l_Values, l_Status);
    }
}

} // namespace

std::string fuzzIniFile(const uint8_t* a_pData, size_t a_Size)
{
    const tFuzzDisk& l_Disk = tFuzzDisk::instance();
    l_Disk.writeFile(kRelativePath, a_pData, a_Size);

    cIniFile l_File;
    tStatus l_OpenStatus;
    l_File.open(kSystemPath, iIniFile::kModeReadOnly, l_OpenStatus);
    if (l_OpenStatus.isError() && l_OpenStatus.code != kQorIni_ErrorLoadFailed) {
        return "open recorded " + std::to_string(l_OpenStatus.code) + " for an existing file";
    }

    // The same document read directly, with the options open sets, names
    // the sections and keys to ask for.
    cIniDocument l_Document;
    l_Document.options().caseSensitive = true;
    l_Document.options().maxLineLength = 0;
    l_Document.options().safeSave = false;
    l_Document.load(kSystemPath);

    tStatus l_NamesStatus;
    std::vector<std::string> l_Sections;
    l_File.getSectionNames(l_Sections, l_NamesStatus);
    if (!l_NamesStatus.isError() && l_Sections.size() != l_Document.getSectionCount()) {
        return "getSectionNames lists " + std::to_string(l_Sections.size()) + " sections, the document holds " +
               std::to_string(l_Document.getSectionCount());
    }

    for (size_t l_Index = 0; l_Index < l_Document.getSectionCount() && l_Index < kMaxSections; ++l_Index) {
        const nQorPxiDriverTools_1_0::cIniSection& l_Section = l_Document.getSection(l_Index);
        {
            tStatus l_Status;
            if (!l_File.sectionExists(l_Section.getName(), l_Status) && !l_Status.isError()) {
                return "section [" + l_Section.getName() + "] was loaded but is not found";
            }
        }
        for (size_t l_Key = 0; l_Key < l_Section.getEntryCount() && l_Key < kMaxKeys; ++l_Key) {
            // Joined continuation keys may repeat a key: lookups answer
            // with the first entry of that key.
            const nQorPxiDriverTools_1_0::cIniEntry& l_Entry =
                l_Section.getEntry(l_Section.findEntry(l_Section.getEntry(l_Key).getKey().c_str(), true));
            readEveryWay(l_File, l_Section.getName(), l_Entry.getKey());
            tStatus l_Status;
            std::string l_Value;
            l_File.getString(l_Section.getName(), l_Entry.getKey(), l_Value, l_Status);
            if (l_Status.isError()) {
                // A key the document holds must be found, unless its value
                // is empty (absent by definition).
                if (!l_Entry.getValue().empty()) {
                    return "key " + l_Entry.getKey() + " of [" + l_Section.getName() + "] not found: " +
                           std::to_string(l_Status.code);
                }
            } else if (l_Value != l_Entry.getValue()) {
                return "key " + l_Entry.getKey() + " reads \"" + l_Value + "\", the document holds \"" +
                       l_Entry.getValue() + "\"";
            }
        }
        readEveryWay(l_File, l_Section.getName(), "");
        readEveryWay(l_File, l_Section.getName(), "Vendor");
    }
    readEveryWay(l_File, "", "");
    readEveryWay(l_File, "Chassis", "TriggerBusList");
    {
        tStatus l_Status;
        l_File.hasFileChanged(l_Status);
    }

    // The writer on whatever was loaded.
    std::FILE* l_pOut = std::tmpfile();
    if (l_pOut != nullptr) {
        l_Document.write(l_pOut);
        std::fclose(l_pOut);
    }
    return std::string();
}

} // namespace nQorFuzz
