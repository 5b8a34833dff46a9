// Why the library refused to start or to serve a chassis, from the tool's
// own look at the controller disk (the library returns codes only) and, when
// the diagnostic log is on, from the status record the log kept for the
// failed call. Each finding names the file and the fault and suggests the
// next step. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CSTARTDIAGNOSIS_H
#define QORPXITRM_TOOLS_PXITRIG_CSTARTDIAGNOSIS_H

#include <cstdint>
#include <string>
#include <vector>

namespace nPxiTrig_1_0 {

struct tFinding {
    std::string m_Cause;
    std::string m_NextStep;
};

class cStartDiagnosis {
public:
    // a_LogPath: the file given with --log (QORPXITRM_LOG), or empty.
    explicit cStartDiagnosis(const std::string& a_LogPath);

    // What explains a_Code returned by the exported call a_Call (its full
    // name); empty when the disk shows nothing that does.
    //  - a failed start: the storage folder's lock (a folder that is not
    //    there or not a folder, one the service may not open), then the
    //    storage file (not a regular file, too large, empty, not valid JSON
    //    with line and column, a member of the wrong JSON type or missing, a
    //    number out of the 32-bit range, by path);
    //  - -313069 on a request: the router drivers the chassis description
    //    files name (missing, not a regular file, too large, not loadable,
    //    lacking an entry point), which that one code stands for;
    //  - -52008 on a request: the storage folder (missing, read-only, full,
    //    a folder at the temporary file's name).
    //  When the log holds the start's record (a_RecordCode, 0 when unknown)
    //  and the storage file shows no fault, the record's code names the
    //  rest: -52005 the PXI query library, -52008 the storage file's read.
    std::vector<tFinding> explain(const std::string& a_Call, int32_t a_Code, int32_t a_RecordCode = 0) const;

    // The code of the status record the log holds for the last failed
    // a_Call; false when the log is off or holds no line of that call.
    bool loggedRecordCode(const std::string& a_Call, int32_t& a_rCode) const;

    static std::vector<tFinding> diskLock();
    static std::vector<tFinding> storageFile();
    static std::vector<tFinding> routerDrivers();
    static std::vector<tFinding> storageFolder();

private:
    std::string m_LogPath;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CSTARTDIAGNOSIS_H
