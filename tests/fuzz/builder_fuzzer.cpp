// Fuzz target: the builder on any document bytes with any title, notice and stored settings. What it
// builds must read back as a Lectern image that holds the document as normalised, the title and
// the settings; what it refuses, it refuses with a reason.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "image/builder.h"
#include "image/reader.h"

namespace {

using namespace lectern;

// Turns the fuzzer's bytes into a document and options, builds an image, and reads that image back
// to compare it with what went in. A refused build takes the other path: it must give a reason,
// and must not happen to a small document with plain options. Both paths report through require,
// which prints the broken rule and aborts, so that the fuzzer records the input as a crash.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "builder fuzzer: %s\n", what);
        std::abort();
    }
}

// Cuts NULs from both ends and keeps those inside: for NUL, a, b, NUL the first kept index is 1
// and the last 2, so 2 + 1 - 1 = 2 characters remain. Text that is empty or all NULs gives an
// empty string.
std::string withoutSurroundingNuls(const std::string& text) {
    size_t first = text.find_first_not_of('\0');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of('\0') + 1 - first);
}

// True when no option is set that this fuzzer accepts as a possible ground for refusal. Adding an
// option that the builder may refuse means adding it here, or valid refusals will be reported as
// failures.
bool plainOptions(const BuildOptions& options) {
    const StoredSettings& settings = options.settings;
    return options.title.size() <= titleWidth && options.noticeLines.empty() && !settings.bookmark &&
           !settings.searchText && !settings.columnOffset && !settings.saveAsName && !settings.footerKeyList;
}

void checkBuilt(const fuzz::BuilderInput& input, const BuiltImage& built) {
    require(built.fileBytes.size() <= largestImageFile, "the file is larger than any image can be");
    Result<ImageFile> read = readImage(built.fileBytes);
    require(!read.isError(), "the reader refuses what the builder wrote");
    const ImageFile& image = read.value();
    require(image.isLectern && image.matchesEmbeddedFixedPart, "the image does not carry this build's fixed part");
    std::vector<uint8_t> text = normaliseLineEnds(input.document);
    require(image.document() == text, "the stored document is not the normalised input");
    // Normalised text must come through unchanged when normalised again.
    require(normaliseLineEnds(text) == text, "normalising the line ends twice changes them");
    require(image.record.lineCount == built.lineCount && image.record.documentLength == built.documentLength,
            "the record's document words differ from what the builder reports");
    // The title is cut to its width before the NULs are stripped, so NULs that the cut leaves at
    // the end go too.
    require(image.title() == withoutSurroundingNuls(input.options.title.substr(0, titleWidth)),
            "the title is not stored");

    const StoredSettings& settings = input.options.settings;
    const ImageData& record = image.record;
    if (settings.textAttribute)
        require(record.textAttribute == *settings.textAttribute, "the colour is not stored");
    // The flags are compared whether set or not, while the optional settings are compared only
    // when the input gives them.
    require((record.flags.directVideo == 1) == settings.directVideo, "directVideo is not stored");
    require((record.flags.keysRestricted == 1) == settings.keysRestricted, "keysRestricted is not stored");
    if (settings.columnOffset)
        require(record.columnOffset == *settings.columnOffset, "the column offset is not stored");
    if (settings.searchText) {
        const std::string& searchText = *settings.searchText;
        // Text that fills the field has no terminating NUL. The length is tested first so that the
        // byte after a full field is not read.
        require(record.flags.pendingSearch == 1 &&
                    std::memcmp(record.searchField.text, searchText.data(), searchText.size()) == 0 &&
                    (searchText.size() == sizeof record.searchField.text ||
                     record.searchField.text[searchText.size()] == 0),
                "the search text is not stored as the field's text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzReader reader(data, size);
    fuzz::BuilderInput input = fuzz::readBuilderInput(reader);
    Result<BuiltImage, BuildError> built = buildImage(input.document, input.options);
    if (built.isError()) {
        require(!built.error().fault.empty(), "a refusal gives no reason");
        // Plain options and a document well inside the room leave nothing to refuse.
        require(!(plainOptions(input.options) && input.document.size() < 8192), "a small plain document is refused");
        return 0;
    }
    checkBuilt(input, built.value());
    return 0;
}
