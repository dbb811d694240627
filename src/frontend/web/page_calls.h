#pragma once
// What the viewer compiled to WebAssembly asks of the page it runs in: the page draws the screen,
// wakes the program when something happens, and hands files to the reader. The page's script
// (page/viewer.js) answers each call; nothing here runs outside a browser.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lectern::web {

// The page draws what changed on the 80x25 screen: the cells at `cells` (character and attribute
// bytes, as in video memory) and the hardware cursor.
void presentScreen(const uint8_t* cells, int cursorRow, int cursorColumn);

// The page marks found text over what it draws, until the reader's next key: the screen cells
// (row * 80 + column) in reverse video, and a notice in place of the prompt row unless it is empty.
// The page's text and what it reads out keep the cells' characters; the notice is shown as the row.
void markSearchOutcome(const std::vector<int>& cells, const char* notice);

// Gives the browser its event loop until the page wakes the program (a key, a paste) or, when
// milliseconds is not negative, until that much time has passed. The program's state stays as it
// is; only this call waits.
void waitForPage(double milliseconds);

// Offers bytes as a download under a file name.
void offerDownload(const char* name, const uint8_t* bytes, size_t size);

// Opens the browser's print dialog with text (UTF-8, lines ended by LF).
void printText(const std::string& text);

}  // namespace lectern::web
