# cmake -DPROGRAMS="a;b;..." -DLIBRARIES=REGEX "-DWHAT=the browser engine" -P ProgramsLoadNone.cmake
# Fails when a program loads a library whose name matches LIBRARIES (ldd lists every library it
# loads, its libraries' own included), naming the program and WHAT it loads. The checks:
# - no lesson program and no course administrator's tool loads the browser engine (libQt6WebEngine):
#   only the programs that show pages may, and a program that loads it without need starts slower,
#   takes more memory and binds some C library calls (close) to the engine's own copies;
# - no window program (a lesson, the test) loads a database library (Qt SQL, libpq, SQLite): a
#   window hands its tables to the test's recorder, which alone opens them, and the libraries with
#   their own dependencies (TLS, Kerberos, LDAP) made a lesson start a third slower and cost the
#   test's window about 9 ms of its start.
if(NOT DEFINED LIBRARIES OR NOT DEFINED WHAT)
    message(FATAL_ERROR "LIBRARIES and WHAT must be given")
endif()
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ldd ${program} failed")
    endif()
    if(libraries MATCHES "${LIBRARIES}")
        message(FATAL_ERROR "${program} loads ${WHAT}:\n${libraries}")
    endif()
endforeach()
