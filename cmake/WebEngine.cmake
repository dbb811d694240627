# The web page's engine (see WebEngineBuild.cmake) comes from a sub-build of this same tree with
# emscripten's compilers, so the host build stays g++ and the engine is compiled from the very
# sources the host build uses. Debian's emscripten ships its system libraries prebuilt, so a clean
# machine builds no cache first. Its optimiser runs under node and needs Debian's acorn, which a
# node other than Debian's finds only through NODE_PATH.
find_program(LECTERN_EMCMAKE emcmake REQUIRED)
include(ExternalProject)
set(LECTERN_WEB_ENGINE_DIR ${CMAKE_BINARY_DIR}/web-engine)
if(DEFINED ENV{NODE_PATH})
    set(LECTERN_WEB_NODE_PATH "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")
else()
    set(LECTERN_WEB_NODE_PATH "NODE_PATH=/usr/share/nodejs")
endif()
ExternalProject_Add(lectern_web_engine_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${LECTERN_WEB_ENGINE_DIR}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env ${LECTERN_WEB_NODE_PATH}
        ${LECTERN_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
        -DCMAKE_BUILD_TYPE=Release -DLECTERN_WEB_ENGINE_ONLY=ON
    BUILD_COMMAND ${CMAKE_COMMAND} -E env ${LECTERN_WEB_NODE_PATH}
        ${CMAKE_COMMAND} --build <BINARY_DIR> --target lectern_web_engine_packed
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS ${LECTERN_WEB_ENGINE_DIR}/lectern_engine.js ${LECTERN_WEB_ENGINE_DIR}/lectern_engine.wasm.gz
    INSTALL_COMMAND "")
