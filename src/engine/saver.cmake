# The saver window over the window layer: the form, its pictures from the
# embedded art, its timer and input handlers.
add_library(jk_saver ${CMAKE_CURRENT_LIST_DIR}/TfrmSharewareSaver.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/SaverScene.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/PreviewLayout.cpp)
target_include_directories(jk_saver PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(jk_saver PUBLIC jk_engine jk_ui jk_settings jk_kernel jk_scenery jk_assets
                                      jk_core)
jk_target_defaults(jk_saver)
