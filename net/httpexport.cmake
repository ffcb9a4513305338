# CreateInstance is the program's one export. Keep its object in every link
# of the program, also while nothing inside the program calls the factory.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_zr_export_symbol _CreateInstance)  # cdecl names carry an underscore on 32-bit
else()
  set(_zr_export_symbol CreateInstance)
endif()
target_link_options(${ZR_LAYER_TARGET} INTERFACE "LINKER:--undefined=${_zr_export_symbol}")
