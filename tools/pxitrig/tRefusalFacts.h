// The facts and fields of a refused request for the explanation table
// (tExplanationTable), as the request itself, the present chassis and the
// library's line information show them. pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_TREFUSALFACTS_H
#define QORPXITRM_TOOLS_PXITRIG_TREFUSALFACTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pxitrig/cChassisCatalog.h"
#include "tools/pxitrig/cTriggerLibrary.h"
#include "tools/pxitrig/tChassisRequest.h"
#include "tools/pxitrig/tExplanationTable.h"

namespace nPxiTrig_1_0 {

struct tRefusal {
    std::string m_Request; // a request of the table: "open", "route", ...
    tFacts m_Facts;
    tFields m_Fields;
};

// An open of a_Request's chassis for its label: "open" for the standard
// open, "openById" for the extension open.
tRefusal openRefusal(const char* a_pRequest, const tChassisRequest& a_Request, const cChassisCatalog& a_Catalog);
// A request on lines a_Buses/a_Lines of an opened chassis ("reserve",
// "release", "route", "unroute"): the chassis' kind, the first line it
// lacks, a line named twice in a row, the persistence.
tRefusal lineRefusal(const char* a_pRequest, const tChassisRequest& a_Request, const std::vector<int32_t>& a_Buses,
                     const std::vector<int32_t>& a_Lines);
// What the line information says of a line (lineFree, lineOwn, lineDriven)
// for the client; with a_pSource, whether the line's source is that line
// (sourceDrives). Reads through the request's open handle.
void addLineState(tRefusal& a_Refusal, const cTriggerLibrary& a_Library, const tChassisRequest& a_Request,
                  int32_t a_Bus, int32_t a_Line, const int32_t* a_pSource = nullptr);
// "1", "1 and 2", "1, 2 and 3".
std::string andList(const std::vector<int32_t>& a_Items);
std::string lineName(int32_t a_Bus, int32_t a_Line);

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_TREFUSALFACTS_H
