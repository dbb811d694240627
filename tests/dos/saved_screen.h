#pragma once
// A text screen as LTHELPER SAVE writes it (tests/dos/helper/screen_file.h gives the layout), read
// back on the host as rows of text and rows of attributes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lectern::dosbox {

class SavedScreen {
public:
    static constexpr std::size_t fileSize = 4004;
    static constexpr uint8_t rowCount = 25;

    // The screen in a saved file, or nothing when the file is not one.
    static std::optional<SavedScreen> fromFile(const std::vector<uint8_t>& bytes);

    uint8_t mode() const { return mode_; }
    uint8_t columnCount() const { return columnCount_; }
    uint8_t cursorRow() const { return cursorRow_; }
    uint8_t cursorColumn() const { return cursorColumn_; }

    uint8_t character(uint8_t row, uint8_t column) const;
    uint8_t attribute(uint8_t row, uint8_t column) const;

    // The characters of one row, one byte per column.
    std::string textRow(uint8_t row) const;
    std::vector<uint8_t> attributeRow(uint8_t row) const;
    // The attributes of one row as runs, hex attribute and count: "70*80", or "1F*10 70*70".
    std::string attributeRuns(uint8_t row) const;

    // Every row of text, one per line, for failure messages.
    std::string text() const;

private:
    std::vector<uint8_t> cells_;  // character and attribute, row by row
    uint8_t mode_ = 0;
    uint8_t columnCount_ = 80;
    uint8_t cursorRow_ = 0;
    uint8_t cursorColumn_ = 0;
};

}  // namespace lectern::dosbox
