# What every web page lectern writes is made of, embedded in the host tool: the page's template,
# style and script, and the engine (emscripten's loader and the WebAssembly, compressed).
        .section .rodata
        .macro  asset name, path
        .globl  \name, \name\()End
        .balign 16
\name:
        .incbin "\path"
\name\()End:
        .endm

        asset   lecternPageTemplate, LECTERN_WEB_PAGE_DIR "/viewer.html"
        asset   lecternPageStyle, LECTERN_WEB_PAGE_DIR "/viewer.css"
        asset   lecternPageScript, LECTERN_WEB_PAGE_DIR "/viewer.js"
        asset   lecternEngineLoader, LECTERN_WEB_ENGINE_DIR "/lectern_engine.js"
        asset   lecternEngineWasm, LECTERN_WEB_ENGINE_DIR "/lectern_engine.wasm.gz"
        .section .note.GNU-stack, "", @progbits
