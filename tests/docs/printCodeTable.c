/* Prints the result-code table of docs/api.md from the public header's code
 * list: the markdown rows between the document's codes markers. */
#include <stdio.h>

#include "qorpxitrm.h"

int main(void)
{
    printf("| code | constant | meaning |\n");
    printf("|---:|---|---|\n");
#define QORPXITRM_PRINT_ROW(name, value, text) printf("| %d | `%s` | %s |\n", (int)(value), #name, text);
    QORPXITRM_CODES(QORPXITRM_PRINT_ROW)
#undef QORPXITRM_PRINT_ROW
    return 0;
}
