// UTF-8 decoding at the edges of each sequence length, and every kind of byte run that is not
// UTF-8: a byte that starts no character is refused alone, so that the reading goes on at the
// next byte and the bytes after a fault are not lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8_text.h"

namespace lectern::testing {
namespace {

DecodedCharacter decoded(const std::string& bytes) {
    return decodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool beyondAscii(const std::string& bytes) {
    return isUtf8BeyondAscii(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(Utf8Test, TheFirstAndLastValueOfEachLengthDecodeAndEncodeBack) {
    struct Case {
        std::string bytes;
        char32_t codePoint;
    };
    const std::vector<Case> cases = {
        {"\x7F", 0x7F},
        {"\xC2\x80", 0x80},
        {"\xDF\xBF", 0x7FF},
        {"\xC3\xA9", U'é'},
        {"\xE0\xA0\x80", 0x800},
        {"\xE2\x95\x94", U'╔'},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(testCase.codePoint));
        DecodedCharacter character = decoded(testCase.bytes + "z");
        EXPECT_TRUE(character.valid);
        EXPECT_EQ(character.codePoint, testCase.codePoint);
        EXPECT_EQ(character.length, testCase.bytes.size());
        std::string encoded;
        appendUtf8(encoded, testCase.codePoint);
        EXPECT_EQ(encoded, testCase.bytes);
    }
}

TEST(Utf8Test, EveryFormThatIsNotUtf8IsRefusedOneByteAtATime) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The overlong forms spell characters beyond ASCII too, so that a reader taking them would
    // also take the file as UTF-8.
    const std::vector<Case> cases = {
        {"a lone continuation byte", "\x80"},
        {"the last continuation byte", "\xBF"},
        {"an overlong NUL", "\xC0\x80"},
        {"an overlong ASCII slash", "\xC1\xAF"},
        {"an overlong three-byte e acute", "\xE0\x83\xA9"},
        {"an overlong four-byte box corner", "\xF0\x82\x95\x94"},
        {"the first surrogate", "\xED\xA0\x80"},
        {"the last surrogate", "\xED\xBF\xBF"},
        {"the first value past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a five-byte lead", "\xF8\x90\x80\x80\x80"},
        {"a six-byte lead", "\xFC\x84\x80\x80\x80\x80"},
        {"FEh", "\xFE\x80"},
        {"FFh", "\xFF\x80"},
        // clang-format off
        {"a two-byte lead before ASCII", "\xC3" "A"},
        {"a three-byte lead, its last byte ASCII", "\xE2\x95" "A"},
        // clang-format on
        {"a four-byte lead, its last byte another lead", "\xF0\x90\x80\xC3"},
        {"a sequence cut short by the end", "\xE2\x95"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DecodedCharacter character = decoded(testCase.bytes);
        EXPECT_FALSE(character.valid);
        EXPECT_EQ(character.length, 1) << "the reading goes on at the next byte";
        EXPECT_FALSE(beyondAscii("caf\xC3\xA9 " + testCase.bytes)) << "a file with it is not UTF-8";
        EXPECT_FALSE(beyondAscii("caf\xC3\xA9 " + testCase.bytes + " \xC3\xA9"));
    }
}

TEST(Utf8Test, OnlyValidUtf8WithAByteFromEightyUpIsBeyondAscii) {
    EXPECT_FALSE(beyondAscii(""));
    EXPECT_FALSE(beyondAscii("plain\x7F"));
    EXPECT_TRUE(beyondAscii("caf\xC3\xA9"));
    EXPECT_FALSE(beyondAscii("caf\xC3\xA9\xE9")) << "a stray byte at the very end";
}

}  // namespace
}  // namespace lectern::testing
