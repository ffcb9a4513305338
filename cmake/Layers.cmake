# zr_add_layer(<name> [DIR <dir>] DEPS <targets...>)
# Builds every .cpp and .c under <dir>/ (recursively; <dir> defaults to
# <name>) into the static library zr_<name>. Sources are found by glob, so
# adding a file needs no edit here. Any <dir>/*.cmake file is included
# afterwards with ZR_LAYER_TARGET set, for rules such as generated sources.
function(zr_add_layer name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  set(target zr_${name})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.c)
  # Every library gets at least one source so that hooks can add more.
  set(_stub ${CMAKE_BINARY_DIR}/layers/${target}_layer.cpp)
  if(NOT EXISTS ${_stub})
    file(WRITE ${_stub} "// Anchor of the ${name} library.\n")
  endif()
  add_library(${target} STATIC ${_stub} ${_sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  file(GLOB _hooks CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cmake)
  foreach(_hook IN LISTS _hooks)
    set(ZR_LAYER_TARGET ${target})
    include(${_hook})
  endforeach()
endfunction()
