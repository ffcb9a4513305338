# The skin archive skin/normal.dat (layouts of skin/ plus the pictures drawn
# by scripts/gen_skin_images.py) and the files shipped beside the executable:
# home.html and Favicon/blank_favicon.ico.
find_program(ZR_PYTHON3 NAMES python3 REQUIRED)
# The pictures' words are set with Debian's Pillow (python3-pil), which the
# system's own python3 imports: that one before any other on the PATH.
find_program(ZR_SKIN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZR_SKIN_PYTHON3 NAMES python3 REQUIRED)
set(_zr_skin_src ${CMAKE_SOURCE_DIR}/skin)
set(_zr_skin_images ${CMAKE_BINARY_DIR}/skin_images)
set(_zr_skin_stamp ${CMAKE_BINARY_DIR}/skin_images.stamp)
set(_zr_skin_gen ${CMAKE_SOURCE_DIR}/scripts/gen_skin_images.py)
set(_zr_skin_pack ${CMAKE_SOURCE_DIR}/scripts/pack_skin.py)
file(GLOB _zr_skin_layouts CONFIGURE_DEPENDS ${_zr_skin_src}/*.xml)
# The text pictures take words from the language files.
file(GLOB _zr_skin_langs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/*.json)

# The words are set in the font files the generator names: a changed font
# draws the pictures again. A missing one is left to the generator, which
# names the Debian package that ships it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zr_skin_gen})
execute_process(COMMAND ${ZR_SKIN_PYTHON3} ${_zr_skin_gen} --fonts
  OUTPUT_VARIABLE _zr_skin_font_list RESULT_VARIABLE _zr_skin_font_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _zr_skin_font_rc EQUAL 0)
  message(FATAL_ERROR "scripts/gen_skin_images.py --fonts failed")
endif()
string(REPLACE "\n" ";" _zr_skin_font_list "${_zr_skin_font_list}")
set(_zr_skin_fonts)
foreach(_font IN LISTS _zr_skin_font_list)
  if(EXISTS "${_font}")
    list(APPEND _zr_skin_fonts "${_font}")
  endif()
endforeach()

add_custom_command(OUTPUT ${_zr_skin_stamp}
  COMMAND ${ZR_SKIN_PYTHON3} ${_zr_skin_gen} ${_zr_skin_images}
  COMMAND ${CMAKE_COMMAND} -E touch ${_zr_skin_stamp}
  DEPENDS ${_zr_skin_gen} ${_zr_skin_langs} ${_zr_skin_fonts}
  COMMENT "Drawing the skin pictures" VERBATIM)
add_custom_command(OUTPUT ${ZR_OUTPUT_DIR}/skin/normal.dat
  COMMAND ${ZR_PYTHON3} ${_zr_skin_pack} ${ZR_OUTPUT_DIR}/skin/normal.dat ${_zr_skin_src} ${_zr_skin_images}
  DEPENDS ${_zr_skin_stamp} ${_zr_skin_layouts} ${_zr_skin_pack}
  COMMENT "Packing skin/normal.dat" VERBATIM)
add_custom_command(OUTPUT ${ZR_OUTPUT_DIR}/Favicon/blank_favicon.ico
  COMMAND ${ZR_SKIN_PYTHON3} ${_zr_skin_gen} --ico ${ZR_OUTPUT_DIR}/Favicon/blank_favicon.ico
  DEPENDS ${_zr_skin_gen}
  COMMENT "Drawing Favicon/blank_favicon.ico" VERBATIM)
add_custom_command(OUTPUT ${ZR_OUTPUT_DIR}/home.html
  COMMAND ${CMAKE_COMMAND} -E copy ${_zr_skin_src}/home.html ${ZR_OUTPUT_DIR}/home.html
  DEPENDS ${_zr_skin_src}/home.html
  COMMENT "Copying home.html" VERBATIM)
add_custom_target(zr_skin ALL DEPENDS ${ZR_OUTPUT_DIR}/skin/normal.dat
  ${ZR_OUTPUT_DIR}/Favicon/blank_favicon.ico ${ZR_OUTPUT_DIR}/home.html)
add_dependencies(${ZR_LAYER_TARGET} zr_skin)
