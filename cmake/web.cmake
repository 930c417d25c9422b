# paint16 in the browser, built with emscripten: the program's layers without
# SDL and libpng, the browser device, and a page. The result is
# index.html, index.js and index.wasm in PAINT16_WEB_OUTPUT, for any static
# file server.

set(PAINT16_WEB_OUTPUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page, its script and its wasm go")
# emscripten's JavaScript optimizer needs acorn, which Debian keeps here.
set(PAINT16_NODE_PATH "/usr/share/nodejs" CACHE PATH "NODE_PATH for emscripten's linker")

# The session ends by an exception, which the browser's build must carry:
# JavaScript-based exceptions, as wasm exceptions do not work with Asyncify here.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${PAINT16_NODE_PATH})

# The font generator runs on the build machine, so it is built by the
# machine's own compiler in a project of its own.
include(ExternalProject)
string(REPLACE ";" "|" PAINT16_FALLBACK_FONTS_ARG "${PAINT16_FALLBACK_FONTS}")
set(PAINT16_HOST_TOOLS ${CMAKE_BINARY_DIR}/host_tools)
ExternalProject_Add(paint16_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${PAINT16_HOST_TOOLS}
  LIST_SEPARATOR |
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DPAINT16_SOURCE_DIR=${CMAKE_SOURCE_DIR}
             -DPAINT16_CONSOLE_FONT=${PAINT16_CONSOLE_FONT} -DPAINT16_FALLBACK_FONTS=${PAINT16_FALLBACK_FONTS_ARG}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${PAINT16_HOST_TOOLS}/fontgen ${PAINT16_HOST_TOOLS}/icongen)
foreach(tool fontgen icongen)
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${PAINT16_HOST_TOOLS}/${tool})
  add_dependencies(${tool} paint16_host_tools)
endforeach()

add_subdirectory(src)

set(PAINT16_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
# The release the page's records name, so that no page replaces what a later
# release stored (web/picture_store.js).
set(PAINT16_PAGE_RELEASE ${CMAKE_BINARY_DIR}/page_release.js)
file(CONFIGURE OUTPUT ${PAINT16_PAGE_RELEASE} CONTENT "var kPaint16Release = '${PROJECT_VERSION}';\n")
add_executable(paint16_web src/web_main.cpp)
target_link_libraries(paint16_web PRIVATE paint16_shell paint16_devices)
paint16_warnings(paint16_web)
set_target_properties(paint16_web PROPERTIES
  OUTPUT_NAME index
  SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${PAINT16_WEB_OUTPUT}
  LINK_DEPENDS "${PAINT16_PAGE_RELEASE};${PAINT16_WEB_DIR}/index.html;${PAINT16_WEB_DIR}/paint16_page.js;${PAINT16_WEB_DIR}/picture_store.js;${PAINT16_WEB_DIR}/page_transfer.js")

# Beside the program: the page's own files, the icons the install draws, the
# service worker that keeps them all for offline use, named after what they
# hold, and a gzipped copy of each file for servers that send those.
set(PAINT16_WEB_FILES page_controls.js share.js player.js manifest.webmanifest)
set(PAINT16_WEB_ICON_SIZES 32 192 480)
set(web_sources "")
foreach(file ${PAINT16_WEB_FILES} sw.js)
  list(APPEND web_sources ${PAINT16_WEB_DIR}/${file})
endforeach()
add_custom_command(
  OUTPUT ${PAINT16_WEB_OUTPUT}/sw.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PAINT16_WEB_OUTPUT}/icons
  COMMAND icongen ${PAINT16_WEB_OUTPUT}/icons ${PAINT16_WEB_ICON_SIZES}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${PAINT16_NODE_PATH}
          ${CMAKE_COMMAND} -DWEB_DIR=${PAINT16_WEB_DIR} -DOUT=${PAINT16_WEB_OUTPUT}
          "-DFILES=${PAINT16_WEB_FILES}" "-DICON_SIZES=${PAINT16_WEB_ICON_SIZES}"
          -DMINIFIER=${EMSCRIPTEN_ROOT_PATH}/tools/acorn-optimizer.js
          -P ${CMAKE_SOURCE_DIR}/cmake/web_files.cmake
  DEPENDS paint16_web paint16_player icongen ${web_sources} ${CMAKE_SOURCE_DIR}/cmake/web_files.cmake
  COMMENT "The page's files, icons, service worker and their gzipped copies"
  VERBATIM)
add_custom_target(paint16_web_files ALL DEPENDS ${PAINT16_WEB_OUTPUT}/sw.js)
target_link_options(paint16_web PRIVATE
  -sASYNCIFY
  # Room for the frames of the calls that wait, from main down to the page.
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # Debian has no htmlmin for emscripten to call.
  -sMINIFY_HTML=0
  "SHELL:--pre-js ${PAINT16_PAGE_RELEASE}"
  "SHELL:--pre-js ${PAINT16_WEB_DIR}/picture_store.js"
  "SHELL:--pre-js ${PAINT16_WEB_DIR}/paint16_page.js"
  "SHELL:--pre-js ${PAINT16_WEB_DIR}/page_transfer.js"
  "SHELL:--shell-file ${PAINT16_WEB_DIR}/index.html")

# The page's session player: a second program that replays shared sessions,
# loaded only when one is opened. Its picture store keeps nothing: its
# pictures stay in its own memory.
add_executable(paint16_player src/player_main.cpp)
target_link_libraries(paint16_player PRIVATE paint16_shell paint16_devices)
paint16_warnings(paint16_player)
set_target_properties(paint16_player PROPERTIES
  OUTPUT_NAME session_player
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PAINT16_WEB_OUTPUT}
  LINK_DEPENDS "${PAINT16_WEB_DIR}/player_store.js")
target_link_options(paint16_player PRIVATE
  --no-entry
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=Paint16SessionPlayer
  -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,HEAPU8,UTF8ToString
  "SHELL:--pre-js ${PAINT16_WEB_DIR}/player_store.js")
