# The local web service's scripts go beside the test executables, where
# tests/support/local_service.cpp looks for them. Every test executable links
# zr_testsupport, so the copy hangs off that library.
if(NOT TARGET zr_localservice_files)
  file(GLOB _zr_service_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/localservice/*.py)
  set(_zr_service_copies "")
  foreach(_src IN LISTS _zr_service_sources)
    get_filename_component(_name ${_src} NAME)
    set(_dst ${ZR_OUTPUT_DIR}/localservice/${_name})
    add_custom_command(OUTPUT ${_dst}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_src} ${_dst}
      DEPENDS ${_src} VERBATIM)
    list(APPEND _zr_service_copies ${_dst})
  endforeach()
  add_custom_target(zr_localservice_files DEPENDS ${_zr_service_copies})
  add_dependencies(zr_testsupport zr_localservice_files)
endif()
