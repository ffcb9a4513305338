# The public-suffix table is generated at build time from the list that
# ZR_PUBLIC_SUFFIX_LIST names (Debian's publicsuffix package by default).
find_program(ZR_PYTHON3 NAMES python3 REQUIRED)
set(_zr_psl_out ${CMAKE_BINARY_DIR}/generated/base/publicsuffix_table.cpp)
add_custom_command(
  OUTPUT ${_zr_psl_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/base
  COMMAND ${ZR_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/gen_public_suffix.py ${ZR_PUBLIC_SUFFIX_LIST} ${_zr_psl_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/gen_public_suffix.py ${ZR_PUBLIC_SUFFIX_LIST}
  COMMENT "Generating the public-suffix table"
  VERBATIM)
target_sources(${ZR_LAYER_TARGET} PRIVATE ${_zr_psl_out})
