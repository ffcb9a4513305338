# The fake replaces the base layer's system-call table.
target_link_libraries(${ZR_SUPPORT_TARGET} PUBLIC zr_base)
