# Fails when the fixed part is larger than the budget docs/architecture.md gives it, in a line
# "The fixed part's budget is N bytes" (N may be grouped with commas: 7,808). The figure has one
# home, the page that explains it; raising it is a change of that page, made on purpose.
# Run as: cmake -DFIXED_PART=<fixed_part.bin> -DARCHITECTURE=<docs/architecture.md> -P CheckFixedPartBudget.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable FIXED_PART ARCHITECTURE)
    if(NOT ${variable})
        message(FATAL_ERROR "CheckFixedPartBudget.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ "${ARCHITECTURE}" page)
string(REGEX REPLACE "[ \t\r\n]+" " " page "${page}")
if(NOT page MATCHES "The fixed part's budget is ([0-9,]+) bytes")
    message(FATAL_ERROR "${ARCHITECTURE} states no budget for the fixed part (\"The fixed part's budget is N bytes\")")
endif()
string(REPLACE "," "" budget "${CMAKE_MATCH_1}")

file(SIZE "${FIXED_PART}" size)
if(size GREATER budget)
    math(EXPR over "${size} - ${budget}")
    message(FATAL_ERROR "the fixed part is ${size} bytes, ${over} over its budget of ${budget} bytes in ${ARCHITECTURE}")
endif()
message(STATUS "the fixed part is ${size} bytes, within its budget of ${budget} bytes")
