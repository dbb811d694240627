// lectern snapshot: pictures of the viewer's screen, read back pixel by pixel and cell by cell.

#include <gtest/gtest.h>
#include <png.h>

#include <regex>
#include <string>
#include <vector>

#include "frontend/font/pc_font.h"
#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

// "Hello " white on blue, "colour" yellow on black, the rest of the row the default grey on black.
const char pictureDocument[] = "~1FHello ~0Ecolour~07 <&> world\r\nline two\r\n";

struct Colour {
    uint8_t red, green, blue;
    bool operator==(const Colour& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};
constexpr Colour black{0x00, 0x00, 0x00};
constexpr Colour blue{0x00, 0x00, 0xAA};
constexpr Colour lightGrey{0xAA, 0xAA, 0xAA};
constexpr Colour yellow{0xFF, 0xFF, 0x55};
constexpr Colour white{0xFF, 0xFF, 0xFF};

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;

    Colour at(unsigned x, unsigned y) const {
        size_t offset = (static_cast<size_t>(y) * width + x) * 3;
        return Colour{rgb[offset], rgb[offset + 1], rgb[offset + 2]};
    }
};

Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << " is no PNG: " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        ADD_FAILURE() << path << " cannot be read: " << image.message;
    return picture;
}

// Whether the cell's block of pixels is the font's glyph, lit pixels in one colour, the rest in the other.
void expectCell(const Picture& picture, const font::PcFont& font, unsigned row, unsigned column, uint8_t character,
                Colour foreground, Colour background) {
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            Colour expected = font.isLit(character, x, y) ? foreground : background;
            ASSERT_EQ(picture.at(column * 8 + x, row * 16 + y), expected)
                << "cell " << row << "," << column << " pixel " << x << "," << y;
        }
}

