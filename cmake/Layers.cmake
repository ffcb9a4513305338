# zr_add_layer(<dir> DEPS <targets...>)
# Builds every .cpp under <dir>/ (recursively, except *_main.cpp) into the static
# library zr_<dir>. Sources are found by glob, so adding a file needs no edit
# here. Any <dir>/*.cmake file is included afterwards with ZR_LAYER_TARGET set,
# for layer-specific rules such as generated sources.
function(zr_add_layer dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(target zr_${dir})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  list(FILTER _sources EXCLUDE REGEX "_main\\.cpp$")
  # Every library gets at least one source so that hooks can add more.
  set(_stub ${CMAKE_BINARY_DIR}/layers/${target}_layer.cpp)
  if(NOT EXISTS ${_stub})
    file(WRITE ${_stub} "// Anchor of the ${dir} layer library.\n")
  endif()
  add_library(${target} STATIC ${_stub} ${_sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  file(GLOB _hooks CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cmake)
  foreach(_hook IN LISTS _hooks)
    set(ZR_LAYER_TARGET ${target})
    include(${_hook})
  endforeach()
endfunction()
