# Windows: a copy of a stand-in's object file without the export directive
# of one entry point, so that the module linked from it lacks exactly that
# entry point (the Windows counterpart of the Linux version script that
# hides it). The compiler lists a module's exports as -export:"NAME"
# directives in the object's .drectve section.
#   cmake -DOBJCOPY=<objcopy> -DOBJECT=<file> -DENTRY=<name> -DOUTPUT=<file> -P HideExport.cmake
cmake_minimum_required(VERSION 3.25)
foreach(l_Name OBJCOPY OBJECT ENTRY OUTPUT)
    if(NOT ${l_Name})
        message(FATAL_ERROR "${l_Name} not given")
    endif()
endforeach()
list(LENGTH OBJECT l_Count)
if(NOT l_Count EQUAL 1)
    message(FATAL_ERROR "one object file expected, got: ${OBJECT}")
endif()
set(l_Section "${OUTPUT}.drectve")
# objcopy rewrites the file it reads when given no output file: work on a
# copy, since every variant reads the same object, perhaps at the same time.
file(COPY_FILE "${OBJECT}" "${OUTPUT}")
execute_process(COMMAND ${OBJCOPY} --dump-section ".drectve=${l_Section}" "${OUTPUT}" RESULT_VARIABLE l_Result)
if(NOT l_Result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "${OBJECT} has no .drectve section to read")
endif()
# The directives are text; only padding NULs follow them.
file(READ "${l_Section}" l_Directives)
set(l_Export " -export:\"${ENTRY}\"")
string(FIND "${l_Directives}" "${l_Export}" l_At)
if(l_At LESS 0)
    file(REMOVE "${OUTPUT}" "${l_Section}")
    message(FATAL_ERROR "${OBJECT} does not export ${ENTRY}")
endif()
string(REPLACE "${l_Export}" "" l_Directives "${l_Directives}")
file(WRITE "${l_Section}" "${l_Directives}")
execute_process(COMMAND ${OBJCOPY} --update-section ".drectve=${l_Section}" "${OUTPUT}"
    RESULT_VARIABLE l_Result)
file(REMOVE "${l_Section}")
if(NOT l_Result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "${OBJCOPY} --update-section failed on ${OBJECT}: ${l_Result}")
endif()
