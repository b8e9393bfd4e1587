# The Debian package: cpack -G DEB in the build folder gives optical-cables-course_VERSION_ARCH.deb.
# Its version is the project's (the top CMakeLists.txt); `cpack -D CPACK_PACKAGE_VERSION=...`
# packages the same build under another version.
#
# The package installs the package folder under /opt/optical-cables-course. The course files a
# teacher or author edits (settings, pages, questions, registration, variant files) are not shipped
# in place: they come as the demo course under admin/demo-course/, readable by root alone, and
# postinst copies each one into the folder only where it is missing. dpkg therefore never replaces
# or deletes them, and the question and registration files are never readable by others, not even
# between unpacking and configuring. The statistics tables and the access file are made by postinst
# and protect-course, never shipped.

# The course files, as paths relative to the package folder (each a file or a folder).
set(COURSE_TEACHER_FILES
    mc.ini
    start.html
    theory/mc.ini
    theory/theory.html
    theory/lock.html
    lessons/mc.ini
    lessons/start.html
    test/mc.ini
    test/questions.ini
    test/registration.ini
    test/pages)
foreach(lesson IN LISTS COURSE_LESSONS)
    list(APPEND COURSE_TEACHER_FILES ${COURSE_DIR_LESSONS}/${lesson}/dano.dat)
endforeach()

set(CPACK_PACKAGE_NAME "optical-cables-course")
set(CPACK_PACKAGE_VENDOR "Optical cables course")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "teaching package for a course on fibre-optic communication cables")
set(CPACK_PACKAGE_DESCRIPTION
    "Six desktop programs with a Russian interface for a university course on
fibre-optic communication cables: the package shell, the theory page reader,
the knowledge test with its protected recorder and statistics tables, and two
practical lessons (attenuation and dispersion), with a demo course and the
administrator's command-line tool courseadmin.")
set(COURSE_PACKAGE_MAINTAINER "Optical cables course maintainers <optical-course@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${COURSE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/opt/optical-cables-course")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time besides the libraries they link: the platform plugins
# (xcb for the classroom's desktop), the database drivers, the web engine's helper process, Qt's
# Russian texts, fonts with Cyrillic letters (DejaVu for the variant cards' sub- and superscripts);
# and useradd for postinst.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, libqt6webenginecore6-bin, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core, passwd")
list(JOIN COURSE_TEACHER_FILES " " COURSE_TEACHER_FILES_SH)
configure_file(${CMAKE_CURRENT_LIST_DIR}/preinst.in ${CMAKE_BINARY_DIR}/debian/preinst @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
        WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/debian/preinst;${CMAKE_CURRENT_LIST_DIR}/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Read by StagePackage.cmake, which lays out the staged folder before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/StagePackage.cmake")
set(CPACK_COURSE_TEACHER_FILES "${COURSE_TEACHER_FILES}")
set(CPACK_COURSE_DEBIAN_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_COURSE_STRIP "${CMAKE_STRIP}")
include(CPack)
