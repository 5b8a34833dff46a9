# 'bash qor.sh demo' builds only what the demo runs and says what it does: a
# copy of qor.sh runs with a stand-in cmake (first on PATH) that records its
# arguments, and a stand-in pxitrig in the copy's build folder. The build
# must name the target pxitrig (which depends on the library and the
# stand-ins) and nothing else is built; each step is announced.
#   cmake -DSOURCE=tree -DWORK=folder -P CheckQorShDemo.cmake
cmake_minimum_required(VERSION 3.25)

find_program(l_Bash bash REQUIRED)
set(l_Tree ${WORK}/tree)
set(l_Log ${WORK}/cmake-calls.txt)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${l_Tree}/build/linux/bin ${WORK}/fakebin)
file(COPY ${SOURCE}/qor.sh DESTINATION ${l_Tree})
file(WRITE ${WORK}/fakebin/cmake "#!/bin/sh\necho \"$*\" >> '${l_Log}'\n")
file(WRITE ${l_Tree}/build/linux/bin/pxitrig "#!/bin/sh\necho \"pxitrig ran: $*\"\n")
file(CHMOD ${WORK}/fakebin/cmake ${l_Tree}/build/linux/bin/pxitrig
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/fakebin:$ENV{PATH}" ${l_Bash} ${l_Tree}/qor.sh demo
    OUTPUT_VARIABLE l_Output ERROR_VARIABLE l_Said RESULT_VARIABLE l_Exit TIMEOUT 60)
if(NOT l_Exit EQUAL 0)
    message(FATAL_ERROR "qor.sh demo: ${l_Exit}\n${l_Output}${l_Said}")
endif()
if(NOT l_Output STREQUAL "pxitrig ran: demo\n")
    message(FATAL_ERROR "qor.sh demo did not run the demo alone on its standard output:\n${l_Output}")
endif()
file(STRINGS ${l_Log} l_Calls)
set(l_Builds "")
foreach(l_Call IN LISTS l_Calls)
    if(l_Call MATCHES "--build")
        list(APPEND l_Builds "${l_Call}")
    endif()
endforeach()
list(LENGTH l_Builds l_Count)
if(NOT l_Count EQUAL 1 OR NOT l_Builds MATCHES "--build ${l_Tree}/build/linux .*--target pxitrig$")
    message(FATAL_ERROR "qor.sh demo should build the target pxitrig alone; cmake was called:\n${l_Calls}")
endif()
foreach(l_Wanted "configuring the Linux build" "building the library, the stand-ins and pxitrig"
                 "the tests and benchmarks are not built" "running build/linux/bin/pxitrig demo")
    string(FIND "${l_Said}" "${l_Wanted}" l_At)
    if(l_At LESS 0)
        message(FATAL_ERROR "qor.sh demo did not say '${l_Wanted}':\n${l_Said}")
    endif()
endforeach()
