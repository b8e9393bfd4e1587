# cmake -DPROGRAMS="a;b;..." -P NoWebEngine.cmake
# Fails when a program loads the browser engine: only the programs that show pages may, and a
# program that loads it without need starts slower, takes more memory and binds some C library
# calls (close) to the engine's own copies.
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ldd ${program} failed")
    endif()
    if(libraries MATCHES "libQt6WebEngine")
        message(FATAL_ERROR "${program} loads the browser engine:\n${libraries}")
    endif()
endforeach()
