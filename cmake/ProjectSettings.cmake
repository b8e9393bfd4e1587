# Settings shared by every target of the package: one INTERFACE target carries the language
# level, the Qt string rules and the warnings, and two functions register tests with CTest.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_AUTOMOC ON)

# Release builds at -O2, as Debian builds its packages: GCC 12's -O3 reports false -Wrestrict and
# -Wmaybe-uninitialized warnings inside the standard library, which -Werror would turn into errors.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build" FORCE)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(COURSE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(COURSE_FUZZ "Build the libFuzzer harnesses (needs clang)" OFF)
option(COURSE_BENCHMARKS "Build the benchmarks (CTest label bench)" ON)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Sql Test WebEngineWidgets)
find_package(GTest REQUIRED)
# libpq itself, under Qt's driver: statements with real parameters and the link's socket.
find_package(PostgreSQL REQUIRED)
include(GoogleTest)

add_library(project_settings INTERFACE)
target_compile_features(project_settings INTERFACE cxx_std_20)
target_compile_options(project_settings INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(project_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH)

if(COURSE_FUZZ)
    # Every library gets coverage instrumentation; the harnesses add the fuzzer's main.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "COURSE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    target_compile_options(project_settings INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(project_settings INTERFACE -fsanitize=address,undefined)
endif()

if(COURSE_SANITIZE)
    target_compile_options(project_settings INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # Debian's compiler links --as-needed except with a sanitizer: asked for here, so that a
    # sanitizer build's programs load the libraries the package's do (a lesson no database one).
    target_link_options(project_settings INTERFACE -fsanitize=address,undefined -Wl,--as-needed)
endif()

# The environment every test runs in: no display but a screen of the classroom's smallest size
# (1024x768), and a Russian locale so that the decimal separator is the comma the classroom
# machines use.
set(COURSE_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/cmake/classroom-screen.json"
    "LC_ALL=ru_RU.UTF-8"
    "LANG=ru_RU.UTF-8"
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
    # Qt WebEngine's own libraries free with a mismatched operator delete; that is outside our code.
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# The tests' PostgreSQL server: the test course_pg_server_start starts one throwaway server
# (tools/pg-test-server.sh) before every test marked SERVER, course_pg_server_stop removes it after
# them, also when they fail. A SERVER test finds the server through COURSE_TEST_PG_STATE.
set(COURSE_PG_STATE "${CMAKE_BINARY_DIR}/pg-test-server.state")
set(COURSE_PG_SCRIPT "${CMAKE_SOURCE_DIR}/tools/pg-test-server.sh")
set(COURSE_PG_ENVIRONMENT "COURSE_TEST_PG_STATE=${COURSE_PG_STATE}")

# course_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [SERVER] [HOST_ACCOUNTS])
# A GoogleTest program whose cases are registered one by one with CTest.
function(course_add_gtest name)
    cmake_parse_arguments(ARG "SERVER;HOST_ACCOUNTS" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_settings GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
    set(environment ${COURSE_TEST_ENVIRONMENT})
    # gtest_discover_tests passes PROPERTIES on as one flat list, which splits a list-valued
    # property into stray property names: ENVIRONMENT is given through env(1) instead.
    set(properties "")
    if(ARG_SERVER)
        list(APPEND environment ${COURSE_PG_ENVIRONMENT})
        set(properties FIXTURES_REQUIRED pg_server)
    endif()
    # Tests that add accounts to the host, or check that nothing did, never run beside each other.
    if(ARG_HOST_ACCOUNTS)
        list(APPEND properties RESOURCE_LOCK host_accounts)
    endif()
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${environment})
    # A list given in PROPERTIES is split on its way through the discovery script, so that only
    # the first label would stay: the labels are set from a file of our own, included after the
    # discovered tests, on the list of their names.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${name}_TESTS
        PROPERTIES ${properties})
    set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${label_file}"
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"unit;${ARG_LABELS}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
endfunction()

# course_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [SERVER])
# A Qt Test program (windows driven offscreen) registered as one CTest test.
function(course_add_qtest name)
    cmake_parse_arguments(ARG "SERVER" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_settings Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(environment ${COURSE_TEST_ENVIRONMENT})
    if(ARG_SERVER)
        list(APPEND environment ${COURSE_PG_ENVIRONMENT})
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pg_server)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment}"
        LABELS "gui;${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT})
endfunction()

# course_add_desktop_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [SCALES ...] [TIMEOUT s])
# A Qt Test program that runs on a desktop of its own (common/testing/desktop-session.sh: Xvfb at
# 1024x768 with the openbox window manager) in ru_RU.UTF-8, once per QT_SCALE_FACTOR in SCALES
# (<name>_<scale>; one run at 1 without SCALES). It links commontesting (common/testing/Desktop.h).
function(course_add_desktop_qtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;SCALES" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_settings Qt6::Test commontesting ${ARG_LIBS})
    set(environment ${COURSE_TEST_ENVIRONMENT})
    list(FILTER environment EXCLUDE REGEX "^QT_QPA_PLATFORM=")
    set(scales ${ARG_SCALES})
    if(NOT scales)
        set(scales 1)
    endif()
    foreach(scale ${scales})
        set(test_name ${name})
        if(ARG_SCALES)
            set(test_name ${name}_${scale})
        endif()
        add_test(NAME ${test_name}
            COMMAND ${PROJECT_SOURCE_DIR}/common/testing/desktop-session.sh $<TARGET_FILE:${name}>)
        set_tests_properties(${test_name} PROPERTIES
            ENVIRONMENT "${environment};QT_SCALE_FACTOR=${scale}"
            LABELS "gui;desktop;${ARG_LABELS}"
            TIMEOUT ${ARG_TIMEOUT})
    endforeach()
endfunction()

# course_add_locale_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
# A Qt Test program registered twice: <name>_ru_RU runs it in the classroom's ru_RU.UTF-8
# (decimal comma), <name>_en_US in en_US.UTF-8 (decimal point). The program checks first that
# the locale took effect (common/testing/TestLocale.h).
function(course_add_locale_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_settings Qt6::Test commontesting ${ARG_LIBS})
    set(environment ${COURSE_TEST_ENVIRONMENT})
    list(FILTER environment EXCLUDE REGEX "^(LC_ALL|LANG)=")
    foreach(locale ru_RU en_US)
        add_test(NAME ${name}_${locale} COMMAND ${name})
        set_tests_properties(${name}_${locale} PROPERTIES
            ENVIRONMENT "${environment};LC_ALL=${locale}.UTF-8;LANG=${locale}.UTF-8"
            LABELS "gui;locale;${ARG_LABELS}"
            TIMEOUT 300)
    endforeach()
endfunction()

# course_add_benchmark(<name> SOURCES ... [LIBS ...] [SERVER])
# A Google Benchmark program under the CTest label bench; never part of the pass or fail of ./test.sh.
function(course_add_benchmark name)
    if(NOT COURSE_BENCHMARKS)
        return()
    endif()
    cmake_parse_arguments(ARG "SERVER" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_settings benchmark::benchmark ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(environment ${COURSE_TEST_ENVIRONMENT})
    if(ARG_SERVER)
        list(APPEND environment ${COURSE_PG_ENVIRONMENT})
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pg_server)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment}" LABELS "bench" TIMEOUT 600)
endfunction()

# Where the installed package folder keeps each program (relative to the install prefix).
set(COURSE_DIR_SHELL ".")
set(COURSE_DIR_THEORY "theory")
# Each lesson's own folder is COURSE_DIR_LESSONS/<lesson>: lessons/ and course/ set COURSE_LESSON_DIR
# to it for the lesson's folders (lessons/CMakeLists.txt's COURSE_LESSONS).
set(COURSE_DIR_LESSONS "lessons")
set(COURSE_DIR_TEST "test")

# course_add_screenshots(<name> SOURCES ... [LIBS ...])
# A program that builds a subsystem's real windows offscreen, drives them into telling states and
# saves PNGs. It is called as `<name> <installed package folder> <output folder>` by
# `./run.sh --screenshots DIR`, which finds it in the list written at the end of configuring.
function(course_add_screenshots name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE project_settings ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY COURSE_SCREENSHOT_PROGRAMS "$<TARGET_FILE:${name}>")
endfunction()

# Called once at the end of the top-level CMakeLists.txt.
function(course_write_screenshot_list)
    get_property(programs GLOBAL PROPERTY COURSE_SCREENSHOT_PROGRAMS)
    list(JOIN programs "\n" text)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/screenshot-programs.txt" CONTENT "${text}\n")
endfunction()
