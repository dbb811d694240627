// The viewer in a web page: the functions the page calls. The page hands over the image and starts
// the run, which lasts until the program exits (the reader pressed Esc); meanwhile it passes on the
// keys and pastes that arrive while the program waits in its BrowserInput. The page's host policy
// is here: the browser's files, and commands shown but never run.

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <emscripten.h>

#include "frontend/common/command_wait.h"
#include "frontend/common/found_text.h"
#include "frontend/common/palette.h"
#include "frontend/common/refused_command.h"
#include "frontend/common/viewer_machine.h"
#include "frontend/web/browser_files.h"
#include "frontend/web/browser_input.h"
#include "frontend/web/browser_keys.h"
#include "frontend/web/page_calls.h"
#include "image/document_chunks.h"
#include "image/layout.h"
#include "image/mz_header.h"
#include "platform/native/run.h"

namespace lectern::web {
namespace {

constexpr char refusalReason[] = "It was not run: a web page does not run commands.\r\n";

// The run under way, if any; keys that arrive between runs are dropped.
BrowserInput* activeInput = nullptr;
pc::Machine* activeMachine = nullptr;

// What a run left for the page to read after it: how it ended, and why when it was a fault.
std::string lastFault;

// The colours of every attribute byte for the page, worked out once per run: for each attribute,
// the text and background colours as 0xRRGGBB and whether it underlines.
struct CellColours {
    uint32_t foreground = 0;
    uint32_t background = 0;
    uint32_t underline = 0;
};
CellColours cellColours[256];

void fillCellColours(common::Display display) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        common::CellStyle style =
            common::styleOf(static_cast<uint8_t>(attribute), display, common::ColourDepth::direct);
        cellColours[attribute] = CellColours{static_cast<uint32_t>(style.foreground),
                                             static_cast<uint32_t>(style.background), style.underline ? 1u : 0u};
    }
}

// The search watch of an image file: its record as stored and its document's bytes, when the file
// holds them behind the record. An image of the extended layout keeps its text in chunks this
// engine does not read from the file, and is shown unmarked.
std::optional<common::SearchWatch> searchWatchOf(const uint8_t* image, size_t size) {
    constexpr size_t recordAt = imageDataOffset - imageToFileDistance;
    if (size < recordAt + sizeof(ImageData))
        return std::nullopt;
    ImageData record;
    std::memcpy(&record, image + recordAt, sizeof record);
    if (record.lineTable == chunkedLineTableMark)
        return std::nullopt;
    if (record.lineTable < imageOrigin + record.documentLength)
        return std::nullopt;
    const size_t documentAt = static_cast<size_t>(record.lineTable - record.documentLength) - imageToFileDistance;
    if (documentAt + record.documentLength > size)
        return std::nullopt;
    const uint8_t* document = image + documentAt;
    return common::SearchWatch(record, std::vector<uint8_t>(document, document + record.documentLength));
}

}  // namespace
}  // namespace lectern::web

using namespace lectern;

// Runs the image until the program ends; 0 when it exited, 1 on a fault (lecternFault says which).
// The page calls it asynchronously: it returns to the page's event loop whenever the program waits.
extern "C" EMSCRIPTEN_KEEPALIVE int lecternRun(const uint8_t* image, size_t size, int monochrome) {
    const common::Display display = monochrome ? common::Display::monochrome : common::Display::colour;
    Result<std::unique_ptr<pc::Machine>> opened = common::openViewerMachine(display, common::ServiceCalls::unlimited);
    if (!opened) {
        web::lastFault = opened.error().fault;
        return 1;
    }
    std::unique_ptr<pc::Machine> machine = std::move(opened.value());
    web::fillCellColours(display);
    web::BrowserFiles files;
    machine->setFileSystem(&files);
    // The page's writer made it for an image with this build's fixed part, whose record's layout is
    // known: its found text is marked.
    std::optional<common::SearchWatch> searchWatch = web::searchWatchOf(image, size);
    web::BrowserInput input(*machine, searchWatch ? &*searchWatch : nullptr);
    machine->setInputSource(&input);
    machine->onExec = [](pc::Machine& running, const pc::ExecRecord& exec) {
        common::showRefusedCommand(running, common::commandLineOf(exec), web::refusalReason);
    };
    web::activeInput = &input;
    web::activeMachine = machine.get();
    pc::RunOutcome outcome = pc::runNative(*machine, std::vector<uint8_t>(image, image + size));
    web::activeInput = nullptr;
    web::activeMachine = nullptr;
    // The screen as DOS leaves it, for the page to keep.
    web::presentScreen(machine->videoMemory().data(), machine->cursor().row, machine->cursor().column);
    web::lastFault = outcome.end == pc::RunEnd::fault ? outcome.faultReason : std::string();
    return outcome.end == pc::RunEnd::fault ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* lecternFault() { return web::lastFault.c_str(); }

// The colours of attribute bytes, three words each (text, background, underline), for the page.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* lecternCellColours() { return &web::cellColours[0].foreground; }

// A key pressed in the page: 1 when it gives the PC a keystroke (the page then keeps it from the
// browser), 0 otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE int lecternKeyDown(const char* code, const char* key, int modifiers) {
    std::optional<Keystroke> keystroke = web::keystrokeOf(code, key, modifiers);
    if (!keystroke)
        return 0;
    if (web::activeInput)
        web::activeInput->type(*keystroke);
    return 1;
}

// Text pasted into the page, UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE void lecternPaste(const char* text) {
    if (web::activeInput)
        web::activeInput->paste(web::keystrokesOfPaste(text));
}

// The document line at the top of the window (from 0), as the image holds it while the program runs;
// -1 between runs. The page follows it in its address.
extern "C" EMSCRIPTEN_KEEPALIVE int lecternTopLine() {
    if (!web::activeMachine)
        return -1;
    constexpr uint16_t offset = LECTERN_IMAGE_OFFSET(topLine);
    pc::Machine& machine = *web::activeMachine;
    const auto top = static_cast<uint16_t>(machine.readFar(pc::programSegmentNumber, offset) |
                                           machine.readFar(pc::programSegmentNumber, offset + 1) << 8);
    return static_cast<int16_t>(top);
}

// 1 while the viewer waits for a command key, as every face tells it, so that the page types its
// own keys only then and never into a prompt; 0 otherwise and between runs.
extern "C" EMSCRIPTEN_KEEPALIVE int lecternWaitsForCommandKey() {
    return web::activeMachine && common::waitsForCommandKey(*web::activeMachine);
}
