# Run by cpack after it has installed the package folder into its staging folder and before it
# packs it (CPACK_PRE_BUILD_SCRIPTS): lays out what only the Debian package has.
# - The course files (CPACK_COURSE_TEACHER_FILES) move into admin/demo-course/, a folder only root
#   may enter, with files only root may read; postinst copies them where missing.
# - No table, journal or access file is shipped: they belong to the classroom.
# - The menu entry goes into /usr/share/applications.
# - The programs are stripped; the Debian changelog, the copyright file and the lintian override
#   for the folder under /opt are added.

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
    message(FATAL_ERROR "StagePackage: no staged package folder in ${stage}")
endif()
set(folder "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(demo "${folder}/admin/demo-course")

file(REMOVE_RECURSE "${demo}")
file(MAKE_DIRECTORY "${demo}")
foreach(path IN LISTS CPACK_COURSE_TEACHER_FILES)
    if(NOT EXISTS "${folder}/${path}")
        message(FATAL_ERROR "StagePackage: the course file ${path} was not installed")
    endif()
    get_filename_component(parent "${demo}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(RENAME "${folder}/${path}" "${demo}/${path}")
endforeach()
# Root alone reads the demo course: it holds the answer key.
file(GLOB_RECURSE demo_files LIST_DIRECTORIES true "${demo}/*")
foreach(entry IN LISTS demo_files)
    if(IS_DIRECTORY "${entry}")
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    else()
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
endforeach()
file(CHMOD "${demo}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

file(REMOVE_RECURSE "${folder}/test/data" "${folder}/test/access.ini")

# The menu entry, in the system menu's folder, where dpkg owns it.
file(MAKE_DIRECTORY "${stage}/usr/share/applications")
file(COPY_FILE "${folder}/${CPACK_PACKAGE_NAME}.desktop"
     "${stage}/usr/share/applications/${CPACK_PACKAGE_NAME}.desktop")

# Every ELF file stripped as Debian strips its packages' programs.
file(GLOB_RECURSE files "${folder}/*")
foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_COURSE_STRIP}" --strip-unneeded --remove-section=.comment
                                --remove-section=.note "${file}"
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "StagePackage: strip failed on ${file}")
        endif()
    endif()
endforeach()

set(doc "${stage}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_COURSE_DEBIAN_DIR}/copyright" "${doc}/copyright")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) stable; urgency=medium\n\n"
     "  * Version ${CPACK_PACKAGE_VERSION} of the package.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
execute_process(COMMAND gzip -9nf "${doc}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "StagePackage: gzip failed")
endif()
set(overrides "${stage}/usr/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_COURSE_DEBIAN_DIR}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}")
foreach(made "${doc}/copyright" "${overrides}/${CPACK_PACKAGE_NAME}")
    file(CHMOD "${made}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
