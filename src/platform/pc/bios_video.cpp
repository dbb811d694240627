// BIOS video, INT 10h: the cursor, window scrolls, character writes and the teletype, all on page 0
// of an 80 by 25 screen at the start of video memory, two bytes a cell (character, attribute).

#include "platform/pc/machine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace lectern::pc {
namespace {

constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t tab = 0x09;
constexpr uint8_t lineFeedCharacter = 0x0A;
constexpr uint8_t carriageReturnCharacter = 0x0D;
constexpr uint8_t tabWidth = 8;
constexpr int lastRow = screenRows - 1;
constexpr int lastColumn = screenColumns - 1;

int cellOf(int row, int column) { return row * screenColumns + column; }

std::string position(int row, int column) { return std::to_string(row) + "," + std::to_string(column); }

// "1 attr 1F 1,0-23,79": the line count, the fill and the rectangle.
std::string scrollText(const ScrollRequest& request) {
    return std::to_string(request.lineCount) + " attr " + bareHexByte(request.attribute) + " " +
           position(request.topRow, request.leftColumn) + "-" + position(request.bottomRow, request.rightColumn);
}

CallKind kindOf(const ScrollRequest& request) {
    return request.lineCount == 0 ? CallKind::windowClear : CallKind::scroll;
}

}  // namespace

// ---- Cells.

void Machine::putCell(int cell, uint8_t character, uint8_t attribute) {
    if (cell < 0 || cell >= screenCells)
        return;
    video_[static_cast<size_t>(cell) * 2] = character;
    video_[static_cast<size_t>(cell) * 2 + 1] = attribute;
}

void Machine::putCharacter(int cell, uint8_t character) {
    if (cell >= 0 && cell < screenCells)
        video_[static_cast<size_t>(cell) * 2] = character;
}

uint8_t Machine::attributeAt(int cell) const {
    if (cell < 0 || cell >= screenCells)
        return defaultAttribute;
    return video_[static_cast<size_t>(cell) * 2 + 1];
}

// ---- Services.

// The two reads still answer once the run is over, so a test can ask them of the final state.
uint8_t Machine::readVideoMode() {
    if (!beginCall())
        return videoMode_;
    record([&] { return "10.0F mode -> " + bareHexByte(videoMode_); });
    return videoMode_;
}

uint8_t Machine::videoColumns() const {
    switch (videoMode_) {
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13:
        return 40;
    default:
        return 80;
    }
}

void Machine::setCursor(uint8_t row, uint8_t column) {
    if (!beginCall())
        return;
    record([&] { return "10.02 cursor " + position(row, column); });
    cursor_ = CursorPosition{row, column};
}

CursorPosition Machine::readCursor() {
    if (!beginCall())
        return cursor_;
    record([&] { return "10.03 cursor -> " + position(cursor_.row, cursor_.column); });
    return cursor_;
}

void Machine::scrollUp(const ScrollRequest& request) {
    if (!beginCall(kindOf(request)))
        return;
    record([&] { return "10.06 up " + scrollText(request); });
    scrollRectangle(request, true);
}

void Machine::scrollDown(const ScrollRequest& request) {
    if (!beginCall(kindOf(request)))
        return;
    record([&] { return "10.07 down " + scrollText(request); });
    scrollRectangle(request, false);
}

void Machine::writeCharacter(uint8_t character, uint8_t attribute, uint16_t count) {
    if (!beginCall())
        return;
    record([&] {
        return "10.09 char " + bareHexByte(character) + " attr " + bareHexByte(attribute) + " x" +
               std::to_string(count);
    });
    // The count runs on along the row and onto the rows below, as far as the screen goes.
    int start = cellOf(cursor_.row, cursor_.column);
    int end = std::min(start + count, screenCells);
    for (int cell = start; cell < end; ++cell)
        putCell(cell, character, attribute);
}

void Machine::teletype(uint8_t character) {
    if (!beginCall())
        return;
    record([&] { return "10.0E tty " + bareHexByte(character); });
    teletypeOutput(character);
}

// ---- The scroll and the teletype.

void Machine::scrollRectangle(const ScrollRequest& request, bool up) {
    // Rows and columns past the screen's edge stand for its last row and column.
    int top = request.topRow;
    int left = request.leftColumn;
    int bottom = std::min<int>(request.bottomRow, lastRow);
    int right = std::min<int>(request.rightColumn, lastColumn);
    if (top > bottom || left > right)
        return;
    int height = bottom - top + 1;
    int lines = request.lineCount == 0 || request.lineCount >= height ? height : request.lineCount;
    // The rectangle now lies on the screen, so each of its rows is one range of bytes: every drawing
    // pass clears the window, and cell by cell that took a good part of a fuzz run.
    const size_t rowLength = static_cast<size_t>(right - left + 1) * 2;
    auto rowBytes = [&](int row) { return video_.data() + static_cast<size_t>(cellOf(row, left)) * 2; };
    auto copyRow = [&](int from, int to) { std::memcpy(rowBytes(to), rowBytes(from), rowLength); };
    std::array<uint8_t, screenColumns * 2> blank;
    for (size_t index = 0; index < rowLength; index += 2) {
        blank[index] = blankCharacter;
        blank[index + 1] = request.attribute;
    }
    auto blankRow = [&](int row) { std::memcpy(rowBytes(row), blank.data(), rowLength); };
    if (up) {
        for (int row = top; row + lines <= bottom; ++row)
            copyRow(row + lines, row);
        for (int row = bottom - lines + 1; row <= bottom; ++row)
            blankRow(row);
    } else {
        for (int row = bottom; row - lines >= top; --row)
            copyRow(row - lines, row);
        for (int row = top; row < top + lines; ++row)
            blankRow(row);
    }
}

void Machine::lineFeed() {
    if (cursor_.row < lastRow) {
        ++cursor_.row;
        return;
    }
    // At the bottom the whole screen moves up, and the new row takes the attribute of the cell the
    // cursor stands on, as the BIOS does it.
    cursor_.row = lastRow;
    uint8_t attribute = attributeAt(cellOf(cursor_.row, cursor_.column));
    scrollRectangle(ScrollRequest{1, attribute, 0, 0, lastRow, lastColumn}, true);
}

void Machine::teletypeOutput(uint8_t character) {
    switch (character) {
    case bell:
        return;
    case backspace:
        if (cursor_.column > 0)
            --cursor_.column;
        return;
    case carriageReturnCharacter:
        cursor_.column = 0;
        return;
    case lineFeedCharacter:
        lineFeed();
        return;
    default:
        break;
    }
    // The cell keeps the attribute already on the screen.
    putCharacter(cellOf(cursor_.row, cursor_.column), character);
    if (cursor_.column + 1 < screenColumns) {
        ++cursor_.column;
        return;
    }
    cursor_.column = 0;
    lineFeed();
}

void Machine::consoleOutput(uint8_t character) {
    if (character != tab) {
        teletypeOutput(character);
        return;
    }
    do
        teletypeOutput(blankCharacter);
    while (cursor_.column % tabWidth != 0);
}

}  // namespace lectern::pc
