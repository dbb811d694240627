#pragma once
// The parts of a web page that page_assets.S embeds in the host tool.

#include <string_view>

namespace lectern::web {

struct PageAssets {
    std::string_view pageTemplate;  // the HTML, with @NAME@ where the page writer fills in
    std::string_view style;
    std::string_view script;
    std::string_view engineLoader;  // emscripten's JavaScript, which defines createLecternEngine
    std::string_view engineWasm;    // the engine's WebAssembly, gzip-compressed
};

const PageAssets& pageAssets();

}  // namespace lectern::web
