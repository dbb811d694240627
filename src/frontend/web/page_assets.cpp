// Access to the page's parts that page_assets.S embeds.

#include "frontend/web/page_assets.h"

// Turns pairs of symbols, one at an asset's first byte and one just past its last, into string
// views kept in a single table that callers share.
#define LECTERN_ASSET(name) extern "C" const char name[], name##End[];
LECTERN_ASSET(lecternPageTemplate)
LECTERN_ASSET(lecternPageStyle)
LECTERN_ASSET(lecternPageScript)
LECTERN_ASSET(lecternEngineLoader)
LECTERN_ASSET(lecternEngineWasm)
#undef LECTERN_ASSET

namespace lectern::web {
namespace {

// The length is the distance between the two symbols, so an asset needs no closing zero and may
// hold zero bytes, as gzip data can.
std::string_view between(const char* start, const char* end) {
    return std::string_view(start, static_cast<size_t>(end - start));
}

}  // namespace

const PageAssets& pageAssets() {
    static const PageAssets assets = {
        between(lecternPageTemplate, lecternPageTemplateEnd), between(lecternPageStyle, lecternPageStyleEnd),
        between(lecternPageScript, lecternPageScriptEnd),     between(lecternEngineLoader, lecternEngineLoaderEnd),
        between(lecternEngineWasm, lecternEngineWasmEnd),
    };
    return assets;
}

}  // namespace lectern::web
