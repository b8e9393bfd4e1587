# cmake -DPROGRAMS="a;b;..." -P NoDatabaseLibraries.cmake
# Fails when a window program (a lesson, the test) loads a database library (Qt SQL, libpq,
# SQLite): a window hands its tables to the test's recorder, which alone opens them, and the
# libraries with their own dependencies (TLS, Kerberos, LDAP) made a lesson start a third slower
# and cost the test's window about 9 ms of its start.
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ldd ${program} failed")
    endif()
    if(libraries MATCHES "libQt6Sql|libpq\\.|libsqlite3")
        message(FATAL_ERROR "${program} loads a database library:\n${libraries}")
    endif()
endforeach()
