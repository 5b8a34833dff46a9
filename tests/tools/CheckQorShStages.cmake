# 'bash qor.sh' tells the user what it does and ends with a verdict: --help
# prints the commands and exits 0, an unknown command exits 2, and a run of
# stages (here 'qor.sh fuzz', with a stand-in cmake and fuzz runner in a
# copy of the tree) keeps the build's output in the stage's log, shows the
# stage's summary, and ends with one line that says whether everything
# passed and which stage failed, with an exit status to match.
#   cmake -DSOURCE=tree -DWORK=folder -P CheckQorShStages.cmake
cmake_minimum_required(VERSION 3.25)

find_program(l_Bash bash REQUIRED)
set(l_Tree ${WORK}/tree)

execute_process(COMMAND ${l_Bash} ${SOURCE}/qor.sh --help
    OUTPUT_VARIABLE l_Help ERROR_VARIABLE l_Errors RESULT_VARIABLE l_Exit TIMEOUT 30)
if(NOT l_Exit EQUAL 0)
    message(FATAL_ERROR "qor.sh --help exited with ${l_Exit}:\n${l_Help}${l_Errors}")
endif()
foreach(l_Command "qor.sh demo" "qor.sh test" "qor.sh install PREFIX" "qor.sh bench" "qor.sh fuzz" "qor.sh setup")
    string(FIND "${l_Help}" "${l_Command}" l_At)
    if(l_At LESS 0)
        message(FATAL_ERROR "qor.sh --help does not list '${l_Command}':\n${l_Help}")
    endif()
endforeach()
execute_process(COMMAND ${l_Bash} ${SOURCE}/qor.sh no-such-command
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE l_Exit TIMEOUT 30)
if(NOT l_Exit EQUAL 2)
    message(FATAL_ERROR "qor.sh no-such-command exited with ${l_Exit}, not 2")
endif()

# case: cmake's exit status, the fuzz runner's exit status, the exit status
# of qor.sh, a line its output must hold, a line it must not hold.
set(l_Cases
    "passes|0|0|0|qor.sh fuzz: PASSED: all 2 stages (setup fuzz)|fuzz ini: 10 runs in 1 seconds"
    "build-fails|1|0|1|qor.sh fuzz: FAILED: stage fuzz failed|"
    "finding|0|1|1|qor.sh fuzz: FAILED: stage fuzz failed|")
foreach(l_Case IN LISTS l_Cases)
    string(REPLACE "|" ";" l_Fields "${l_Case}")
    list(GET l_Fields 0 l_Name)
    list(GET l_Fields 1 l_CmakeExit)
    list(GET l_Fields 2 l_FuzzExit)
    list(GET l_Fields 3 l_WantedExit)
    list(GET l_Fields 4 l_Verdict)
    list(GET l_Fields 5 l_Summary)
    set(l_Work ${WORK}/${l_Name})
    file(REMOVE_RECURSE ${l_Work})
    file(MAKE_DIRECTORY ${l_Work}/tree/tests/fuzz ${l_Work}/fakebin)
    file(COPY ${SOURCE}/qor.sh DESTINATION ${l_Work}/tree)
    file(WRITE ${l_Work}/fakebin/cmake "#!/bin/sh\necho 'NOISE of cmake'\nexit ${l_CmakeExit}\n")
    file(WRITE ${l_Work}/tree/tests/fuzz/runFuzzers.sh
        "echo 'NOISE of the fuzzers'\necho 'fuzz ini: 10 runs in 1 seconds'\nexit ${l_FuzzExit}\n")
    file(CHMOD ${l_Work}/fakebin/cmake PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${l_Work}/fakebin:$ENV{PATH}" --unset=QOR_BUILD_DIR
            ${l_Bash} ${l_Work}/tree/qor.sh fuzz 1
        OUTPUT_VARIABLE l_Output ERROR_VARIABLE l_Errors RESULT_VARIABLE l_Exit TIMEOUT 60)
    string(APPEND l_Output "${l_Errors}")
    if(NOT l_Exit EQUAL l_WantedExit)
        message(FATAL_ERROR "${l_Name}: qor.sh fuzz exited with ${l_Exit}, not ${l_WantedExit}:\n${l_Output}")
    endif()
    string(REGEX MATCH "[^\n]*\n?$" l_Last "${l_Output}")
    string(STRIP "${l_Last}" l_Last)
    string(FIND "${l_Last}" "${l_Verdict}" l_At)
    if(NOT l_At EQUAL 0)
        message(FATAL_ERROR "${l_Name}: the last line is not '${l_Verdict}...':\n${l_Output}")
    endif()
    if(l_Summary)
        string(FIND "${l_Output}" "${l_Summary}" l_At)
        if(l_At LESS 0)
            message(FATAL_ERROR "${l_Name}: the stage's summary '${l_Summary}' is not shown:\n${l_Output}")
        endif()
    endif()
    # The build's noise stays in the log, unless the stage failed (then its
    # end is shown).
    string(FIND "${l_Output}" "NOISE" l_At)
    if(l_WantedExit EQUAL 0 AND NOT l_At LESS 0)
        message(FATAL_ERROR "${l_Name}: the build's output reached the console:\n${l_Output}")
    endif()
    file(READ ${l_Work}/tree/build/log/fuzz.log l_Log)
    string(FIND "${l_Log}" "NOISE" l_At)
    if(l_At LESS 0)
        message(FATAL_ERROR "${l_Name}: build/log/fuzz.log lacks the stage's output:\n${l_Log}")
    endif()
    string(FIND "${l_Output}" "build/log/fuzz.log" l_At)
    if(l_At LESS 0)
        message(FATAL_ERROR "${l_Name}: the log file is not named:\n${l_Output}")
    endif()
endforeach()
message(STATUS "qor.sh: --help, an unknown command and each run of stages behave as the user is told")
