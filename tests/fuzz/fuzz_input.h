#pragma once
// The byte formats of the fuzz inputs. Every byte string is a valid input: fields are read front to
// back and an input that runs short reads as zeros, so the fuzzer's mutations always reach the code
// under test. The seed writer makes the same formats from readable values, for the seed corpora.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/builder.h"
#include "platform/pc/input_source.h"
#include "text/prepared_document.h"

namespace lectern::fuzz {

class FuzzReader {
public:
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t word();
    // A length byte, taken modulo longest + 1, then that many bytes.
    std::string text(size_t longest);
    std::vector<uint8_t> rest();

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

class SeedWriter {
public:
    SeedWriter& byte(uint8_t value);
    SeedWriter& word(uint16_t value);
    SeedWriter& text(const std::string& value);  // at most 255 bytes
    SeedWriter& rest(const std::vector<uint8_t>& value);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// ---- The builder's input: a title, notice lines and stored settings, then the document.
struct BuilderInput {
    BuildOptions options;
    std::vector<uint8_t> document;
};

BuilderInput readBuilderInput(FuzzReader& reader);
std::vector<uint8_t> writeBuilderInput(const BuilderInput& input);

// ---- Reading a document: how it is read (its form, encoding, code page, what becomes of the
// characters the page lacks, and the window's colour), then the file.
struct TextInput {
    PreparationOptions options;
    std::vector<uint8_t> file;
};

TextInput readTextInput(FuzzReader& reader);
std::vector<uint8_t> writeTextInput(const TextInput& input);

// ---- The native core's input: a video mode, stored settings, a key script, then the document.
struct ViewerInput {
    uint8_t videoMode = 3;
    std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"};
    StoredSettings settings;
    std::vector<pc::ScriptedKey> keys;
    std::vector<uint8_t> document;
};

// The keys a fuzz input picks from by index: every command key, the keys prompts and auto-scroll
// act on, and the printable characters. Any other keystroke is given raw.
const std::vector<Keystroke>& fuzzKeys();

ViewerInput readViewerInput(FuzzReader& reader);
std::vector<uint8_t> writeViewerInput(const ViewerInput& input);

}  // namespace lectern::fuzz
