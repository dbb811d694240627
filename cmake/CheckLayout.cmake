# Fails when a C++ source under SOURCE_DIR is not laid out as .clang-format says, naming each file
# and the first line clang-format would change.
find_program(CLANG_FORMAT NAMES clang-format-14 clang-format REQUIRED)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
    "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${sources}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0)
    string(REGEX MATCHALL "[^\n]*error: code should be clang-formatted[^\n]*" findings "${complaints}")
    list(JOIN findings "\n" findings)
    message(FATAL_ERROR "not laid out as .clang-format says (clang-format -i FILE mends it):\n${findings}")
endif()
