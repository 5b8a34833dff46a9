# Run by CPack after it has written the Windows zip. CPack writes a folder
# entry once per component that installs into it; the zip is written again
# from its unpacked tree, so that each folder is listed once, and the debug
# files (NAME.debug beside each module) go to a second zip of symbols
# beside it, under the same top folder: the shipped zip is what runs, and
# the symbols zip unpacked into the same place puts each debug file beside
# its module.
if(NOT CPACK_PACKAGE_DIRECTORY)
    message(FATAL_ERROR "CPack names no package folder (CPACK_PACKAGE_DIRECTORY)")
endif()
foreach(l_Zip IN LISTS CPACK_PACKAGE_FILES)
    if(NOT l_Zip MATCHES "^(.*)/([^/]+)\\.zip$")
        continue()
    endif()
    set(l_Folder ${CMAKE_MATCH_1})
    set(l_Top ${CMAKE_MATCH_2})
    set(l_Work ${l_Folder}/complete-${l_Top})
    # CPack copies the zip from its staging folder to the package folder
    # afterwards; the symbols zip is written there itself.
    set(l_Symbols ${CPACK_PACKAGE_DIRECTORY}/${l_Top}-symbols.zip)
    file(REMOVE_RECURSE ${l_Work})
    file(MAKE_DIRECTORY ${l_Work}/modules ${l_Work}/symbols)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${l_Zip} WORKING_DIRECTORY ${l_Work}/modules
        COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_DIRECTORY ${l_Work}/modules/${l_Top})
        message(FATAL_ERROR "${l_Zip} has no top folder ${l_Top}")
    endif()
    file(GLOB_RECURSE l_DebugFiles RELATIVE ${l_Work}/modules ${l_Work}/modules/*.debug)
    if(NOT l_DebugFiles)
        message(FATAL_ERROR "${l_Zip} holds no debug file")
    endif()
    foreach(l_File IN LISTS l_DebugFiles)
        get_filename_component(l_Parent ${l_Work}/symbols/${l_File} DIRECTORY)
        file(MAKE_DIRECTORY ${l_Parent})
        file(RENAME ${l_Work}/modules/${l_File} ${l_Work}/symbols/${l_File})
    endforeach()
    file(REMOVE ${l_Zip} ${l_Symbols})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${l_Zip} --format=zip ${l_Top}
        WORKING_DIRECTORY ${l_Work}/modules COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${l_Symbols} --format=zip ${l_Top}
        WORKING_DIRECTORY ${l_Work}/symbols COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${l_Work})
    list(LENGTH l_DebugFiles l_Count)
    message(STATUS "${l_Top}.zip: each folder once; its ${l_Count} debug files in ${l_Top}-symbols.zip")
endforeach()