TEST(Snapshot, draws_the_screen_cell_by_cell_in_the_font_and_the_pc_palette) {
    ScratchDirectory scratch;
    scratch.write("picture.txt", pictureDocument);
    LecternRun run = scratch.lectern({"snapshot", "picture.txt", "-o", "picture.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture picture = readPng(scratch.path("picture.png"));
    ASSERT_EQ(picture.width, 80u * 8);
    ASSERT_EQ(picture.height, 25u * 16);
    Result<font::PcFont> font = font::PcFont::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    EXPECT_EQ(picture.at(0, 0), lightGrey) << "the header bar";
    expectCell(picture, font.value(), 1, 0, 'H', white, blue);
    expectCell(picture, font.value(), 1, 6, 'c', yellow, black);
    expectCell(picture, font.value(), 1, 13, '<', lightGrey, black);
    expectCell(picture, font.value(), 0, 36, 'P', black, lightGrey);  // the title, centred
}

// A document built for code page 866 is drawn with that page's glyphs: "Привет", cell by cell as the
// Cyrillic font has it, where code page 437's font has other letters for the same bytes.
TEST(Snapshot, draws_an_image_in_the_glyphs_of_its_code_page) {
    ScratchDirectory scratch;
    scratch.write("russian.txt", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
    ASSERT_EQ(scratch.lectern({"build", "russian.txt", "--code-page", "866"}).status, 0);
    LecternRun run = scratch.lectern({"snapshot", "russian.EXE", "-o", "russian.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture picture = readPng(scratch.path("russian.png"));
    Result<font::PcFont> cyrillic = font::PcFont::load(font::PcFont::defaultDirectory, DosCodePage::cp866);
    Result<font::PcFont> pc = font::PcFont::load();
    ASSERT_FALSE(cyrillic.isError()) << cyrillic.error().fault;
    ASSERT_FALSE(pc.isError());
    const uint8_t letters[] = {0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2};  // Привет in code page 866
    for (unsigned column = 0; column < 6; ++column) {
        expectCell(picture, cyrillic.value(), 1, column, letters[column], white, blue);
        EXPECT_NE(cyrillic.value().glyph(letters[column]), pc.value().glyph(letters[column]));
    }
}

TEST(Snapshot, shows_a_monochrome_display_in_greys_only) {
    ScratchDirectory scratch;
    scratch.write("picture.txt", pictureDocument);
    LecternRun run = scratch.lectern({"snapshot", "picture.txt", "-o", "picture.png", "--mono"});
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture picture = readPng(scratch.path("picture.png"));
    ASSERT_EQ(picture.width, 640u);
    size_t coloured = 0;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x) {
            Colour pixel = picture.at(x, y);
            coloured += pixel.red != pixel.green || pixel.green != pixel.blue;
        }
    EXPECT_EQ(coloured, 0u);
}

// The ANSI text with its colour sequences taken out, row by row.
std::vector<std::string> plainRows(const std::string& ansi) {
    std::string plain = std::regex_replace(ansi, std::regex("\x1b\\[[0-9;]*m"), "");
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = plain.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(plain.substr(start, end - start));
    return rows;
}

TEST(Snapshot, presses_the_keys_before_it_takes_the_picture) {
    ScratchDirectory scratch;
    std::string document;
    for (int line = 1; line <= 60; ++line)
        document += "line " + std::to_string(line) + "\r\n";
    scratch.write("long.txt", document);
    LecternRun run =
        scratch.lectern({"snapshot", "long.txt", "--format", "ansi", "--keys", "PgDn F \"line\" Space \"45\" Enter"});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> rows = plainRows(run.output);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(0, 8), "line 45 ") << run.output;
    for (char byte : std::regex_replace(run.output, std::regex("\x1b\\[[0-9;]*m"), ""))
        ASSERT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << "a control byte reached the text";
}

// A document of the extended layout, 400 KB, as text and as an executable: snapshot shows its last
// line after End, html writes its page, extract gives back its bytes.
TEST(Snapshot, html_and_extract_take_a_document_of_400_kilobytes) {
    ScratchDirectory scratch;
    std::string text;
    for (int line = 1; line <= 6700; ++line)
        text += "Line " + std::to_string(line) + " " + std::string(52, static_cast<char>('a' + line % 26)) + "\n";
    ASSERT_GT(text.size(), 400'000u);
    scratch.write("large.txt", text);
    LecternRun built = scratch.lectern({"build", "large.txt"});
    ASSERT_EQ(built.status, 0) << built.errors;
    for (const char* file : {"large.txt", "large.EXE"}) {
        LecternRun shot = scratch.lectern({"snapshot", file, "--format", "ansi", "--keys", "End"});
        ASSERT_EQ(shot.status, 0) << shot.errors;
        EXPECT_NE(shot.output.find("Line 6700 "), std::string::npos) << file;
        EXPECT_NE(shot.output.find("Row=06678"), std::string::npos) << file;
    }
    LecternRun page = scratch.lectern({"html", "large.EXE", "-o", "large.html"});
    ASSERT_EQ(page.status, 0) << page.errors;
    EXPECT_GT(std::filesystem::file_size(scratch.path("large.html")), text.size());
    LecternRun extracted = scratch.lectern({"extract", "large.EXE", "--utf-8", "-o", "back.txt"});
    ASSERT_EQ(extracted.status, 0) << extracted.errors;
    EXPECT_EQ(scratch.read("back.txt"), text);
    LecternRun info = scratch.lectern({"info", "large.EXE"});
    EXPECT_NE(info.output.find("layout                 extended"), std::string::npos) << info.output;
    LecternRun lint = scratch.lectern({"lint", "large.txt"});
    EXPECT_EQ(lint.status, 0) << lint.errors;
}

// A cell of the ANSI text: its character (the UTF-8 of its glyph) and colours.
struct AnsiCell {
    std::string character;
    Colour foreground, background;
};

std::vector<std::vector<AnsiCell>> ansiCells(const std::string& ansi) {
    std::vector<std::vector<AnsiCell>> rows(1);
    static const std::regex colours("\x1b\\[0;(?:4;)?38;2;(\\d+);(\\d+);(\\d+);48;2;(\\d+);(\\d+);(\\d+)m");
    Colour foreground{}, background{};
    for (size_t at = 0; at < ansi.size();) {
        std::smatch match;
        std::string rest = ansi.substr(at, 64);
        if (std::regex_search(rest, match, colours, std::regex_constants::match_continuous)) {
            auto number = [&](int index) { return static_cast<uint8_t>(std::stoi(match[index].str())); };
            foreground = Colour{number(1), number(2), number(3)};
            background = Colour{number(4), number(5), number(6)};
            at += static_cast<size_t>(match.length(0));
        } else if (ansi.compare(at, 4, "\x1b[0m") == 0) {
            at += 4;
        } else if (ansi[at] == '\n') {
            rows.emplace_back();
            ++at;
        } else {
            size_t length = 1;
            while (at + length < ansi.size() && (static_cast<unsigned char>(ansi[at + length]) & 0xC0) == 0x80)
                ++length;
            rows.back().push_back(AnsiCell{ansi.substr(at, length), foreground, background});
            at += length;
        }
    }
    rows.pop_back();
    return rows;
}

std::string rowText(const std::vector<AnsiCell>& row) {
    std::string text;
    for (const AnsiCell& cell : row)
        text += cell.character;
    return text;
}

// The cells of the screen drawn in the reverse of the document's white on blue.
std::vector<unsigned> reversedCells(const std::vector<std::vector<AnsiCell>>& rows) {
    std::vector<unsigned> cells;
    for (unsigned row = 0; row < rows.size(); ++row)
        for (unsigned column = 0; column < rows[row].size(); ++column)
            if (rows[row][column].foreground == blue && rows[row][column].background == white)
                cells.push_back(row * 80 + column);
    return cells;
}

// Sixty lines on blue, the word "quill" twice in line 30 (once in capitals) and once in line 45.
std::string searchDocument() {
    std::string document = "~1F";
    for (int line = 1; line <= 60; ++line) {
        std::string text = "line " + std::to_string(line);
        if (line == 30)
            text = "line 30: a Quill and a quill";
        if (line == 45)
            text = "line 45 holds one quill";
        document += text + "\r\n";
    }
    return document;
}

std::vector<unsigned> cellsOfRowOne(std::vector<unsigned> columns) {
    for (unsigned& column : columns)
        column += 80;
    return columns;
}

// After a search the letters it found in the window's first row are drawn in reverse video, and a
// search that finds nothing says so on the bottom row, until the next key; the screen is as the
// viewer drew it otherwise.
TEST(Snapshot, marks_the_text_a_search_found_until_the_next_key) {
    struct Case {
        const char* keys;
        const char* firstRow;          // how the window's first row starts
        std::vector<unsigned> marked;  // columns of that row
        bool notFound;
    };
    const std::vector<unsigned> quillsOfLine30 = {11, 12, 13, 14, 15, 23, 24, 25, 26, 27};
    const Case cases[] = {
        {"", "line 1 ", {}, false},
        {"PgDn", "line 24", {}, false},
        {"F \"quill\" Enter", "line 30:", quillsOfLine30, false},
        {"F \"QUILL\" Enter", "line 30:", quillsOfLine30, false},
        {"F \"quill\" Enter C", "line 45 ", {18, 19, 20, 21, 22}, false},
        {"F \"quill\" Enter Down", "line 31 ", {}, false},
        {"F \"quill\" Enter F", "line 30:", {}, false},
        {"F \"quill\"", "line 1 ", {}, false},
        {"F \"zebra\" Enter", "line 1 ", {}, true},
        {"F \"zebra\" Enter Down", "line 2 ", {}, false},
    };
    ScratchDirectory scratch;
    scratch.write("search.txt", searchDocument());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.keys);
        LecternRun run = scratch.lectern({"snapshot", "search.txt", "--format", "ansi", "--keys", test.keys});
        ASSERT_EQ(run.status, 0) << run.errors;
        std::vector<std::vector<AnsiCell>> rows = ansiCells(run.output);
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rowText(rows[1]).rfind(test.firstRow, 0), 0u) << rowText(rows[1]);
        EXPECT_EQ(reversedCells(rows), cellsOfRowOne(test.marked)) << rowText(rows[1]);
        EXPECT_EQ(rowText(rows[24]).rfind(std::string("Not found") + std::string(71, ' '), 0) == 0, test.notFound)
            << rowText(rows[24]);
    }
}

// The PNG and the HTML show the same mark as the ANSI text.
TEST(Snapshot, draws_the_mark_in_every_format) {
    ScratchDirectory scratch;
    scratch.write("search.txt", searchDocument());
    LecternRun png = scratch.lectern({"snapshot", "search.txt", "-o", "search.png", "--keys", "F \"quill\" Enter C"});
    ASSERT_EQ(png.status, 0) << png.errors;
    Picture picture = readPng(scratch.path("search.png"));
    ASSERT_EQ(picture.width, 640u);
    Result<font::PcFont> font = font::PcFont::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    expectCell(picture, font.value(), 1, 17, ' ', white, blue);
    expectCell(picture, font.value(), 1, 18, 'q', blue, white);
    expectCell(picture, font.value(), 1, 22, 'l', blue, white);
    expectCell(picture, font.value(), 1, 23, ' ', white, blue);

    LecternRun html = scratch.lectern({"snapshot", "search.txt", "--format", "html", "--keys", "F \"quill\" Enter C"});
    ASSERT_EQ(html.status, 0) << html.errors;
    EXPECT_NE(html.output.find("holds one </span><span style=\"color:#0000aa;background:#ffffff\">quill</span>"),
              std::string::npos)
        << html.output;
    LecternRun missing = scratch.lectern({"snapshot", "search.txt", "--format", "html", "--keys", "F \"zebra\" Enter"});
    ASSERT_EQ(missing.status, 0) << missing.errors;
    EXPECT_NE(missing.output.find(">Not found" + std::string(71, ' ') + "</span>"), std::string::npos)
        << missing.output;
}

// Where the viewer keeps its search is known only for the fixed part this lectern builds: an image
// whose fixed part is another build's is searched as asked, and nothing is marked.
TEST(Snapshot, marks_nothing_for_another_builds_viewer) {
    ScratchDirectory scratch;
    scratch.write("search.txt", searchDocument());
    LecternRun build = scratch.lectern({"build", "search.txt", "-o", "SEARCH.EXE"});
    ASSERT_EQ(build.status, 0) << build.errors;
    // The image's own copy of the name it looks for in the environment, changed: its code is then
    // not this build's, and it shows the document as before.
    std::string bytes = readWholeFile(scratch.path("SEARCH.EXE"));
    size_t name = bytes.find("COMSPEC=");
    ASSERT_NE(name, std::string::npos) << "the viewer's code no longer holds the name; the test needs another patch";
    bytes[name + 6] = 'X';
    scratch.write("OTHER.EXE", bytes);
    LecternRun info = scratch.lectern({"info", "OTHER.EXE"});
    ASSERT_EQ(info.status, 0) << info.errors;
    ASSERT_EQ(info.output.find("the same viewer"), std::string::npos) << info.output;

    struct Case {
        const char* keys;
        const char* firstRow;
    };
    for (const Case& test : {Case{"F \"quill\" Enter", "line 30:"}, Case{"F \"zebra\" Enter", "line 1 "}}) {
        SCOPED_TRACE(test.keys);
        LecternRun run = scratch.lectern({"snapshot", "OTHER.EXE", "--format", "ansi", "--keys", test.keys});
        ASSERT_EQ(run.status, 0) << run.errors;
        std::vector<std::vector<AnsiCell>> rows = ansiCells(run.output);
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rowText(rows[1]).rfind(test.firstRow, 0), 0u) << rowText(rows[1]);
        EXPECT_EQ(reversedCells(rows), std::vector<unsigned>{});
        EXPECT_EQ(rowText(rows[24]).find("Not found"), std::string::npos) << rowText(rows[24]);
    }
}

