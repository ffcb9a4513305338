# The named character references the HTML parser reads are generated at
# build time from the HTML standard's list that Python carries
# (html.entities.html5).
find_program(ZR_PYTHON3 NAMES python3 REQUIRED)
set(_zr_entities_out ${CMAKE_BINARY_DIR}/generated/platform/cef/engine/html_entities_table.cpp)
add_custom_command(
  OUTPUT ${_zr_entities_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/platform/cef/engine
  COMMAND ${ZR_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/gen_html_entities.py ${_zr_entities_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/gen_html_entities.py
  COMMENT "Generating the HTML named character references"
  VERBATIM)
target_sources(${ZR_LAYER_TARGET} PRIVATE ${_zr_entities_out})
