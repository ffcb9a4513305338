# The UI kit's own rules live beside its sources in duilib/*.cmake.
file(GLOB _zr_duilib_hooks CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/duilib/*.cmake)
foreach(_zr_duilib_hook IN LISTS _zr_duilib_hooks)
  include(${_zr_duilib_hook})
endforeach()
