# What `cmake --install` puts on a machine, the package files that let other
# projects find the library (CMake and pkg-config), and the CPack packages:
# Debian packages of the Linux build and a zip of the Windows build.
#
# Components:
#   library      the shared library itself (on Windows the DLL)
#   development  the public header, the .so link (on Windows the import
#                library), the CMake package configuration and qorpxitrm.pc
#   tool         pxitrig, its manual page and its bash completion
#   docs         README and the pages of docs/, examples/consumer
#   sim          the stand-ins of every outside library and the example
#                systems; not installed by a plain `cmake --install`, only
#                with `--component sim`. Both package sets carry it, so that
#                `pxitrig demo` runs from them.

# Debian's layout for every prefix: the library, and the stand-ins, which
# are libraries of this architecture too, in the multiarch folder
# lib/<triplet> (lib/x86_64-linux-gnu), as the packages need it and as the
# loader searches it below /usr and /usr/local. A folder of the user's own
# choice (other than GNUInstallDirs' plain default "lib") is kept.
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE AND (NOT CMAKE_INSTALL_LIBDIR OR CMAKE_INSTALL_LIBDIR STREQUAL "lib"))
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib/<multiarch>)" FORCE)
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/SplitDebug.cmake)

set(QORPXITRM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qorpxitrm)
set(QORPXITRM_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The stand-ins keep their real file names (qorqpxi.dll, ...), so they live
# in a folder of their own rather than beside the library.
set(QORPXITRM_INSTALL_SIMDIR ${CMAKE_INSTALL_LIBDIR}/qorpxitrm/sim)
set(QORPXITRM_INSTALL_EXAMPLESDIR ${CMAKE_INSTALL_DATADIR}/qorpxitrm/examples)

# Where the installed tool finds the library, the stand-ins and the example
# systems, relative to its own folder (the installation can be moved).
file(RELATIVE_PATH QORPXITRM_BIN_TO_LIBRARY /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH QORPXITRM_BIN_TO_SIM /${CMAKE_INSTALL_BINDIR} /${QORPXITRM_INSTALL_SIMDIR})
file(RELATIVE_PATH QORPXITRM_BIN_TO_EXAMPLES /${CMAKE_INSTALL_BINDIR} /${QORPXITRM_INSTALL_EXAMPLESDIR})
if(WIN32)
    # A DLL is installed beside the programs that load it.
    set(QORPXITRM_BIN_TO_LIBRARY .)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/qorpxitrmInstallDirs.h.in
    ${CMAKE_BINARY_DIR}/generated/qorpxitrmInstallDirs.h @ONLY)

# --- library ---------------------------------------------------------------

