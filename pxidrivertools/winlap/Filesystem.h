// File search with wildcards. Driver tools.
#ifndef QORPXITRM_PXIDRIVERTOOLS_WINLAP_FILESYSTEM_H
#define QORPXITRM_PXIDRIVERTOOLS_WINLAP_FILESYSTEM_H

#include <string>
#include <vector>

#include "qorapal/tStatus.h"

namespace nQorPxiDriverTools_1_0 {

// Appends prefix + name of every entry matching a_Pattern ("/"-separated,
// wildcards in the last component). -313326 for an absent or empty
// pattern; warning 313300 (into a status of code 0 only) when nothing
// matches; -313327 when the search fails otherwise.
void listFiles(const char* a_Pattern, std::vector<std::string>& a_rList, tStatus& a_Status);

} // namespace nQorPxiDriverTools_1_0

#endif // QORPXITRM_PXIDRIVERTOOLS_WINLAP_FILESYSTEM_H
