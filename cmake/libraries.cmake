# The libraries that read photos: libjpeg-turbo's TurboJPEG for the pixels,
# libexif for the orientation and the EXIF a copy keeps, Little CMS for the
# colours, zlib for a PNG's profile, libheif with libde265 for HEIF photos,
# LibRaw for raw photos (its reentrant build: pictures are made on threads),
# libtiff for the previews of those LibRaw cannot read, Exiv2 for XMP and
# IPTC, libwebp's rescaler to make a picture its copy's size, and libwebpmux
# to put the EXIF and XMP into a copy. Debian's
# packages here; for Windows each is built from Debian's source, static, so
# that the .exe needs no DLL beside it: zlib is Debian's own build of it
# for MinGW (libz-mingw-w64-dev).
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PHOTO_LIBRARIES REQUIRED IMPORTED_TARGET libturbojpeg libexif lcms2 zlib
                    libwebp libwebpmux exiv2)
  add_library(photo_libraries INTERFACE)
  target_link_libraries(photo_libraries INTERFACE PkgConfig::PHOTO_LIBRARIES)
  # libheif is loaded when the first HEIF photo is met (heif_library.h):
  # its headers only, and the dynamic linker's calls.
  pkg_check_modules(LIBHEIF REQUIRED libheif)
  add_library(heif_library INTERFACE)
  target_include_directories(heif_library INTERFACE ${LIBHEIF_INCLUDE_DIRS})
  target_link_libraries(heif_library INTERFACE ${CMAKE_DL_LIBS})
  # So is LibRaw, at the first raw photo (raw_library.h).
  pkg_check_modules(LIBRAW REQUIRED libraw_r)
  add_library(raw_library INTERFACE)
  target_include_directories(raw_library INTERFACE ${LIBRAW_INCLUDE_DIRS})
  target_link_libraries(raw_library INTERFACE ${CMAKE_DL_LIBS})
  # And libtiff, at the first raw that LibRaw cannot read (tiff_library.h).
  pkg_check_modules(LIBTIFF REQUIRED libtiff-4)
  add_library(tiff_library INTERFACE)
  target_include_directories(tiff_library INTERFACE ${LIBTIFF_INCLUDE_DIRS})
  target_link_libraries(tiff_library INTERFACE ${CMAKE_DL_LIBS})
  pkg_check_modules(WEBP_DEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
  add_library(webp_demux INTERFACE)
  target_link_libraries(webp_demux INTERFACE PkgConfig::WEBP_DEMUX)
  return()
endif()

set(LIBWEBP_SOURCE_DIR "" CACHE PATH "libwebp's source, to build libwebp/cwebp.exe and libwebpmux from")
set(LIBJPEG_TURBO_SOURCE_DIR "" CACHE PATH "libjpeg-turbo's source, as scripts/fetch-source.sh prints it")
set(LIBEXIF_SOURCE_DIR "" CACHE PATH "libexif's source")
set(LCMS2_SOURCE_DIR "" CACHE PATH "Little CMS's source")
set(LIBDE265_SOURCE_DIR "" CACHE PATH "libde265's source")
set(LIBHEIF_SOURCE_DIR "" CACHE PATH "libheif's source")
set(LIBRAW_SOURCE_DIR "" CACHE PATH "LibRaw's source")
set(LIBTIFF_SOURCE_DIR "" CACHE PATH "libtiff's source")
set(EXPAT_SOURCE_DIR "" CACHE PATH "expat's source")
set(EXIV2_SOURCE_DIR "" CACHE PATH "Exiv2's source")
foreach(folder LIBWEBP_SOURCE_DIR LIBJPEG_TURBO_SOURCE_DIR LIBEXIF_SOURCE_DIR LCMS2_SOURCE_DIR
               LIBDE265_SOURCE_DIR LIBHEIF_SOURCE_DIR LIBRAW_SOURCE_DIR LIBTIFF_SOURCE_DIR
               EXPAT_SOURCE_DIR EXIV2_SOURCE_DIR)
  if(NOT ${folder})
    message(FATAL_ERROR "A Windows build needs ${folder}: see scripts/build-windows.sh")
  endif()
endforeach()
enable_language(C)

# Each its own CMake build, inside this build folder: two build folders of
# one architecture must not build in one place. Each for this architecture,
# optimised, and made by make with this build's jobs ($(MAKE) shares them).
include(ExternalProject)
set(MINGW_PROJECT_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw.cmake
                       -DMINGW_ARCH=${MINGW_ARCH} -DCMAKE_BUILD_TYPE=Release)
set(TURBOJPEG_BUILD ${CMAKE_BINARY_DIR}/libjpeg-turbo)
ExternalProject_Add(
  libjpeg_turbo
  SOURCE_DIR ${LIBJPEG_TURBO_SOURCE_DIR}
  BINARY_DIR ${TURBOJPEG_BUILD}
  CMAKE_ARGS ${MINGW_PROJECT_ARGS}
             # Never installed; its default, C:/..., is no path here.
             -DCMAKE_INSTALL_PREFIX=${TURBOJPEG_BUILD}/unused
             -DENABLE_SHARED=OFF
             -DWITH_TURBOJPEG=ON
             -DWITH_JAVA=OFF
  BUILD_COMMAND $(MAKE) turbojpeg-static
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${TURBOJPEG_BUILD}/libturbojpeg.a)
add_library(turbojpeg STATIC IMPORTED)
set_target_properties(turbojpeg PROPERTIES IMPORTED_LOCATION ${TURBOJPEG_BUILD}/libturbojpeg.a
                                           INTERFACE_INCLUDE_DIRECTORIES ${LIBJPEG_TURBO_SOURCE_DIR})
add_dependencies(turbojpeg libjpeg_turbo)

# Little CMS and libexif are plain C files; their own builds would only
# work out what this one already knows.
file(GLOB LCMS2_FILES ${LCMS2_SOURCE_DIR}/src/*.c)
add_library(lcms2 STATIC ${LCMS2_FILES})
target_include_directories(lcms2 SYSTEM PUBLIC ${LCMS2_SOURCE_DIR}/include)
target_compile_options(lcms2 PRIVATE -w)

set(LIBEXIF_GENERATED ${CMAKE_BINARY_DIR}/libexif-generated)
# Written only when they change: a new date would make the package step,
# which configures the build again, build libexif again.
file(CONFIGURE OUTPUT ${LIBEXIF_GENERATED}/config.h
     CONTENT "#define GETTEXT_PACKAGE \"libexif-12\"\n#define LOCALEDIR \"\"\n")
file(CONFIGURE OUTPUT ${LIBEXIF_GENERATED}/libexif/_stdint.h CONTENT "#include <stdint.h>\n")
file(GLOB LIBEXIF_FILES ${LIBEXIF_SOURCE_DIR}/libexif/*.c ${LIBEXIF_SOURCE_DIR}/libexif/*/*.c)
add_library(exif STATIC ${LIBEXIF_FILES})
target_include_directories(exif SYSTEM PUBLIC ${LIBEXIF_GENERATED} ${LIBEXIF_SOURCE_DIR})
target_compile_options(exif PRIVATE -w)

# expat is plain C files too, with the configuration its autotools build
# gives Debian's: Debian's patches test XML_DTD as a number, which its own
# CMake build defines empty.
set(EXPAT_GENERATED ${CMAKE_BINARY_DIR}/expat-generated)
file(CONFIGURE OUTPUT ${EXPAT_GENERATED}/expat_config.h
     CONTENT "#define BYTEORDER 1234\n#define XML_NS 1\n#define XML_DTD 1\n#define XML_CONTEXT_BYTES 1024\n")
add_library(expat STATIC ${EXPAT_SOURCE_DIR}/expat/lib/xmlparse.c
                         ${EXPAT_SOURCE_DIR}/expat/lib/xmlrole.c ${EXPAT_SOURCE_DIR}/expat/lib/xmltok.c)
target_include_directories(expat SYSTEM PUBLIC ${EXPAT_SOURCE_DIR}/expat/lib
                           PRIVATE ${EXPAT_GENERATED})
target_compile_definitions(expat PUBLIC XML_STATIC)
target_compile_options(expat PRIVATE -w)

# Exiv2's own build, for XMP and IPTC: its library and the XMP toolkit it
# carries, reading XML with the expat above; nothing else.
set(EXIV2_BUILD ${CMAKE_BINARY_DIR}/exiv2)
ExternalProject_Add(
  exiv2_project
  SOURCE_DIR ${EXIV2_SOURCE_DIR}
  BINARY_DIR ${EXIV2_BUILD}
  CMAKE_ARGS ${MINGW_PROJECT_ARGS}
             "-DCMAKE_CXX_FLAGS=-w -DXML_STATIC"
             "-DCMAKE_C_FLAGS=-w -DXML_STATIC"
             -DBUILD_SHARED_LIBS=OFF
             -DEXIV2_ENABLE_XMP=ON
             -DEXPAT_INCLUDE_DIR=${EXPAT_SOURCE_DIR}/expat/lib
             -DEXPAT_LIBRARY=$<TARGET_FILE:expat>
             -DEXIV2_ENABLE_PNG=OFF
             -DEXIV2_ENABLE_NLS=OFF
             -DEXIV2_ENABLE_PRINTUCS2=OFF
             -DEXIV2_ENABLE_LENSDATA=OFF
             -DEXIV2_ENABLE_BMFF=OFF
             -DEXIV2_ENABLE_WEBREADY=OFF
             -DEXIV2_ENABLE_CURL=OFF
             -DEXIV2_BUILD_SAMPLES=OFF
             -DEXIV2_BUILD_EXIV2_COMMAND=OFF
             -DEXIV2_BUILD_UNIT_TESTS=OFF
  BUILD_COMMAND $(MAKE) exiv2lib
  INSTALL_COMMAND ""
  DEPENDS expat
  BUILD_BYPRODUCTS ${EXIV2_BUILD}/lib/libexiv2.a ${EXIV2_BUILD}/lib/libexiv2-xmp.a)
add_library(exiv2_xmp STATIC IMPORTED)
set_target_properties(exiv2_xmp PROPERTIES IMPORTED_LOCATION ${EXIV2_BUILD}/lib/libexiv2-xmp.a
                                           INTERFACE_LINK_LIBRARIES expat)
add_library(exiv2 STATIC IMPORTED)
set_target_properties(
  exiv2 PROPERTIES IMPORTED_LOCATION ${EXIV2_BUILD}/lib/libexiv2.a
                   INTERFACE_INCLUDE_DIRECTORIES "${EXIV2_SOURCE_DIR}/include;${EXIV2_BUILD}"
                   INTERFACE_COMPILE_DEFINITIONS exiv2lib_STATIC
                   INTERFACE_LINK_LIBRARIES "exiv2_xmp;psapi;ws2_32")
add_dependencies(exiv2 exiv2_project)

find_library(ZLIB_STATIC libz.a REQUIRED)
find_path(ZLIB_INCLUDE zlib.h REQUIRED)
add_library(zlib STATIC IMPORTED)
set_target_properties(zlib PROPERTIES IMPORTED_LOCATION ${ZLIB_STATIC}
                                      INTERFACE_INCLUDE_DIRECTORIES ${ZLIB_INCLUDE})

# libheif's own build finds libde265 where this one says, and reads HEIC
# with it built in: no plugins, no encoders, nothing else.
set(LIBDE265_BUILD ${CMAKE_BINARY_DIR}/libde265)
ExternalProject_Add(
  libde265
  SOURCE_DIR ${LIBDE265_SOURCE_DIR}
  BINARY_DIR ${LIBDE265_BUILD}
  CMAKE_ARGS ${MINGW_PROJECT_ARGS}
             # Their warnings are theirs, as Little CMS's and libexif's are.
             -DCMAKE_CXX_FLAGS=-w
             -DBUILD_SHARED_LIBS=OFF
             -DENABLE_SDL=OFF
             -DENABLE_DECODER=OFF
             -DENABLE_ENCODER=OFF
  BUILD_COMMAND $(MAKE) de265
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${LIBDE265_BUILD}/libde265/libde265.a)
add_library(de265 STATIC IMPORTED)
set_target_properties(de265 PROPERTIES IMPORTED_LOCATION ${LIBDE265_BUILD}/libde265/libde265.a
                                       INTERFACE_COMPILE_DEFINITIONS LIBDE265_STATIC_BUILD)
add_dependencies(de265 libde265)

set(LIBHEIF_BUILD ${CMAKE_BINARY_DIR}/libheif)
# Its generated header's folder, named before it is built.
file(MAKE_DIRECTORY ${LIBHEIF_BUILD}/libheif)
ExternalProject_Add(
  libheif
  SOURCE_DIR ${LIBHEIF_SOURCE_DIR}
  BINARY_DIR ${LIBHEIF_BUILD}
  CMAKE_ARGS ${MINGW_PROJECT_ARGS}
             "-DCMAKE_CXX_FLAGS=-DLIBDE265_STATIC_BUILD -w"
             -DBUILD_SHARED_LIBS=OFF
             -DENABLE_PLUGIN_LOADING=OFF
             -DWITH_EXAMPLES=OFF
             -DBUILD_TESTING=OFF
             -DWITH_GDK_PIXBUF=OFF
             -DWITH_LIBDE265=ON
             -DLIBDE265_INCLUDE_DIR=${LIBDE265_SOURCE_DIR}
             -DLIBDE265_LIBRARY=${LIBDE265_BUILD}/libde265/libde265.a
             -DWITH_X265=OFF
             -DWITH_AOM_DECODER=OFF
             -DWITH_AOM_ENCODER=OFF
             -DWITH_DAV1D=OFF
             -DWITH_RAV1E=OFF
             -DWITH_SvtEnc=OFF
  BUILD_COMMAND $(MAKE) heif
  INSTALL_COMMAND ""
  DEPENDS libde265
  BUILD_BYPRODUCTS ${LIBHEIF_BUILD}/libheif/libheif.a)
add_library(heif STATIC IMPORTED)
set_target_properties(
  heif PROPERTIES IMPORTED_LOCATION ${LIBHEIF_BUILD}/libheif/libheif.a
                  INTERFACE_INCLUDE_DIRECTORIES "${LIBHEIF_SOURCE_DIR};${LIBHEIF_BUILD}"
                  INTERFACE_COMPILE_DEFINITIONS LIBHEIF_STATIC_BUILD
                  INTERFACE_LINK_LIBRARIES de265)
add_dependencies(heif libheif)

# LibRaw's library is plain C++ files, the ones its Makefile.am lists; its
# threads' build (no LIBRAW_NOTHREADS), without OpenMP, Jasper or Little CMS;
# with libjpeg, as Debian's, for lossy DNGs, and zlib, which Debian's lacks,
# for deflated ones.
file(READ ${LIBRAW_SOURCE_DIR}/Makefile.am LIBRAW_MAKEFILE)
string(REGEX MATCH "lib_libraw_a_SOURCES =([^\n]|\\\n)*" LIBRAW_SOURCES "${LIBRAW_MAKEFILE}")
string(REGEX MATCHALL "src/[^ \t\n\\]+\\.cpp" LIBRAW_FILES "${LIBRAW_SOURCES}")
list(TRANSFORM LIBRAW_FILES PREPEND ${LIBRAW_SOURCE_DIR}/)
add_library(raw STATIC ${LIBRAW_FILES})
target_include_directories(raw SYSTEM PUBLIC ${LIBRAW_SOURCE_DIR})
target_compile_definitions(raw PUBLIC LIBRAW_NODLL PRIVATE _USE_MATH_DEFINES USE_JPEG USE_ZLIB)
# libjpeg's jconfig.h is made by its build.
target_include_directories(raw PRIVATE ${TURBOJPEG_BUILD})
target_compile_options(raw PRIVATE -w)
target_link_libraries(raw PUBLIC turbojpeg zlib ws2_32)
add_dependencies(raw libjpeg_turbo)
add_library(raw_library INTERFACE)
target_link_libraries(raw_library INTERFACE raw)

# libtiff's own build, for the IFDs and strips of a raw that LibRaw cannot
# read: no codec, nothing but the library.
set(LIBTIFF_BUILD ${CMAKE_BINARY_DIR}/libtiff)
ExternalProject_Add(
  libtiff
  SOURCE_DIR ${LIBTIFF_SOURCE_DIR}
  BINARY_DIR ${LIBTIFF_BUILD}
  CMAKE_ARGS ${MINGW_PROJECT_ARGS}
             -DCMAKE_C_FLAGS=-w
             -DBUILD_SHARED_LIBS=OFF
             -Dtiff-tools=OFF
             -Dtiff-tests=OFF
             -Dtiff-contrib=OFF
             -Dtiff-docs=OFF
             -Dcxx=OFF
             -Dzlib=OFF
             -Dlibdeflate=OFF
             -Dpixarlog=OFF
             -Djpeg=OFF
             -Dold-jpeg=OFF
             -Djpeg12=OFF
             -Djbig=OFF
             -Dlerc=OFF
             -Dlzma=OFF
             -Dzstd=OFF
             -Dwebp=OFF
  BUILD_COMMAND $(MAKE) tiff
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${LIBTIFF_BUILD}/libtiff/libtiff.a)
# Its generated headers' folder, named before it is built.
file(MAKE_DIRECTORY ${LIBTIFF_BUILD}/libtiff)
add_library(tiff STATIC IMPORTED)
set_target_properties(
  tiff PROPERTIES IMPORTED_LOCATION ${LIBTIFF_BUILD}/libtiff/libtiff.a
                  INTERFACE_INCLUDE_DIRECTORIES "${LIBTIFF_SOURCE_DIR}/libtiff;${LIBTIFF_BUILD}/libtiff")
add_dependencies(tiff libtiff)
add_library(tiff_library INTERFACE)
target_link_libraries(tiff_library INTERFACE tiff)

# libwebp's, made by the build of cwebp.exe (cwebp.cmake).
set(LIBWEBP_BUILD ${CMAKE_BINARY_DIR}/libwebp-build)
set(LIBWEBP_LIBRARIES ${LIBWEBP_BUILD}/libwebpmux.a ${LIBWEBP_BUILD}/libwebpdemux.a
                      ${LIBWEBP_BUILD}/libwebp.a)
add_library(webp STATIC IMPORTED)
set_target_properties(webp PROPERTIES IMPORTED_LOCATION ${LIBWEBP_BUILD}/libwebp.a
                                      INTERFACE_INCLUDE_DIRECTORIES ${LIBWEBP_SOURCE_DIR}/src)
add_dependencies(webp libwebp)
foreach(part webpmux webpdemux)
  add_library(${part} STATIC IMPORTED)
  set_target_properties(${part} PROPERTIES IMPORTED_LOCATION ${LIBWEBP_BUILD}/lib${part}.a
                                           INTERFACE_LINK_LIBRARIES webp)
  add_dependencies(${part} libwebp)
endforeach()
add_library(webp_demux INTERFACE)
target_link_libraries(webp_demux INTERFACE webpdemux)

add_library(photo_libraries INTERFACE)
target_link_libraries(photo_libraries INTERFACE turbojpeg exif lcms2 zlib webpmux webp exiv2)
add_library(heif_library INTERFACE)
target_link_libraries(heif_library INTERFACE heif)