TEST(Snapshot, writes_html_spans_with_the_text_escaped) {
    ScratchDirectory scratch;
    scratch.write("picture.txt", pictureDocument);
    LecternRun run = scratch.lectern({"snapshot", "picture.txt", "--format=html"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.rfind("<pre", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("<span style=\"color:#ffff55;background:#000000\">colour</span>"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("&lt;&amp;&gt;"), std::string::npos);
}

// On the monochrome display a foreground of 1 underlines: the cell's last scan line is lit, the
// one above it is the glyph's own. The cursor, when drawn, is the cell's last two scan lines.
TEST(Snapshot, draws_the_underline_and_the_cursor_on_their_scan_lines) {
    ScratchDirectory scratch;
    scratch.write("under.txt", "~01under~07 plain\r\nline two\r\n");
    LecternRun run = scratch.lectern({"snapshot", "under.txt", "-o", "plain.png", "--mono"});
    ASSERT_EQ(run.status, 0) << run.errors;
    run = scratch.lectern({"snapshot", "under.txt", "-o", "cursor.png", "--mono", "--cursor"});
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture plain = readPng(scratch.path("plain.png"));
    Picture cursor = readPng(scratch.path("cursor.png"));
    ASSERT_EQ(plain.width, 640u);
    ASSERT_EQ(cursor.width, 640u);
    Result<font::PcFont> font = font::PcFont::load();
    ASSERT_FALSE(font.isError()) << font.error().fault;
    for (unsigned x = 0; x < 8; ++x) {
        EXPECT_EQ(plain.at(x, 16 + 15), lightGrey) << "the underline under 'u', pixel " << x;
        EXPECT_EQ(plain.at(x, 16 + 14), font.value().isLit('u', x, 14) ? lightGrey : black) << x;
        EXPECT_EQ(plain.at(5 * 8 + x, 16 + 15), black) << "no underline under the blank after it, pixel " << x;
    }
    // The cursor changes two whole scan lines of one cell and nothing else.
    std::vector<std::pair<unsigned, unsigned>> changed;
    for (unsigned y = 0; y < plain.height; ++y)
        for (unsigned x = 0; x < plain.width; ++x)
            if (!(plain.at(x, y) == cursor.at(x, y)))
                changed.emplace_back(x, y);
    ASSERT_EQ(changed.size(), 16u);
    const unsigned cellX = changed.front().first / 8 * 8;
    const unsigned cellY = changed.front().second / 16 * 16;
    for (unsigned index = 0; index < 16; ++index) {
        EXPECT_EQ(changed[index].first, cellX + index % 8);
        EXPECT_EQ(changed[index].second, cellY + 14 + index / 8);
    }
}

// Each run of one colour and underline has a sequence of its own, and every row ends with a reset,
// so that nothing of the picture's colours runs on into the terminal after it.
TEST(Snapshot, starts_a_run_at_each_change_and_resets_the_colours_at_each_row_end) {
    ScratchDirectory scratch;
    scratch.write("under.txt", "~01under~07 plain\r\nline two\r\n");
    LecternRun run = scratch.lectern({"snapshot", "under.txt", "--format", "ansi", "--mono"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string grey = "38;2;170;170;170;48;2;0;0;0m";
    EXPECT_NE(run.output.find("\x1b[0;4;" + grey + "under\x1b[0m\x1b[0;" + grey + " plain"), std::string::npos)
        << run.output;
    size_t rows = 0;
    for (size_t end = run.output.find('\n'); end != std::string::npos; end = run.output.find('\n', end + 1)) {
        ++rows;
        EXPECT_EQ(run.output.compare(end - 4, 4, "\x1b[0m"), 0) << "row " << rows;
    }
    EXPECT_EQ(rows, 25u);
}

TEST(Snapshot, refuses_what_it_cannot_do_and_leaves_no_file) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"snapshot", "picture.txt"}, 2, "a PNG needs an output file"},
        {{"snapshot", "picture.txt", "-o", "out.gif", "--format", "gif"}, 2, "--format takes png, ansi or html"},
        {{"snapshot", "picture.txt", "-o", "out.png", "--keys", "PgDn \x01"}, 2, "is neither a key name"},
        // A word that names no key is never typed as letters.
        {{"snapshot", "picture.txt", "-o", "out.png", "--keys", "PageDown"},
         2,
         "option '--keys': 'PageDown' is no key name; did you mean 'PgDn'?"},
        // clang-format off
        {{"snapshot", "picture.txt", "-o", "out.png", "--keys", "Down pgup"}, 2, "'pgup' is no key name; did you mean 'PgUp'?"},
        {{"snapshot", "picture.txt", "-o", "out.png", "--keys", "F zebra Enter"}, 2,
         // clang-format on
         "'zebra' is no key name (text to type goes in double quotes: \"zebra\")"},
        {{"snapshot", "picture.txt", "-o", "out.png", "--keys", "F \"zebra Enter"}, 2, "has no closing '\"'"},
        {{"snapshot", "missing.txt", "-o", "out.png"}, 1, "missing.txt"},
        {{"snapshot", "picture.txt", "-o", "picture.txt", "--force"}, 1, "picture.txt"},
    };
    for (const Case& test : cases) {
        ScratchDirectory scratch;
        scratch.write("picture.txt", pictureDocument);
        LecternRun run = scratch.lectern(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.arguments.back() << ": " << run.errors;
        EXPECT_NE(run.errors.find(test.message), std::string::npos) << run.errors;
        EXPECT_EQ(scratch.files().size(), 1u) << test.arguments.back();
    }
}

}  // namespace
}  // namespace lectern::testing
