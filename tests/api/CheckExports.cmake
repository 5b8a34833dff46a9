# Checks that a library exports exactly the calls of the public header's
# QORPXITRM_EXPORTS list (plus EXTRA, comma-separated, for a test twin) and
# defines no other visible function.
#   cmake -DLIBRARY=<file> -DHEADER=<qorpxitrm.h> [-DEXTRA=<name,name>] -DNM=<nm> -DOBJDUMP=<objdump>
#         -DWINDOWS=<ON|OFF> -P CheckExports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExportList.cmake)
qor_read_exports("${HEADER}" l_Expected)
string(REPLACE "," ";" l_Extra "${EXTRA}")
list(APPEND l_Expected ${l_Extra})
list(SORT l_Expected)

if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "library not found: ${LIBRARY}")
endif()

set(l_Names "")
set(l_Others "")
if(WINDOWS)
    # The export table of the DLL: lines "[ordinal] name" after the
    # "[Ordinal/Name Pointer] Table" heading.
    execute_process(COMMAND ${OBJDUMP} -p "${LIBRARY}" OUTPUT_VARIABLE l_Output RESULT_VARIABLE l_Result)
    if(NOT l_Result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} failed: ${l_Result}")
    endif()
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(.*)" l_Table "${l_Output}")
    string(REPLACE "\n" ";" l_Lines "${CMAKE_MATCH_1}")
    foreach(l_Line IN LISTS l_Lines)
        if(l_Line MATCHES "^[ \t]*\\[[ 0-9]+\\][ \t]+([A-Za-z_][A-Za-z0-9_@]*)[ \t]*$")
            list(APPEND l_Names ${CMAKE_MATCH_1})
        elseif(NOT l_Line MATCHES "^[ \t]*$")
            break()
        endif()
    endforeach()
else()
    # Every defined dynamic symbol: functions (T, W, i) must be the fifteen;
    # no other defined symbol may be visible either.
    execute_process(COMMAND ${NM} -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE l_Output RESULT_VARIABLE l_Result)
    if(NOT l_Result EQUAL 0)
        message(FATAL_ERROR "${NM} failed: ${l_Result}")
    endif()
    string(REPLACE "\n" ";" l_Lines "${l_Output}")
    foreach(l_Line IN LISTS l_Lines)
        if(l_Line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ ]+)$")
            set(l_Type ${CMAKE_MATCH_1})
            set(l_Name ${CMAKE_MATCH_2})
            if(l_Type MATCHES "^[TtWwi]$")
                list(APPEND l_Names ${l_Name})
            elseif(NOT l_Type STREQUAL "A")
                list(APPEND l_Others "${l_Type} ${l_Name}")
            endif()
        endif()
    endforeach()
endif()

list(SORT l_Names)
list(LENGTH l_Names l_Count)
if(NOT l_Names STREQUAL l_Expected OR l_Others)
    set(l_Missing ${l_Expected})
    list(REMOVE_ITEM l_Missing ${l_Names})
    set(l_Extra ${l_Names})
    list(REMOVE_ITEM l_Extra ${l_Expected})
    message(FATAL_ERROR "exported functions (${l_Count}): ${l_Names}\nmissing: ${l_Missing}\nunexpected: ${l_Extra}\n"
                        "other defined symbols: ${l_Others}")
endif()
message(STATUS "${l_Count} exported functions, as expected")