target_include_directories(qorpxitrm INTERFACE
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS qorpxitrm EXPORT qorpxitrmTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
            NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(WIN32)
    # The zip ships every module stripped, its debug information beside it.
    qor_install_split_debug(FILE $<TARGET_FILE:qorpxitrm> DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/include/qorpxitrm.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

install(EXPORT qorpxitrmTargets
    NAMESPACE qorpxitrm::
    DESTINATION ${QORPXITRM_INSTALL_CMAKEDIR}
    COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qorpxitrmConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/qorpxitrmConfig.cmake
    INSTALL_DESTINATION ${QORPXITRM_INSTALL_CMAKEDIR}
    PATH_VARS QORPXITRM_INSTALL_SIMDIR QORPXITRM_INSTALL_EXAMPLESDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/qorpxitrmConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
        ${CMAKE_BINARY_DIR}/package/qorpxitrmConfig.cmake
        ${CMAKE_BINARY_DIR}/package/qorpxitrmConfigVersion.cmake
    DESTINATION ${QORPXITRM_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config: relocatable, the prefix found from the file's own folder.
file(RELATIVE_PATH QORPXITRM_PC_TO_PREFIX /${QORPXITRM_INSTALL_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" QORPXITRM_PC_TO_PREFIX "${QORPXITRM_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/qorpxitrm.pc.in ${CMAKE_BINARY_DIR}/package/qorpxitrm.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/qorpxitrm.pc
    DESTINATION ${QORPXITRM_INSTALL_PKGCONFIGDIR} COMPONENT development)

# --- tool --------------------------------------------------------------------

if(TARGET pxitrig)
    install(TARGETS pxitrig RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    if(WIN32)
        qor_install_split_debug(FILE $<TARGET_FILE:pxitrig> DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    endif()
    target_include_directories(pxitrig PRIVATE ${CMAKE_BINARY_DIR}/generated)
    if(NOT WIN32)
        # Where bash-completion looks for a command's completion.
        install(FILES ${CMAKE_SOURCE_DIR}/tools/pxitrig/pxitrig.bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pxitrig COMPONENT tool)
    endif()
endif()
# The manual page is written from the tool's own help texts at build time
# (tools/pxitrig/man/); QORPXITRM_MANPAGES lists the generated pages.
if(TARGET pxitrig)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/pxitrig/man ${CMAKE_BINARY_DIR}/tools/pxitrig/man)
endif()
# On Linux the pages are installed compressed with gzip's best compression
# and without a name or time stamp in the header, so the same page gives the
# same bytes, as Debian installs manual pages.
get_property(l_ManPages GLOBAL PROPERTY QORPXITRM_MANPAGES)
foreach(l_Page IN LISTS l_ManPages)
    get_filename_component(l_Name ${l_Page} NAME)
    string(REGEX MATCH "[0-9]$" l_Section ${l_Name})
    # Windows has no manual pages: the zip carries none (pxitrig --help and
    # docs/pxitrig.md tell the same).
    if(NOT WIN32)
        find_program(QORPXITRM_GZIP gzip REQUIRED)
        add_custom_command(OUTPUT ${l_Page}.gz
            COMMAND ${QORPXITRM_GZIP} -9 -n -f -k ${l_Page}
            DEPENDS ${l_Page}
            COMMENT "Compressing the manual page ${l_Name}")
        add_custom_target(${l_Name}_gz ALL DEPENDS ${l_Page}.gz)
        add_dependencies(${l_Name}_gz pxitrig_man)
        install(FILES ${l_Page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${l_Section} COMPONENT tool)
    endif()
endforeach()

# --- docs --------------------------------------------------------------------

install(FILES
        ${CMAKE_SOURCE_DIR}/README.md
        ${CMAKE_SOURCE_DIR}/docs/getting-started.md
        ${CMAKE_SOURCE_DIR}/docs/first-route.svg
        ${CMAKE_SOURCE_DIR}/docs/api.md
        ${CMAKE_SOURCE_DIR}/docs/json-output.md
        ${CMAKE_SOURCE_DIR}/docs/persistent-settings.md
        ${CMAKE_SOURCE_DIR}/docs/simulated-system.md
        ${CMAKE_SOURCE_DIR}/docs/pxitrig.md
        ${CMAKE_SOURCE_DIR}/docs/windows.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)
# The zip's top folder holds the licence and a short README.txt (Debian
# packages carry the licence in their copyright file).
if(WIN32)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt ${CMAKE_BINARY_DIR}/package/README.txt @ONLY)
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION . COMPONENT docs)
endif()

# --- sim (optional) ------------------------------------------------------------

get_property(l_StandIns GLOBAL PROPERTY QORPXITRM_STANDINS)
foreach(l_StandIn IN LISTS l_StandIns)
    # Loaded as libraries, never run: no execute permission.
    install(FILES $<TARGET_FILE:${l_StandIn}>
        DESTINATION ${QORPXITRM_INSTALL_SIMDIR} COMPONENT sim EXCLUDE_FROM_ALL)
    if(WIN32)
        qor_install_split_debug(FILE $<TARGET_FILE:${l_StandIn}> DESTINATION ${QORPXITRM_INSTALL_SIMDIR}
            COMPONENT sim EXCLUDE_FROM_ALL)
    endif()
endforeach()
# The example systems: every JSON file of examples/ (the demo's among them).
file(GLOB l_Examples CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.json)
install(FILES ${l_Examples}
    DESTINATION ${QORPXITRM_INSTALL_EXAMPLESDIR} COMPONENT sim EXCLUDE_FROM_ALL)
# The same files in the same place relative to the build's module folder, so
# that the tool finds them from its own location in both layouts.
get_filename_component(l_BuildExamples ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${QORPXITRM_BIN_TO_EXAMPLES} ABSOLUTE)
set(l_Copies)
foreach(l_Example IN LISTS l_Examples)
    get_filename_component(l_Name ${l_Example} NAME)
    add_custom_command(OUTPUT ${l_BuildExamples}/${l_Name}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${l_Example} ${l_BuildExamples}/${l_Name}
        DEPENDS ${l_Example})
    list(APPEND l_Copies ${l_BuildExamples}/${l_Name})
endforeach()
add_custom_target(qorpxitrm_build_examples ALL DEPENDS ${l_Copies})
if(TARGET pxitrig)
    add_dependencies(pxitrig qorpxitrm_build_examples)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/consumer/
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/consumer COMPONENT docs)

# --- python (Linux) -------------------------------------------------------------

# The Python package (python/CMakeLists.txt): built into BUILD/python, installed
# with the component python below lib/python3/dist-packages.
if(NOT WIN32 AND EXISTS ${CMAKE_SOURCE_DIR}/python/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/python ${CMAKE_BINARY_DIR}/python)
endif()

# --- CPack ---------------------------------------------------------------------

# Packages are made from a finished build (qor.sh builds first): neither the
# install target nor CPack builds everything again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME qorpxitrm)
set(CPACK_PACKAGE_VENDOR "Qor")
set(CPACK_PACKAGE_CONTACT "Qor PXI software <pxi-software@qor.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_COMPONENTS_ALL library development tool docs sim)
set(CPACK_STRIP_FILES OFF)

if(WIN32)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trigger manager of a PXI controller")
    set(CPACK_PACKAGE_DESCRIPTION
        "qorpxitrm owns the trigger buses of the PXI and PXI Express chassis attached to a controller: \
clients open a chassis, reserve trigger lines, route lines between trigger-bus segments, read \
line information and clear what they hold. The package also carries the pxitrig tool, the \
stand-ins of the outside libraries and example systems for a simulated PXI system.")
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_PACKAGE_FILE_NAME qorpxitrm-${PROJECT_VERSION}-win32)
    set(CPACK_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/CompleteZip.cmake)
else()
    # Debian packages split as the distribution splits a library: each
    # package is one CPack component group and carries the components named
    # for it. Every package gets its copyright file and changelog in
    # /usr/share/doc/PACKAGE and a PACKAGE-dbgsym package (.ddeb) with the
    # debug information split off its binaries, which are stripped.
    #
    # One more package is one more call: install its files with a component
    # of its own (python/ does: `install(FILES ... COMPONENT python)`; the
    # rule may come after this file), then add below, before include(CPack)
    # and under the condition with which that folder is added (for python/,
    # above: the target qorpxitrm_python exists),
    #   qorpxitrm_debian_package(python3-qorpxitrm COMPONENTS python
    #       SECTION python ARCHITECTURE all DEPENDS "libqorpxitrm4 ${l_Exact}, python3"
    #       SUMMARY "..." DESCRIPTION "...")
    # The call puts the component into the packages (CPACK_COMPONENTS_ALL),
    # gives the package its copyright file and changelog, and its dbgsym
    # package when it holds binaries. Then add the package and the files it
    # must hold to DEB_PACKAGES and deb_files in
    # tests/packaging/consumer_check.sh, which checks it and runs lintian.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    # Each package call below adds its components.
    set(CPACK_COMPONENTS_ALL)
    set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
    # Run-time dependencies from the ELF files themselves (dpkg-shlibdeps):
    # the library needs libc6 and libcjson1 (libstdc++ and libgcc are linked
    # in statically); the tool and the stand-ins add what they link.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # A shlibs file for every versioned shared library (libqorpxitrm.so.4), so
    # that programs built against it depend on libqorpxitrm4.
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/CompletePackages.cmake)

    # The changelog, compressed as Debian installs it (no name, no time
    # stamp: the same text gives the same bytes).
    set(l_Changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
    find_program(QORPXITRM_GZIP gzip REQUIRED)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
    execute_process(COMMAND ${QORPXITRM_GZIP} -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
        OUTPUT_FILE ${l_Changelog} RESULT_VARIABLE l_Result)
    if(NOT l_Result EQUAL 0)
        message(FATAL_ERROR "gzip of debian/changelog failed: ${l_Result}")
    endif()

    # qorpxitrm_debian_package(NAME COMPONENTS component... SECTION section
    #     SUMMARY text DESCRIPTION text [ARCHITECTURE arch] [DEPENDS list]
    #     [RECOMMENDS list] [PUBLIC_LIBRARY] [CONTROL_EXTRA file...])
    # PUBLIC_LIBRARY: the package puts a shared library in a folder of the
    # dynamic loader, so it activates the ldconfig trigger.
    function(qorpxitrm_debian_package a_Name)
        cmake_parse_arguments(PARSE_ARGV 1 a "PUBLIC_LIBRARY" "SECTION;SUMMARY;DESCRIPTION;ARCHITECTURE;DEPENDS;RECOMMENDS"
            "COMPONENTS;CONTROL_EXTRA")
        string(MAKE_C_IDENTIFIER ${a_Name} l_Group)
        string(TOUPPER ${l_Group} l_GROUP)
        set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${a_COMPONENTS} PARENT_SCOPE)
        foreach(l_Component IN LISTS a_COMPONENTS)
            string(TOUPPER ${l_Component} l_COMPONENT)
            set(CPACK_COMPONENT_${l_COMPONENT}_GROUP ${l_Group} PARENT_SCOPE)
        endforeach()
        list(GET a_COMPONENTS 0 l_First)
        install(FILES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${a_Name} COMPONENT ${l_First})
        set(l_Prefix CPACK_DEBIAN_${l_GROUP})
        set(${l_Prefix}_PACKAGE_NAME ${a_Name} PARENT_SCOPE)
        set(${l_Prefix}_PACKAGE_SECTION ${a_SECTION} PARENT_SCOPE)
        # The long description, its paragraphs separated by "\n.\n", in
        # lines of at most 72 characters.
        set(l_Long "")
        # A ";" of the text is a list separator to CMake: kept apart until the
        # lines are made.
        string(REPLACE ";" "<semicolon>" l_Text "${a_DESCRIPTION}")
        string(REPLACE "\n" ";" l_Paragraphs "${l_Text}")
        foreach(l_Paragraph IN LISTS l_Paragraphs)
            string(REPLACE " " ";" l_Words "${l_Paragraph}")
            set(l_Line "")
            foreach(l_Word IN LISTS l_Words)
                string(REPLACE "<semicolon>" "," l_Measured "${l_Line} ${l_Word}")
                string(LENGTH "${l_Measured}" l_Length)
                if(l_Line STREQUAL "")
                    set(l_Line "${l_Word}")
                elseif(l_Length GREATER 72)
                    string(APPEND l_Long "\n${l_Line}")
                    set(l_Line "${l_Word}")
                else()
                    string(APPEND l_Line " ${l_Word}")
                endif()
            endforeach()
            string(APPEND l_Long "\n${l_Line}")
        endforeach()
        string(REPLACE "<semicolon>" ";" l_Long "${l_Long}")
        set(${l_Prefix}_DESCRIPTION "${a_SUMMARY}${l_Long}" PARENT_SCOPE)
        if(a_ARCHITECTURE)
            set(${l_Prefix}_PACKAGE_ARCHITECTURE ${a_ARCHITECTURE} PARENT_SCOPE)
        endif()
        if(a_DEPENDS)
            set(${l_Prefix}_PACKAGE_DEPENDS "${a_DEPENDS}" PARENT_SCOPE)
        endif()
        if(a_RECOMMENDS)
            set(${l_Prefix}_PACKAGE_RECOMMENDS "${a_RECOMMENDS}" PARENT_SCOPE)
        endif()
        if(a_PUBLIC_LIBRARY)
            list(APPEND a_CONTROL_EXTRA ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/triggers)
        endif()
        if(a_CONTROL_EXTRA)
            set(${l_Prefix}_PACKAGE_CONTROL_EXTRA "${a_CONTROL_EXTRA}" PARENT_SCOPE)
        endif()
    endfunction()

    set(l_Exact "(= ${PROJECT_VERSION})")
    # The symbols file names the version that brought each export, so that a
    # program depends on the oldest libqorpxitrm4 that has what it calls; one
    # more export is one more line, with the version that adds it.
    qorpxitrm_debian_package(libqorpxitrm4 COMPONENTS library SECTION libs PUBLIC_LIBRARY
        CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/libqorpxitrm4/symbols
        SUMMARY "trigger manager of a PXI controller - shared library"
        DESCRIPTION "qorpxitrm owns the trigger buses of the PXI and PXI Express chassis \
attached to a controller: clients open a chassis, reserve trigger lines, route lines \
between trigger-bus segments, read line information and clear what they hold; \
requests can be stored and made again at every start.\n.\n\
This package contains the shared library.")
    qorpxitrm_debian_package(libqorpxitrm-dev COMPONENTS development docs SECTION libdevel
        DEPENDS "libqorpxitrm4 ${l_Exact}"
        SUMMARY "trigger manager of a PXI controller - development files"
        DESCRIPTION "qorpxitrm owns the trigger buses of the PXI and PXI Express chassis \
attached to a controller.\n.\n\
This package contains the C header qorpxitrm.h, the link to the shared library, \
the CMake package configuration (find_package(qorpxitrm)), the pkg-config file \
qorpxitrm.pc, the API reference and an example client.")
    qorpxitrm_debian_package(pxitrig COMPONENTS tool SECTION utils
        DEPENDS "libqorpxitrm4 ${l_Exact}" RECOMMENDS "qorpxitrm-sim ${l_Exact}"
        SUMMARY "command-line tool for the trigger lines of PXI chassis"
        DESCRIPTION "pxitrig shows who holds which trigger line of a PXI chassis and what \
drives it, makes and removes reservations and routes, stored ones included, and runs \
scripts of such requests through the qorpxitrm trigger manager. With the simulated \
system of qorpxitrm-sim it runs without PXI hardware (pxitrig demo).")
    qorpxitrm_debian_package(qorpxitrm-sim COMPONENTS sim SECTION devel
        SUMMARY "simulated PXI system for the qorpxitrm trigger manager"
        DESCRIPTION "Stand-ins of the outside libraries that the qorpxitrm trigger manager \
uses (PXI query library, trigger router drivers, other vendors' trigger managers, PCI \
bridge library, real-time executive), driven by one system description file, and \
example systems. Programs and tests run on them without PXI hardware; pxitrig demo \
needs them.")
    if(TARGET qorpxitrm_python)
        qorpxitrm_debian_package(python3-qorpxitrm COMPONENTS python SECTION python ARCHITECTURE all
            DEPENDS "libqorpxitrm4 ${l_Exact}, python3 (>= 3.9)" RECOMMENDS "qorpxitrm-sim ${l_Exact}"
            CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/python3-qorpxitrm/postinst
                          ${CMAKE_SOURCE_DIR}/cmake/debian/python3-qorpxitrm/prerm
            SUMMARY "trigger manager of a PXI controller - Python package"
            DESCRIPTION "qorpxitrm owns the trigger buses of the PXI and PXI Express chassis \
attached to a controller.\n.\n\
This package contains the Python package qorpxitrm, pure Python over ctypes: a \
service and chassis handles as context managers, reservations, routes and line \
information with lines written as 2.0 (bus 2, line 0), result codes as exceptions named as in \
the C header, and a simulated PXI system on a private controller disk (with \
qorpxitrm-sim).")
    endif()
endif()
include(CPack)
