# The screenshot test starts the real program.
add_dependencies(${ZR_TEST_TARGET} zrbrowser)
