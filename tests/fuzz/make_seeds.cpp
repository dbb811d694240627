// Writes the seed corpora of the fuzz targets from the behaviour suites' fixtures: their documents,
// stored settings and key scripts in each target's input format, and for the reader the images
// built from them, with damaged and hostile copies of a small one. Run it with the corpus folder to (re)write it:
//   make_seeds tests/fuzz/corpus

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "image/builder.h"
#include "image/layout.h"
#include "image/mz_header.h"
#include "support/key_script.h"

namespace {

using namespace lectern;
namespace fs = std::filesystem;

std::string numberedLines(int count) {
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "Line " + std::to_string(line) + "\n";
    return text;
}

// Counts from 0, unlike numberedLines, so {{3, "~/T"}} replaces the fourth line. The whole list is
// searched for each line, so the pairs may stand in any order, the last of two pairs for one line
// wins, and a pair at or past count has no effect.
std::string withLines(int count, const std::vector<std::pair<int, std::string>>& replaced) {
    std::string text;
    for (int line = 0; line < count; ++line) {
        std::string content = "line " + std::to_string(line);
        for (const auto& [at, replacement] : replaced) {
            if (at == line)
                content = replacement;
        }
        text += content + "\n";
    }
    return text;
}

// One row of the table in seeds(). The name serves as the file name in several corpus folders and
// as the title the image is built with, so it must be unique, fit for a file name and acceptable
// to the builder.
struct Seed {
    const char* name;
    std::string document;
    // An empty function, {} in the table, means no keys or no changed settings. viewerInputOf
    // tests for it before the call, since calling an empty std::function throws.
    std::function<void(testing::KeyScript&)> keys;
    std::function<void(StoredSettings&)> settings;
    // Rows that leave out the last members get these values. The members are filled in order, so a
    // row with its own environment must spell out the mode too, as run-without-interpreter does
    // with 3.
    uint8_t videoMode = 3;
    std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"};
};

// Gives the rows from which main makes the native core's, the builder's and most of the reader's
// seeds. Each row has to build into an image, because main stops with an error at the first that
// does not.
std::vector<Seed> seeds() {
    using testing::KeyScript;
    return {
        // clang-format off
        {"auto-scroll-speeds", numberedLines(400),
         [](KeyScript& k) { k.press("Ctrl+S").press("Ins").at(20).press("Space").at(50).press("Space").at(70).press("Del", 2).at(90).press("Esc"); }, {}},
        {"auto-scroll-backward", "~/B top\n" + numberedLines(30), [](KeyScript& k) { k.press("End").press("Alt+U").at(40).press("PgDn"); }, {}},
        {"up-command", withLines(200, {{59, "~/U up"}}), [](KeyScript& k) { k.press("N").type("51").press("Enter"); }, {}},
        {"down-command", withLines(200, {{104, "~/D down"}}), [](KeyScript& k) { k.press("N").type("101").press("Enter").press("Down"); }, {}},
        {"bookmark-requests", "~/3~/5\n" + withLines(40, {{30, "~#3 three"}}) + "~#5 five\n",
         [](KeyScript& k) { k.press("F3").press("F5").press("F10"); }, {}},
        {"bars", "~/H{Ten chars!}after\n~/F{Esc=Quit F1=Help}x\n~/H{" + std::string(100, 'h') + "}\n", [](KeyScript& k) { k.press("PgDn"); }, {}},
        {"unknown-commands", "a~/hb~/qc~/?d\n~/Qquit\n", {}, {}},
        {"wait-for-key", "before~/Wafter\nnext\n", [](KeyScript& k) { k.press("PgDn").press("Esc").at(5).press("x"); }, {}},
        {"search-jump", withLines(80, {{5, "jump ~/{target}"}}) + "target here\n", [](KeyScript& k) { k.press("C").press("Home"); }, {}},
        {"run-command", withLines(60, {{30, "~/X{ECHO hi}"}}),
         [](KeyScript& k) { k.press("N").type("20").press("Enter").press("x").press("Esc"); },
         [](StoredSettings& s) { s.directVideo = true; }},
        {"runaway-top", withLines(40, {{3, "~/T"}, {4, "~/Z"}}), [](KeyScript& k) { k.press("Enter").press("Down"); }, {}},
        {"runaway-run", withLines(40, {{3, "~/X{DIR}"}}), [](KeyScript& k) { k.press("Enter").press("x"); }, {}},
        {"run-without-interpreter", withLines(40, {{30, "~/X{DIR}"}, {31, "~/X"}}),
         [](KeyScript& k) { k.press("End").press("Enter").press("Enter"); }, {}, 3, {"PATH=C:\\DOS"}},
        {"runaway-search", withLines(40, {{3, "~/{alone}"}, {0, "~#3~/3"}}), [](KeyScript& k) { k.press("Enter"); }, {}},
        {"runaway-moves", withLines(60, {{5, "~/D"}, {20, "~/U"}}), [](KeyScript& k) { k.press("Enter").press("PgDn"); }, {}},
        {"markup", "~4EColour~~ and ~#1marks\nsecond ~/Hline\n~{brace~\n~7\n" + std::string(80, 'a') + "~4Eb\nnext\n",
         [](KeyScript& k) { k.press("Right", 4).press("Left", 4).press("s").press("Left"); }, {}},
        {"hidden-text", "ab~/Ocd~/Nef\nhidden ~/Oon\nstill\n", [](KeyScript& k) { k.press("Down").press("Up").press("PgDn"); }, {}},
        {"leading-colour", "~1Efirst\n" + numberedLines(40) + "~4Flast\n", [](KeyScript& k) { k.press("End").press("Home"); }, {}},
        {"find", withLines(60, {{12, "abc here"}, {40, "ABC there"}}),
         [](KeyScript& k) { k.press("F").type("abc").press("Enter").press("C").press("C").press("F").press("Esc"); }, {}},
        {"go-to-line", numberedLines(291),
         [](KeyScript& k) { k.press("PgDn").press("N").type("280").press("Enter").press("Down").press("Up").press("End"); }, {}},
        {"write-document", "first ~4Eline\nsecond\n",
         [](KeyScript& k) {
             // Four rounds that start with T: three end with Enter and the last with Esc after a
             // name was typed, so both ways out are in the script. Only the third presses Home
             // before it types.
             k.press("T").type("OUT.TXT").press("Enter").press("T").type("lpt1").press("Enter");
             k.press("T").press("Home").type("NO\\DIR\\X").press("Enter").press("T").type("E.TXT").press("Esc");
         },
         [](StoredSettings& s) { s.saveAsName = "OLDNAME"; }},
        {"field-editing", "text\n",
         [](KeyScript& k) { k.press("T").press("Ins").type("ab").press("Right", 3).press("Left").press("Backspace").press("Del").press("Home").press("Esc"); },
         // clang-format on
         [](StoredSettings& s) { s.insertMode = true; }},
        {"restricted-keys", "~#1top\n" + numberedLines(60) + "~#2marked\n",
         [](KeyScript& k) { k.press("PgDn").press("Left").press("s").press("F2").press("T").press("Esc"); },
         [](StoredSettings& s) { s.keysRestricted = true; }},
        {"stored-requests", numberedLines(50) + "~#4 here\nneedle\n", [](KeyScript& k) { k.press("C"); },
         [](StoredSettings& s) {
             s.bookmark = '4';
             s.searchText = "needle";
             s.columnOffset = 20;
             s.textAttribute = 0x4E;
         }},
        {"stored-auto-scroll", numberedLines(80), [](KeyScript& k) { k.at(30).press("Space").at(60).press("Space"); },
         [](StoredSettings& s) { s.autoScroll = AutoScroll::forward; }},
        {"monochrome", "~4Emono\n", [](KeyScript& k) { k.press("S").press("PgDn"); }, {}, 7},
        {"graphics-mode", "text\n", {}, {}, 0x13},
        {"empty", "", [](KeyScript& k) { k.press("End").press("F").type("x").press("Enter"); }, {}},
        // clang-format off
        {"long-line", std::string(300, 'x') + "~/Q\r\nlone cr\rno end", [](KeyScript& k) { k.press("Right", 52).press("Left"); }, {}},
        // clang-format on
        // Stored names that lead out of the current directory, written at once with T and Enter.
        {"save-as-absolute", "text\n", [](KeyScript& k) { k.press("T").press("Enter"); },
         [](StoredSettings& s) { s.saveAsName = "/root/.bashrc"; }},
        {"save-as-parent", "text\n", [](KeyScript& k) { k.press("T").press("Enter"); },
         [](StoredSettings& s) { s.saveAsName = "../x"; }},
    };
}

// In bytes of document, not of image, and inclusive. The 400 numbered lines of auto-scroll-speeds
// come to 63 + 720 + 2709 = 3492 bytes and stay out of the reader's corpus, while 40 lines from
// withLines take about 310 and go in.
constexpr size_t largestReaderSeedDocument = 1024;

// Goes by the string's length, not by a terminator, so zero bytes inside a text are kept, as the
// utf-16 seed needs.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Replaces a file that is already there. The folder must exist, which is why main creates all of
// them before the first write.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps a platform that translates line ends from changing the bytes.
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Turns a row into the native core's input. The settings start from their defaults and the row's
// function changes only what it names. main takes the settings and document for the builder's seed
// and the image from this result, so a row means the same in every corpus.
fuzz::ViewerInput viewerInputOf(const Seed& seed) {
    fuzz::ViewerInput input;
    input.videoMode = seed.videoMode;
    input.environment = seed.environment;
    if (seed.settings)
        seed.settings(input.settings);
    testing::KeyScript script;
    if (seed.keys)
        seed.keys(script);
    input.keys = script.keys();
    input.document = bytesOf(seed.document);
    return input;
}

// The file offset of a record item.
size_t fileOffsetOf(uint16_t imageOffset) { return mzHeaderSize + imageOffset - imageOrigin; }

using NamedImages = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Overwrites bytes in place, so the image keeps its length and all other offsets stay valid. The
// offset is one in the loaded segment, not in the file. The caller must see to it that the bytes
// end within the image, since std::copy checks nothing.
void patch(std::vector<uint8_t>& image, uint16_t imageOffset, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(fileOffsetOf(imageOffset)));
}

