# The two programs as browser pages, from this same tree with emscripten's toolchain file (the top
# CMakeLists.txt includes this file instead of its own rest when EMSCRIPTEN is set):
#   cmake -S . -B build && cmake --build build --target art_data font_data   (the host tools)
#   emcmake cmake -S . -B build-web && cmake --build build-web
# The data files and the display adapter's font source are made by our tools, which run on this
# computer: they come from a native build of the tree (PAIRFALL_HOST_BUILD), which the build asks
# for them every time. Everything a web server serves lands in build-web/pages.
set(PAIRFALL_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "A native build of this tree, whose tools make the pages' data files")
if(NOT EXISTS ${PAIRFALL_HOST_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "The pages need a native build of this tree for the tools that make their data "
                      "files: configure one first (cmake -S . -B build), or name another with "
                      "-DPAIRFALL_HOST_BUILD=DIR.")
endif()
set(PAIRFALL_PAGES_DIR ${CMAKE_BINARY_DIR}/pages)
set(PAIRFALL_DISPLAY_FONT_SOURCE ${PAIRFALL_HOST_BUILD}/tools/fontgen/display_font.cpp)
set(PAIRFALL_WEB_DATA_FILES level.dat prim.pic fone.dat font.dat)
list(TRANSFORM PAIRFALL_WEB_DATA_FILES PREPEND ${PAIRFALL_HOST_BUILD}/data/ OUTPUT_VARIABLE host_data_files)
# The game's desktop icon, painted by the native build, is the installed page's.
set(host_icons ${PAIRFALL_HOST_BUILD}/packaging/icons/128x128/apps/org.pairfall.pairfall.png
               ${PAIRFALL_HOST_BUILD}/packaging/icons/256x256/apps/org.pairfall.pairfall.png)
# Named as the native build's target that makes the font source, which the platform waits for.
add_custom_target(font_data
  # The host build's own make, not one of this build's jobs.
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${PAIRFALL_HOST_BUILD} --target art_data font_data desktop_icons
  BYPRODUCTS ${PAIRFALL_DISPLAY_FONT_SOURCE} ${host_data_files} ${host_icons}
  COMMENT "Making the data files with the tools of ${PAIRFALL_HOST_BUILD}"
  VERBATIM)

# Optimised as the page needs it: -O2, which emscripten also applies to the WebAssembly as it links,
# and no debugging information, which every visitor would download.
foreach(config RELWITHDEBINFO RELEASE)
  set(CMAKE_CXX_FLAGS_${config} -O2)
endforeach()
# Emscripten's linker runs Node.js programs that need Debian's acorn, also under a Node.js of
# another origin.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# The program leaves from anywhere by throwing ProgramEnd.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# A page is never an installed program: in the browser the program has no file of its own to find
# an installed data directory beside, and plays in the storage's /play.
set(PAIRFALL_DATA_FROM_PROGRAM "")
include_directories(${CMAKE_SOURCE_DIR})

# The same libraries as the native build, each folder leaving out what a browser has not: the SDL
# window, the tests' PNG writer, inih, the network play's ENet.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PAIRFALL_PAGES_DIR})
foreach(dir platform common game editor)
  add_subdirectory(${dir})
endforeach()
# The page reads no pairfall.ini: a player in a browser has no file of his own to edit there.
target_sources(common PRIVATE ${CMAKE_SOURCE_DIR}/platform/web/ini_reader_page.cpp)

# The pages themselves and the bundled data files beside the programs.
set(page_files index.html editor.html page.js page_online.js page.css manifest.webmanifest service-worker.js)
list(TRANSFORM page_files PREPEND ${CMAKE_SOURCE_DIR}/platform/web/)
add_custom_target(pages ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PAIRFALL_PAGES_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${PAIRFALL_PAGES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${host_data_files} ${PAIRFALL_PAGES_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PAIRFALL_HOST_BUILD}/packaging/icons/128x128/apps/org.pairfall.pairfall.png ${PAIRFALL_PAGES_DIR}/icon-128.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PAIRFALL_HOST_BUILD}/packaging/icons/256x256/apps/org.pairfall.pairfall.png ${PAIRFALL_PAGES_DIR}/icon-256.png
  COMMENT "Putting the pages and their data files into ${PAIRFALL_PAGES_DIR}"
  VERBATIM)
add_dependencies(pages font_data)

# Beside every file a server sends, its gzip copy (NAME.gz) and its Brotli copy (NAME.br), made once
# here: a server that takes them (platform/web/serve.py, ./play-web's) sends the one the browser
# accepts as it is, with nothing compressed while serving.
set(compressed_files index.html editor.html page.js page_online.js page.css manifest.webmanifest service-worker.js
    pairfall.js pairfall.wasm leveledit.js leveledit.wasm data/level.dat data/prim.pic data/fone.dat data/font.dat)
add_custom_target(pages_compressed ALL
  COMMAND gzip -9 -n -k -f ${compressed_files}
  COMMAND brotli -q 11 -k -f ${compressed_files}
  WORKING_DIRECTORY ${PAIRFALL_PAGES_DIR}
  COMMENT "Compressing the pages' files"
  VERBATIM)
add_dependencies(pages_compressed pages pairfall leveledit)
