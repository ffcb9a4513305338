# The accelerator table is part of the test program, so the window
# translates the very keys the browser ships.
target_sources(${ZR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/base/windowmessages.rc)
