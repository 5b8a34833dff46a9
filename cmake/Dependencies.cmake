# Outside dependencies, all from Debian packages: cJSON and the Boost headers.
# The Windows build compiles cJSON from Debian's source package (see
# cmake/CrossCJson.cmake) and GoogleTest from /usr/src/googletest.

if(CMAKE_CROSSCOMPILING AND WIN32)
    # The Boost headers of the build machine, without the rest of its
    # /usr/include (its C headers would shadow the cross compiler's).
    find_path(QOR_HOST_BOOST_INCLUDE boost/shared_ptr.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/_deps/boost-include)
    file(CREATE_LINK ${QOR_HOST_BOOST_INCLUDE}/boost ${CMAKE_BINARY_DIR}/_deps/boost-include/boost SYMBOLIC)
    set(QOR_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/_deps/boost-include CACHE PATH "Boost headers" FORCE)
endif()
find_path(QOR_BOOST_INCLUDE boost/shared_ptr.hpp REQUIRED)
add_library(qor::boost INTERFACE IMPORTED)
target_include_directories(qor::boost SYSTEM INTERFACE ${QOR_BOOST_INCLUDE})

if(CMAKE_CROSSCOMPILING AND WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/CrossCJson.cmake)
else()
    find_path(QOR_CJSON_INCLUDE cjson/cJSON.h REQUIRED)
    find_library(QOR_CJSON_LIBRARY NAMES cjson REQUIRED)
    add_library(qor::cjson UNKNOWN IMPORTED)
    set_target_properties(qor::cjson PROPERTIES
        IMPORTED_LOCATION ${QOR_CJSON_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${QOR_CJSON_INCLUDE})
endif()
