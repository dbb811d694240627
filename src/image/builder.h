#pragma once
// Building a Lectern executable from a document: the embedded fixed part with the title, the notice
// and the stored settings filled in, the document with CR LF line ends, its LineTable, and the MZ
// header computed from the lengths.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/document_chunks.h"
#include "image/stored_settings.h"

namespace lectern {

constexpr uint16_t titleWidth = screenWidth;

struct BuildOptions {
    std::string title;                     // shown centred in the header bar, at most 80 bytes
    std::vector<std::string> noticeLines;  // at most five; none keeps the neutral notice
    StoredSettings settings;
};

// Which input a build error is about, so that the caller can name it.
enum class BuildInput : uint8_t { document, title, notice, settings };

struct BuildError {
    BuildInput input = BuildInput::document;
    std::string fault;
};

struct BuiltImage {
    std::vector<uint8_t> fileBytes;  // the whole executable
    ImageLayout layout = ImageLayout::standard;
    uint16_t documentStart = 0;      // the text's start; in the extended layout, the chunk directory's
    uint32_t documentLength = 0;     // bytes of text
    uint16_t lineCount = 0;          // LineTable entries of the whole document: its lines plus one
    std::vector<std::string> notes;  // the file is good, but something about it may be worth knowing
};

// A document builds into the standard layout when its text and LineTable fit behind the fixed part in
// the program's segment and it has no more lines than the footer's four Row digits count; any other
// into the extended layout, up to what a program can have of a DOS machine's memory.
constexpr uint16_t mostLinesOfStandardLayout = 9999;
// lineCount, the lines plus one, is a word.
constexpr uint16_t mostLines = 65534;

Result<BuiltImage, BuildError> buildImage(const std::vector<uint8_t>& document, const BuildOptions& options);

// The document as the image holds it: every line ended by CR LF (LF and lone CR ends become CR LF,
// a last line without an end gets one) and a trailing end-of-file byte dropped.
std::vector<uint8_t> normaliseLineEnds(const std::vector<uint8_t>& document);

// The first five lines of a notice file, without their line ends.
std::vector<std::string> noticeLinesOf(const std::vector<uint8_t>& noticeFile);

// headerText for a title: centred within the 80 shown columns with NULs on both sides (the extra
// NUL of an odd difference goes to the right), and the 81st byte NUL.
std::vector<uint8_t> centredHeaderText(const std::string& title);

}  // namespace lectern
