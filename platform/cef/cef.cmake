# Programs write #include "include/cef_app.h", as against the framework's own
# distribution, so the folder that holds include/ is on the public path.
target_include_directories(${ZR_LAYER_TARGET} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(${ZR_LAYER_TARGET} PRIVATE zr::zlib secur32 usp10)
