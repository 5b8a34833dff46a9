# A person at a terminal sees the wait for a busy chassis as one line that
# fits the terminal's 80 columns and shows the time waited and the expected
# end, replaced at the end by how long it took: the
# tool runs under script(1), which gives it a terminal, on a controller disk
# whose other-vendor chassis has stored settings, with the library's twin
# whose clock runs ten times faster.
#   cmake -DTOOL=pxitrig -DQUICKCLOCK=twin -DWORK=folder -P RunTerminalWait.cmake
cmake_minimum_required(VERSION 3.25)

find_program(l_Script script REQUIRED)
set(l_Root ${WORK}/root)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} --sim vendor-chassis.json --root ${l_Root} --library ${QUICKCLOCK}
                        reserve 1 2.3 --label dave --persistent
    OUTPUT_VARIABLE l_Output ERROR_VARIABLE l_Output RESULT_VARIABLE l_Exit TIMEOUT 60)
if(NOT l_Exit EQUAL 0)
    message(FATAL_ERROR "storing a reservation: ${l_Exit}\n${l_Output}")
endif()
# The terminal of script(1) tells no width of its own: 80 columns, as a
# console has.
execute_process(COMMAND ${l_Script} -qec "stty cols 80; '${TOOL}' --root '${l_Root}' --library '${QUICKCLOCK}' show 1" /dev/null
    OUTPUT_VARIABLE l_Output ERROR_VARIABLE l_Output RESULT_VARIABLE l_Exit TIMEOUT 60)
if(NOT l_Exit EQUAL 0)
    message(FATAL_ERROR "show on a terminal: ${l_Exit}\n${l_Output}")
endif()
foreach(l_Wanted
        "\rpxitrig: chassis 1 is busy; waited 0:0[0-9], expected to end in 0:[0-3][0-9]"
        "\rpxitrig: note: chassis 1 was busy for [0-9]+ s: its background task has finished\r?\n"
        "\\*dave")
    if(NOT l_Output MATCHES "${l_Wanted}")
        message(FATAL_ERROR "the terminal did not show '${l_Wanted}':\n${l_Output}")
    endif()
endforeach()
# The plain note for pipes and files is not shown on a terminal.
if(l_Output MATCHES "waiting for it")
    message(FATAL_ERROR "the terminal got the note meant for a pipe:\n${l_Output}")
endif()
# Every redraw of the line fits the 80 columns (a longer one wraps and fills
# the screen with copies).
string(REPLACE "\r" "\n" l_Redraws "${l_Output}")
string(REPLACE "\n" ";" l_Redraws "${l_Redraws}")
foreach(l_Redraw IN LISTS l_Redraws)
    string(LENGTH "${l_Redraw}" l_Length)
    if(l_Redraw MATCHES "^pxitrig: chassis 1 is busy;" AND l_Length GREATER 79)
        message(FATAL_ERROR "the countdown line has ${l_Length} columns:\n${l_Redraw}")
    endif()
endforeach()
