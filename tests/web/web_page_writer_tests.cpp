// The page writer's encodings: base64 for the bytes a page carries, and text that must not end the
// script element it stands in; the document's text as the page carries it, and its summary.

#include <gtest/gtest.h>

#include "frontend/web/document_text.h"
#include "frontend/web/web_page.h"
#include "image/builder.h"

namespace lectern::web {
namespace {

std::string base64OfText(const std::string& text) {
    return base64Of(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(WebPageWriter, encodesBytesInBase64WithPadding) {
    EXPECT_EQ(base64OfText(""), "");
    EXPECT_EQ(base64OfText("f"), "Zg==");
    EXPECT_EQ(base64OfText("fo"), "Zm8=");
    EXPECT_EQ(base64OfText("foo"), "Zm9v");
    EXPECT_EQ(base64OfText("\xFF\xFE\xFD"), "//79");
}

TEST(WebPageWriter, escapesJsonStringsSoThatNoTagCanEndTheScript) {
    EXPECT_EQ(jsonStringOf("plain"), "\"plain\"");
    EXPECT_EQ(jsonStringOf("say \"hi\" \\ bye"), "\"say \\\"hi\\\" \\\\ bye\"");
    EXPECT_EQ(jsonStringOf("</script><b>"), "\"\\u003c/script>\\u003cb>\"");
    EXPECT_EQ(jsonStringOf("a\nb\x01"), "\"a\\u000ab\\u0001\"");
    EXPECT_EQ(jsonStringOf("caf\xC3\xA9"), "\"caf\xC3\xA9\"") << "UTF-8 stays as it is";
}

std::string shownTextOf(const std::string& document) {
    Result<BuiltImage, BuildError> built =
        buildImage(std::vector<uint8_t>(document.begin(), document.end()), BuildOptions{});
    EXPECT_TRUE(built) << (built ? "" : built.error().fault);
    if (!built)
        return "";
    Result<ImageFile> image = readImage(built.value().fileBytes);
    EXPECT_TRUE(image);
    return image ? shownDocumentText(image.value()) : "";
}

// The text holds a line for every line the viewer numbers, without the markup that shows nothing,
// each byte as its glyph.
TEST(DocumentText, keepsTheViewersLinesWithoutTheMarkup) {
    struct Case {
        const char* document;
        const char* text;
    };
    const Case cases[] = {
        {"plain\r\nlines\n", "plain\nlines\n"},
        {"\n\nthird\n", "\n\nthird\n"},  // empty lines keep the numbering
        {"~0Fbright~07 and ~~ and ~{x}\n", "bright and ~ and {x}\n"},
        {"~#1marked~/S\n~/H{hidden}shown\n", "marked\nshown\n"},
        {"a ~ alone\n", "a ~ alone\n"},
        {"\xB3\xC4\x18 cp\n", "│─↑ cp\n"},
    };
    for (const Case& example : cases)
        EXPECT_EQ(shownTextOf(example.document), example.text) << example.document;
}

TEST(DocumentText, summarisesTheStartInWholeWords) {
    EXPECT_EQ(summaryOf("  A  title\n\nand its   first lines\n", 160), "A title and its first lines");
    EXPECT_EQ(summaryOf("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x91 Framed \xE2\x95\x91\n", 160), "Framed")
        << "box drawing is no part of a summary";
    EXPECT_EQ(summaryOf("one two three four", 12), "one two…");
    EXPECT_EQ(summaryOf("caf\xC3\xA9"
                        "caf\xC3\xA9",
                        4),
              "caf…")
        << "a character is never split";
    EXPECT_EQ(summaryOf("", 10), "");
}

}  // namespace
}  // namespace lectern::web
