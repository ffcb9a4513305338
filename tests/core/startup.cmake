# The accelerator table is part of the test program too, so the start-up
# loads the very table the browser ships.
target_sources(${ZR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/base/windowmessages.rc)
# The sub-process test starts the real program.
add_dependencies(${ZR_TEST_TARGET} zrbrowser)
# A pending update: a signed stand-in installer, as the updater's tests make it.
target_sources(${ZR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/net/code_signing.cpp)
include(${CMAKE_SOURCE_DIR}/tests/net/fake_installer.cmake)
