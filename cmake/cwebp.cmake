# The real encoder for Windows, cwebp.exe (and dwebp.exe for the tests),
# cross-built from Debian's libwebp source and copied into libwebp/ of the
# build folder, and the libraries that put a copy's EXIF in (libwebpmux)
# and that the tests read copies back with (libwebpdemux). Static, Unicode file names, PNG and JPEG read through
# Windows' own WIC. Its build is inside the build folder, as the
# libraries' are: two build folders must not build in one place.
include(ExternalProject)
set(LIBWEBP_FOLDER ${CMAKE_BINARY_DIR}/libwebp)
ExternalProject_Add(
  libwebp
  SOURCE_DIR ${LIBWEBP_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/libwebp-build
  CMAKE_ARGS ${MINGW_PROJECT_ARGS}
             # MinGW's own printf takes the tools' wide %s as narrow: names
             # would show only their first letter.
             -DCMAKE_C_FLAGS=-D__USE_MINGW_ANSI_STDIO=0
             -DBUILD_SHARED_LIBS=OFF
             -DWEBP_UNICODE=ON
             # WIC, not libpng or libjpeg of the build machine.
             -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
             -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON
             -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON
             -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON
             -DWEBP_BUILD_ANIM_UTILS=OFF
             -DWEBP_BUILD_GIF2WEBP=OFF
             -DWEBP_BUILD_IMG2WEBP=OFF
             -DWEBP_BUILD_VWEBP=OFF
             -DWEBP_BUILD_WEBPINFO=OFF
             -DWEBP_BUILD_WEBPMUX=OFF
             -DWEBP_BUILD_EXTRAS=OFF
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${LIBWEBP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/cwebp.exe <BINARY_DIR>/dwebp.exe ${LIBWEBP_FOLDER}
  BUILD_BYPRODUCTS ${LIBWEBP_FOLDER}/cwebp.exe ${LIBWEBP_FOLDER}/dwebp.exe ${LIBWEBP_LIBRARIES})

file(READ ${LIBWEBP_SOURCE_DIR}/configure.ac configure_ac)
string(REGEX MATCH "AC_INIT\\(\\[libwebp\\], \\[([0-9.]+)\\]" _ "${configure_ac}")
set(LIBWEBP_VERSION ${CMAKE_MATCH_1})
