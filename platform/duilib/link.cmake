# The kit reads its skin archive with libzip and its layouts with tinyxml2.
target_link_libraries(${ZR_LAYER_TARGET} PUBLIC zr::tinyxml2 zr::libzip)
