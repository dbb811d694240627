// Scripts by Unicode block.

#include "text/scripts.h"

#include <array>

namespace lectern {
namespace {

// Names the script of a code point by walking a fixed table of inclusive block ranges and taking
// the range that holds it, or "other" when none does. A compile-time check keeps the ranges rising
// and apart, so at most one of them can match.
struct ScriptRange {
    char32_t first;
    char32_t last;
    const char* script;
};

constexpr std::array<ScriptRange, 22> scriptRanges = {{
    // first, last, script
    {0x0080, 0x024F, "Latin"},
    {0x0250, 0x02FF, "phonetic"},
    {0x0300, 0x036F, "combining accents"},
    {0x0370, 0x03FF, "Greek"},
    {0x0400, 0x052F, "Cyrillic"},
    {0x0530, 0x058F, "Armenian"},
    {0x0590, 0x05FF, "Hebrew"},
    {0x0600, 0x06FF, "Arabic"},
    {0x0900, 0x097F, "Devanagari"},
    {0x0E00, 0x0E7F, "Thai"},
    {0x10A0, 0x10FF, "Georgian"},
    {0x1100, 0x11FF, "Korean"},
    {0x1E00, 0x1EFF, "Latin"},
    {0x1F00, 0x1FFF, "Greek"},
    {0x2000, 0x2BFF, "symbols"},
    {0x2E80, 0x2FFF, "Chinese or Japanese"},
    {0x3000, 0x30FF, "Chinese or Japanese"},  // their punctuation, hiragana, katakana
    {0x3400, 0x4DBF, "Chinese or Japanese"},
    {0x4E00, 0x9FFF, "Chinese or Japanese"},
    {0xAC00, 0xD7AF, "Korean"},
    {0xFF00, 0xFFEF, "Chinese or Japanese"},  // full-width and half-width forms
    {0x1F000, 0x1FAFF, "emoji"},
}};

constexpr bool inOrder(const std::array<ScriptRange, 22>& ranges) {
    for (size_t index = 0; index < ranges.size(); ++index) {
        if (ranges[index].first > ranges[index].last)
            return false;
        // Both ends belong to a range, so equal neighbours count as an overlap: 0x024F followed by
        // 0x0250 passes, 0x0250 followed by 0x0250 would stop the build.
        if (index > 0 && ranges[index - 1].last >= ranges[index].first)
            return false;
    }
    return true;
}
static_assert(inOrder(scriptRanges), "the ranges rise and do not overlap");

}  // namespace

std::string scriptOf(char32_t codePoint) {
    for (const ScriptRange& range : scriptRanges)
        if (codePoint >= range.first && codePoint <= range.last)
            return range.script;
    // ASCII ends here, since it lies below the first range, and so does a gap between blocks, such
    // as 0x0700.
    return "other";
}

}  // namespace lectern
