// The page calls: each is a function of the page's script, reached through Module.page, which the
// page sets before it starts the program.

#include "frontend/web/page_calls.h"

#include <emscripten.h>

namespace {

EM_JS(void, jsPresentScreen, (const uint8_t* cells, int cursorRow, int cursorColumn),
      { Module.page.present(cells, cursorRow, cursorColumn); });

EM_JS(void, jsMarkSearchOutcome, (const int* cells, size_t count, const char* notice),
      { Module.page.markSearchOutcome(HEAPU32.slice(cells >> 2, (cells >> 2) + count), UTF8ToString(notice)); });

// Asyncify unwinds the program here and rewinds it when the promise settles.
EM_ASYNC_JS(void, jsWaitForPage, (double milliseconds), { await Module.page.waitForEvent(milliseconds); });

EM_JS(void, jsOfferDownload, (const char* name, const uint8_t* bytes, size_t size),
      { Module.page.offerDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size)); });

EM_JS(void, jsPrintText, (const char* text), { Module.page.printText(UTF8ToString(text)); });

}  // namespace

namespace lectern::web {

void presentScreen(const uint8_t* cells, int cursorRow, int cursorColumn) {
    jsPresentScreen(cells, cursorRow, cursorColumn);
}

void markSearchOutcome(const std::vector<int>& cells, const char* notice) {
    jsMarkSearchOutcome(cells.data(), cells.size(), notice);
}

void waitForPage(double milliseconds) { jsWaitForPage(milliseconds); }

void offerDownload(const char* name, const uint8_t* bytes, size_t size) { jsOfferDownload(name, bytes, size); }

void printText(const std::string& text) { jsPrintText(text.c_str()); }

}  // namespace lectern::web
