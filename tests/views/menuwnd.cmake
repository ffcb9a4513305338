# The main menu's update button: a signed stand-in installer, as the
# updater's tests make it.
target_sources(${ZR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/net/code_signing.cpp)
include(${CMAKE_SOURCE_DIR}/tests/net/fake_installer.cmake)
