// Printable means ASCII from blank to tilde, or UTF-8 for a character past the C1 controls (which
// some terminals obey as they obey ESC and a letter).

#include "cli/shown_text.h"

#include <cstdint>

#include "platform/pc/trace.h"
#include "text/utf8_text.h"

namespace lectern::cli {
namespace {

constexpr char32_t firstPastControls = 0xA0;

bool printable(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t index = 0;
    while (index < text.size()) {
        if (bytes[index] >= 0x20 && bytes[index] < 0x7F) {
            ++index;
            continue;
        }
        DecodedCharacter character = decodeUtf8(bytes + index, text.size() - index);
        if (!character.valid || character.codePoint < firstPastControls)
            return false;
        index += character.length;
    }
    return true;
}

}  // namespace

std::string shownText(const std::string& text) { return printable(text) ? text : pc::quoted(text); }

}  // namespace lectern::cli
