# Writes a header holding a text file as a raw string literal:
#   cmake -DINPUT=file -DOUTPUT=header -DSYMBOL=name -P EmbedText.cmake
file(READ ${INPUT} l_Text)
get_filename_component(l_Name ${INPUT} NAME)
set(l_Header "// Generated from ${l_Name} at build time; do not edit.\n")
string(APPEND l_Header "#pragma once\n")
string(APPEND l_Header "static const char ${SYMBOL}[] = R\"pxitrigtext(${l_Text})pxitrigtext\";\n")
file(WRITE ${OUTPUT}.tmp "${l_Header}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
