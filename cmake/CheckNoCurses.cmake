# Fails when one of the programs given loads ncurses (or its terminfo library): the web page's host
# library and the font library are linked into them, and only the terminal needs the curses library.
# Run as: cmake -DPROGRAMS=<program;...> -P CheckNoCurses.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT PROGRAMS)
    message(FATAL_ERROR "CheckNoCurses.cmake needs -DPROGRAMS=<the programs to check>")
endif()

set(faults "")
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(APPEND faults "${program}: ldd cannot list its libraries")
        continue()
    endif()
    string(REGEX MATCHALL "lib(ncurses|tinfo)[^ \t\n]*" curses "${libraries}")
    if(curses)
        get_filename_component(name "${program}" NAME)
        list(REMOVE_DUPLICATES curses)
        list(JOIN curses ", " curses_text)
        list(APPEND faults "${name} loads ${curses_text}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n" fault_text)
    message(FATAL_ERROR "${fault_text}")
endif()
