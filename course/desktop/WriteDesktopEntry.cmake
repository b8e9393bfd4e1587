# Runs at install time: writes optical-cables-course.desktop beside the installed shell, with the
# absolute paths of the prefix being installed to.
set(course_dir "${CMAKE_INSTALL_PREFIX}/${COURSE_DIR_SHELL}")
cmake_path(NORMAL_PATH course_dir)
string(REGEX REPLACE "/+$" "" course_dir "${course_dir}")

# Exec: one quoted argument, with " ` $ and \ escaped by a backslash inside the quotes; every
# string value then escapes its backslashes once more.
set(backslash "\\")
string(REPLACE "${backslash}" "${backslash}${backslash}" exec "${course_dir}/shell")
foreach(ch "\"" "`" "$")
    string(REPLACE "${ch}" "${backslash}${ch}" exec "${exec}")
endforeach()
string(REPLACE "${backslash}" "${backslash}${backslash}" exec "\"${exec}\"")
string(REPLACE "${backslash}" "${backslash}${backslash}" path "${course_dir}")

set(COURSE_DESKTOP_EXEC "${exec}")
set(COURSE_DESKTOP_PATH "${path}")
set(COURSE_DESKTOP_ICON "${path}/optical-cables-course.png")
set(entry "$ENV{DESTDIR}${course_dir}/optical-cables-course.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/optical-cables-course.desktop.in" "${entry}" @ONLY)
