# Checks the manual page against the tool: groff formats it without a warning,
# every line of `pxitrig --help` and of each `pxitrig COMMAND --help` appears
# in the formatted text (white space aside), the page has the sections a
# manual page has, names every variable of the environment the tool and the
# library read and the documents by their installed path; and the README's
# usage line is the tool's.
#   cmake -DPAGE=pxitrig.1 -DTOOL=pxitrig -DREADME=README.md -DDOCDIR=/usr/share/doc/qorpxitrm
#         -P CheckManPage.cmake
find_program(l_Groff groff REQUIRED)
# One very long line per paragraph: no line breaks, so no hyphenation.
execute_process(COMMAND ${l_Groff} -man -Tascii -ww -rLL=4000n -P-c -P-b -P-u ${PAGE}
    OUTPUT_VARIABLE l_Page ERROR_VARIABLE l_Warnings RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0 OR NOT l_Warnings STREQUAL "")
    message(FATAL_ERROR "groff: ${l_Result}\n${l_Warnings}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " l_Page "${l_Page}")

function(check_help a_Text a_What)
    string(REPLACE ";" "\\;" a_Text "${a_Text}")
    string(REPLACE "\n" ";" l_Lines "${a_Text}")
    foreach(l_Line IN LISTS l_Lines)
        string(REGEX REPLACE "^usage: " "" l_Line "${l_Line}")
        string(REGEX REPLACE "[ \t\r]+" " " l_Line "${l_Line}")
        string(STRIP "${l_Line}" l_Line)
        # Section headings ("commands:", "global options (...):") are set in
        # capitals on the page.
        if(l_Line STREQUAL "" OR l_Line MATCHES "^[a-z][a-z ()]*:$")
            continue()
        endif()
        string(FIND "${l_Page}" "${l_Line}" l_At)
        if(l_At LESS 0)
            message(SEND_ERROR "${a_What}: the manual page lacks the line\n  ${l_Line}")
        endif()
    endforeach()
endfunction()

execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE l_General RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "${TOOL} --help: ${l_Result}")
endif()
check_help("${l_General}" "pxitrig --help")

# The commands: the first word of each line of the list after "commands:".
string(REGEX MATCH "\ncommands:\n(  [^\n]*\n)+" l_List "${l_General}")
string(REGEX MATCHALL "\n  [a-z]+" l_Names "${l_List}")
list(LENGTH l_Names l_Count)
if(l_Count LESS 5)
    message(FATAL_ERROR "no command list in pxitrig --help")
endif()
foreach(l_Name IN LISTS l_Names)
    string(STRIP "${l_Name}" l_Name)
    execute_process(COMMAND ${TOOL} ${l_Name} --help OUTPUT_VARIABLE l_Help RESULT_VARIABLE l_Result)
    if(NOT l_Result EQUAL 0)
        message(FATAL_ERROR "${TOOL} ${l_Name} --help: ${l_Result}")
    endif()
    check_help("${l_Help}" "pxitrig ${l_Name} --help")
endforeach()
message(STATUS "pxitrig.1 carries the help of pxitrig and of its ${l_Count} commands")

foreach(l_Wanted
        "EXIT STATUS" "ENVIRONMENT" "FILES" "EXAMPLES" "SEE ALSO"
        "QOR_RT_ROOT" "QOR_SIM_SYSTEM" "QORPXITRM_LOG" "LD_LIBRARY_PATH" "TMPDIR"
        "pxitriggers.json" "pxitriggers.lock" "/qor-rt/system/pxi/chassis/"
        "${DOCDIR}/pxitrig.md" "${DOCDIR}/json-output.md" "${DOCDIR}/api.md")
    string(FIND "${l_Page}" "${l_Wanted}" l_At)
    if(l_At LESS 0)
        message(SEND_ERROR "the manual page lacks ${l_Wanted}")
    endif()
endforeach()

# The README's usage line is the one pxitrig --help prints.
string(REGEX MATCH "usage: ([^\n]*)" l_Usage "${l_General}")
set(l_Usage "${CMAKE_MATCH_1}")
file(STRINGS ${README} l_ReadmeUsage REGEX "^pxitrig \\[")
if(NOT l_ReadmeUsage STREQUAL l_Usage)
    message(SEND_ERROR "the README's usage line\n  ${l_ReadmeUsage}\nis not the tool's\n  ${l_Usage}")
endif()
