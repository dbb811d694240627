#pragma once
// A document as its author wrote it, made into the text that an image holds: line ends made CR LF,
// UTF-8 converted to the image's DOS code page (437 unless another is asked for) and tabs expanded. Every byte of the text remembers the character
// of the file that it comes from, so that what is said about the text points into the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/dos_code_page.h"
#include "text/diagnostic.h"

namespace lectern {

enum class Encoding : uint8_t {
    automatic,  // told from the bytes: UTF-8, UTF-16 with its mark, code page 437 or an 8-bit set
    utf8,
    codePage437,  // the bytes as they are
    named,        // another character set, by the name iconv knows it by, converted to UTF-8 first
};

// What becomes of a character that the code page cannot hold (or a byte that is not UTF-8).
enum class Unconvertible : uint8_t { refuse, replace };

// How the document is written: in the viewer's markup, where a tilde starts a colour, a command
// or a marker, or as plain text, where every byte shows as it stands and a backspace overstrikes.
enum class TextForm : uint8_t { markup, plain };

constexpr uint8_t defaultTabWidth = 8;
constexpr uint8_t widestTab = 80;

struct PreparationOptions {
    Encoding encoding = Encoding::automatic;
    Unconvertible unconvertible = Unconvertible::refuse;
    std::optional<uint8_t> tabWidth = defaultTabWidth;  // none keeps each tab as the byte 09h
    std::string characterSet;                           // for Encoding::named: "latin1", "cp1252", ...
    TextForm form = TextForm::markup;
    uint8_t windowAttribute = 0x1F;             // plain text: the colour its bold and underlined faces stand out from
    DosCodePage codePage = DosCodePage::cp437;  // the character set of the image's text
};

// Whether this system's iconv can read text in the character set.
bool knowsCharacterSet(const std::string& name);
// A file in the character set, in UTF-8 as a document in it is read; none when iconv does not know
// the set.
std::optional<std::vector<uint8_t>> inUtf8(const std::vector<uint8_t>& file, const std::string& characterSet);

// A line of the text: where it starts and how many bytes it has before its CR LF.
struct TextLine {
    size_t start = 0;
    size_t length = 0;
};

struct PreparedDocument {
    std::vector<uint8_t> text;            // in codePage, every line ended by CR LF
    std::vector<uint32_t> sourceColumns;  // for each byte of text: its character's column in the file
    std::vector<TextLine> lines;
    Encoding encoding = Encoding::codePage437;  // what the file was read as
    std::string characterSet;                   // for Encoding::named, the set iconv read it in
    DosCodePage codePage = DosCodePage::cp437;  // what the text's bytes are

    SourcePosition positionOf(size_t offset) const;  // of a byte of text
};

struct Preparation {
    PreparedDocument document;
    // Characters that could not be converted (errors unless replaced), those that were given
    // stand-ins, and how a file that is not UTF-8 was taken (notes).
    std::vector<Diagnostic> diagnostics;
};

// Fails only when this system cannot convert UTF-8 at all; what is wrong with the document is in
// the diagnostics.
Result<Preparation> prepareDocument(const std::vector<uint8_t>& file, const PreparationOptions& options);

// A text given on the command line (a title, a footer, a search text) in the code page: UTF-8 is
// converted (with the stand-ins a document gets); for code page 437 anything else is taken as it
// is. Fails with what is wrong with it.
Result<std::string> codePageTextOf(const std::string& text, Unconvertible unconvertible,
                                   DosCodePage page = DosCodePage::cp437);

}  // namespace lectern