// Takes the image by value, so the caller's stays as it was. The header is decoded, changed and
// encoded again over the first mzHeaderSize bytes; what follows it is untouched.
std::vector<uint8_t> withHeader(std::vector<uint8_t> image, const std::function<void(MzHeader&)>& change) {
    MzHeader header = decodeHeader(image.data());
    change(header);
    std::array<uint8_t, mzHeaderSize> bytes = encodeHeader(header);
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
}

// Damaged copies of a built image, each the way a file goes wrong.
NamedImages damagedCopies(const std::vector<uint8_t>& image) {
    NamedImages copies;
    std::vector<uint8_t> copy = image;
    // The header is left alone here and in the next copy, so it still gives the original length
    // while the file is one byte shorter or one byte longer.
    copy.pop_back();
    copies.emplace_back("truncated", copy);
    // Starting again from the whole image gives each copy exactly one kind of damage.
    copy = image;
    copy.push_back(0);
    copies.emplace_back("longer-than-its-header", copy);
    copy = image;
    // XOR changes the byte whatever the builder put there; storing a fixed value might leave the
    // image as it was.
    copy[copy.size() - 4] ^= 1;
    copies.emplace_back("line-table-entry", copy);
    copy = image;
    copy[fileOffsetOf(LECTERN_IMAGE_OFFSET(lineTable))] ^= 2;
    copies.emplace_back("line-table-word", copy);
    copy = image;
    // The second byte of a little-endian word is its high byte, so 0x80 sets the sign bit of the
    // 16-bit top line: with a low byte of 0 it reads as -32768.
    copy[fileOffsetOf(LECTERN_IMAGE_OFFSET(topLine)) + 1] = 0x80;
    copies.emplace_back("top-line", copy);
    return copies;
}

