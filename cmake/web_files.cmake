# Run as cmake -DWEB_DIR=... -DOUT=... -DFILES=a;b -DICON_SIZES=32;192 -DMINIFIER=... -P web_files.cmake
# after the browser build is linked: copies the page's files into OUT, writes
# the service worker with the list of every file and a version drawn from
# their contents, and gzips each file beside itself for servers that send
# the compressed copy: with zopfli, whose gzip files are a twentieth smaller
# than gzip -9 makes them, which a first visit downloads.
find_program(ZOPFLI zopfli REQUIRED)

# The scripts lose their comments and spaces to emscripten's own minifier,
# which makes the program's script so: a first visit downloads them.
find_program(NODE node REQUIRED)
foreach(file ${FILES})
  if(file MATCHES "\\.js$")
    execute_process(COMMAND ${NODE} ${MINIFIER} ${WEB_DIR}/${file} minifyWhitespace
                    OUTPUT_FILE ${OUT}/${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot minify ${WEB_DIR}/${file}")
    endif()
  else()
    configure_file(${WEB_DIR}/${file} ${OUT}/${file} COPYONLY)
  endif()
endforeach()

set(offline index.html index.js index.wasm session_player.js session_player.wasm ${FILES})
foreach(size ${ICON_SIZES})
  list(APPEND offline icons/paint16-${size}.png)
endforeach()

set(contents "")
set(listed "")
foreach(file ${offline})
  file(SHA256 ${OUT}/${file} hash)
  string(APPEND contents "${hash}")
  # The worker keeps the page as './', which it is on a first visit.
  if(NOT file STREQUAL "index.html")
    string(APPEND listed "  '${file}',\n")
  endif()
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING "${version}" 0 16 PAINT16_VERSION)
set(PAINT16_FILES "${listed}")
configure_file(${WEB_DIR}/sw.js ${OUT}/sw.js @ONLY)

# PNG files are compressed already.
list(FILTER offline EXCLUDE REGEX "\\.png$")
foreach(file ${offline} sw.js)
  execute_process(COMMAND ${ZOPFLI} --gzip ${OUT}/${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot gzip ${OUT}/${file}")
  endif()
endforeach()
