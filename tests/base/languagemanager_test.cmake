# The language tests check the keys the sources look up against the list the
# program keeps, so they need to find the source tree.
target_compile_definitions(${ZR_TEST_TARGET} PRIVATE ZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
