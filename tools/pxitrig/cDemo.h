// The guided demo: a fixed session of commands with what each shows, run
// on the simulated system, each result checked against what it should be.
// pxitrig tool.
#ifndef QORPXITRM_TOOLS_PXITRIG_CDEMO_H
#define QORPXITRM_TOOLS_PXITRIG_CDEMO_H

#include <iosfwd>
#include <string>

#include "tools/pxitrig/cTriggerService.h"

namespace nPxiTrig_1_0 {

class cDemo {
public:
    // a_Service: started, on a fresh simulated disk of the default system
    // (chassis 1 the maker's with buses 1 to 3, chassis 2 another vendor's
    // with buses 1 and 2), writing its output and its errors to a_Out.
    cDemo(cTriggerService& a_Service, std::ostream& a_Out);

    // Prints the header (a_System names the system, a_Disk the disk) and
    // runs every step. kExitSuccess when every command gave the result the
    // demo expects, else kExitCallFailed.
    int run(const std::string& a_System, const std::string& a_Disk);

private:
    cTriggerService& m_Service;
    std::ostream& m_Out;
};

} // namespace nPxiTrig_1_0

#endif // QORPXITRM_TOOLS_PXITRIG_CDEMO_H
