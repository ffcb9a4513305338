# The program's resource script (icon, accelerator table) belongs to the
# executable, which is created after the layers; the call runs once the
# top-level file has been read. It adds nothing when the script is there
# already.
function(zr_add_program_resources)
  if(NOT TARGET zrbrowser)
    return()
  endif()
  get_target_property(_zr_program_sources zrbrowser SOURCES)
  if(NOT _zr_program_sources MATCHES "zrbrowser\\.rc")
    target_sources(zrbrowser PRIVATE ${CMAKE_SOURCE_DIR}/core/zrbrowser.rc)
  endif()
endfunction()
cmake_language(DEFER CALL zr_add_program_resources)
