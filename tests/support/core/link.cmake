# The recording download delegate implements the core layer's interface.
target_link_libraries(${ZR_SUPPORT_TARGET} PUBLIC zr_core)