// The entry stub is CLD, MOV SP and a CALL (E8, then a displacement from the next instruction) to
// the start-up's first instruction.
constexpr uint16_t stubCallOffset = imageOrigin + 4;

// Finds the start-up code by following the stub's CALL, so the patches land there wherever the
// builder placed it.
uint16_t stubCallTarget(const std::vector<uint8_t>& image) {
    size_t call = fileOffsetOf(stubCallOffset);
    // If the stub's layout changes, stopping here is better than writing seeds patched at a
    // meaningless address.
    if (image[call] != 0xE8) {
        std::fprintf(stderr, "make_seeds: the entry stub has no CALL at %04Xh\n", stubCallOffset);
        std::exit(1);
    }
    // The displacement is stored low byte first and counts from the end of the 3-byte CALL: 0x0010
    // leads to stubCallOffset + 19. The cast wraps at 64 KB, so 0xFFF0 leads 16 bytes back from
    // that end.
    auto displacement = static_cast<uint16_t>(image[call + 1] | image[call + 2] << 8);
    return static_cast<uint16_t>(stubCallOffset + 3 + displacement);
}

// x86 code at `at` that creates the file `name`, writes `content` into it and exits; DS is the
// image's segment when the start-up runs.
std::vector<uint8_t> createAndWrite(uint16_t at, const std::string& name, const std::string& content) {
    // Must equal the number of bytes in the table below, because the name's and content's
    // addresses are worked out from it before the code exists. With the name "../x" the name lies
    // at `at` + 30 and the content at `at` + 35, after the name's closing zero.
    constexpr uint16_t codeSize = 30;
    const auto nameAt = static_cast<uint16_t>(at + codeSize);
    const auto contentAt = static_cast<uint16_t>(nameAt + name.size() + 1);
    const auto low = [](uint16_t word) { return static_cast<uint8_t>(word); };
    const auto high = [](uint16_t word) { return static_cast<uint8_t>(word >> 8); };
    const auto length = static_cast<uint16_t>(content.size());
    std::vector<uint8_t> code = {
        0xBA, low(nameAt),    high(nameAt),  // mov dx, name
        0x31, 0xC9,                          // xor cx, cx: no attributes
        0xB4, 0x3C,           0xCD,
        0x21,                                   // create
        0x89, 0xC3,                             // mov bx, ax: the handle
        0xB9, low(length),    high(length),     // mov cx, length
        0xBA, low(contentAt), high(contentAt),  // mov dx, content
        0xB4, 0x40,           0xCD,
        0x21,  // write
        0xB4, 0x3E,           0xCD,
        0x21,  // close
        0xB8, 0x00,           0x4C,
        0xCD, 0x21,  // exit 0
    };
    // The order must match nameAt and contentAt. Only the name gets a closing zero; the content's
    // length is passed in CX.
    code.insert(code.end(), name.begin(), name.end());
    code.push_back(0);
    code.insert(code.end(), content.begin(), content.end());
    return code;
}

