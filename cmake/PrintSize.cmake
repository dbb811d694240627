file(SIZE ${FIXED_PART} size)
math(EXPR end "256 + ${size}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR room "65520 - 256 - ${size}")
message(STATUS "DOS fixed part: ${size} bytes, document starts at ${end}, room for documents and their line table: ${room} bytes")
