# Checks that the library exports exactly the fifteen trigger-management
# calls and defines no other visible function.
#   cmake -DLIBRARY=<file> -DNM=<nm> -DOBJDUMP=<objdump> -DWINDOWS=<ON|OFF> -P CheckExports.cmake
set(l_Expected
    PXISA_ChassisTrig_ClearAllRoutesAndReservations
    PXISA_ChassisTrig_ClearRoute
    PXISA_ChassisTrig_CloseChassis
    PXISA_ChassisTrig_GetLineInformation
    PXISA_ChassisTrig_OpenChassis
    PXISA_ChassisTrig_SetReservation
    PXISA_ChassisTrig_SetReservationMultiple
    PXISA_ChassisTrig_SetRoute
    QORPXI_ChassisTrig_ClearRoute
    QORPXI_ChassisTrig_FinalizeService
    QORPXI_ChassisTrig_InitializeService
    QORPXI_ChassisTrig_OpenChassis
    QORPXI_ChassisTrig_SetRoute
    QORPXI_ChassisTrig_StartService
    QORPXI_ChassisTrig_StopService)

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
