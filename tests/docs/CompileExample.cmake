# Compiles the complete C program of a document, the first ```c block after
# the heading HEADING, against the public header, as a client would build
# it: C99, all warnings, warnings as errors. So the example cannot name a
# call, a code or a named value that the header lacks, or call one wrongly.
#   cmake -DCC=cc -DINCLUDE=include -DDOCUMENT=docs/api.md -DHEADING="## A typical session"
#         -DOUT=example.c -P CompileExample.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${DOCUMENT} l_Text)
string(REPLACE "\r\n" "\n" l_Text "${l_Text}")
string(FIND "${l_Text}" "\n${HEADING}\n" l_At)
if(l_At LESS 0)
    message(FATAL_ERROR "${DOCUMENT}: no heading \"${HEADING}\"")
endif()
string(SUBSTRING "${l_Text}" ${l_At} -1 l_Text)
string(FIND "${l_Text}" "\n```c\n" l_Begin)
if(l_Begin LESS 0)
    message(FATAL_ERROR "${DOCUMENT}: no C example after \"${HEADING}\"")
endif()
math(EXPR l_Begin "${l_Begin} + 6")
string(SUBSTRING "${l_Text}" ${l_Begin} -1 l_Text)
string(FIND "${l_Text}" "\n```" l_End)
string(SUBSTRING "${l_Text}" 0 ${l_End} l_Program)
file(WRITE ${OUT} "${l_Program}\n")
execute_process(COMMAND ${CC} -std=c99 -Wall -Wextra -Werror -fsyntax-only -I${INCLUDE} ${OUT}
    RESULT_VARIABLE l_Result ERROR_VARIABLE l_Errors OUTPUT_VARIABLE l_Output)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "the example after \"${HEADING}\" in ${DOCUMENT} does not compile:\n${l_Errors}${l_Output}")
endif()
message(STATUS "the example after \"${HEADING}\" in ${DOCUMENT} compiles")
