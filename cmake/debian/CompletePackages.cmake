# Run by CPack after it has written the Debian packages; completes them as
# Debian's own tools (debhelper) make them:
# - A package that activates the ldconfig trigger does not also call
#   ldconfig from postinst and postrm (CPack 3.25 writes both scripts for
#   every package with a library in /usr/lib): the scripts are dropped when
#   they hold nothing but that call.
# - Binaries lose the sections dh_strip removes (.comment, .note: the
#   compiler's name and version), and a pkg-config file names the
#   package's prefix (/usr) instead of finding it from its own folder, so
#   that pkg-config recognises the system folders and prints none of them.
#   md5sums then lists the changed files' sums.
# - Each PACKAGE-dbgsym .ddeb beside a PACKAGE .deb gets md5sums that name
#   its files by their path in the package (CPack 3.25 writes the paths of
#   its staging folder) and /usr/share/doc/PACKAGE-dbgsym as a link to the
#   folder of PACKAGE, which holds the copyright file and the changelog (the
#   debug package depends on PACKAGE of the same version).
find_program(l_DpkgDeb dpkg-deb REQUIRED)
find_program(l_Objcopy objcopy REQUIRED)

# qorpxitrm_unpack(PACKAGE TREE): the files and the control area (DEBIAN/).
function(qorpxitrm_unpack a_Package a_Tree)
    file(REMOVE_RECURSE ${a_Tree})
    file(MAKE_DIRECTORY ${a_Tree})
    execute_process(COMMAND ${l_DpkgDeb} -R ${a_Package} ${a_Tree} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(qorpxitrm_repack a_Tree a_Package)
    execute_process(COMMAND ${l_DpkgDeb} --root-owner-group -b ${a_Tree} ${a_Package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${a_Tree})
endfunction()

# qorpxitrm_complete_files(TREE CHANGED_VAR): the binaries' unneeded
# sections removed and the pkg-config files' prefix written out; CHANGED_VAR
# is set to TRUE when a file changed.
function(qorpxitrm_complete_files a_Tree a_ChangedVar)
    set(l_Changed FALSE)
    file(GLOB_RECURSE l_Files LIST_DIRECTORIES FALSE RELATIVE ${a_Tree} ${a_Tree}/*)
    foreach(l_File IN LISTS l_Files)
        set(l_Path ${a_Tree}/${l_File})
        if(l_File MATCHES "^DEBIAN/" OR IS_SYMLINK ${l_Path})
            continue()
        endif()
        file(MD5 ${l_Path} l_Before)
        file(READ ${l_Path} l_Magic LIMIT 4 HEX)
        if(l_Magic STREQUAL "7f454c46")
            execute_process(COMMAND ${l_Objcopy} --remove-section=.comment --remove-section=.note ${l_Path}
                COMMAND_ERROR_IS_FATAL ANY)
        elseif(l_File MATCHES "/pkgconfig/[^/]+\\.pc$")
            file(READ ${l_Path} l_Text)
            string(REGEX REPLACE "^prefix=[^\n]*" "prefix=${CPACK_PACKAGING_INSTALL_PREFIX}" l_Text "${l_Text}")
            file(WRITE ${l_Path} "${l_Text}")
        endif()
        file(MD5 ${l_Path} l_After)
        if(NOT l_Before STREQUAL l_After)
            set(l_Changed TRUE)
        endif()
    endforeach()
    if(l_Changed AND EXISTS ${a_Tree}/DEBIAN/md5sums)
        set(l_Sums "")
        foreach(l_File IN LISTS l_Files)
            if(NOT l_File MATCHES "^DEBIAN/" AND NOT IS_SYMLINK ${a_Tree}/${l_File})
                file(MD5 ${a_Tree}/${l_File} l_Sum)
                string(APPEND l_Sums "${l_Sum}  ${l_File}\n")
            endif()
        endforeach()
        file(WRITE ${a_Tree}/DEBIAN/md5sums "${l_Sums}")
    endif()
    set(${a_ChangedVar} ${l_Changed} PARENT_SCOPE)
endfunction()

set(l_Postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(l_Postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

foreach(l_Deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT l_Deb MATCHES "^(.*)/([^/_]+)_([^_]+)_([^_]+)\\.deb$")
        continue()
    endif()
    set(l_Folder ${CMAKE_MATCH_1})
    set(l_Name ${CMAKE_MATCH_2})
    set(l_Ddeb ${l_Folder}/${l_Name}-dbgsym_${CMAKE_MATCH_3}_${CMAKE_MATCH_4}.ddeb)
    set(l_Tree ${l_Folder}/complete-${l_Name})

    qorpxitrm_unpack(${l_Deb} ${l_Tree})
    qorpxitrm_complete_files(${l_Tree} l_Changed)
    if(l_Changed)
        message(STATUS "${l_Name}: binaries without .comment and .note, pkg-config prefix ${CPACK_PACKAGING_INSTALL_PREFIX}")
    endif()
    if(EXISTS ${l_Tree}/DEBIAN/triggers)
        file(STRINGS ${l_Tree}/DEBIAN/triggers l_Triggers)
        if("activate-noawait ldconfig" IN_LIST l_Triggers)
            foreach(l_Script postinst postrm)
                if(EXISTS ${l_Tree}/DEBIAN/${l_Script})
                    file(READ ${l_Tree}/DEBIAN/${l_Script} l_Text)
                    if((l_Script STREQUAL "postinst" AND l_Text STREQUAL "${l_Postinst}") OR
                       (l_Script STREQUAL "postrm" AND l_Text STREQUAL "${l_Postrm}"))
                        file(REMOVE ${l_Tree}/DEBIAN/${l_Script})
                        message(STATUS "${l_Name}: the ldconfig trigger replaces the ldconfig call of ${l_Script}")
                        set(l_Changed TRUE)
                    endif()
                endif()
            endforeach()
        endif()
    endif()
    if(l_Changed)
        qorpxitrm_repack(${l_Tree} ${l_Deb})
    else()
        file(REMOVE_RECURSE ${l_Tree})
    endif()

    if(EXISTS ${l_Ddeb})
        qorpxitrm_unpack(${l_Ddeb} ${l_Tree})
        file(STRINGS ${l_Tree}/DEBIAN/md5sums l_Sums)
        set(l_Fixed "")
        foreach(l_Line IN LISTS l_Sums)
            string(REGEX REPLACE "^([0-9a-f]+  ).*/(usr/lib/debug/.*)$" "\\1\\2" l_Line "${l_Line}")
            string(APPEND l_Fixed "${l_Line}\n")
        endforeach()
        file(WRITE ${l_Tree}/DEBIAN/md5sums "${l_Fixed}")
        file(MAKE_DIRECTORY ${l_Tree}/usr/share/doc)
        file(CREATE_LINK ${l_Name} ${l_Tree}/usr/share/doc/${l_Name}-dbgsym SYMBOLIC)
        message(STATUS "${l_Name}-dbgsym: md5sums of the package's paths, doc folder linked to ${l_Name}")
        qorpxitrm_repack(${l_Tree} ${l_Ddeb})
    endif()
endforeach()
