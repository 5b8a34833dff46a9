/* Prints, from the public header's lists, what the documentation checks
 * compare:
 *   (no argument)  the result-code table of docs/api.md (the markdown rows
 *                  between its codes markers)
 *   values         the named-value table of docs/api.md (between its values
 *                  markers)
 *   names          one line per code ("code NAME VALUE"), per named value
 *                  ("value NAME VALUE") and per exported call ("call NAME") */
#include <stdio.h>
#include <string.h>

#include "qorpxitrm.h"

int main(int a_Count, char** a_ppArguments)
{
    const char* const l_pMode = a_Count > 1 ? a_ppArguments[1] : "";
    if (strcmp(l_pMode, "names") == 0) {
#define QORPXITRM_PRINT_CODE_NAME(name, value, text) printf("code %s %d\n", #name, (int)(value));
        QORPXITRM_CODES(QORPXITRM_PRINT_CODE_NAME)
#undef QORPXITRM_PRINT_CODE_NAME
#define QORPXITRM_PRINT_VALUE_NAME(name, value, text) printf("value %s %d\n", #name, (int)(value));
        QORPXITRM_VALUES(QORPXITRM_PRINT_VALUE_NAME)
#undef QORPXITRM_PRINT_VALUE_NAME
#define QORPXITRM_PRINT_CALL_NAME(name) printf("call %s\n", #name);
        QORPXITRM_EXPORTS(QORPXITRM_PRINT_CALL_NAME)
#undef QORPXITRM_PRINT_CALL_NAME
        return 0;
    }
    if (strcmp(l_pMode, "values") == 0) {
        printf("| value | constant | meaning |\n");
        printf("|---:|---|---|\n");
#define QORPXITRM_PRINT_VALUE_ROW(name, value, text) printf("| %d | `%s` | %s |\n", (int)(value), #name, text);
        QORPXITRM_VALUES(QORPXITRM_PRINT_VALUE_ROW)
#undef QORPXITRM_PRINT_VALUE_ROW
        return 0;
    }
    printf("| code | constant | meaning |\n");
    printf("|---:|---|---|\n");
#define QORPXITRM_PRINT_ROW(name, value, text) printf("| %d | `%s` | %s |\n", (int)(value), #name, text);
    QORPXITRM_CODES(QORPXITRM_PRINT_ROW)
#undef QORPXITRM_PRINT_ROW
    return 0;
}
