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
set(PAINT16_HOST_TOOLS ${CMAKE_BINARY_DIR}/host_tools)
ExternalProject_Add(paint16_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host_tools
  BINARY_DIR ${PAINT16_HOST_TOOLS}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DPAINT16_SOURCE_DIR=${CMAKE_SOURCE_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${PAINT16_HOST_TOOLS}/fontgen)
add_executable(fontgen IMPORTED)
set_target_properties(fontgen PROPERTIES IMPORTED_LOCATION ${PAINT16_HOST_TOOLS}/fontgen)
add_dependencies(fontgen paint16_host_tools)

add_subdirectory(src)

set(PAINT16_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
# The page's GIF encoder, from npm with web/package-lock.json: `make web`
# installs it in web/node_modules before building.
set(PAINT16_GIF_ENCODER ${PAINT16_WEB_DIR}/node_modules/omggif/omggif.js)
if(NOT EXISTS ${PAINT16_GIF_ENCODER})
  message(FATAL_ERROR "${PAINT16_GIF_ENCODER} is missing: run `npm ci` in web/ (`make web` does)")
endif()
add_executable(paint16_web src/web_main.cpp)
target_link_libraries(paint16_web PRIVATE paint16_shell paint16_devices)
paint16_warnings(paint16_web)
set_target_properties(paint16_web PROPERTIES
  OUTPUT_NAME index
  SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${PAINT16_WEB_OUTPUT}
  LINK_DEPENDS "${PAINT16_WEB_DIR}/index.html;${PAINT16_WEB_DIR}/paint16_page.js;${PAINT16_WEB_DIR}/page_transfer.js;${PAINT16_GIF_ENCODER}")
target_link_options(paint16_web PRIVATE
  -sASYNCIFY
  # Room for the frames of the calls that wait, from main down to the page.
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # Debian has no htmlmin for emscripten to call.
  -sMINIFY_HTML=0
  -lidbfs.js
  "SHELL:--pre-js ${PAINT16_GIF_ENCODER}"
  "SHELL:--pre-js ${PAINT16_WEB_DIR}/paint16_page.js"
  "SHELL:--pre-js ${PAINT16_WEB_DIR}/page_transfer.js"
  "SHELL:--shell-file ${PAINT16_WEB_DIR}/index.html")
