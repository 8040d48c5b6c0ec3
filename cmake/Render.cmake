# The offline renderer: a library for the tests and the vortex-render executable.
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)

file(GLOB VORTEX_RENDER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/render/*.cpp)
add_library(vortex_render STATIC ${VORTEX_RENDER_SOURCES})
target_link_libraries(vortex_render PUBLIC vortex_headless PNG::PNG GIF::GIF)

add_executable(vortex-render ${PROJECT_SOURCE_DIR}/src/main/render_main.cpp)
target_link_libraries(vortex-render PRIVATE vortex_render)
target_compile_definitions(vortex-render PRIVATE VORTEX_VERSION="${PROJECT_VERSION}")
