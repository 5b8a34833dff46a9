// The one-time conversion of the legacy identification file into the stored
// settings, and the deletion of that file and its companion. Trigger manager
// core.
#ifndef QORPXITRM_SOURCE_CIDENTIFICATIONFILECONVERTER_H
#define QORPXITRM_SOURCE_CIDENTIFICATIONFILECONVERTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {
class cIniFile;
} // namespace nQorPxiDriverTools_1_0

namespace nQorPciBrdWrapper_15_0 {
class cPciBrdWrapper_sc;
} // namespace nQorPciBrdWrapper_15_0

namespace nQORPXITRM_4_0_1 {

class cBootPersistentTriggerConfiguration;
class iBootPersistentStorage;
class iBootPersistentTriggerEntry;

class cIdentificationFileConverter {
public:
    // The converted records go into a_Configuration; a_Storage tells whether
    // the storage file exists already. Both outlive the converter.
    cIdentificationFileConverter(cBootPersistentTriggerConfiguration& a_Configuration,
                                 iBootPersistentStorage& a_Storage);

    // When "pxiident.ini" can be opened: converts its static settings into
    // the configuration and saves it (nothing when the storage file exists
    // or the conversion fails), then deletes the file and "qorpxicfa.loc".
    // Failures are not reported; records added before one stay in memory.
    void Convert();

private:
    typedef nQorPxiDriverTools_1_0::cIniFile tIniFile;
    typedef nQorPciBrdWrapper_15_0::cPciBrdWrapper_sc tBridges;

    // Every chassis section of the file, then the configuration's Save.
    // Throws qorerr::Exception (the PCI bridge library) and std::bad_alloc.
    void ConvertSections(tIniFile& a_File, tStatus& a_Status);
    // One section: skipped unless it names a chassis ("Chassis%u") whose
    // key can be built; a missing key or list records its code.
    void ConvertSection(tIniFile& a_File, const std::string& a_Section, tBridges& a_Bridges,
                        const std::vector<uint8_t>& a_Roots, tStatus& a_Status);
    // The records of line a_Line on bus a_Bus of chassis a_Number.
    void ConvertLine(tIniFile& a_File, unsigned int a_Number, int32_t a_Bus, int32_t a_Line,
                     const std::string& a_SourceSection, iBootPersistentTriggerEntry& a_Entry, tStatus& a_Status);

    cBootPersistentTriggerConfiguration& m_Configuration;
    iBootPersistentStorage& m_Storage;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CIDENTIFICATIONFILECONVERTER_H
