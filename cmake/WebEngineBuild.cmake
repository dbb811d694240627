# The web page's engine, built by emscripten in a sub-build of its own (see WebEngine.cmake): the
# viewer core on the emulated PC with the browser as its keyboard, clock, screen and files, in one
# JavaScript file that holds its WebAssembly. The program waits for keys and ticks in the middle of
# its call stack, and a page must give the browser its event loop back meanwhile: Asyncify lets the
# program unwind there and be rewound when the page wakes it. The native runner ends a run with a
# C++ exception, hence -fexceptions.
set(LECTERN_WEB_ENGINE_FLAGS -O2 -fexceptions)

add_executable(lectern_web_engine
    ${LECTERN_CORE_SOURCES}
    ${LECTERN_NATIVE_SOURCES}
    ${LECTERN_PC_SOURCES}
    ${LECTERN_COMMON_SOURCES}
    src/text/utf8_text.cpp
    src/image/mz_header.cpp
    src/frontend/web/page_calls.cpp
    src/frontend/web/browser_input.cpp
    src/frontend/web/browser_keys.cpp
    src/frontend/web/browser_files.cpp
    src/frontend/web/web_session.cpp
)
target_include_directories(lectern_web_engine PRIVATE src src/platform/native/include)
target_compile_options(lectern_web_engine PRIVATE ${LECTERN_WEB_ENGINE_FLAGS} -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(lectern_web_engine PRIVATE ${LECTERN_WEB_ENGINE_FLAGS}
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE -sEXPORT_NAME=createLecternEngine -sENVIRONMENT=web -sINITIAL_MEMORY=8388608 -sTOTAL_STACK=1048576
    -sEXPORTED_FUNCTIONS=_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8,HEAPU32)
set_target_properties(lectern_web_engine PROPERTIES OUTPUT_NAME lectern_engine SUFFIX .js)

# The page carries the WebAssembly compressed (it unpacks it with the browser's DecompressionStream):
# base64 in a page makes it a third larger, and gzip makes it a third of its size.
set(LECTERN_WEB_ENGINE_WASM ${CMAKE_BINARY_DIR}/lectern_engine.wasm)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/lectern_engine.wasm.gz
    COMMAND gzip -9 -n -c ${LECTERN_WEB_ENGINE_WASM} > ${CMAKE_BINARY_DIR}/lectern_engine.wasm.gz
    DEPENDS lectern_web_engine
    VERBATIM)
add_custom_target(lectern_web_engine_packed ALL DEPENDS ${CMAKE_BINARY_DIR}/lectern_engine.wasm.gz)
