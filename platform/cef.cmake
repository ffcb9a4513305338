# Layer hooks are taken from the layer's top folder only; the engine's own
# rules live beside its sources.
include(${CMAKE_CURRENT_LIST_DIR}/cef/cef.cmake)
