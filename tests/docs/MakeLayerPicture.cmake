# Draws the layers of docs/layers.txt as an SVG picture: one band per
# layer, the highest on top, each with its name and its paths. The picture
# in docs/ is made with this script, and a test makes it again and compares
# (COMPARE names the picture that must equal the one made).
#   cmake -DLAYERS=docs/layers.txt -DOUT=docs/layers.svg -P tests/docs/MakeLayerPicture.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerDefinition.cmake)
qor_read_layers("${LAYERS}")

set(l_Width 860)
set(l_Band 46)
set(l_Gap 8)
set(l_Top 44)
list(LENGTH l_LayerNumbers l_Count)
math(EXPR l_Height "${l_Top} + ${l_Count} * (${l_Band} + ${l_Gap}) + 16")
math(EXPR l_Inner "${l_Width} - 40")

set(l_Svg "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${l_Width}\" height=\"${l_Height}\" viewBox=\"0 0 ${l_Width} ${l_Height}\" font-family=\"sans-serif\" font-size=\"14\">\n")
string(APPEND l_Svg "  <rect width=\"${l_Width}\" height=\"${l_Height}\" fill=\"#ffffff\"/>\n")
string(APPEND l_Svg "  <text x=\"20\" y=\"26\" font-size=\"16\" font-weight=\"bold\">qorpxitrm layers: a file includes files of its own layer and of the layers below it</text>\n")

# Highest layer first, so that includes point downwards in the picture.
set(l_Order ${l_LayerNumbers})
list(REVERSE l_Order)
set(l_Index 0)
foreach(l_Number IN LISTS l_Order)
    math(EXPR l_Y "${l_Top} + ${l_Index} * (${l_Band} + ${l_Gap})")
    math(EXPR l_NameY "${l_Y} + 20")
    math(EXPR l_PathY "${l_Y} + 38")
    math(EXPR l_Shade "${l_Index} % 2")
    if(l_Shade EQUAL 0)
        set(l_Fill "#dde8f5")
    else()
        set(l_Fill "#eef3fa")
    endif()
    string(REPLACE ";" "  " l_Paths "${l_LayerPaths_${l_Number}}")
    string(APPEND l_Svg "  <rect x=\"20\" y=\"${l_Y}\" width=\"${l_Inner}\" height=\"${l_Band}\" rx=\"6\" fill=\"${l_Fill}\" stroke=\"#4a6f9c\"/>\n")
    string(APPEND l_Svg "  <text x=\"32\" y=\"${l_NameY}\" font-weight=\"bold\">${l_Number}  ${l_LayerName_${l_Number}}</text>\n")
    string(APPEND l_Svg "  <text x=\"32\" y=\"${l_PathY}\" font-family=\"monospace\" font-size=\"12\">${l_Paths}</text>\n")
    math(EXPR l_Index "${l_Index} + 1")
endforeach()
string(APPEND l_Svg "</svg>\n")
file(WRITE "${OUT}" "${l_Svg}")

if(COMPARE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}" "${COMPARE}" RESULT_VARIABLE l_Different)
    if(NOT l_Different EQUAL 0)
        message(FATAL_ERROR "${COMPARE} is not the picture of ${LAYERS}; make it again with\n"
                            "  cmake -DLAYERS=docs/layers.txt -DOUT=docs/layers.svg -P tests/docs/MakeLayerPicture.cmake")
    endif()
endif()