// Copies of a built image patched as an attacker would: texts that drive a terminal, capacities
// and header words the viewer or DOS trusts, and code of another's in place of the viewer's.
NamedImages hostileCopies(const std::vector<uint8_t>& image) {
    NamedImages copies;
    // The last text is split after \x9B because a hex escape takes in every hex digit that
    // follows, and would swallow the 31.
    const std::pair<const char*, std::string> versions[] = {
        {"version-title", "\x1B]0;owned\x07"},
        {"version-clipboard", "\x1B]52;c;b3duZWQK\x07"},
        {"version-clear",
         "\x1B[2J\x1B[H\x9B"
         "31m\x08\x0D"},
    };
    for (const auto& [name, version] : versions) {
        std::vector<uint8_t> copy = image;
        // sizeof counts the literal's closing zero, so the - 1 puts the text 8 bytes into the
        // banner, right behind "Lectern ". No terminator is written, so what remains of the banner
        // follows the text.
        patch(copy, static_cast<uint16_t>(bannerOffset + sizeof "Lectern " - 1), bytesOf(version));
        copies.emplace_back(name, copy);
    }
    const std::pair<const char*, uint16_t> fields[] = {
        {"capacity-file-name", LECTERN_IMAGE_OFFSET(fileNameField)},
        {"capacity-search", LECTERN_IMAGE_OFFSET(searchField)},
        {"capacity-line-number", LECTERN_IMAGE_OFFSET(lineNumberField)},
    };
    for (const auto& [name, field] : fields) {
        std::vector<uint8_t> copy = image;
        // Only the field's first byte changes: it now claims a capacity of 255, while the room
        // behind it stays as the builder laid it out.
        patch(copy, field, {0xFF});
        copies.emplace_back(name, copy);
    }
    // An offset of 0x0040 is below 0x100, within the 256 bytes that DOS's program segment prefix
    // takes up.
    copies.emplace_back("stack-in-prefix",
                        withHeader(image, [](MzHeader& header) { header.initialStackPointer = 0x0040; }));
    copies.emplace_back("stack-odd", withHeader(image, [](MzHeader& header) { header.initialStackPointer = 0xFFFF; }));
    copies.emplace_back("stack-segment-elsewhere",
                        withHeader(image, [](MzHeader& header) { header.initialStackSegment = 0x2000; }));
    // 0xFFFF paragraphs of 16 bytes are 1,048,560 bytes, more than the 640 KB of conventional
    // memory.
    copies.emplace_back("minalloc-all",
                        withHeader(image, [](MzHeader& header) { header.minimumExtraParagraphs = 0xFFFF; }));

    // Read from the unpatched image and used twice: as the place to patch, and as the base of the
    // absolute addresses inside createAndWrite's code. The two must agree, or that code would
    // point at the wrong name and content.
    const uint16_t startUp = stubCallTarget(image);
    const std::pair<const char*, std::vector<uint8_t>> programs[] = {
        {"code-endless-loop", {0xEB, 0xFE}},
        {"code-create-absolute", createAndWrite(startUp, "/tmp/lectern-owned.sh", "echo owned\n")},
        {"code-create-parent", createAndWrite(startUp, "../x", "owned\r\n")},
    };
    for (const auto& [name, code] : programs) {
        std::vector<uint8_t> copy = image;
        // The longest program, code-create-absolute, takes 30 + 22 + 11 = 63 bytes of the
        // start-up's place.
        patch(copy, startUp, code);
        copies.emplace_back(name, copy);
    }
    return copies;
}

}  // namespace

