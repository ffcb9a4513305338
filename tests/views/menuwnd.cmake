# The main menu's update button: an installer signed as the updater's tests
# sign it.
target_sources(${ZR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/net/code_signing.cpp)
include(${CMAKE_SOURCE_DIR}/tests/net/fake_installer.cmake)
