# What `cmake --install` puts in place, and the package CPack makes of it
# (scripts/package.sh): on Windows the zip's one folder, webpmirror-VERSION,
# with the encoder in libwebp\ beside the program; elsewhere a Debian package.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Low-quality WebP copies of a folder of images")
set(CPACK_PACKAGE_VENDOR "The webpmirror developers")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(folder ${PROJECT_NAME}-${PROJECT_VERSION})
  install(TARGETS webpmirror DESTINATION ${folder})
  if(TARGET libwebp)
    configure_file(package/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/README.txt LICENSE DESTINATION ${folder})
    install(PROGRAMS ${LIBWEBP_FOLDER}/cwebp.exe DESTINATION ${folder}/libwebp)
    # Stripped where the program is (CPACK_STRIP_FILES, cmake --install
    # --strip), which install(PROGRAMS) alone leaves out.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/libwebp/cwebp.exe\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
    install(FILES ${LIBWEBP_SOURCE_DIR}/COPYING ${LIBWEBP_SOURCE_DIR}/PATENTS
            DESTINATION ${folder}/libwebp)
    # The libraries in webpmirror.exe, and their licenses.
    install(FILES ${LIBJPEG_TURBO_SOURCE_DIR}/LICENSE.md ${LIBJPEG_TURBO_SOURCE_DIR}/README.ijg
            DESTINATION ${folder}/licenses/libjpeg-turbo)
    install(FILES ${LIBEXIF_SOURCE_DIR}/COPYING DESTINATION ${folder}/licenses/libexif)
    install(FILES ${LCMS2_SOURCE_DIR}/COPYING DESTINATION ${folder}/licenses/lcms2)
    install(FILES ${LIBTIFF_SOURCE_DIR}/LICENSE.md DESTINATION ${folder}/licenses/libtiff)
    install(FILES ${EXPAT_SOURCE_DIR}/expat/COPYING DESTINATION ${folder}/licenses/expat)
    install(FILES /usr/share/doc/libz-mingw-w64-dev/copyright DESTINATION ${folder}/licenses/zlib
            RENAME COPYING)
    # LGPL: with their texts, the very sources built, as Debian ships
    # them beside the folder they were unpacked into (orig, Debian's
    # changes, and the .dsc that names both).
    # LibRaw: LGPL 2.1 or CDDL 1.0, at the user's choice; the same.
    # Exiv2: GPL 2 or later, which the whole program is then under as
    # shipped; its sources as well.
    install(FILES ${LIBRAW_SOURCE_DIR}/LICENSE.LGPL ${LIBRAW_SOURCE_DIR}/LICENSE.CDDL
            DESTINATION ${folder}/licenses/libraw)
    foreach(library LIBHEIF LIBDE265 LIBRAW EXIV2)
      get_filename_component(unpacked ${${library}_SOURCE_DIR} NAME)
      string(REGEX REPLACE "-([^-]+)$" "_\\1" source_stem ${unpacked})
      get_filename_component(sources ${${library}_SOURCE_DIR} DIRECTORY)
      file(GLOB source_files ${sources}/${source_stem}.orig.tar.*
           ${sources}/${source_stem}-*.debian.tar.* ${sources}/${source_stem}-*.dsc)
      string(REGEX REPLACE "-[^-]+$" "" name ${unpacked})
      # COPYING; LibRaw's is COPYRIGHT, beside its two licences above.
      file(GLOB licence ${${library}_SOURCE_DIR}/COPYING ${${library}_SOURCE_DIR}/COPYRIGHT)
      install(FILES ${licence} ${source_files}
              DESTINATION ${folder}/licenses/${name})
    endforeach()
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME ${folder}-windows-x86)
  else()
    set(CPACK_PACKAGE_FILE_NAME ${folder}-windows-x64)
  endif()
else()
  include(GNUInstallDirs)
  set(WEBPMIRROR_MAINTAINER "The webpmirror developers <maintainers@webpmirror.invalid>"
      CACHE STRING "The Debian package's Maintainer, as Name <address>")
  install(TARGETS webpmirror)
  # The manual page and the changelog go in compressed, as Debian's policy
  # asks; -n keeps the bytes the same from one build to the next.
  configure_file(package/webpmirror.1 webpmirror.1 @ONLY)
  configure_file(package/changelog.in changelog @ONLY)
  foreach(file webpmirror.1 changelog)
    add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file}
                       DEPENDS ${CMAKE_BINARY_DIR}/${file})
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS webpmirror.1.gz changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/webpmirror.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md package/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WEBPMIRROR_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "webpmirror turns one folder of images into low-quality WebP copies (cwebp at
quality 10) in a mirror tree beside it, one cwebp process per image, as many
at once as the machine has processors. It takes every file at the folder's
top level and the .png and .jpg files one level down, names each image that
did not convert, and deletes what a failed encoder left. HEIC and HEIF photos
are read by libheif, and copies stand upright and in sRGB. The folder's name is
typed at its prompt or given on the command line; with --wait it waits for
every encoder, and its exit status tells whether every image has its copy.")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The C++ runtime, as dpkg-shlibdeps finds it, and the encoder the run starts.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # cwebp; Ghostscript's CMYK profile, for CMYK photos that carry none;
  # libheif, LibRaw and libtiff, which the program loads itself.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "webp, libgs-common, libheif1, libraw20, libtiff6")
endif()
include(CPack)
