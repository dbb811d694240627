// Quoting a line of a document. Every character is one terminal column, a tab up to the next
// tab stop; a control character shows as the PC's symbol for it, so that nothing from the file
// reaches the terminal as a control code.

#include "cli/source_quote.h"

#include "frontend/common/glyphs.h"
#include "text/utf8_text.h"

namespace lectern::cli {
namespace {

constexpr uint32_t tabStop = 8;
constexpr uint8_t tabByte = 0x09;
// A longer line is cut to this many columns around the character, as compilers cut one.
constexpr size_t widestQuote = 120;
constexpr char cutMark[] = "...";
constexpr size_t cutMarkWidth = sizeof(cutMark) - 1;

// Characters that would change how the terminal shows what follows: C1 controls and the
// bidirectional overrides and isolates.
bool changesTheTerminal(char32_t codePoint) {
    return (codePoint >= 0x80 && codePoint < 0xA0) || (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

char32_t shownCharacter(char32_t codePoint) {
    if (codePoint < 0x20 || codePoint == 0x7F)
        return common::glyphOf(static_cast<uint8_t>(codePoint));
    if (changesTheTerminal(codePoint))
        return U'?';
    return codePoint;
}

// The byte range of the line, CR and LF left out.
bool findLine(const std::vector<uint8_t>& file, uint32_t line, size_t& start, size_t& end) {
    start = 0;
    for (uint32_t number = 1; number < line; ++number) {
        while (start < file.size() && file[start] != '\n')
            ++start;
        if (start >= file.size())
            return false;
        ++start;
    }
    end = start;
    while (end < file.size() && file[end] != '\n')
        ++end;
    if (end > start && file[end - 1] == '\r')
        --end;
    return true;
}

// The columns of the quote that are shown, start to end: all of them when they fit, otherwise a
// window around the caret with a cut mark at each end that was cut.
void cutAroundCaret(const std::vector<std::string>& columns, SourceQuote& quote) {
    size_t start = 0;
    size_t end = columns.size();
    if (columns.size() > widestQuote) {
        const size_t before = (widestQuote - 2 * cutMarkWidth) / 2;
        if (quote.caretColumn <= before + cutMarkWidth) {
            end = widestQuote - cutMarkWidth;
        } else if (quote.caretColumn + (widestQuote - cutMarkWidth - before) >= columns.size()) {
            start = columns.size() - (widestQuote - cutMarkWidth);
        } else {
            start = quote.caretColumn - before;
            end = start + widestQuote - 2 * cutMarkWidth;
        }
    }
    quote.text = start > 0 ? cutMark : "";
    for (size_t column = start; column < end; ++column)
        quote.text += columns[column];
    if (end < columns.size())
        quote.text += cutMark;
    quote.caretColumn = static_cast<uint32_t>(quote.caretColumn - start + (start > 0 ? cutMarkWidth : 0));
}

}  // namespace

std::optional<SourceQuote> quoteSource(const std::vector<uint8_t>& file, SourceEncoding encoding,
                                       SourcePosition position) {
    size_t start = 0;
    size_t end = 0;
    if (position.line == 0 || !findLine(file, position.line, start, end))
        return std::nullopt;
    SourceQuote quote;
    quote.line = position.line;
    std::vector<std::string> columns;  // what each terminal column shows, in UTF-8
    uint32_t shownColumn = 0;
    uint32_t character = 1;
    bool caretPlaced = false;
    for (size_t offset = start; offset < end; ++character) {
        if (character == position.column) {
            quote.caretColumn = shownColumn;
            caretPlaced = true;
        }
        if (file[offset] == tabByte) {
            uint32_t blanks = tabStop - shownColumn % tabStop;
            columns.insert(columns.end(), blanks, " ");
            shownColumn += blanks;
            ++offset;
            continue;
        }
        char32_t codePoint = file[offset];
        size_t length = 1;
        if (encoding == SourceEncoding::utf8 && codePoint >= 0x80) {
            DecodedCharacter decoded = decodeUtf8(&file[offset], end - offset);
            codePoint = decoded.valid ? decoded.codePoint : U'?';
            length = decoded.length;
        } else if (encoding == SourceEncoding::codePage437) {
            codePoint = common::glyphOf(file[offset]);
        }
        offset += length;
        columns.emplace_back();
        appendUtf8(columns.back(), shownCharacter(codePoint));
        ++shownColumn;
    }
    if (!caretPlaced)
        quote.caretColumn = shownColumn;
    cutAroundCaret(columns, quote);
    return quote;
}

}  // namespace lectern::cli
