# Installs the demo course into a fresh folder and runs `courseadmin check` on it: the package as
# it is delivered must pass. Called by CTest with BUILD_DIR, PACKAGE_DIR and TOOL.
file(REMOVE_RECURSE "${PACKAGE_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PACKAGE_DIR}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
execute_process(COMMAND "${TOOL}" check "${PACKAGE_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE problems ERROR_VARIABLE summary)
message(STATUS "${summary}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "courseadmin check found problems in the demo package (${status}):\n${problems}")
endif()
# The demo's variants lie within the lessons' plausible ranges: check warns of any that do not.
if(summary MATCHES "вне правдоподобного диапазона")
    message(FATAL_ERROR "a demo variant has a given outside its plausible range:\n${summary}")
endif()
# The demo bank must give a guessing student no rule that beats blind guessing.
foreach(cue "подсказка для угадывания" "неравномерно распределены по длине" "вопросах с пятью числами")
    string(FIND "${summary}" "${cue}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "courseadmin check finds a cue in the demo bank:\n${summary}")
    endif()
endforeach()
