// Reading a screen saved by LTHELPER SAVE: 4000 bytes of video memory, then the cursor row and
// column, the video mode and the number of columns.

#include "saved_screen.h"

#include <cstdio>

namespace lectern::dosbox {
namespace {

// Accepts a saved screen by its length and width, keeps its cells and state bytes, and looks them
// up by row and column. The character and attribute lookups are the base: textRow and attributeRow
// collect one row through them, attributeRuns groups equal neighbours, and text joins the rows.
// The stored width enters into every cell offset, so it is checked before a screen is handed out.
constexpr std::size_t videoBytes = 4000;
constexpr std::size_t cursorRowIndex = 4000;
constexpr std::size_t cursorColumnIndex = 4001;
constexpr std::size_t modeIndex = 4002;
constexpr std::size_t columnCountIndex = 4003;
static_assert(columnCountIndex + 1 == SavedScreen::fileSize, "the saved state follows video memory");

}  // namespace

std::optional<SavedScreen> SavedScreen::fromFile(const std::vector<uint8_t>& bytes) {
    // The exact length lets the fixed indexes below be read without further checks.
    if (bytes.size() != fileSize)
        return std::nullopt;
    SavedScreen screen;
    screen.cells_.assign(bytes.begin(), bytes.begin() + videoBytes);
    screen.cursorRow_ = bytes[cursorRowIndex];
    screen.cursorColumn_ = bytes[cursorColumnIndex];
    screen.mode_ = bytes[modeIndex];
    screen.columnCount_ = bytes[columnCountIndex];
    // Only 40- and 80-column text fits the 4000 bytes; anything else is not a text screen.
    if (screen.columnCount_ != 40 && screen.columnCount_ != 80)
        return std::nullopt;
    return screen;
}

uint8_t SavedScreen::character(uint8_t row, uint8_t column) const {
    // A cell takes two bytes: row 2, column 5 at 80 columns is (160 + 5) * 2 = 330. Past byte 3999
    // at() throws, but a column beyond the width lands in a later row.
    return cells_.at((static_cast<std::size_t>(row) * columnCount_ + column) * 2);
}

uint8_t SavedScreen::attribute(uint8_t row, uint8_t column) const {
    return cells_.at((static_cast<std::size_t>(row) * columnCount_ + column) * 2 + 1);
}

std::string SavedScreen::textRow(uint8_t row) const {
    std::string text;
    for (uint8_t column = 0; column < columnCount_; ++column)
        text += static_cast<char>(character(row, column));
    return text;
}

std::vector<uint8_t> SavedScreen::attributeRow(uint8_t row) const {
    std::vector<uint8_t> attributes;
    for (uint8_t column = 0; column < columnCount_; ++column)
        attributes.push_back(attribute(row, column));
    return attributes;
}

std::string SavedScreen::attributeRuns(uint8_t row) const {
    std::string runs;
    uint8_t column = 0;
    while (column < columnCount_) {
        uint8_t value = attribute(row, column);
        uint8_t start = column;
        // With ten cells of 1Fh before seventy of 70h, the first run stops at column 10 and gives
        // 10 - 0 cells, the second 80 - 10.
        while (column < columnCount_ && attribute(row, column) == value)
            ++column;
        char run[16] = {};
        std::snprintf(run, sizeof run, "%s%02X*%u", runs.empty() ? "" : " ", value,
                      static_cast<unsigned>(column - start));
        runs += run;
    }
    return runs;
}

std::string SavedScreen::text() const {
    std::string text;
    for (uint8_t row = 0; row < rowCount; ++row)
        text += textRow(row) + "\n";
    return text;
}

}  // namespace lectern::dosbox
