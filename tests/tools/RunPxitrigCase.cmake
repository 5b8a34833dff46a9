# Runs the pxitrig invocations of a case file and compares the transcript
# with the case's expected file.
#   cmake -DTOOL=pxitrig [-DEMULATOR=wine] -DCASE=tests/tools/cases/NAME.case
#         -DWORK=folder -P RunPxitrigCase.cmake
# Case file: one invocation per line, "$ ARGUMENTS [< INPUT]" (arguments
# split as a shell would, INPUT a file beside the case file given as
# standard input); '#' lines are comments. @ROOT@ stands for a controller
# disk folder of the case, empty at the start, @QUICKCLOCK@ for the
# library's twin with the quick clock (-DQUICKCLOCK), @WORK@ for the case's
# work folder, @SOURCE@ for the source tree, @BIN@ for the tool's folder
# (-DBIN). The transcript holds, per
# invocation, the line "$ pxitrig ARGUMENTS", the tool's standard output
# and error merged in the order written, and "(exit N)". Line ends are
# compared without carriage returns; in the output, the case's work folder
# reads @WORK@, the build's example systems folder (-DEXAMPLES) @EXAMPLES@,
# the source tree (-DSOURCE) @SOURCE@ and the project's version
# (-DVERSION) @VERSION@. The expected file is NAME.expected. A line
# "! STEP PATH" changes the disk at PATH (below @ROOT@) before the next
# invocation and is shown in the transcript: "copy FIXTURE PATH" (a file
# beside the case), "mkdir PATH", "remove PATH", "fifo PATH",
# "sparse SIZE PATH" (a file of SIZE bytes that takes no room),
# "readonly PATH" / "writable PATH" for a folder, "tmpfs SIZE PATH" (the
# folder becomes a tmpfs mount of SIZE: its files are copied in, its folders
# stay beside the root and are reached through symbolic links; where the
# mount is refused the case prints "skipped: ..." and ends) and "fill PATH"
# (a file written until the disk is full). Every mount is undone at the end
# of the case, whatever its outcome, and at the start of the next run.
cmake_minimum_required(VERSION 3.25)

foreach(l_Required TOOL CASE WORK)
    if(NOT DEFINED ${l_Required})
        message(FATAL_ERROR "RunPxitrigCase.cmake needs -D${l_Required}=...")
    endif()
endforeach()

get_filename_component(l_CaseFolder ${CASE} DIRECTORY)
get_filename_component(l_CaseName ${CASE} NAME_WE)
set(l_Expected ${l_CaseFolder}/${l_CaseName}.expected)
set(l_Root ${WORK}/root)

# Unmounts the case's tmpfs mounts, also those a former run left behind.
function(qor_unmount_case)
    if(NOT EXISTS /proc/self/mounts)
        return()
    endif()
    file(STRINGS /proc/self/mounts l_MountLines)
    foreach(l_MountLine IN LISTS l_MountLines)
        string(REPLACE " " ";" l_Fields "${l_MountLine}")
        list(GET l_Fields 1 l_Point)
        string(FIND "${l_Point}" "${WORK}/" l_At)
        if(l_At EQUAL 0)
            execute_process(COMMAND umount ${l_Point} RESULT_VARIABLE l_Failed OUTPUT_QUIET ERROR_QUIET)
            if(l_Failed)
                execute_process(COMMAND umount -l ${l_Point} OUTPUT_QUIET ERROR_QUIET)
            endif()
        endif()
    endforeach()
endfunction()

# A folder a former run left read-only is made writable again first.
if(EXISTS ${WORK})
    qor_unmount_case()
    execute_process(COMMAND chattr -R -i ${WORK} OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND chmod -R u+w ${WORK} OUTPUT_QUIET ERROR_QUIET)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(STRINGS ${CASE} l_Lines)
