# SPDX-License-Identifier: MIT
# Where the settings file lives on Windows. Included from the top level, so that
# hotkeys/windows/CMakeLists.txt stays the hotkey code's own; the program links
# sorvane_win32_settings_location.
add_library(sorvane_win32_settings_location STATIC
    ${CMAKE_CURRENT_LIST_DIR}/settings_location.cpp)
target_link_libraries(sorvane_win32_settings_location
    PUBLIC sorvane_hotkeys_core PRIVATE shell32 ole32 uuid)
