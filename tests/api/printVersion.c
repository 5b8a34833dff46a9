/* Prints the header's version macros as "MAJOR MINOR PATCH NUMBER", for
 * CheckVersion.cmake to compare with the package version. The macros must
 * work in the preprocessor too, which is how a client uses them. */
#include <stdio.h>

#include "qorpxitrm.h"

#if !defined(QORPXITRM_VERSION_MAJOR) || !defined(QORPXITRM_VERSION_MINOR) || !defined(QORPXITRM_VERSION_PATCH) || \
    !defined(QORPXITRM_VERSION)
#error "the header lacks a version macro"
#endif
#if QORPXITRM_VERSION < 10000
#error "QORPXITRM_VERSION does not work in the preprocessor"
#endif

int main(void)
{
    printf("%d %d %d %ld\n", QORPXITRM_VERSION_MAJOR, QORPXITRM_VERSION_MINOR, QORPXITRM_VERSION_PATCH,
           (long)QORPXITRM_VERSION);
    return 0;
}
