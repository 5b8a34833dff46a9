# Checks that the library defines its own allocation operators, hidden, and
# neither exports nor imports any: its code, the statically linked C++
# runtime included, then calls only its own operators, and the host's stay
# untouched. Run as: cmake -DNM=... -DLIBRARY=... -P checkAllocatorSymbols.cmake
execute_process(COMMAND ${NM} -D ${LIBRARY} OUTPUT_VARIABLE l_Dynamic RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "nm -D failed on ${LIBRARY}")
endif()
# Plain operator new / delete symbols (_Znwm, _Znam, _ZdlPv, _ZdaPv and
# their variants); transaction-memory clones (_ZGTt...) are not operators.
string(REGEX MATCHALL "[^\n]* _Z(nw|na|dl|da)[^\n]*" l_Exposed "${l_Dynamic}")
if(l_Exposed)
    message(FATAL_ERROR "allocation operators in the dynamic symbol table:\n${l_Exposed}")
endif()

execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE l_All RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(l_Operator _Znwm _Znam _ZdlPv _ZdaPv _ZnwmRKSt9nothrow_t _ZdlPvm _ZnwmSt11align_val_t)
    string(REGEX MATCHALL "[^\n]* [A-Za-z] ${l_Operator}\n" l_Definitions "${l_All}\n")
    list(LENGTH l_Definitions l_Count)
    if(NOT l_Count EQUAL 1)
        message(FATAL_ERROR "${l_Operator}: expected one definition, found ${l_Count}: ${l_Definitions}")
    endif()
    if(NOT l_Definitions MATCHES " t ${l_Operator}")
        message(FATAL_ERROR "${l_Operator} is not a local definition: ${l_Definitions}")
    endif()
endforeach()
message(STATUS "allocation operators: own, local, not exported")
