# The library's exported calls, read from the QORPXITRM_EXPORTS list of the
# public header, and the export files and checks made from them.

# Sets <a_Var> to the names of QORPXITRM_EXPORTS in <a_Header>, in order.
# Fails when the list is missing or does not name exactly the calls the
# header declares with QORPXITRM_CALL, so that the list cannot drift from
# the prototypes.
function(qor_read_exports a_Header a_Var)
    file(READ "${a_Header}" l_Text)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        # A list read while configuring is read again when the header changes.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${a_Header}")
    endif()
    # Comments may mention calls; only code counts.
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" l_Text "${l_Text}")
    if(NOT l_Text MATCHES "#define QORPXITRM_EXPORTS\\(X\\)(([^\n]*\\\\\n)*[^\n]*)")
        message(FATAL_ERROR "${a_Header}: no QORPXITRM_EXPORTS list")
    endif()
    string(REGEX MATCHALL "X\\([A-Za-z_][A-Za-z0-9_]*\\)" l_Entries "${CMAKE_MATCH_1}")
    set(l_Names)
    foreach(l_Entry IN LISTS l_Entries)
        string(REGEX REPLACE "^X\\((.*)\\)$" "\\1" l_Name "${l_Entry}")
        list(APPEND l_Names ${l_Name})
    endforeach()
    string(REGEX MATCHALL "QORPXITRM_CALL[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*\\(" l_Prototypes "${l_Text}")
    set(l_Declared)
    foreach(l_Prototype IN LISTS l_Prototypes)
        string(REGEX REPLACE "^QORPXITRM_CALL[ \t\r\n]+([A-Za-z0-9_]+).*$" "\\1" l_Name "${l_Prototype}")
        list(APPEND l_Declared ${l_Name})
    endforeach()
    if(NOT l_Names STREQUAL l_Declared)
        message(FATAL_ERROR "${a_Header}: QORPXITRM_EXPORTS (${l_Names}) differs from the declared calls "
                            "(${l_Declared})")
    endif()
    set(${a_Var} ${l_Names} PARENT_SCOPE)
endfunction()

# Writes the Windows module-definition file <a_Def> for the module
# <a_Module> and the Linux version script <a_Map>, both exporting <a_Names>
# and nothing else.
function(qor_write_export_files a_Module a_Def a_Map)
    set(l_Def "LIBRARY ${a_Module}\nEXPORTS\n")
    set(l_Map "{\n    global:\n")
    foreach(l_Name IN LISTS ARGN)
        string(APPEND l_Def "    ${l_Name}\n")
        string(APPEND l_Map "        ${l_Name};\n")
    endforeach()
    string(APPEND l_Map "    local:\n        *;\n};\n")
    # Rewritten only when the content changes, so that a rebuild relinks
    # only for a changed list.
    file(CONFIGURE OUTPUT "${a_Def}" CONTENT "${l_Def}" @ONLY)
    file(CONFIGURE OUTPUT "${a_Map}" CONTENT "${l_Map}" @ONLY)
endfunction()

# Adds the shared library <NAME>: the fifteen exports and the library's own
# allocation operators over the internals, plus <SOURCES>, exporting the
# header's calls and <EXTRA_EXPORTS> and nothing else. The export files are
# written at build time from the header. Used for the library and for its
# fault-simulation twin, so that both are linked the same way.
function(qor_add_export_library)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;EXTRA_EXPORTS" ${ARGN})
    set(l_Header ${PROJECT_SOURCE_DIR}/include/qorpxitrm.h)
    # Commas, since a list's semicolons do not survive a build command.
    string(REPLACE ";" "," l_Extra "${ARG_EXTRA_EXPORTS}")
    set(l_Def ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.def)
    set(l_Map ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.map)
    add_custom_command(OUTPUT ${l_Def} ${l_Map}
        COMMAND ${CMAKE_COMMAND} -DHEADER=${l_Header} -DMODULE=${ARG_NAME}.dll -DDEF=${l_Def} -DMAP=${l_Map}
                -DEXTRA=${l_Extra} -P ${PROJECT_SOURCE_DIR}/cmake/GenerateExports.cmake
        DEPENDS ${l_Header} ${PROJECT_SOURCE_DIR}/cmake/GenerateExports.cmake
                ${PROJECT_SOURCE_DIR}/cmake/ExportList.cmake
        COMMENT "Export files of ${ARG_NAME}"
        VERBATIM)
    add_custom_target(${ARG_NAME}_export_files DEPENDS ${l_Def} ${l_Map})

    add_library(${ARG_NAME} SHARED
        ${PROJECT_SOURCE_DIR}/qorapal/tGlobalAllocator.cpp
        ${PROJECT_SOURCE_DIR}/source/qorpxitrm.cpp
        ${QORPXITRM_KERNEL_IMPORTS}
        ${ARG_SOURCES})
    add_dependencies(${ARG_NAME} ${ARG_NAME}_export_files)
    target_compile_definitions(${ARG_NAME} PRIVATE QORPXITRM_COMPILE_LIBRARY)
    target_compile_options(${ARG_NAME} PRIVATE ${QORPXITRM_WARNINGS} ${QORPXITRM_SHIPPED_DEBUG})
    set_target_properties(${ARG_NAME} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${ARG_NAME} PRIVATE qorpxitrm_internal)
    if(WIN32)
        set_target_properties(${ARG_NAME} PROPERTIES PREFIX "" LINK_DEPENDS ${l_Def})
        target_link_options(${ARG_NAME} PRIVATE -static -static-libgcc -static-libstdc++ ${l_Def})
    else()
        set_target_properties(${ARG_NAME} PROPERTIES LINK_DEPENDS ${l_Map})
        target_link_options(${ARG_NAME} PRIVATE -static-libstdc++ -static-libgcc
            -Wl,--version-script=${l_Map} -Wl,--no-undefined)
    endif()
endfunction()
