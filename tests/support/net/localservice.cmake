# The local web service's scripts go beside the test executables, where
# local_service.cpp looks for them; every test that links these fixtures
# gets the copy. Its header speaks JSON.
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
add_dependencies(${ZR_SUPPORT_TARGET} zr_localservice_files)
target_link_libraries(${ZR_SUPPORT_TARGET} PUBLIC zr::jsoncpp)
