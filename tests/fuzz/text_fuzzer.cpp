// Fuzz target: reading any file as a document, in either form, any encoding and any code page. It
// must give a text of CR LF lines whose every byte points into the file; and plain text must hold
// no markup but its doubled tildes and the colour codes of its three faces, so that nothing in a
// piped file can act as a command, a bookmark or another colour.

#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "text/markup_scan.h"
#include "text/plain_text.h"
#include "text/prepared_document.h"

namespace {

using namespace lectern;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "text fuzzer: %s\n", what);
        std::abort();
    }
}

uint8_t colourOf(const uint8_t* code) {
    auto value = [](uint8_t digit) {
        return static_cast<uint8_t>(digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
    };
    return static_cast<uint8_t>(value(code[1]) << 4 | value(code[2]));
}

void checkPlainLine(const uint8_t* bytes, size_t length, const FaceColours& colours) {
    for (const MarkupPiece& piece : scanLine(bytes, length)) {
        bool allowed = piece.kind == PieceKind::character || piece.kind == PieceKind::literalTilde ||
                       piece.kind == PieceKind::colourCode;
        require(allowed, "plain text holds markup that acts");
        if (piece.kind != PieceKind::colourCode)
            continue;
        uint8_t colour = colourOf(bytes + piece.start);
        require(colour == colours.normal || colour == colours.bold || colour == colours.underline,
                "plain text holds a colour that is none of its faces'");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzReader reader(data, size);
    fuzz::TextInput input = fuzz::readTextInput(reader);
    Result<Preparation> prepared = prepareDocument(input.file, input.options);
    require(!prepared.isError(), "a document in a known encoding cannot be read");
    const PreparedDocument& document = prepared.value().document;
    require(document.sourceColumns.size() == document.text.size(), "a byte of the text has no place in the file");
    size_t expectedStart = 0;
    for (const TextLine& line : document.lines) {
        require(line.start == expectedStart, "the lines do not follow one another");
        require(line.start + line.length + 2 <= document.text.size(), "a line runs past the text");
        const uint8_t* bytes = document.text.data() + line.start;
        for (size_t index = 0; index < line.length; ++index)
            require(bytes[index] != '\r' && bytes[index] != '\n', "a line holds a line end");
        require(bytes[line.length] == '\r' && bytes[line.length + 1] == '\n', "a line does not end with CR LF");
        if (input.options.form == TextForm::plain)
            checkPlainLine(bytes, line.length, faceColoursOn(input.options.windowAttribute));
        expectedStart = line.start + line.length + 2;
    }
    require(expectedStart == document.text.size(), "the text holds more than its lines");
    for (const Diagnostic& diagnostic : prepared.value().diagnostics)
        require(!diagnostic.text.empty(), "a finding says nothing");
    return 0;
}
