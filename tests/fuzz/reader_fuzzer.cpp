// Fuzz target: the image reader on any file. A refusal must say why; an accepted image must let
// every accessor reach what it describes, and one whose fixed part is this build's is then shown by
// the native core for a few keys, as `lectern show` would, on the emulated PC with virtual files.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/reader.h"
#include "platform/native/run.h"
#include "platform/pc/machine.h"

namespace {

using namespace lectern;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "reader fuzzer: %s\n", what);
        std::abort();
    }
}

// The extended layout: chunks in order within the image, their lines counted once.
void checkAcceptedChunks(const ImageFile& image) {
    uint32_t previousEnd = image.documentStart;
    for (size_t index = 0; index < image.chunks.size(); ++index) {
        const ChunkEntry& chunk = image.chunks[index];
        uint32_t start = chunk.segment * 16u;
        require(start >= previousEnd && start + chunk.lineTable <= image.imageEnd(), "a chunk lies outside the image");
        previousEnd = start + chunk.lineTable;
    }
    require(!image.chunks.empty() && image.chunks.front().firstLine == 0, "the chunks do not start at line 0");
}

void checkAccepted(const ImageFile& image) {
    const ImageData& record = image.record;
    require(image.document().size() == image.documentLength(), "the document is not documentLength bytes");
    require(image.loadModule().size() == image.imageLength(), "the load module is not the image");
    require(image.title().size() <= headerTextSize, "the title is longer than headerText");
    if (image.layout == ImageLayout::extended) {
        checkAcceptedChunks(image);
        return;
    }
    require(image.documentStart >= imageDataEnd && image.documentStart + record.documentLength == record.lineTable,
            "the document does not lie between the record and the LineTable");
    uint16_t previous = image.documentStart;
    for (uint16_t line = 0; line < record.lineCount; ++line) {
        uint16_t start = image.lineStart(line);
        require(start >= previous && start <= record.lineTable, "a LineTable entry lies outside the text or goes back");
        previous = start;
    }
}

// Keys that reach every drawing path and prompt. Each prompt is typed full and more, since a
// patched record may give a field a larger capacity than the record has room for.
std::vector<pc::ScriptedKey> showingKeys() {
    constexpr Keystroke enter{0x0D, 0x1C};
    const std::vector<std::vector<Keystroke>> steps = {
        {{0x00, 0x51}, {0x00, 0x4F}, {0x00, 0x48}, {0x00, 0x4D}, {0x00, 0x47}, {'s', 0x1F}, {0x00, 0x50}},
        // clang-format off
        {{'f', 0x21}}, std::vector<Keystroke>(100, Keystroke{'a', 0x1E}), {enter, {'c', 0x2E}},
        {{'n', 0x31}}, std::vector<Keystroke>(8, Keystroke{'9', 0x0A}), {enter},
        {{'t', 0x14}}, std::vector<Keystroke>(100, Keystroke{'b', 0x30}), {{0x1B, 0x01}},
        // clang-format on
        {{0x00, 0x3C}, {0x00, 0x1F}, {0x00, 0x50}, {0x00, 0x16}, {0x00, 0x4B}, {0x1B, 0x01}},
    };
    std::vector<pc::ScriptedKey> script;
    uint32_t tick = 0;
    for (const std::vector<Keystroke>& step : steps) {
        for (const Keystroke& key : step)
            script.push_back(pc::ScriptedKey{key, tick});
        tick += 9;
    }
    return script;
}

void show(const ImageFile& image) {
    auto machine = std::make_unique<pc::Machine>();
    machine->setTraceMode(pc::TraceMode::off);
    machine->setKeys(showingKeys());
    machine->setServiceCallLimit(20'000'000);
    pc::runNative(*machine, image.fileBytes);
    // A hostile record may well make the machine refuse a service (video memory moved elsewhere, a
    // port that is no CRT status port): that is a fault the run reports, not one in the host.
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Result<ImageFile> read = readImage(std::vector<uint8_t>(data, data + size));
    if (read.isError()) {
        require(!read.error().fault.empty(), "a refusal gives no reason");
        return 0;
    }
    checkAccepted(read.value());
    if (read.value().matchesEmbeddedFixedPart)
        show(read.value());
    return 0;
}
