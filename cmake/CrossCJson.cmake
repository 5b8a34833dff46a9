# cJSON for the cross build: compiled as a static library from Debian's
# cjson source package. `bash qor.sh setup` unpacks it in build/deps and
# passes QOR_CJSON_SOURCE_DIR; without it, the source is fetched here with
# `apt-get source cjson` into this build tree (needs a deb-src entry).

set(QOR_CJSON_SOURCE_DIR "" CACHE PATH "Unpacked source of Debian's cjson package")

if(NOT QOR_CJSON_SOURCE_DIR OR NOT EXISTS ${QOR_CJSON_SOURCE_DIR}/cJSON.c)
    set(l_FetchDir ${CMAKE_BINARY_DIR}/_deps/cjson-source)
    file(GLOB l_Found LIST_DIRECTORIES true ${l_FetchDir}/cjson-*)
    if(NOT l_Found)
        file(MAKE_DIRECTORY ${l_FetchDir})
        execute_process(COMMAND apt-get source -qq cjson
            WORKING_DIRECTORY ${l_FetchDir}
            RESULT_VARIABLE l_Result
            OUTPUT_QUIET)
        file(GLOB l_Found LIST_DIRECTORIES true ${l_FetchDir}/cjson-*)
        if(NOT l_Result EQUAL 0 OR NOT l_Found)
            message(FATAL_ERROR "cannot fetch Debian's cjson source (apt-get source cjson); run `bash qor.sh setup` first")
        endif()
    endif()
    foreach(l_Dir IN LISTS l_Found)
        if(IS_DIRECTORY ${l_Dir} AND EXISTS ${l_Dir}/cJSON.c)
            set(QOR_CJSON_SOURCE_DIR ${l_Dir} CACHE PATH "Unpacked source of Debian's cjson package" FORCE)
            break()
        endif()
    endforeach()
endif()
if(NOT EXISTS ${QOR_CJSON_SOURCE_DIR}/cJSON.c)
    message(FATAL_ERROR "no cJSON.c in ${QOR_CJSON_SOURCE_DIR}")
endif()

# The library includes <cjson/cJSON.h>, as with Debian's libcjson-dev.
set(l_CJsonInclude ${CMAKE_BINARY_DIR}/_deps/cjson-include)
configure_file(${QOR_CJSON_SOURCE_DIR}/cJSON.h ${l_CJsonInclude}/cjson/cJSON.h COPYONLY)

add_library(qor_cjson STATIC ${QOR_CJSON_SOURCE_DIR}/cJSON.c)
target_include_directories(qor_cjson SYSTEM PUBLIC ${l_CJsonInclude})
target_include_directories(qor_cjson PRIVATE ${QOR_CJSON_SOURCE_DIR})
# A static cJSON: no dllimport/dllexport decorations on its declarations.
target_compile_definitions(qor_cjson PUBLIC CJSON_HIDE_SYMBOLS)
set_target_properties(qor_cjson PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
add_library(qor::cjson ALIAS qor_cjson)
