# 'pxitrig demo | head -n 1': the reader stops after the first line. The
# tool must end with exit status 0 rather than die of the broken pipe, and
# must still remove its temporary controller disk (a folder of TMPDIR, which
# points at an empty folder of the test here).
#   cmake -DTOOL=pxitrig [-DEMULATOR=wine] -DWORK=folder -P RunPipedDemo.cmake
cmake_minimum_required(VERSION 3.25)

find_program(l_Head head REQUIRED)
set(l_Temp ${WORK}/tmp)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${l_Temp})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${l_Temp} ${EMULATOR} ${TOOL} demo
    COMMAND ${l_Head} -n 1
    OUTPUT_VARIABLE l_Output
    ERROR_VARIABLE l_Errors
    RESULTS_VARIABLE l_Results
    TIMEOUT 100)
string(REPLACE "\r\n" "\n" l_Output "${l_Output}")
if(NOT l_Output STREQUAL "pxitrig demo: the trigger manager on a simulated PXI system\n")
    message(FATAL_ERROR "first line of the demo: '${l_Output}'")
endif()
if(NOT l_Results STREQUAL "0;0")
    message(FATAL_ERROR "exit statuses of pxitrig and head: ${l_Results}\n${l_Errors}")
endif()
if(NOT l_Errors STREQUAL "")
    message(FATAL_ERROR "the tool wrote to the error stream:\n${l_Errors}")
endif()
# The Windows build under Wine takes its temporary folder from the prefix,
# not from TMPDIR.
if(NOT EMULATOR)
    file(GLOB l_Left ${l_Temp}/*)
    if(l_Left)
        message(FATAL_ERROR "left behind in the temporary folder: ${l_Left}")
    endif()
endif()
