// Plain text written as markup that shows it unchanged.

#include "text/plain_text.h"

#include <initializer_list>
#include <string>

#include "base/hex_text.h"

namespace lectern {
namespace {

// Each line of faced cells becomes the bytes of markup that show it: faceColoursOn picks an
// attribute for each face, and plainTextCells writes a colour code where the face changes and a
// second tilde after each tilde. A line begins and ends in the normal face, so lines can be
// converted one by one with nothing carried over.
constexpr uint8_t tilde = '~';

// The first colour that differs from the text's and can be seen on the background.
uint8_t firstDistinct(uint8_t windowAttribute, std::initializer_list<uint8_t> foregrounds) {
    uint8_t background = windowAttribute & 0xF0;
    uint8_t ownForeground = windowAttribute & 0x0F;
    for (uint8_t foreground : foregrounds)
        if (foreground != ownForeground && (foreground & 0x07) != ((background >> 4) & 0x07))
            return static_cast<uint8_t>(background | foreground);
    return windowAttribute;
}

uint8_t colourOf(Face face, const FaceColours& colours) {
    switch (face) {
    case Face::bold:
        return colours.bold;
    case Face::underline:
        return colours.underline;
    case Face::normal:
        break;
    }
    return colours.normal;
}

// Attribute 17h is written as the three cells ~17.
void appendColourCode(std::vector<LineCell>& cells, uint8_t attribute, uint32_t sourceColumn) {
    std::string digits = bareHexByte(attribute);
    for (uint8_t byte : {tilde, static_cast<uint8_t>(digits[0]), static_cast<uint8_t>(digits[1])})
        cells.push_back(LineCell{byte, sourceColumn, false, false});
}

}  // namespace

FaceColours faceColoursOn(uint8_t windowAttribute) {
    return FaceColours{windowAttribute, firstDistinct(windowAttribute, {0x0F, 0x0E, 0x0A}),
                       firstDistinct(windowAttribute, {0x0B, 0x0A, 0x0E})};
}

std::vector<LineCell> plainTextCells(const std::vector<FacedCell>& line, const FaceColours& colours) {
    std::vector<LineCell> cells;
    cells.reserve(line.size() + line.size() / 8);
    Face face = Face::normal;
    for (const FacedCell& faced : line) {
        if (faced.face != face) {
            face = faced.face;
            appendColourCode(cells, colourOf(face, colours), faced.cell.sourceColumn);
        }
        cells.push_back(faced.cell);
        if (faced.cell.byte == tilde)
            cells.push_back(LineCell{tilde, faced.cell.sourceColumn, false, false});
    }
    // A face other than normal means that the line had a cell, so back() is valid here.
    if (face != Face::normal)
        appendColourCode(cells, colours.normal, line.back().cell.sourceColumn);
    return cells;
}

}  // namespace lectern
