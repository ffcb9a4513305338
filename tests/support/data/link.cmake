# The favourites are written through the data layer's store.
target_link_libraries(${ZR_SUPPORT_TARGET} PUBLIC zr_data)