// Writes the rows of seeds() first, then the texts, then the single builder and reader seeds.
// Returns 2 for a wrong argument count and 1 when a row does not build; the files written up to
// then stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* target : {"builder", "reader", "native_core", "text"})
        fs::create_directories(root / target);

    for (const Seed& seed : seeds()) {
        fuzz::ViewerInput viewer = viewerInputOf(seed);
        writeFile(root / "native_core" / seed.name, fuzz::writeViewerInput(viewer));

        fuzz::BuilderInput builder;
        builder.options.settings = viewer.settings;
        builder.options.title = seed.name;
        builder.document = viewer.document;
        writeFile(root / "builder" / seed.name, fuzz::writeBuilderInput(builder));

        // The same options and document as the builder's seed, so the reader's image is what that
        // seed builds into.
        Result<BuiltImage, BuildError> built = buildImage(builder.document, builder.options);
        if (built.isError()) {
            std::fprintf(stderr, "make_seeds: %s does not build: %s\n", seed.name, built.error().fault.c_str());
            return 1;
        }
        // Each image carries the whole fixed part: the reader's corpus keeps to the smaller documents.
        if (builder.document.size() <= largestReaderSeedDocument)
            writeFile(root / "reader" / (std::string(seed.name) + ".EXE"), built.value().fileBytes);
    }

    // Texts as they come: a man page and a changelog from a pipe, the encodings the automatic reading
    // tells apart, and languages for the other code pages.
    struct TextSeed {
        const char* name;
        // A std::string rather than a pointer, so that a file may hold zero bytes.
        std::string file;
        TextForm form;
        DosCodePage page;
    };
    // The utf-16 row gives its length, 8, because construction from a bare literal would stop at
    // the first zero byte. Its literal is split before the c, which would otherwise count as a
    // digit of the \xFE escape.
    const TextSeed textSeeds[] = {
        {"man-page", "N\bNA\bAM\bME\bE\n       l\bls\bs [_\bO_\bP_\bT]\n\xE2\x80\x90\b\xE2\x80\x90x\ba\b\b\n",
         TextForm::plain, DosCodePage::cp437},
        {"changelog", "dbus (1.14.10-1~deb12u1) bookworm\n  * ~/.config ~~ ~/X{DIR} ~#1 ~1E\n", TextForm::plain,
         DosCodePage::cp437},
        {"latin1", "ok\nFran\xE7ois \xE9t\xE9\n", TextForm::markup, DosCodePage::cp437},
        {"cp1252", "He said \x93no\x94 and didn\x92t.\n", TextForm::markup, DosCodePage::cp437},
        // clang-format off
        {"box-drawing", "\xC9\xCD\xCD\xCD\xBB\n\xBA x \xBA\n\xC8\xCD\xCD\xCD\xBC\n", TextForm::markup, DosCodePage::cp437},
        {"utf-16", std::string("\xFF\xFE" "c\0\xE9\0\n\0", 8), TextForm::markup, DosCodePage::cp437},
        {"russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x94\x80\n", TextForm::markup, DosCodePage::cp866},
        // clang-format on
        {"japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n", TextForm::plain, DosCodePage::cp437},
    };
    // Only the form and the code page come from the row; the other options keep their defaults.
    for (const TextSeed& seed : textSeeds) {
        fuzz::TextInput text;
        text.options.form = seed.form;
        text.options.codePage = seed.page;
        text.file = bytesOf(seed.file);
        writeFile(root / "text" / seed.name, fuzz::writeTextInput(text));
    }

    // The refusals the builder's table of bad input goes through, and a notice.
    fuzz::BuilderInput noticed;
    // This input is written without being built, so a title or notice the builder refuses does not
    // stop the run.
    noticed.options.title = std::string(81, 'T');
    noticed.options.noticeLines = {"Owner's notice", "second line \x1A"};
    noticed.document = bytesOf("text\n");
    writeFile(root / "builder" / "refusals", fuzz::writeBuilderInput(noticed));

    // One small image, built with default options, is the base of every damaged and hostile copy,
    // which keeps those files small.
    Result<BuiltImage, BuildError> small = buildImage(bytesOf("text\nmore\n"), {});
    for (const auto& [name, bytes] : damagedCopies(small.value().fileBytes))
        writeFile(root / "reader" / ("damaged-" + name + ".EXE"), bytes);
    for (const auto& [name, bytes] : hostileCopies(small.value().fileBytes))
        writeFile(root / "reader" / ("hostile-" + name + ".EXE"), bytes);
    writeFile(root / "reader" / "not-mz.txt", bytesOf("A document\nof two lines\n"));
    // Has the MZ signature, but behind the ten header bytes set below everything is the 0x90
    // filler, the later header words included, and nothing comes from the builder.
    std::vector<uint8_t> otherProgram(1024, 0x90);
    const uint8_t otherHeader[] = {'M', 'Z', 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00};
    std::copy(std::begin(otherHeader), std::end(otherHeader), otherProgram.begin());
    writeFile(root / "reader" / "another-program.EXE", otherProgram);
    return 0;
}
