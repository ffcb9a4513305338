# The third-party libraries, cross-built by scripts/build-deps.sh into a cache
# outside the checkout. Each becomes an imported target named zr::<name>.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(ZR_TRIPLET x86_64-w64-mingw32)
else()
  set(ZR_TRIPLET i686-w64-mingw32)
endif()

if(DEFINED ENV{ZR_DEPS_CACHE})
  set(ZR_DEPS_CACHE "$ENV{ZR_DEPS_CACHE}" CACHE PATH "Cache of cross-built dependencies")
else()
  set(ZR_DEPS_CACHE "$ENV{HOME}/.cache/zrbrowser-deps" CACHE PATH "Cache of cross-built dependencies")
endif()
set(_deps_file "${ZR_DEPS_CACHE}/${ZR_TRIPLET}/deps.cmake")
if(NOT EXISTS "${_deps_file}")
  message(FATAL_ERROR "No dependencies for ${ZR_TRIPLET} in ${ZR_DEPS_CACHE}: run scripts/build-deps.sh ${ZR_TRIPLET}")
endif()
include("${_deps_file}")

function(zr_import name)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;SYSTEM;DEFINES" ${ARGN})
  # The cache is shared by every checkout on the machine: a deps.cmake
  # written by an older checkout may not name a library this one needs, so
  # its finished build is looked up by the stamp build-deps.sh leaves.
  if(NOT ARG_PREFIX)
    file(GLOB _done "${ZR_DEPS_CACHE}/${ZR_TRIPLET}/${name}-*/.done")
    if(NOT _done)
      message(FATAL_ERROR "${name} is not built for ${ZR_TRIPLET}: run scripts/build-deps.sh ${ZR_TRIPLET}")
    endif()
    list(SORT _done COMPARE NATURAL ORDER DESCENDING)
    list(GET _done 0 _stamp)
    get_filename_component(ARG_PREFIX "${_stamp}" DIRECTORY)
  endif()
  add_library(zr::${name} INTERFACE IMPORTED GLOBAL)
  set(_libs "")
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT EXISTS "${ARG_PREFIX}/lib/${lib}")
      message(FATAL_ERROR "${ARG_PREFIX}/lib/${lib} is missing: run scripts/build-deps.sh ${ZR_TRIPLET}")
    endif()
    list(APPEND _libs "${ARG_PREFIX}/lib/${lib}")
  endforeach()
  set_target_properties(zr::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "${_libs};${ARG_SYSTEM}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

# zlib comes from Debian's mingw package.
find_library(ZR_ZLIB NAMES libz.a z REQUIRED)
# A library target, so that a link line puts it after every library that
# needs it (libzip and the engine).
add_library(zr::zlib STATIC IMPORTED GLOBAL)
set_target_properties(zr::zlib PROPERTIES IMPORTED_LOCATION "${ZR_ZLIB}")

zr_import(sqlite3 PREFIX ${ZR_DEP_SQLITE} LIBS libsqlite3.a)
zr_import(crypto PREFIX ${ZR_DEP_OPENSSL} LIBS libcrypto.a SYSTEM ws2_32 gdi32 crypt32 bcrypt advapi32 user32)
zr_import(jsoncpp PREFIX ${ZR_DEP_JSONCPP} LIBS libjsoncpp.a)
zr_import(qrencode PREFIX ${ZR_DEP_QRENCODE} LIBS libqrencode.a)
zr_import(tinyxml2 PREFIX ${ZR_DEP_TINYXML2} LIBS libtinyxml2.a)
zr_import(libzip PREFIX ${ZR_DEP_LIBZIP} LIBS libzip.a SYSTEM zr::zlib DEFINES ZIP_STATIC)
# The archive as a library target that needs zlib, so that zlib follows it on
# a link line also when another library (the engine) needs zlib too.
get_target_property(_zip_libs zr::libzip INTERFACE_LINK_LIBRARIES)
list(GET _zip_libs 0 _zip_archive)
add_library(zr::libzip_archive STATIC IMPORTED GLOBAL)
set_target_properties(zr::libzip_archive PROPERTIES IMPORTED_LOCATION "${_zip_archive}"
  INTERFACE_LINK_LIBRARIES zr::zlib)
set_property(TARGET zr::libzip PROPERTY INTERFACE_LINK_LIBRARIES zr::libzip_archive)
zr_import(gtest PREFIX ${ZR_DEP_GTEST} LIBS libgmock.a libgtest.a)
zr_import(benchmark PREFIX ${ZR_DEP_BENCHMARK} LIBS libbenchmark.a SYSTEM shlwapi
  DEFINES BENCHMARK_STATIC_DEFINE)


# The Windows libraries the program uses.
add_library(zr::system INTERFACE IMPORTED GLOBAL)
set_target_properties(zr::system PROPERTIES INTERFACE_LINK_LIBRARIES
  "gdiplus;comctl32;comdlg32;ole32;oleaut32;uuid;shell32;shlwapi;advapi32;user32;gdi32;ws2_32;iphlpapi;winhttp;wininet;crypt32;wintrust;version;imm32;msimg32;winmm")

# The public suffix list, from Debian's publicsuffix package.
set(ZR_PUBLIC_SUFFIX_LIST /usr/share/publicsuffix/public_suffix_list.dat CACHE FILEPATH "Public suffix list")
