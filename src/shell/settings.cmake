# The settings store: readers of the setup dialog and the saver, and the writer.
add_library(jk_settings ${CMAKE_CURRENT_LIST_DIR}/SettingsStore.cpp)
target_include_directories(jk_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(jk_settings PUBLIC jk_kernel)
jk_target_defaults(jk_settings)
