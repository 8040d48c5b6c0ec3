# The pictures of assets/ as constant arrays in the static library vortex_assets, so
# that each executable is one file. embed_asset decodes them at build time and runs on
# the build machine; a cross build names such a copy in VORTEX_EMBED_ASSET (for
# instance the one a native build left in its build folder).
set(VORTEX_EMBED_ASSET "" CACHE FILEPATH "embed_asset built for the build machine (cross builds)")
if(VORTEX_EMBED_ASSET)
  set(embed_asset_command ${VORTEX_EMBED_ASSET})
elseif(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "A cross build runs embed_asset on the build machine: "
                      "set VORTEX_EMBED_ASSET to a native embed_asset")
else()
  find_package(PNG REQUIRED)
  add_executable(embed_asset ${PROJECT_SOURCE_DIR}/tools/embed_asset.cpp)
  target_link_libraries(embed_asset PRIVATE PNG::PNG)
  set(embed_asset_command embed_asset)
endif()

# The pictures by the source they are embedded in: each group's pictures share one
# palette, so the loading frames, nearly alike, compress as one. A group's name, then
# its pictures: file (without .png) and the name in code.
set(VORTEX_ASSET_GROUPS title_banner loading label dialog_background)
set(VORTEX_ASSETS_title_banner title_banner kTitleBanner)
set(VORTEX_ASSETS_loading
  loading_1 kLoading1 loading_2 kLoading2 loading_3 kLoading3 loading_4 kLoading4
  loading_5 kLoading5)
set(VORTEX_ASSETS_label label kLabel)
set(VORTEX_ASSETS_dialog_background dialog_background kDialogBackground)

set(generated_dir ${CMAKE_BINARY_DIR}/generated/assets)
file(MAKE_DIRECTORY ${generated_dir})
set(generated_sources)
foreach(group ${VORTEX_ASSET_GROUPS})
  set(pictures ${VORTEX_ASSETS_${group}})
  set(arguments)
  set(pngs)
  while(pictures)
    list(POP_FRONT pictures file name)
    set(png ${PROJECT_SOURCE_DIR}/assets/${file}.png)
    list(APPEND arguments ${name} ${png})
    list(APPEND pngs ${png})
  endwhile()
  set(source ${generated_dir}/${group}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${embed_asset_command} ${source} ${arguments}
    DEPENDS ${pngs} ${embed_asset_command}
    COMMENT "Embedding the pictures of ${group}"
    VERBATIM)
  list(APPEND generated_sources ${source})
endforeach()

add_library(vortex_assets STATIC ${PROJECT_SOURCE_DIR}/src/canvas/assets/embedded_assets.cpp ${generated_sources})
target_link_libraries(vortex_assets PUBLIC vortex_core)
