# Installing paint16 as a desktop program, and its Debian package.
#
#   cmake --install BUILD [--prefix PREFIX]    the program, menu entry, icons, man page, metadata, docs
#   cpack --config BUILD/CPackConfig.cmake     paint16_VERSION_amd64.deb

# A browser build is served as files and installs nothing; its build tools
# would not run on the host either.
if(EMSCRIPTEN)
  return()
endif()

include(GNUInstallDirs)

# The modes of what is installed do not follow the installer's umask: under
# umask 0002 the directories would be group-writable, in the package too.
# A umask that takes more away still does, as CMake makes the directories
# with these modes less the umask: make install and make package set 0022.
set(PAINT16_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${PAINT16_DIRECTORY_PERMISSIONS})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${PAINT16_DIRECTORY_PERMISSIONS})

set(PAINT16_MAINTAINER "the paint16 developers <paint16@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")
set(PAINT16_ICON_SIZES 16 32 48 64 128 256)
set(PAINT16_DATA ${CMAKE_SOURCE_DIR}/data)
set(PAINT16_GENERATED ${CMAKE_BINARY_DIR}/generated)

# The icon at each size, drawn by icongen (cmake/icon.cmake).
set(icon_files "")
foreach(size ${PAINT16_ICON_SIZES})
  list(APPEND icon_files ${PAINT16_GENERATED}/icons/paint16-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PAINT16_GENERATED}/icons
  COMMAND icongen ${PAINT16_GENERATED}/icons ${PAINT16_ICON_SIZES}
  DEPENDS icongen
  COMMENT "Drawing the icon"
  VERBATIM)

# Debian wants the man page, the changelog and the README compressed, without a time stamp.
find_program(PAINT16_GZIP gzip REQUIRED)
# The man page's header names the version, and SEE ALSO the directory the
# README is installed in under this build's prefix.
set(PAINT16_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(${PAINT16_DATA}/paint16.1 ${PAINT16_GENERATED}/man/paint16.1 @ONLY)
set(man_page ${PAINT16_GENERATED}/paint16.1.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND ${PAINT16_GZIP} -9n -k -f ${PAINT16_GENERATED}/man/paint16.1
  COMMAND ${CMAKE_COMMAND} -E rename ${PAINT16_GENERATED}/man/paint16.1.gz ${man_page}
  DEPENDS ${PAINT16_GENERATED}/man/paint16.1
  COMMENT "Compressing the man page"
  VERBATIM)
set(changelog ${PAINT16_GENERATED}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${PAINT16_GENERATED}/changelog
          -DPACKAGE=paint16 -DVERSION=${PROJECT_VERSION} "-DMAINTAINER=${PAINT16_MAINTAINER}"
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMAND ${PAINT16_GZIP} -9nf ${PAINT16_GENERATED}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMENT "Writing the changelog in Debian's form"
  VERBATIM)
set(readme ${PAINT16_GENERATED}/README.md.gz)
add_custom_command(
  OUTPUT ${readme}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${PAINT16_GENERATED}/README.md
  COMMAND ${PAINT16_GZIP} -9nf ${PAINT16_GENERATED}/README.md
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Compressing the README"
  VERBATIM)
# The documents the README links to, each compressed as the README is.
set(PAINT16_DOCS architecture guide install performance replay-and-files testing)
set(docs "")
foreach(doc ${PAINT16_DOCS})
  set(compressed ${PAINT16_GENERATED}/docs/${doc}.md.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PAINT16_GENERATED}/docs
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/${doc}.md ${PAINT16_GENERATED}/docs/${doc}.md
    COMMAND ${PAINT16_GZIP} -9nf ${PAINT16_GENERATED}/docs/${doc}.md
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${doc}.md
    COMMENT "Compressing docs/${doc}.md"
    VERBATIM)
  list(APPEND docs ${compressed})
endforeach()
add_custom_target(paint16_install_data ALL DEPENDS ${icon_files} ${man_page} ${changelog} ${readme} ${docs})

install(TARGETS paint16 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PAINT16_DATA}/paint16.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PAINT16_DATA}/io.github.paint16.paint16.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${PAINT16_ICON_SIZES})
  install(FILES ${PAINT16_GENERATED}/icons/paint16-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME paint16.png)
endforeach()
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README with its documents, its screenshot and the replay that makes it,
# laid out as the source tree has them, so the README's links hold (a
# document's name gains .gz).
install(FILES ${readme} ${changelog} ${PAINT16_DATA}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${docs} ${CMAKE_SOURCE_DIR}/docs/screenshot.png ${CMAKE_SOURCE_DIR}/docs/screenshot.replay
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The Debian package. dpkg-shlibdeps finds what the binary links against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME paint16)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the paint16 developers")
set(CPACK_PACKAGE_CONTACT ${PAINT16_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paint program for a 640x480, 16-colour screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PAINT16_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/paint16/paint16")
# CPack puts the summary first and indents these lines; an empty line becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A paint program with a tool palette, colour and fill-pattern palettes, a
menu bar and a white canvas on a 640 by 480 screen in 16 colours. It has a
pencil, text, lines, circles, ellipses, rectangles, flood fill, cardioids,
spirals, clipping and an eraser, and moves, rotates and scales regions.
Pictures are raw pixel files that can be exchanged as PNG.

It runs in a window scaled up by whole multiples, or headless from a replay
script for tests and automation.")
include(CPack)
