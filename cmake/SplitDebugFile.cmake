# Moves the debug information and the symbol table of one module into
# MODULE.debug beside it, strips the module and links it to that file.
#   cmake -DOBJCOPY=<objcopy> -DMODULE=<file> -P SplitDebugFile.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${MODULE}")
    message(FATAL_ERROR "module not found: ${MODULE}")
endif()
get_filename_component(l_Folder "${MODULE}" DIRECTORY)
get_filename_component(l_Name "${MODULE}" NAME)
set(l_Debug "${l_Name}.debug")
# Installing again over a stripped module keeps the debug file made from the
# unstripped one: a fresh copy of the module always comes first.
execute_process(COMMAND ${OBJCOPY} --only-keep-debug "${l_Name}" "${l_Debug}"
    WORKING_DIRECTORY "${l_Folder}" RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} --only-keep-debug ${MODULE} failed: ${l_Result}")
endif()
# The link records the debug file's name (no folder) and its checksum.
execute_process(COMMAND ${OBJCOPY} --strip-all "--add-gnu-debuglink=${l_Debug}" "${l_Name}"
    WORKING_DIRECTORY "${l_Folder}" RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} --strip-all ${MODULE} failed: ${l_Result}")
endif()
# Data for a debugger, never run or loaded.
file(CHMOD "${l_Folder}/${l_Debug}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Stripped: ${MODULE} (debug information in ${l_Debug})")
