# Build step: writes the export files of one module from the public header.
#   cmake -DHEADER=<qorpxitrm.h> -DMODULE=<file name> -DDEF=<out.def> -DMAP=<out.map>
#         [-DEXTRA=<name,name>] -P GenerateExports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExportList.cmake)
qor_read_exports("${HEADER}" l_Names)
string(REPLACE "," ";" l_Extra "${EXTRA}")
qor_write_export_files("${MODULE}" "${DEF}" "${MAP}" ${l_Names} ${l_Extra})
