# The language files ship beside the executable in lang/. Each file is copied
# by its own rule, so an edited or added file is copied again on the next
# build of anything that uses the base layer.
file(GLOB_RECURSE _zr_lang_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/lang
  ${CMAKE_SOURCE_DIR}/lang/*.json)
set(_zr_lang_outputs)
foreach(_zr_lang_file IN LISTS _zr_lang_sources)
  set(_zr_lang_out ${ZR_OUTPUT_DIR}/lang/${_zr_lang_file})
  add_custom_command(
    OUTPUT ${_zr_lang_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/lang/${_zr_lang_file} ${_zr_lang_out}
    DEPENDS ${CMAKE_SOURCE_DIR}/lang/${_zr_lang_file}
    COMMENT "Copying lang/${_zr_lang_file}"
    VERBATIM)
  list(APPEND _zr_lang_outputs ${_zr_lang_out})
endforeach()
add_custom_target(zr_language_files ALL DEPENDS ${_zr_lang_outputs})
add_dependencies(${ZR_LAYER_TARGET} zr_language_files)
