# The icon, drawn by the program's own graphics layer: icongen writes the
# PNG files the install puts in the icon theme (cmake/install.cmake), and the
# source of the same icon's pixels that the window shows, PAINT16_WINDOW_ICON.
# Included from src/, which compiles that source into the window's device.
add_executable(icongen ${CMAKE_SOURCE_DIR}/generators/icongen.cpp)
target_link_libraries(icongen PRIVATE paint16_platform)
paint16_warnings(icongen)

set(PAINT16_WINDOW_ICON ${CMAKE_BINARY_DIR}/generated/window_icon_pixels.cpp)
add_custom_command(
  OUTPUT ${PAINT16_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND icongen --source ${PAINT16_WINDOW_ICON} 64
  DEPENDS icongen
  COMMENT "Drawing the window's icon"
  VERBATIM)
