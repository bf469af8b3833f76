# The single-instance mutexes and the settings file's place on Windows. Included from the
# top level, so that app/windows/CMakeLists.txt stays the window code's own; the program
# links sorvane_win32_instance.
add_library(sorvane_win32_instance STATIC
    ${CMAKE_CURRENT_LIST_DIR}/named_mutex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../hotkeys/windows/settings_location.cpp
)
target_link_libraries(sorvane_win32_instance PUBLIC sorvane_core PRIVATE shell32 ole32 uuid)
