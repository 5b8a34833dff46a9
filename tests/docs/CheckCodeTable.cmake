# Compares the rows between "<!-- TABLE:begin" and "<!-- TABLE:end -->" in
# DOCUMENT with what PRINTER prints from the public header for TABLE (codes,
# the default, or values); on a difference it fails and prints the table to
# paste.
#   cmake -DPRINTER=... -DDOCUMENT=docs/api.md [-DTABLE=values] -P CheckCodeTable.cmake
if(NOT TABLE)
    set(TABLE codes)
endif()
set(l_Mode)
if(TABLE STREQUAL "values")
    set(l_Mode values)
endif()
execute_process(COMMAND ${PRINTER} ${l_Mode} OUTPUT_VARIABLE l_Expected RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "${PRINTER} failed: ${l_Result}")
endif()
file(READ ${DOCUMENT} l_Text)
string(REPLACE "\r\n" "\n" l_Text "${l_Text}")
string(FIND "${l_Text}" "<!-- ${TABLE}:begin" l_Begin)
string(FIND "${l_Text}" "<!-- ${TABLE}:end -->" l_End)
if(l_Begin LESS 0 OR l_End LESS l_Begin)
    message(FATAL_ERROR "${DOCUMENT}: no ${TABLE}:begin / ${TABLE}:end markers")
endif()
string(SUBSTRING "${l_Text}" ${l_Begin} -1 l_Rest)
string(FIND "${l_Rest}" "\n" l_LineEnd)
math(EXPR l_Start "${l_Begin} + ${l_LineEnd} + 1")
math(EXPR l_Length "${l_End} - ${l_Start}")
string(SUBSTRING "${l_Text}" ${l_Start} ${l_Length} l_Actual)
if(NOT l_Actual STREQUAL l_Expected)
    message(FATAL_ERROR "the ${TABLE} table of ${DOCUMENT} differs from the list in qorpxitrm.h; "
                        "it should read:\n${l_Expected}\nbut reads:\n${l_Actual}")
endif()
message(STATUS "${TABLE} table of ${DOCUMENT} matches qorpxitrm.h")
