# The skinned test window of the custom controls' tests hosts the toolbar here.
target_sources(${ZR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/components/ui_host.cpp)
