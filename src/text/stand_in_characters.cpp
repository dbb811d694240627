// The stand-in table. A stand-in is ASCII and never holds a tilde, which the viewer would take for
// markup; characters that code page 437 has (the non-breaking space, the bullet, the arrows) are not
// listed, since they convert as themselves.

#include "text/stand_in_characters.h"

#include <algorithm>
#include <array>

#include "base/table_of.h"

namespace lectern {
namespace {

struct StandIn {
    char32_t codePoint;
    std::string_view text;
};

constexpr auto standIns = tableOf<StandIn>({
    // character, stand-in; in character order
    {0x00A9, "(c)"},  // copyright sign
    {0x00AD, ""},     // soft hyphen: shown only where a line breaks, and the viewer breaks none
    {0x00AE, "(R)"},  // registered sign
    {0x00B4, "'"},    // acute accent
    {0x00D7, "x"},    // multiplication sign
    {0x02BC, "'"},    // modifier letter apostrophe
    {0x02C6, "^"},    // modifier letter circumflex
    {0x2000, " "},    // en quad
    {0x2001, " "},    // em quad
    {0x2002, " "},    // en space
    {0x2003, " "},    // em space
    {0x2004, " "},    // three-per-em space
    {0x2005, " "},    // four-per-em space
    {0x2006, " "},    // six-per-em space
    {0x2007, " "},    // figure space
    {0x2008, " "},    // punctuation space
    {0x2009, " "},    // thin space
    {0x200A, " "},    // hair space
    {0x200B, ""},     // zero width space
    {0x200C, ""},     // zero width non-joiner
    {0x200D, ""},     // zero width joiner
    {0x2010, "-"},    // hyphen
    {0x2011, "-"},    // non-breaking hyphen
    {0x2012, "-"},    // figure dash
    {0x2013, "-"},    // en dash
    {0x2014, "-"},    // em dash
    {0x2015, "-"},    // horizontal bar
    {0x2018, "'"},    // left single quotation mark
    {0x2019, "'"},    // right single quotation mark
    {0x201A, "'"},    // single low-9 quotation mark
    {0x201B, "'"},    // single high-reversed-9 quotation mark
    {0x201C, "\""},   // left double quotation mark
    {0x201D, "\""},   // right double quotation mark
    {0x201E, "\""},   // double low-9 quotation mark
    {0x201F, "\""},   // double high-reversed-9 quotation mark
    {0x2026, "..."},  // horizontal ellipsis
    {0x202F, " "},    // narrow no-break space
    {0x2032, "'"},    // prime
    {0x2033, "\""},   // double prime
    {0x2039, "<"},    // single left-pointing angle quotation mark
    {0x203A, ">"},    // single right-pointing angle quotation mark
    {0x2044, "/"},    // fraction slash
    {0x205F, " "},    // medium mathematical space
    {0x2060, ""},     // word joiner
    {0x2122, "TM"},   // trade mark sign
    {0x239B, "("},    // left parenthesis upper hook
    {0x239C, "("},    // left parenthesis extension
    {0x239D, "("},    // left parenthesis lower hook
    {0x239E, ")"},    // right parenthesis upper hook
    {0x239F, ")"},    // right parenthesis extension
    {0x23A0, ")"},    // right parenthesis lower hook
    {0x23A1, "["},    // left square bracket upper corner
    {0x23A2, "["},    // left square bracket extension
    {0x23A3, "["},    // left square bracket lower corner
    {0x23A4, "]"},    // right square bracket upper corner
    {0x23A5, "]"},    // right square bracket extension
    {0x23A6, "]"},    // right square bracket lower corner
    {0x23A7, "{"},    // left curly bracket upper hook
    {0x23A8, "{"},    // left curly bracket middle piece
    {0x23A9, "{"},    // left curly bracket lower hook
    {0x23AA, "|"},    // curly bracket extension: groff draws a bold bar with it
    {0x23AB, "}"},    // right curly bracket upper hook
    {0x23AC, "}"},    // right curly bracket middle piece
    {0x23AD, "}"},    // right curly bracket lower hook
});

constexpr bool inCharacterOrder(const std::array<StandIn, standIns.size()>& table) {
    for (size_t index = 1; index < table.size(); ++index)
        if (table[index - 1].codePoint >= table[index].codePoint)
            return false;
    return true;
}
static_assert(inCharacterOrder(standIns), "the table is searched by halves");

constexpr bool plainAsciiWithoutTilde(const std::array<StandIn, standIns.size()>& table) {
    for (const StandIn& entry : table)
        for (char character : entry.text)
            if (character < ' ' || character > '}')
                return false;
    return true;
}
static_assert(plainAsciiWithoutTilde(standIns), "a stand-in is printable ASCII and holds no markup tilde");

}  // namespace

std::optional<std::string_view> standInFor(char32_t codePoint) {
    auto found = std::lower_bound(standIns.begin(), standIns.end(), codePoint,
                                  [](const StandIn& entry, char32_t wanted) { return entry.codePoint < wanted; });
    if (found == standIns.end() || found->codePoint != codePoint)
        return std::nullopt;
    return found->text;
}

}  // namespace lectern
