# The stand-in installer the updater tests sign and start, and a build of it
# that carries a version resource; both are built beside the test
# executables.
if(NOT TARGET zr_fake_installer)
  add_executable(zr_fake_installer WIN32 ${CMAKE_CURRENT_LIST_DIR}/fake_installer.c)
  set_target_properties(zr_fake_installer PROPERTIES OUTPUT_NAME fake_installer)
  add_executable(zr_fake_installer_versioned WIN32 ${CMAKE_CURRENT_LIST_DIR}/fake_installer.c
    ${CMAKE_CURRENT_LIST_DIR}/fake_installer_version.rc)
  set_target_properties(zr_fake_installer_versioned PROPERTIES OUTPUT_NAME fake_installer_versioned)
endif()
add_dependencies(${ZR_TEST_TARGET} zr_fake_installer zr_fake_installer_versioned)
