# The web page's module (web/vortex.js and vortex.wasm, built by scripts/build-web.sh
# with emscripten) and a few of the core's unit tests built the same way for node.
#
# Asyncify lets the core's loop block as it does on the desktop: a sleep or a wait
# for input suspends the module until the browser calls back. Its saved stack must
# hold the deepest such call (the rain's step, a glyph, a frame due, the sleep).
# By itself Asyncify instruments every function that might reach a wait through a
# virtual call or a call inside a try block, which is most of the module; the
# functions of web_asyncify_remove.txt (the C and C++ libraries, containers of plain
# values, the settings file, values and errors) never reach the platform, so they are
# left as they are. Nor do these, though they call what may: the cell cache (its
# pictures have no observer), the painter's settling and the window's present (held
# drawing is carried out with the observer off), the headless platform (here only
# the frame check's, unpaced), the settings dialog (never shown here) and the rain of
# other monitors (the page is one). Its patterns are the functions' names ('*' for any text), with
# brackets balanced and no comma outside parentheses: wasm-opt splits there.
file(GLOB VORTEX_WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/*.cpp)
add_executable(vortex_web ${PROJECT_SOURCE_DIR}/src/main/web_main.cpp ${VORTEX_WEB_SOURCES})
target_link_libraries(vortex_web PRIVATE vortex_headless vortex_assets)
set_target_properties(vortex_web PROPERTIES OUTPUT_NAME vortex SUFFIX .js
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/web_asyncify_remove.txt)
target_link_options(vortex_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createVortex -sENVIRONMENT=web
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${CMAKE_CURRENT_LIST_DIR}/web_asyncify_remove.txt
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=FS,ENV
  # emscripten's smaller allocator instead of dlmalloc.
  -sMALLOC=emmalloc
  -sINCOMING_MODULE_JS_API=arguments,preRun,postRun,print,printErr,vortexPage,instantiateWasm,locateFile)

# emcc runs wasm-opt's size passes once; a few more rounds, until they gain nothing,
# take another 1% off. The flags are the ones emcc gives it for this module.
find_program(VORTEX_WASM_OPT wasm-opt REQUIRED)
add_custom_command(TARGET vortex_web POST_BUILD
  COMMAND ${VORTEX_WASM_OPT} -Oz --converge --mvp-features --zero-filled-memory
          --low-memory-unused $<TARGET_FILE_DIR:vortex_web>/vortex.wasm
          -o $<TARGET_FILE_DIR:vortex_web>/vortex.wasm
  VERBATIM)

# The core's tests in node: the same sources pass on WebAssembly. GoogleTest from
# Debian's sources, without threads (emscripten builds none here).
option(VORTEX_WEB_TESTS "Build the core's unit tests for node" ON)
if(VORTEX_WEB_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VORTEX_WEB_TEST_SOURCES variant_test file_replace_test canvas_test glyph_table_test
                              draw_glyph_test rain_engine_test hosted_options_test
                              display_mode_test pace_test)
  list(TRANSFORM VORTEX_WEB_TEST_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  list(TRANSFORM VORTEX_WEB_TEST_SOURCES APPEND .cpp)
  add_executable(vortex_web_tests ${VORTEX_WEB_TEST_SOURCES})
  target_link_libraries(vortex_web_tests PRIVATE vortex_headless gtest gtest_main)
  target_link_options(vortex_web_tests PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                      -sNODERAWFS=1)
endif()
