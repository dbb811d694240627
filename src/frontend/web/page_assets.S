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

        asset   lecternPageTemplate, LECTERN_PAGE_TEMPLATE_PATH
        asset   lecternPageStyle, LECTERN_PAGE_STYLE_PATH
        asset   lecternPageScript, LECTERN_PAGE_SCRIPT_PATH
        asset   lecternEngineLoader, LECTERN_ENGINE_LOADER_PATH
        asset   lecternEngineWasm, LECTERN_ENGINE_WASM_PATH
        .section .note.GNU-stack, "", @progbits
