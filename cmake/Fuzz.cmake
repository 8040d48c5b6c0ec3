# libFuzzer targets for what reads hostile input: the settings file (on real files),
# the decimal reader, vortex-render's command line, hosted mode's command line and
# the ~/.xscreensaver editor. Build with clang:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVORTEX_FUZZ=ON -DVORTEX_SANITIZE=ON ...
# scripts/fuzz.sh does that and runs each target for a given time.
option(VORTEX_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(VORTEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORTEX_FUZZ needs clang (CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  # Coverage for the fuzzer in every library; the fuzzer's main only in the targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
  set(VORTEX_FUZZ_TARGETS settings_reader decimal render_options hosted_options xscreensaver_list)
  foreach(name ${VORTEX_FUZZ_TARGETS})
    add_executable(fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
  target_link_libraries(fuzz_settings_reader PRIVATE vortex_core)
  target_link_libraries(fuzz_decimal PRIVATE vortex_core)
  target_link_libraries(fuzz_render_options PRIVATE vortex_render)
  target_link_libraries(fuzz_hosted_options PRIVATE vortex_core)
  target_link_libraries(fuzz_xscreensaver_list PRIVATE vortex_core)
endif()
