# Installs a Windows module stripped, with its debug information beside it as
# a separate file NAME.debug that the stripped module names through its
# .gnu_debuglink section (so gdb and addr2line read a crash from a
# controller with the two files side by side).
#   qor_install_split_debug(FILE <generator expression of the built file>
#                           DESTINATION <folder below the prefix>
#                           COMPONENT <component> [EXCLUDE_FROM_ALL])
# The module itself is installed by the caller's own install() rule, which
# must come first in the same component.
function(qor_install_split_debug)
    cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "FILE;DESTINATION;COMPONENT" "" ${ARGN})
    if(NOT CMAKE_OBJCOPY)
        message(FATAL_ERROR "qor_install_split_debug needs CMAKE_OBJCOPY")
    endif()
    set(l_Exclude)
    if(ARG_EXCLUDE_FROM_ALL)
        set(l_Exclude EXCLUDE_FROM_ALL)
    endif()
    install(CODE "
        get_filename_component(l_Name \"${ARG_FILE}\" NAME)
        set(l_Installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/\${l_Name}\")
        execute_process(COMMAND \"${CMAKE_COMMAND}\" -DOBJCOPY=${CMAKE_OBJCOPY} -DMODULE=\${l_Installed}
                                -P \"${PROJECT_SOURCE_DIR}/cmake/SplitDebugFile.cmake\"
                        RESULT_VARIABLE l_Result)
        if(NOT l_Result EQUAL 0)
            message(FATAL_ERROR \"splitting the debug information of \${l_Installed} failed\")
        endif()
        " COMPONENT ${ARG_COMPONENT} ${l_Exclude})
endfunction()
