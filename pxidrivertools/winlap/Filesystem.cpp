// File search with wildcards over the platform layer's directory search.
// Driver tools.
#include "pxidrivertools/winlap/Filesystem.h"

#include <string>

#include "qorapal/qorcodes.h"
#include "qorapal/tFileSystem.h"

namespace nQorPxiDriverTools_1_0 {

namespace {


// The pattern without its trailing slashes, cut before its last slash, and
// one slash; empty when the pattern names no folder.
std::string directoryPrefix(const std::string& a_Pattern)
{
    size_t l_End = a_Pattern.find_last_not_of('/');
    std::string l_Trimmed = l_End == std::string::npos ? std::string() : a_Pattern.substr(0, l_End + 1);
    size_t l_Slash = l_Trimmed.find_last_of('/');
    if (l_Slash == std::string::npos) {
        return l_End == std::string::npos ? std::string("/") : std::string();
    }
    return l_Trimmed.substr(0, l_Slash) + "/";
}

} // namespace

void listFiles(const char* a_Pattern, std::vector<std::string>& a_rList, tStatus& a_Status)
{
    if (a_Status.isError()) {
        return;
    }
    if (a_Pattern == nullptr || a_Pattern[0] == '\0') {
        QOR_SET_STATUS(a_Status, kQorFs_ErrorPatternEmpty);
        return;
    }
    const std::string l_Prefix = directoryPrefix(a_Pattern);
    nQORAPAL000::tDirectorySearch l_Search;
    std::string l_Name;
    switch (l_Search.first(a_Pattern, l_Name)) {
    case nQORAPAL000::tDirectorySearch::kNoMatch:
        // Only a clean status learns that nothing matched.
        if (a_Status.code == 0) {
            QOR_SET_STATUS(a_Status, kQorFs_WarningNoMatch);
        }
        return;
    case nQORAPAL000::tDirectorySearch::kFailed:
        QOR_SET_STATUS(a_Status, kQorFs_ErrorSearchFailed);
        return;
    case nQORAPAL000::tDirectorySearch::kFound:
        break;
    }
    do {
        a_rList.push_back(l_Prefix + l_Name);
    } while (!a_Status.isError() && l_Search.next(l_Name));
    l_Search.close();
}

} // namespace nQorPxiDriverTools_1_0
