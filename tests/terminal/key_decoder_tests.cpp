// The bytes terminals send for keys, decoded and turned into the keystrokes a PC gives.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "frontend/common/key_table.h"
#include "frontend/terminal/key_decoder.h"

namespace lectern::terminal {
namespace {

// The keystrokes the bytes give once no more bytes come, as AX words (scan code high).
std::vector<uint16_t> keystrokesOf(KeyDecoder& decoder, const std::string& bytes) {
    std::vector<TerminalKey> keys = decoder.decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<TerminalKey> rest = decoder.finish();
    keys.insert(keys.end(), rest.begin(), rest.end());
    std::vector<uint16_t> words;
    for (const TerminalKey& key : keys)
        if (std::optional<Keystroke> keystroke = pcKeystrokeOf(key))
            words.push_back(static_cast<uint16_t>(keystroke->scanCode << 8 | keystroke->character));
    return words;
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> keystrokes;
};

class KeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCases, giveThePcKeystrokes) {
    KeyDecoder decoder;
    EXPECT_EQ(keystrokesOf(decoder, GetParam().bytes), GetParam().keystrokes) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalKeys, KeyCases,
    ::testing::Values(
        // The viewer's command keys, in the normal and the application cursor mode.
        KeyCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        KeyCase{"application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        KeyCase{"home and end in three forms",
                "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
                {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
        KeyCase{"page keys, insert, delete", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
        KeyCase{"F1 to F4 as SS3, F5 to F10 as numbers",
                "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[21~",
                {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4400}},
        KeyCase{"old xterm and Linux console F1", "\x1b[11~\x1b[[A\x1b[[E", {0x3B00, 0x3B00, 0x3F00}},
        KeyCase{"Esc alone", "\x1b", {0x011B}},
        KeyCase{
            "Enter, Backspace as DEL and as ^H, Tab, Space", "\r\x7f\x08\t ", {0x1C0D, 0x0E08, 0x0E08, 0x0F09, 0x3920}},
        KeyCase{"letters in both cases keep their key's scan code",
                "tTfFcCnNuU",
                {0x1474, 0x1454, 0x2166, 0x2146, 0x2E63, 0x2E43, 0x316E, 0x314E, 0x1675, 0x1655}},
        KeyCase{"digits and punctuation", "1!0-=/", {0x0231, 0x0221, 0x0B30, 0x0C2D, 0x0D3D, 0x352F}},
        // Ctrl and Alt with letters: Ctrl+S and Alt+S start the forward scroll.
        KeyCase{"Ctrl+S, Ctrl+Q, Ctrl+U", "\x13\x11\x15", {0x1F13, 0x1011, 0x1615}},
        // clang-format off
        KeyCase{"Alt with letters in either case and with digits", "\x1bs\x1bS\x1bu\x1b" "1\x1b" "0",
                // clang-format on
                {0x1F00, 0x1F00, 0x1600, 0x7800, 0x8100}},
        // Modified function and cursor keys carry their own scan codes or none at all.
        KeyCase{"Shift, Ctrl and Alt with F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0x5400, 0x5E00, 0x6800}},
        KeyCase{"Shift+F5 and Shift+F10", "\x1b[15;2~\x1b[21;2~", {0x5800, 0x5D00}},
        KeyCase{"Ctrl with arrows: only left and right exist", "\x1b[1;5D\x1b[1;5C\x1b[1;5A", {0x7300, 0x7400}},
        KeyCase{"Ctrl with Home, End, PgUp, PgDn",
                "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
                {0x7700, 0x7500, 0x8400, 0x7600}},
        KeyCase{"F11 and F12 are not keys of the BIOS service", "\x1b[23~\x1b[24~", {}},
        KeyCase{"rxvt's shifted and controlled keys", "\x1b[2$\x1b[5^\x1b[a\x1bOd", {0x5200, 0x8400, 0x4800, 0x7300}},
        KeyCase{"Shift+Tab", "\x1b[Z", {0x0F00}},
        // The keypad in application mode gives its digit with the cursor key's scan code.
        KeyCase{"keypad digits",
                "\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOp\x1bOn",
                {0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939, 0x5230, 0x532E}},
        KeyCase{
            "keypad Enter and operators", "\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo", {0x1C0D, 0x4E2B, 0x4A2D, 0x372A, 0x352F}},
        // Characters beyond ASCII: code page 437 where it has them, with no scan code.
        KeyCase{"UTF-8 letters of code page 437", "\xc3\xa9\xc3\x9c\xe2\x96\x91", {0x0082, 0x009A, 0x00B0}},
        // clang-format off
        KeyCase{"characters code page 437 lacks are dropped", "\xe2\x82\xac" "a", {0x1E61}},
        KeyCase{"a broken UTF-8 byte is dropped, the rest kept", "\xc3" "b", {0x3062}},
        // Whatever the decoder does not know never leaks its bytes as typed characters.
        KeyCase{"unknown sequences vanish whole", "\x1b[200~\x1b[?1;2c\x1bOX" "a", {0x1E61}},
        KeyCase{"Alt with an arrow (ESC ESC form) is no BIOS key", "\x1b\x1b[A" "a", {0x1E61}},
        KeyCase{"Esc pressed twice", "\x1b\x1b", {0x011B, 0x011B}},
        KeyCase{"Esc and [ with nothing after it is Alt+[, which is no BIOS key", "\x1b[", {}},
        KeyCase{"Esc and O with nothing after it is Alt+O", "\x1bO", {0x1800}},
        KeyCase{"meta counts as Alt", "\x1b[1;9P\x1b[1;11P", {0x6800, 0x6800}},
        // Bytes that only look like keys give none, and the keys after them are kept.
        KeyCase{"overlong UTF-8 forms and surrogates are dropped", "\xc0\xa9\xe0\x83\xa9\xf0\x80\x83\xa9\xed\xa0\x80" "a", {0x1E61}},
        KeyCase{"a huge parameter is no key's number", "\x1b[4294967298~\x1b[18446744073709551618~" "a", {0x1E61}},
        KeyCase{"a terminal's reply is no key even when it ends like one", "\x1b[?5;1R\x1b[>1;2P" "a", {0x1E61}}),
    // clang-format on
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        std::string name;
        for (const char* character = info.param.name; *character; ++character)
            name += std::isalnum(static_cast<unsigned char>(*character)) ? *character : '_';
        return name;
    });

TEST(KeyDecoder, holdsAnUnfinishedSequenceUntilItsRestArrives) {
    KeyDecoder decoder;
    const std::string first = "x\x1b[1;";
    std::vector<TerminalKey> keys = decoder.decode(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(decoder.holdsBytes());
    const std::string rest = "2P";
    keys = decoder.decode(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], TerminalKey::ofNamed(NamedKey::f1, Modifiers{true, false, false}));
    EXPECT_FALSE(decoder.holdsBytes());
}

TEST(KeyDecoder, holdsALoneEscUntilTheCallerSaysNoMoreCame) {
    KeyDecoder decoder;
    const uint8_t escape = 0x1B;
    EXPECT_TRUE(decoder.decode(&escape, 1).empty());
    std::vector<TerminalKey> keys = decoder.finish();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], TerminalKey::ofCharacter(0x1B));
}

// Mouse reports in SGR form: the wheel is a key of its own, with or without modifiers; every other
// report vanishes whole.
TEST(KeyDecoder, takesTheWheelFromMouseReportsAndDropsTheRest) {
    KeyDecoder decoder;
    const std::string bytes = "\x1b[<64;10;5M\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<69;1;1M\x1b[<35;2;2Ma";
    std::vector<TerminalKey> keys = decoder.decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<TerminalKey> expected = {TerminalKey::ofNamed(NamedKey::wheelUp),
                                         TerminalKey::ofNamed(NamedKey::wheelDown), TerminalKey::ofCharacter('a')};
    EXPECT_EQ(keys, expected);
    EXPECT_FALSE(pcKeystrokeOf(expected[0])) << "a PC has no wheel";
}

TEST(KeyDecoder, prefersTheTerminalsOwnSequences) {
    KeyDecoder decoder;
    // A terminal whose description sends something unusual for F1 gets it understood.
    decoder.addSequence("\x1b[OP", TerminalKey::ofNamed(NamedKey::f1));
    EXPECT_EQ(keystrokesOf(decoder, "\x1b[OP"), std::vector<uint16_t>{0x3B00});
    // Of two that start alike, the longer one that the bytes hold is the key.
    decoder.addSequence("\x1b[OQ", TerminalKey::ofNamed(NamedKey::f2));
    decoder.addSequence("\x1b[OQ5", TerminalKey::ofNamed(NamedKey::f5));
    EXPECT_EQ(keystrokesOf(decoder, "\x1b[OQ5"), std::vector<uint16_t>{0x3F00});
}

// A run of parameter bytes longer than any key is no key: its ESC is Esc and the bytes after it
// are typed, so a paste that happens to follow an Esc is not swallowed.
TEST(KeyDecoder, takesAnOverlongSequenceAsEscAndTypedBytes) {
    KeyDecoder decoder;
    const std::string bytes = "\x1b[" + std::string(40, '1') + "A";
    std::vector<uint16_t> words = keystrokesOf(decoder, bytes);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), 0x011B);
    EXPECT_EQ(words.back(), 0x1E41) << "the final A is typed";
    EXPECT_FALSE(decoder.holdsBytes());
}

}  // namespace
}  // namespace lectern::terminal
