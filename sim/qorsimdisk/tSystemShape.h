// The check of a simulated-system text before a disk is built from it:
// JSON, an object, and each member the disk and the stand-ins read of the
// right JSON type. Simulated controller disk.
#ifndef QORPXITRM_SIM_QORSIMDISK_TSYSTEMSHAPE_H
#define QORPXITRM_SIM_QORSIMDISK_TSYSTEMSHAPE_H

#include <string>

namespace nQorSimDisk {

// False with the cause in a_rError: "not valid JSON: it stops being JSON
// at line L, column C", or "not a simulated system: member M is not an
// array" (or "... is missing").
bool checkSystemShape(const std::string& a_Text, std::string& a_rError);

} // namespace nQorSimDisk

#endif // QORPXITRM_SIM_QORSIMDISK_TSYSTEMSHAPE_H
