// The page writer's encodings: base64 for the bytes a page carries, and text that must not end the
// script element it stands in.

#include <gtest/gtest.h>

#include "frontend/web/web_page.h"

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

}  // namespace
}  // namespace lectern::web
