// The web page writer.

#include "frontend/web/web_page.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "frontend/common/code_page_glyphs.h"
#include "frontend/common/glyphs.h"
#include "frontend/web/document_text.h"
#include "frontend/web/page_assets.h"
#include "shared/viewer_facts.h"

namespace lectern::web {
namespace {

// About what a search engine shows of a page's description.
constexpr size_t descriptionLength = 160;

// A digit's position is its six-bit value, so the order must stay as it is: 0 gives A, 26 gives a,
// 63 gives the slash.
constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Text for HTML: the characters that markup gives meaning to, as character references.
std::string htmlTextOf(const std::string& text) {
    std::string escaped;
    for (char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += character;
            break;
        }
    }
    return escaped;
}

// A script for a <script> element: only "</script", in any case, would end the element early, and in
// a script it can only stand in a string, where "<\/" means the same.
std::string scriptTextOf(std::string_view script) {
    std::string text(script);
    // Each search resumes one byte after the last "<", so the loop moves on whether or not it
    // inserted a backslash. Near the end of the script substr gives fewer than six characters,
    // which then match nothing.
    for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 1)) {
        std::string tag = text.substr(at + 2, 6);
        for (char& character : tag)
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        if (tag == "script")
            text.insert(at + 1, "\\");
    }
    return text;
}

// Glyphs follow one another in character order with no header between them, so a character's
// bitmap is found from its code and the glyph height alone.
std::vector<uint8_t> fontBytes(const font::PcFont& font) {
    std::vector<uint8_t> bytes;
    bytes.reserve(256 * font::PcFont::glyphHeight);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int character = 0; character < 256; ++character) {
        const font::PcFont::Glyph& glyph = font.glyph(static_cast<uint8_t>(character));
        bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    }
    return bytes;
}

// The document's title as UTF-8: the text of the header bar in the image's code page.
std::string titleOf(const ImageFile& image) {
    const common::GlyphTable& glyphs = common::glyphTableOf(image.codePage());
    std::string title;
    // A char may be signed, so each byte is made unsigned before it indexes the table; otherwise
    // bytes from 80h up could give a negative index.
    for (char byte : image.title())
        title += common::utf8Of(glyphs[static_cast<uint8_t>(byte)]);
    return title;
}

// The image's code page's 256 glyphs in byte order, for the page to read the screen's cells as text.
std::string glyphTable(const ImageFile& image) {
    const common::GlyphTable& table = common::glyphTableOf(image.codePage());
    std::string glyphs;
    for (char32_t glyph : table)
        glyphs += common::utf8Of(glyph);
    return glyphs;
}

// Builds the JSON object by hand. Title and glyphs can hold quotes or "<" and go through
// jsonStringOf; the base64 values need only plain quotes, since their alphabet has no character
// that JSON or the script element treats specially.
std::string dataOf(const ImageFile& image, const font::PcFont& font, common::Display display) {
    const std::vector<uint8_t> glyphs = fontBytes(font);
    std::string_view wasm = pageAssets().engineWasm;
    return std::string("{\"title\":") + jsonStringOf(titleOf(image)) + ",\"columns\":" + std::to_string(screenWidth) +
           ",\"rows\":" + std::to_string(screenHeight) + ",\"glyphs\":" + jsonStringOf(glyphTable(image)) +
           ",\"monochrome\":" + (display == common::Display::monochrome ? "true" : "false") + ",\"image\":\"" +
           base64Of(image.fileBytes.data(), image.fileBytes.size()) + "\"" + ",\"font\":\"" +
           base64Of(glyphs.data(), glyphs.size()) + "\"" + ",\"engine\":\"" +
           base64Of(reinterpret_cast<const uint8_t*>(wasm.data()), wasm.size()) + "\"}";
}

// Puts `value` where the template says @NAME@, once, in one pass, so that no value is searched
// for the markers of the others.
std::string filledIn(std::string_view pageTemplate,
                     const std::array<std::pair<std::string_view, std::string>, 8>& fields) {
    std::string page;
    size_t at = 0;
    while (at < pageTemplate.size()) {
        size_t marker = pageTemplate.find('@', at);
        if (marker == std::string_view::npos) {
            page.append(pageTemplate.substr(at));
            break;
        }
        page.append(pageTemplate.substr(at, marker - at));
        // An "@" in the template can only open or close a marker. One without a partner gets an
        // empty name, which matches none of webPage's fields, so the throw below comes before end
        // + 1 could wrap round from npos to 0.
        size_t end = pageTemplate.find('@', marker + 1);
        std::string_view name = pageTemplate.substr(marker + 1, end == std::string_view::npos ? 0 : end - marker - 1);
        const std::string* value = nullptr;
        for (const auto& field : fields)
            if (field.first == name)
                value = &field.second;
        if (!value)
            throw std::logic_error("the page template names no field '" + std::string(name) + "'");
        page += *value;
        at = end + 1;
    }
    return page;
}

}  // namespace

// Three bytes become four digits. A last group of one or two bytes is filled with zero bits and
// ends in "==" or "=": the single byte 4Dh makes the group 4D0000h, whose first two digits are 19
// and 16, so the text is "TQ==".
std::string base64Of(const uint8_t* bytes, size_t size) {
    std::string text;
    // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((size + 2) / 3 * 4);
    for (size_t at = 0; at < size; at += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[at]) << 16;
        if (at + 1 < size)
            group |= static_cast<uint32_t>(bytes[at + 1]) << 8;
        if (at + 2 < size)
            group |= bytes[at + 2];
        text += base64Digits[group >> 18 & 0x3F];
        text += base64Digits[group >> 12 & 0x3F];
        text += at + 1 < size ? base64Digits[group >> 6 & 0x3F] : '=';
        text += at + 2 < size ? base64Digits[group & 0x3F] : '=';
    }
    return text;
}

std::string jsonStringOf(const std::string& text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string json = "\"";
    for (char character : text) {
        // Compared as a signed char, the bytes of a UTF-8 character beyond ASCII would be negative
        // and pass for control characters; unsigned, they are copied through as they are.
        auto byte = static_cast<uint8_t>(character);
        if (character == '"' || character == '\\') {
            json += '\\';
            json += character;
        } else if (byte < 0x20 || character == '<') {
            json += "\\u00";
            json += hexDigits[byte >> 4];
            json += hexDigits[byte & 0x0F];
        } else {
            json += character;
        }
    }
    return json + "\"";
}

std::string webPage(const ImageFile& image, const font::PcFont& font, common::Display display) {
    const PageAssets& assets = pageAssets();
    const std::string text = shownDocumentText(image);
    // The summary is cut before it is escaped, so the cut can't fall inside a character reference.
    // The array's size is part of filledIn's parameter type and must change with the number of
    // fields: a spare entry would have an empty name and quietly match "@@".
    return filledIn(assets.pageTemplate, {{
                                             {"VERSION", LECTERN_VERSION},
                                             {"TITLE", htmlTextOf(titleOf(image))},
                                             {"DESCRIPTION", htmlTextOf(summaryOf(text, descriptionLength))},
                                             {"TEXT", htmlTextOf(text)},
                                             {"STYLE", std::string(assets.style)},
                                             {"DATA", dataOf(image, font, display)},
                                             {"ENGINE", scriptTextOf(assets.engineLoader)},
                                             {"VIEWER", scriptTextOf(assets.script)},
                                         }});
}

}  // namespace lectern::web
