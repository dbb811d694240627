// The document's shown text and its summary.

#include "frontend/web/document_text.h"

#include <optional>
#include <vector>

#include "frontend/common/code_page_glyphs.h"
#include "frontend/common/glyphs.h"
#include "text/markup_scan.h"

namespace lectern::web {
namespace {

// The bytes of line `line` without its line end.
std::vector<uint8_t> lineBytes(const ImageFile& image, uint16_t line) {
    std::vector<uint8_t> bytes;
    const auto [start, end] = image.lineBounds(line);
    for (uint32_t at = start; at < end; ++at)
        bytes.push_back(image.imageByte(at));
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    return bytes;
}

// The byte a piece shows, if it shows one.
std::optional<uint8_t> shownByte(const MarkupPiece& piece, const std::vector<uint8_t>& bytes) {
    switch (piece.kind) {
    case PieceKind::character:
        return bytes[piece.start];
    case PieceKind::literalTilde:
    case PieceKind::shownTilde:
        return static_cast<uint8_t>('~');
    case PieceKind::brace:
        return static_cast<uint8_t>('{');
    default:
        return std::nullopt;
    }
}

bool isBlank(char character) { return character == ' ' || character == '\n' || character == '\t'; }

// Box drawing, blocks and shades (U+2500 to U+259F: E2 94 80 to E2 96 9F in UTF-8) frame a text
// but say nothing in a summary of it.
bool isFrameAt(const std::string& text, size_t at) {
    return at + 2 < text.size() && static_cast<uint8_t>(text[at]) == 0xE2 &&
           static_cast<uint8_t>(text[at + 1]) >= 0x94 && static_cast<uint8_t>(text[at + 1]) <= 0x96;
}

}  // namespace

std::string shownDocumentText(const ImageFile& image) {
    const common::GlyphTable& glyphs = common::glyphTableOf(image.codePage());
    std::string text;
    const uint16_t textLines = static_cast<uint16_t>(image.record.lineCount - 1);
    for (uint16_t line = 0; line < textLines; ++line) {
        std::vector<uint8_t> bytes = lineBytes(image, line);
        for (const MarkupPiece& piece : scanLine(bytes.data(), bytes.size()))
            if (std::optional<uint8_t> shown = shownByte(piece, bytes))
                text += common::utf8Of(glyphs[*shown]);
        text += '\n';
    }
    return text;
}

std::string summaryOf(const std::string& text, size_t limit) {
    std::string summary;
    for (size_t at = 0; at < text.size() && summary.size() <= limit; ++at) {
        const bool frame = isFrameAt(text, at);
        if (frame || isBlank(text[at])) {
            if (!summary.empty() && summary.back() != ' ')
                summary += ' ';
            if (frame)
                at += 2;
        } else {
            summary += text[at];
        }
    }
    if (summary.size() <= limit) {
        while (!summary.empty() && summary.back() == ' ')
            summary.pop_back();
        return summary;
    }
    size_t cut = summary.rfind(' ', limit);
    if (cut == std::string::npos || cut == 0) {
        // One long word: cut it at a character's first byte.
        cut = limit;
        while (cut > 0 && (static_cast<uint8_t>(summary[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return summary.substr(0, cut) + "…";
}

}  // namespace lectern::web
