// The fuzz inputs' byte formats, read and written.

#include "fuzz_input.h"

#include <algorithm>

namespace lectern::fuzz {
namespace {

// Settings flags, first byte.
constexpr uint8_t directVideoBit = 0x01;
constexpr uint8_t keysRestrictedBit = 0x02;
constexpr uint8_t insertModeBit = 0x04;
constexpr uint8_t textAttributeBit = 0x08;
constexpr uint8_t bookmarkBit = 0x10;
constexpr uint8_t searchTextBit = 0x20;
constexpr uint8_t columnOffsetBit = 0x40;
constexpr uint8_t saveAsBit = 0x80;
// Second byte.
constexpr uint8_t footerBit = 0x01;
constexpr uint8_t autoScrollShift = 1;   // two bits: off, forward, backward, off
constexpr uint8_t noticeCountShift = 3;  // three bits: 0 to 7 notice lines (more than 5 is refused)

// Longest texts a builder input gives: a little over what each item takes, so the refusals are reached.
constexpr size_t longestTitle = 90;
constexpr size_t longestFieldText = 70;
constexpr size_t longestNoticeLine = 60;

// The video modes a viewer input picks from: the colour text modes, the monochrome one, and a
// graphics mode the viewer refuses.
constexpr uint8_t videoModes[] = {3, 3, 7, 2, 0x13};
constexpr size_t videoModeCount = sizeof videoModes / sizeof videoModes[0];

// The environments the same byte picks from, past the video mode: the interpreter named first,
// after another variable, or not at all.
const std::vector<std::vector<std::string>> environments = {
    {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"},
    {"PATH=C:\\DOS", "PROMPT=$P$G", "COMSPEC=C:\\DOS\\COMMAND.COM"},
    {"PATH=C:\\DOS"},
};

// A key is two bytes: which key (an index into fuzzKeys()) and the delay before it; an index beyond
// the table is a raw keystroke, whose character and scan code follow.
constexpr size_t longestKeyScript = 255;
constexpr uint8_t rawKey = 0xFF;

uint32_t delayTicks(uint8_t code) {
    if (code < 128)
        return 0;  // at once: most keys come typed ahead
    if (code < 192)
        return code - 128u;    // 0 to 63 ticks: auto-scroll steps
    return (code - 192u) * 8;  // up to 504 ticks: the slowest auto-scroll periods
}

uint8_t delayCode(uint32_t ticks) {
    if (ticks == 0)
        return 0;
    if (ticks < 64)
        return static_cast<uint8_t>(128 + ticks);
    return static_cast<uint8_t>(192 + std::min<uint32_t>(ticks / 8, 63));
}

}  // namespace

uint16_t FuzzReader::word() {
    uint16_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
}

std::string FuzzReader::text(size_t longest) {
    size_t length = byte() % (longest + 1);
    std::string value;
    for (size_t index = 0; index < length && position_ < size_; ++index)
        value.push_back(static_cast<char>(byte()));
    return value;
}

std::vector<uint8_t> FuzzReader::rest() {
    std::vector<uint8_t> value(data_ + position_, data_ + size_);
    position_ = size_;
    return value;
}

SeedWriter& SeedWriter::byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

SeedWriter& SeedWriter::word(uint16_t value) {
    return byte(static_cast<uint8_t>(value)).byte(static_cast<uint8_t>(value >> 8));
}

SeedWriter& SeedWriter::text(const std::string& value) {
    byte(static_cast<uint8_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
}

SeedWriter& SeedWriter::rest(const std::vector<uint8_t>& value) {
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
}

// ---- Settings, shared by both formats.

namespace {

StoredSettings readSettings(FuzzReader& reader, size_t& noticeCount) {
    StoredSettings settings;
    uint8_t flags = reader.byte();
    uint8_t more = reader.byte();
    settings.directVideo = flags & directVideoBit;
    settings.keysRestricted = flags & keysRestrictedBit;
    settings.insertMode = flags & insertModeBit;
    uint8_t attribute = reader.byte();
    if (flags & textAttributeBit)
        settings.textAttribute = attribute;
    char bookmark = static_cast<char>(reader.byte());
    if (flags & bookmarkBit)
        settings.bookmark = bookmark;
    std::string searchText = reader.text(longestFieldText);
    if (flags & searchTextBit)
        settings.searchText = searchText;
    int16_t column = static_cast<int16_t>(reader.word());
    if (flags & columnOffsetBit)
        settings.columnOffset = column;
    std::string saveAs = reader.text(longestFieldText);
    if (flags & saveAsBit)
        settings.saveAsName = saveAs;
    std::string footer = reader.text(longestFieldText);
    if (more & footerBit)
        settings.footerKeyList = footer;
    switch ((more >> autoScrollShift) & 3) {
    case 1:
        settings.autoScroll = AutoScroll::forward;
        break;
    case 2:
        settings.autoScroll = AutoScroll::backward;
        break;
    default:
        break;
    }
    noticeCount = (more >> noticeCountShift) & 7;
    return settings;
}

void writeSettings(SeedWriter& writer, const StoredSettings& settings, size_t noticeCount) {
    uint8_t flags = 0;
    flags |= settings.directVideo ? directVideoBit : 0;
    flags |= settings.keysRestricted ? keysRestrictedBit : 0;
    flags |= settings.insertMode ? insertModeBit : 0;
    flags |= settings.textAttribute ? textAttributeBit : 0;
    flags |= settings.bookmark ? bookmarkBit : 0;
    flags |= settings.searchText ? searchTextBit : 0;
    flags |= settings.columnOffset ? columnOffsetBit : 0;
    flags |= settings.saveAsName ? saveAsBit : 0;
    uint8_t more = settings.footerKeyList ? footerBit : 0;
    uint8_t autoScroll = settings.autoScroll == AutoScroll::forward    ? 1
                         : settings.autoScroll == AutoScroll::backward ? 2
                                                                       : 0;
    more = static_cast<uint8_t>(more | autoScroll << autoScrollShift |
                                std::min<size_t>(noticeCount, 7) << noticeCountShift);
    writer.byte(flags).byte(more);
    writer.byte(settings.textAttribute.value_or(0));
    writer.byte(static_cast<uint8_t>(settings.bookmark.value_or('0')));
    writer.text(settings.searchText.value_or(""));
    writer.word(static_cast<uint16_t>(settings.columnOffset.value_or(0)));
    writer.text(settings.saveAsName.value_or(""));
    writer.text(settings.footerKeyList.value_or(""));
}

}  // namespace

// ---- The builder's input.

BuilderInput readBuilderInput(FuzzReader& reader) {
    BuilderInput input;
    size_t noticeCount = 0;
    input.options.settings = readSettings(reader, noticeCount);
    input.options.title = reader.text(longestTitle);
    for (size_t line = 0; line < noticeCount; ++line)
        input.options.noticeLines.push_back(reader.text(longestNoticeLine));
    input.document = reader.rest();
    return input;
}

std::vector<uint8_t> writeBuilderInput(const BuilderInput& input) {
    SeedWriter writer;
    writeSettings(writer, input.options.settings, input.options.noticeLines.size());
    writer.text(input.options.title);
    for (const std::string& line : input.options.noticeLines)
        writer.text(line);
    writer.rest(input.document);
    return writer.bytes();
}

// ---- Reading a document. One byte of flags: the form (bit 0), --replace (bit 1), the encoding
// (bits 2-3: automatic, UTF-8, code page 437, automatic), the code page (bits 4-6, modulo the
// pages); then the window's colour and the file.

TextInput readTextInput(FuzzReader& reader) {
    TextInput input;
    uint8_t flags = reader.byte();
    input.options.form = flags & 0x01 ? TextForm::plain : TextForm::markup;
    input.options.unconvertible = flags & 0x02 ? Unconvertible::replace : Unconvertible::refuse;
    constexpr Encoding encodings[] = {Encoding::automatic, Encoding::utf8, Encoding::codePage437, Encoding::automatic};
    input.options.encoding = encodings[(flags >> 2) & 0x03];
    input.options.codePage = dosCodePages[((flags >> 4) & 0x07) % dosCodePages.size()].page;
    input.options.windowAttribute = reader.byte();
    input.file = reader.rest();
    return input;
}

std::vector<uint8_t> writeTextInput(const TextInput& input) {
    uint8_t encoding = input.options.encoding == Encoding::utf8          ? 1
                       : input.options.encoding == Encoding::codePage437 ? 2
                                                                         : 0;
    uint8_t flags = static_cast<uint8_t>((input.options.form == TextForm::plain ? 0x01 : 0) |
                                         (input.options.unconvertible == Unconvertible::replace ? 0x02 : 0) |
                                         encoding << 2 | static_cast<uint8_t>(input.options.codePage) << 4);
    SeedWriter writer;
    writer.byte(flags).byte(input.options.windowAttribute).rest(input.file);
    return writer.bytes();
}

// ---- The native core's input.

const std::vector<Keystroke>& fuzzKeys() {
    static const std::vector<Keystroke> keys = [] {
        std::vector<Keystroke> table = {
            // The command keys in ScanCodeTable's order: Left, Right, Home, End, Esc, PgUp, PgDn, Down,
            // Up, T, F, C, N, Alt+S, Alt+U.
            // clang-format off
            {0x00, 0x4B}, {0x00, 0x4D}, {0x00, 0x47}, {0x00, 0x4F}, {0x1B, 0x01}, {0x00, 0x49}, {0x00, 0x51},
            {0x00, 0x50}, {0x00, 0x48}, {'t', 0x14}, {'f', 0x21}, {'c', 0x2E}, {'n', 0x31}, {0x00, 0x1F},
            {0x00, 0x16},
            // Keys the prompts and auto-scroll look at: Enter, Backspace, Ins, Del, Space, Tab, Ctrl+S,
            // Ctrl+U, and S and s, which switch the output.
            {0x0D, 0x1C}, {0x08, 0x0E}, {0x00, 0x52}, {0x00, 0x53}, {' ', 0x39}, {0x09, 0x0F}, {0x13, 0x1F},
            {0x15, 0x16}, {'S', 0x1F}, {'s', 0x1F},
            // clang-format on
        };
        for (uint8_t scanCode = 0x3B; scanCode <= 0x44; ++scanCode)  // F1 to F10
            table.push_back(Keystroke{0x00, scanCode});
        // The printable characters, for the prompts' text; scan codes do not matter to them, but the
        // editor tells keys apart by scan code first, so these carry none that edits.
        for (uint8_t character = 0x20; character < 0x7F; ++character)
            table.push_back(Keystroke{character, 0x02});
        return table;
    }();
    return keys;
}

ViewerInput readViewerInput(FuzzReader& reader) {
    ViewerInput input;
    uint8_t machine = reader.byte();
    input.videoMode = videoModes[machine % videoModeCount];
    input.environment = environments[machine / videoModeCount % environments.size()];
    size_t noticeCount = 0;
    input.settings = readSettings(reader, noticeCount);
    size_t keyCount = reader.byte();
    const std::vector<Keystroke>& keys = fuzzKeys();
    uint32_t dueTick = 0;
    for (size_t index = 0; index < keyCount; ++index) {
        uint8_t which = reader.byte();
        dueTick += delayTicks(reader.byte());
        Keystroke keystroke{0, 0};
        if (which < keys.size()) {
            keystroke = keys[which];
        } else {
            keystroke.character = reader.byte();
            keystroke.scanCode = reader.byte();
        }
        input.keys.push_back(pc::ScriptedKey{keystroke, dueTick});
    }
    input.document = reader.rest();
    return input;
}

std::vector<uint8_t> writeViewerInput(const ViewerInput& input) {
    SeedWriter writer;
    size_t mode = 0;
    while (mode + 1 < videoModeCount && videoModes[mode] != input.videoMode)
        ++mode;
    size_t environment = 0;
    while (environment + 1 < environments.size() && environments[environment] != input.environment)
        ++environment;
    writer.byte(static_cast<uint8_t>(environment * videoModeCount + mode));
    writeSettings(writer, input.settings, 0);
    size_t keyCount = std::min(input.keys.size(), longestKeyScript);
    writer.byte(static_cast<uint8_t>(keyCount));
    const std::vector<Keystroke>& keys = fuzzKeys();
    uint32_t previousTick = 0;
    for (size_t index = 0; index < keyCount; ++index) {
        const pc::ScriptedKey& key = input.keys[index];
        auto found = std::find_if(keys.begin(), keys.end(), [&](const Keystroke& candidate) {
            return candidate.character == key.keystroke.character && candidate.scanCode == key.keystroke.scanCode;
        });
        writer.byte(found != keys.end() ? static_cast<uint8_t>(found - keys.begin()) : rawKey);
        writer.byte(delayCode(key.dueTick - previousTick));
        if (found == keys.end())
            writer.byte(key.keystroke.character).byte(key.keystroke.scanCode);
        previousTick = key.dueTick;
    }
    writer.rest(input.document);
    return writer.bytes();
}

}  // namespace lectern::fuzz
