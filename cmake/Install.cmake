# What `cmake --install` puts on a machine, the package files that let other
# projects find the library (CMake and pkg-config), and the CPack packages:
# a Debian package of the Linux build and a zip of the Windows build.
#
# Components:
#   library  the public header, the library (and its import library on
#            Windows), the CMake package configuration and qorpxitrm.pc
#   tool     pxitrig and its manual page
#   docs     README and the pages of docs/
#   sim      the stand-ins of every outside library and the example systems;
#            not installed by a plain `cmake --install`, only with
#            `--component sim`. Both packages carry it, so that `pxitrig demo`
#            runs from them.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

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
            NAMELINK_COMPONENT library
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(FILES ${CMAKE_SOURCE_DIR}/include/qorpxitrm.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)

install(EXPORT qorpxitrmTargets
    NAMESPACE qorpxitrm::
    DESTINATION ${QORPXITRM_INSTALL_CMAKEDIR}
    COMPONENT library)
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
    DESTINATION ${QORPXITRM_INSTALL_CMAKEDIR} COMPONENT library)

# pkg-config: relocatable, the prefix found from the file's own folder.
file(RELATIVE_PATH QORPXITRM_PC_TO_PREFIX /${QORPXITRM_INSTALL_PKGCONFIGDIR} /)
string(REGEX REPLACE "/$" "" QORPXITRM_PC_TO_PREFIX "${QORPXITRM_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/qorpxitrm.pc.in ${CMAKE_BINARY_DIR}/package/qorpxitrm.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/qorpxitrm.pc
    DESTINATION ${QORPXITRM_INSTALL_PKGCONFIGDIR} COMPONENT library)

# --- tool --------------------------------------------------------------------

if(TARGET pxitrig)
    install(TARGETS pxitrig RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    target_include_directories(pxitrig PRIVATE ${CMAKE_BINARY_DIR}/generated)
endif()
# The manual page is written from the tool's own help texts at build time
# (tools/pxitrig/man/); QORPXITRM_MANPAGES lists the generated pages.
if(TARGET pxitrig)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/pxitrig/man ${CMAKE_BINARY_DIR}/tools/pxitrig/man)
endif()
get_property(l_ManPages GLOBAL PROPERTY QORPXITRM_MANPAGES)
foreach(l_Page IN LISTS l_ManPages)
    get_filename_component(l_Name ${l_Page} NAME)
    string(REGEX MATCH "[0-9]$" l_Section ${l_Name})
    install(FILES ${l_Page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${l_Section} COMPONENT tool)
endforeach()

# --- docs --------------------------------------------------------------------

install(FILES
        ${CMAKE_SOURCE_DIR}/README.md
        ${CMAKE_SOURCE_DIR}/docs/api.md
        ${CMAKE_SOURCE_DIR}/docs/persistent-settings.md
        ${CMAKE_SOURCE_DIR}/docs/simulated-system.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)

# --- sim (optional) ------------------------------------------------------------

get_property(l_StandIns GLOBAL PROPERTY QORPXITRM_STANDINS)
foreach(l_StandIn IN LISTS l_StandIns)
    install(PROGRAMS $<TARGET_FILE:${l_StandIn}>
        DESTINATION ${QORPXITRM_INSTALL_SIMDIR} COMPONENT sim EXCLUDE_FROM_ALL)
endforeach()
# The example systems: every JSON file of examples/ (the demo's among them).
file(GLOB l_Examples CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.json)
install(FILES ${l_Examples}
    DESTINATION ${QORPXITRM_INSTALL_EXAMPLESDIR} COMPONENT sim EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/consumer/
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/consumer COMPONENT docs)

# --- CPack ---------------------------------------------------------------------

# Packages are made from a finished build (qor.sh builds first): neither the
# install target nor CPack builds everything again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME qorpxitrm)
set(CPACK_PACKAGE_VENDOR "Qor")
set(CPACK_PACKAGE_CONTACT "Qor PXI software <pxi-software@qor.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trigger manager of a PXI controller")
set(CPACK_PACKAGE_DESCRIPTION
    "qorpxitrm owns the trigger buses of the PXI and PXI Express chassis attached to a controller: \
clients open a chassis, reserve trigger lines, route lines between trigger-bus segments, read \
line information and clear what they hold. The package also carries the pxitrig tool, the \
stand-ins of the outside libraries and example systems for a simulated PXI system.")
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_COMPONENTS_ALL library tool docs sim)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES OFF)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_PACKAGE_FILE_NAME qorpxitrm-${PROJECT_VERSION}-win32)
    set(CPACK_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Run-time dependencies from the ELF files themselves (dpkg-shlibdeps):
    # the library needs libc6 and libcjson1 (libstdc++ and libgcc are linked
    # in statically); the tool and the stand-ins add what they link.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