set(l_Transcript "")
foreach(l_Line IN LISTS l_Lines)
    # A change to the disk between invocations, shown in the transcript.
    if(l_Line MATCHES "^! (.*)$")
        set(l_Step ${CMAKE_MATCH_1})
        string(APPEND l_Transcript "! ${l_Step}\n")
        separate_arguments(l_Words UNIX_COMMAND "${l_Step}")
        list(GET l_Words 0 l_Verb)
        list(GET l_Words -1 l_Target)
        set(l_Target ${l_Root}/${l_Target})
        if(l_Verb STREQUAL "copy")
            list(GET l_Words 1 l_Fixture)
            configure_file(${l_CaseFolder}/${l_Fixture} ${l_Target} COPYONLY)
        elseif(l_Verb STREQUAL "mkdir")
            file(MAKE_DIRECTORY ${l_Target})
        elseif(l_Verb STREQUAL "remove")
            file(REMOVE_RECURSE ${l_Target})
        elseif(l_Verb STREQUAL "fifo")
            execute_process(COMMAND mkfifo ${l_Target} RESULT_VARIABLE l_Failed)
        elseif(l_Verb STREQUAL "readonly")
            # Immutable, so that not even the superuser creates a file in it;
            # where that is not allowed, without write permission.
            execute_process(COMMAND chattr +i ${l_Target} RESULT_VARIABLE l_Failed OUTPUT_QUIET ERROR_QUIET)
            if(l_Failed)
                execute_process(COMMAND chmod a-w ${l_Target} RESULT_VARIABLE l_Failed)
            endif()
        elseif(l_Verb STREQUAL "writable")
            execute_process(COMMAND chattr -i ${l_Target} OUTPUT_QUIET ERROR_QUIET)
            execute_process(COMMAND chmod u+w ${l_Target} RESULT_VARIABLE l_Failed)
        elseif(l_Verb STREQUAL "sparse")
            list(GET l_Words 1 l_Size)
            execute_process(COMMAND truncate -s ${l_Size} ${l_Target} RESULT_VARIABLE l_Failed)
        elseif(l_Verb STREQUAL "tmpfs")
            list(GET l_Words 1 l_Size)
            string(MAKE_C_IDENTIFIER "${l_Target}" l_Aside)
            set(l_Aside ${WORK}/beside-${l_Aside})
            file(RENAME ${l_Target} ${l_Aside})
            file(MAKE_DIRECTORY ${l_Target})
            execute_process(COMMAND mount -t tmpfs -o size=${l_Size} qorpxitrm-case ${l_Target}
                RESULT_VARIABLE l_Failed OUTPUT_QUIET ERROR_VARIABLE l_Why)
            if(l_Failed)
                file(REMOVE_RECURSE ${l_Target})
                file(RENAME ${l_Aside} ${l_Target})
                string(STRIP "${l_Why}" l_Why)
                message(STATUS "skipped: a tmpfs cannot be mounted here (the case needs the superuser): ${l_Why}")
                return()
            endif()
            file(GLOB l_Entries ${l_Aside}/*)
            foreach(l_Entry IN LISTS l_Entries)
                get_filename_component(l_EntryName ${l_Entry} NAME)
                if(IS_DIRECTORY ${l_Entry})
                    file(CREATE_LINK ${l_Entry} ${l_Target}/${l_EntryName} SYMBOLIC)
                else()
                    file(COPY ${l_Entry} DESTINATION ${l_Target})
                endif()
            endforeach()
        elseif(l_Verb STREQUAL "fill")
            # dd ends with an error once the disk is full, as it must.
            execute_process(COMMAND dd if=/dev/zero of=${l_Target} bs=1024 OUTPUT_QUIET ERROR_QUIET)
            set(l_Failed 0)
            if(NOT EXISTS ${l_Target})
                set(l_Failed 1)
            endif()
        else()
            qor_unmount_case()
            message(FATAL_ERROR "unknown step: ${l_Line}")
        endif()
        if(l_Failed)
            qor_unmount_case()
            message(FATAL_ERROR "step failed: ${l_Line}")
        endif()
        continue()
    endif()
    if(NOT l_Line MATCHES "^\\$ (.*)$")
        continue()
    endif()
    set(l_Invocation ${CMAKE_MATCH_1})
    string(APPEND l_Transcript "$ pxitrig ${l_Invocation}\n")
    set(l_Input "")
    if(l_Invocation MATCHES "^(.*) < ([^ ]+)$")
        set(l_Invocation ${CMAKE_MATCH_1})
        set(l_Input INPUT_FILE ${l_CaseFolder}/${CMAKE_MATCH_2})
    endif()
    string(REPLACE "@ROOT@" "${l_Root}" l_Invocation "${l_Invocation}")
    string(REPLACE "@QUICKCLOCK@" "${QUICKCLOCK}" l_Invocation "${l_Invocation}")
    string(REPLACE "@WORK@" "${WORK}" l_Invocation "${l_Invocation}")
    string(REPLACE "@SOURCE@" "${SOURCE}" l_Invocation "${l_Invocation}")
    string(REPLACE "@BIN@" "${BIN}" l_Invocation "${l_Invocation}")
    separate_arguments(l_Arguments UNIX_COMMAND "${l_Invocation}")
    execute_process(COMMAND ${EMULATOR} ${TOOL} ${l_Arguments}
        ${l_Input}
        WORKING_DIRECTORY ${WORK}
        OUTPUT_VARIABLE l_Output
        ERROR_VARIABLE l_Output
        RESULT_VARIABLE l_Exit
        TIMEOUT 100)
    string(REPLACE "\r\n" "\n" l_Output "${l_Output}")
    string(REPLACE "${WORK}" "@WORK@" l_Output "${l_Output}")
    if(DEFINED BIN)
        string(REPLACE "${BIN}" "@BIN@" l_Output "${l_Output}")
    endif()
    if(DEFINED EXAMPLES)
        # The tool names the folder it found from its own location: under
        # Wine in its Windows form on drive Z:, which maps the host's /.
        string(REPLACE "/" "\\" l_WindowsExamples "Z:${EXAMPLES}")
        string(REPLACE "${EXAMPLES}" "@EXAMPLES@" l_Output "${l_Output}")
        string(REPLACE "${l_WindowsExamples}" "@EXAMPLES@" l_Output "${l_Output}")
    endif()
    if(DEFINED SOURCE)
        string(REPLACE "${SOURCE}" "@SOURCE@" l_Output "${l_Output}")
    endif()
    if(DEFINED VERSION)
        string(REPLACE "${VERSION}" "@VERSION@" l_Output "${l_Output}")
    endif()
    string(APPEND l_Transcript "${l_Output}(exit ${l_Exit})\n")
endforeach()

qor_unmount_case()
file(WRITE ${WORK}/actual.txt "${l_Transcript}")
file(READ ${l_Expected} l_Wanted)
string(REPLACE "\r\n" "\n" l_Wanted "${l_Wanted}")
if(NOT l_Transcript STREQUAL l_Wanted)
    # Name the first line that differs, then show both texts whole.
    string(REPLACE "\n" ";" l_GotLines "${l_Transcript}")
    string(REPLACE "\n" ";" l_WantedLines "${l_Wanted}")
    list(LENGTH l_GotLines l_GotCount)
    list(LENGTH l_WantedLines l_WantedCount)
    set(l_Index 0)
    while(l_Index LESS l_GotCount AND l_Index LESS l_WantedCount)
        list(GET l_GotLines ${l_Index} l_Got)
        list(GET l_WantedLines ${l_Index} l_Want)
        if(NOT l_Got STREQUAL l_Want)
            break()
        endif()
        math(EXPR l_Index "${l_Index} + 1")
    endwhile()
    math(EXPR l_LineNumber "${l_Index} + 1")
    message(FATAL_ERROR "transcript differs from ${l_Expected} at line ${l_LineNumber}\n"
                        "--- expected\n${l_Wanted}--- actual (also in ${WORK}/actual.txt)\n${l_Transcript}")
endif()
