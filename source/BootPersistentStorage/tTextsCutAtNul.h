// The texts of a parsed storage file that hold the escape \u0000: cJSON
// keeps a text as a NUL-terminated string, so such a text is cut at the NUL
// ("car\u0000ol" reads as "car"), and a record holding it would stand for
// something the file does not say. Boot-persistent configuration.
#ifndef QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TTEXTSCUTATNUL_H
#define QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TTEXTSCUTATNUL_H

#include <string>
#include <vector>

#include <cjson/cJSON.h>

namespace nQORPXITRM_4_0_1 {

struct tTextCutAtNul {
    std::string m_Raw;   // the text as the file spells it, quotes included
    cJSON* m_pRecord;    // the object whose member the text is; null when it is none
};

// Every text value of a_pRoot, parsed from a_Text, whose spelling in
// a_Text holds the escape \u0000 (member names are not looked at), in file
// order. Throws std::bad_alloc.
std::vector<tTextCutAtNul> findTextsCutAtNul(const std::string& a_Text, cJSON* a_pRoot);

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_BOOTPERSISTENTSTORAGE_TTEXTSCUTATNUL_H
