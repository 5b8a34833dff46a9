// The trigger manager library as a host service sees it: loaded by name at
// run time, its fifteen exported calls looked up by name. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CTRIGGERLIBRARY_H
#define QORPXITRM_TOOLS_PXITRIG_CTRIGGERLIBRARY_H

#include <cstdint>
#include <string>

#include "qordynlib/qordynlib.h"
#include "qorpxitrm.h"

namespace nPxiTrig_1_0 {

// Each call goes straight to the bound export; calling before a successful
// load, or after unload, is not allowed.
class cTriggerLibrary {
public:
    // The library's file name on this target: its soname "libqorpxitrm.so.4"
    // (the unversioned link belongs to the development files, which a
    // machine that only runs the tool need not have) or "qorpxitrm.dll".
    static const char* const kFileName;

    cTriggerLibrary();
    ~cTriggerLibrary(); // unloads
    cTriggerLibrary(const cTriggerLibrary&) = delete;
    cTriggerLibrary& operator=(const cTriggerLibrary&) = delete;

    // Loads a_Name (a bare name found by the system's rule, or a path of the
    // host) and binds the fifteen calls. False, with the loader's detail in
    // a_rError, when the library or one of the calls is missing; nothing
    // stays loaded then.
    bool load(const std::string& a_Name, std::string& a_rError);
    void unload();
    bool isLoaded() const { return m_Module != nullptr; }
    // What was loaded, as given to load.
    const std::string& name() const { return m_Name; }

    int32_t OpenChassis(uint32_t a_ChassisNumber, const char* a_pLabel, uint32_t* a_pHandle) const;
    void CloseChassis(uint32_t a_Handle) const;
    int32_t SetReservation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t a_Reserve) const;
    int32_t SetReservationMultiple(uint32_t a_Handle, int32_t a_Count, const int32_t* a_pBuses,
                                   const int32_t* a_pLines, int32_t* a_pFailedIndex) const;
    int32_t SetRoute(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                     int32_t a_DestinationLine) const;
    int32_t ClearRoute(uint32_t a_Handle, int32_t a_DestinationBus, int32_t a_DestinationLine) const;
    int32_t GetLineInformation(uint32_t a_Handle, int32_t a_Bus, int32_t a_Line, int32_t* a_pState,
                               int32_t* a_pSourceBus, int32_t* a_pSourceLine, char* a_pLabel) const;
    int32_t ClearAllRoutesAndReservations(uint32_t a_Handle) const;
    int32_t OpenChassisById(const char* a_pChassisId, const char* a_pLabel, uint32_t* a_pHandle,
                            uint32_t a_Options) const;
    int32_t SetRouteExtended(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine, int32_t a_DestinationBus,
                             int32_t a_DestinationLine, int32_t a_RouteFlag) const;
    int32_t ClearRouteExtended(uint32_t a_Handle, int32_t a_SourceBus, int32_t a_SourceLine,
                               int32_t a_DestinationBus, int32_t a_DestinationLine) const;
    int32_t InitializeService() const;
    int32_t StartService() const;
    void StopService() const;
    void FinalizeService() const;

private:
    // One pointer for each call of the header's export list, named as the call.
    struct tCalls {
#define QOR_PXITRIG_DECLARE_CALL(a_Name) decltype(&::a_Name) a_Name = nullptr;
        QORPXITRM_EXPORTS(QOR_PXITRIG_DECLARE_CALL)
#undef QOR_PXITRIG_DECLARE_CALL
    };

    qordynlib::tModule m_Module; // null when not loaded
    std::string m_Name;
    tCalls m_Calls; // all null when not loaded
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CTRIGGERLIBRARY_H
