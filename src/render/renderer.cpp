// The line renderer and its inline markup: "~~" a tilde, "~{" a brace, "~/" a command, "~#" and a
// byte a bookmark marker, a tilde and two hex digits a colour. Nothing is parsed ahead of time.

#include "render/renderer.h"

#include "console/screen.h"
#include "render/commands.h"

namespace lectern {
namespace {

constexpr uint8_t notHexDigit = 0xFF;

// The value of a hex digit of either case, or notHexDigit.
uint8_t hexDigitValue(uint8_t byte) {
    if (byte >= '0' && byte <= '9')
        return static_cast<uint8_t>(byte - '0');
    byte = static_cast<uint8_t>(byte | 0x20);  // 'A' to 'F' become 'a' to 'f'; no other byte lands there
    if (byte >= 'a' && byte <= 'f')
        return static_cast<uint8_t>(byte - 'a' + 10);
    return notHexDigit;
}

bool isLineEnd(uint8_t byte) { return byte == carriageReturn || byte == lineFeed; }

enum class MarkupResult : uint8_t { character, consumed, lineEnded };

}  // namespace

bool parseColourCode(uint16_t& position) {
    uint8_t high = hexDigitValue(documentByte(position));
    uint8_t low = hexDigitValue(documentByte(static_cast<uint16_t>(position + 1)));
    if (high == notHexDigit || low == notHexDigit)
        return false;
    image().textAttribute = static_cast<uint8_t>(high << 4 | low);
    position = static_cast<uint16_t>(position + 2);
    return true;
}

void applyLeadingColour() {
    // An empty document has no first byte: what lies at its start is the LineTable. A document of
    // the extended layout always has lines.
    if (documentInChunks()) {
        uint16_t position = lineStart(0);
        if (nextByte(position) == markupIntroducer)
            parseColourCode(position);
        return;
    }
    if (image().documentLength == 0 || imageByte(documentStart()) != markupIntroducer)
        return;
    uint16_t position = static_cast<uint16_t>(documentStart() + 1);
    parseColourCode(position);
}

Stage renderLine(uint16_t& position) {
    if (flags().quitRequested)
        return Stage::goOn;
    for (uint8_t column = 0; column < screenWidth; ++column) {
        videoCall(VideoFunction::setCursor, static_cast<uint8_t>(image().drawRow), column);
        uint8_t character;
        for (;;) {  // markup takes no column: read on until something is shown
            character = nextByte(position);
            if (isLineEnd(character))
                return Stage::goOn;
            if (character != markupIntroducer)
                break;
            uint8_t following = documentByte(position);
            if (following == markupIntroducer) {
                ++position;
                break;
            }
            if (following == '{')
                continue;
            if (following == '/') {
                Stage stage = dispatchEmbeddedCommand(position);
                if (stage != Stage::goOn)
                    return stage;
                // Commands that draw a bar move the cursor: put it back on this row's column.
                videoCall(VideoFunction::setCursor, static_cast<uint8_t>(image().drawRow), column);
                continue;
            }
            if (following == '#') {
                position = static_cast<uint16_t>(position + 2);
                continue;
            }
            if (hexDigitValue(following) != notHexDigit) {
                parseColourCode(position);
                continue;
            }
            break;  // any other byte: the tilde itself is shown
        }
        if (!flags().textHidden)
            videoCall(VideoFunction::writeCharacter, character, image().textAttribute);
    }
    return Stage::goOn;
}

// The standard layout's comparisons are written out here: through lineAfter alone its fixed part
// compiles to other code (two bytes longer).
Stage drawLineIntoRow(int16_t line, uint8_t row) {
    if (documentInChunks() ? lineAfter(line, lastTextLine()) : line > lastTextLine())
        return Stage::goOn;
    image().drawRow = row;
    uint16_t position = lineStart(static_cast<uint16_t>(line));
    // The skipped bytes are passed over raw: markup among them is not acted on.
    for (int16_t skipped = image().columnOffset; skipped > 0; --skipped) {
        if (isLineEnd(nextByte(position)))
            return Stage::goOn;
    }
    return renderLine(position);
}

Stage drawWindow() {
    int16_t line = image().topLine;
    for (uint8_t row = firstWindowRow; row <= lastWindowRow; ++row, ++line) {
        if (documentInChunks() ? lineAfter(line, lastTextLine()) : line > lastTextLine())
            break;
        Stage stage = drawLineIntoRow(line, row);
        if (stage != Stage::goOn)
            return stage;
    }
    return Stage::goOn;
}

}  // namespace lectern
