# Checks that "pxitrig codes" lists exactly the codes of the public
# header's code list, in its order, each with its value and meaning.
#   cmake -DTOOL=pxitrig [-DEMULATOR=wine] -DHEADER=include/qorpxitrm.h -P CheckCodes.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${EMULATOR} ${TOOL} codes
    OUTPUT_VARIABLE l_Output
    ERROR_VARIABLE l_Errors
    RESULT_VARIABLE l_Exit
    TIMEOUT 60)
if(NOT l_Exit EQUAL 0)
    message(FATAL_ERROR "pxitrig codes exited with ${l_Exit}: ${l_Errors}")
endif()
string(REPLACE "\r\n" "\n" l_Output "${l_Output}")
string(REGEX REPLACE "\n$" "" l_Output "${l_Output}")
string(REPLACE "\n" ";" l_Listed "${l_Output}")

# The entries of the header's code list (its lines end in backslashes,
# which would escape CMake's list separators: match in the whole text).
file(READ ${HEADER} l_HeaderText)
# Only the code list: the header's named values use the same entry form.
string(FIND "${l_HeaderText}" "#define QORPXITRM_CODES(X)" l_ListStart)
string(FIND "${l_HeaderText}" "#define QORPXITRM_DEFINE_CODE" l_ListEnd)
if(l_ListStart LESS 0 OR l_ListEnd LESS l_ListStart)
    message(FATAL_ERROR "${HEADER}: no QORPXITRM_CODES list followed by QORPXITRM_DEFINE_CODE")
endif()
math(EXPR l_ListLength "${l_ListEnd} - ${l_ListStart}")
string(SUBSTRING "${l_HeaderText}" ${l_ListStart} ${l_ListLength} l_HeaderText)
string(REGEX MATCHALL "X\\([A-Za-z0-9_]+, -?[0-9]+, \"[^\"]*\"\\)" l_Entries "${l_HeaderText}")
set(l_Wanted "")
foreach(l_Entry IN LISTS l_Entries)
    string(REGEX MATCH "X\\(([A-Za-z0-9_]+), (-?[0-9]+), \"([^\"]*)\"\\)" l_Match "${l_Entry}")
    list(APPEND l_Wanted "${CMAKE_MATCH_2}|${CMAKE_MATCH_1}|${CMAKE_MATCH_3}")
endforeach()

set(l_Got "")
foreach(l_Line IN LISTS l_Listed)
    if(NOT l_Line MATCHES "^ *(-?[0-9]+)  ([A-Za-z0-9_]+) +(.*)$")
        message(FATAL_ERROR "unexpected line in the output of pxitrig codes: '${l_Line}'")
    endif()
    list(APPEND l_Got "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
endforeach()

list(LENGTH l_Wanted l_WantedCount)
if(l_WantedCount LESS 30)
    message(FATAL_ERROR "only ${l_WantedCount} codes found in ${HEADER}")
endif()
if(NOT l_Got STREQUAL l_Wanted)
    string(REPLACE ";" "\n" l_WantedText "${l_Wanted}")
    string(REPLACE ";" "\n" l_GotText "${l_Got}")
    message(FATAL_ERROR "pxitrig codes differs from the header\n--- header\n${l_WantedText}\n--- pxitrig codes\n${l_GotText}")
endif()
