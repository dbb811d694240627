// Write document: T asks for a name and writes the document text, byte for byte, to that file or
// device. A name DOS can neither create nor open just brings the view back.

#include <stddef.h>

#include "console/screen.h"
#include "console/services.h"
#include "image/segment.h"
#include "prompt/input_field.h"
#include "shared/document.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr uint16_t fileNameFieldOffset = LECTERN_IMAGE_OFFSET(fileNameField);
constexpr uint8_t writePromptRow = 2;

// The extended layout's text, chunk after chunk: each from offset 0 of its segment up to its LineTable.
void writeChunks(uint16_t handle) {
    for (uint16_t chunk = 0; chunk < chunkDirectory().chunkCount; ++chunk)
        writeFileFrom(handle, static_cast<uint16_t>(programSegment() + chunkWord(chunk, offsetof(ChunkEntry, segment))),
                      0, chunkWord(chunk, offsetof(ChunkEntry, lineTable)));
}

}  // namespace

extern "C" Stage writeDocument(uint8_t) {
    clearWindow();
    setCursor(writePromptRow, 0);
    writeString(LECTERN_IMAGE_OFFSET(writePrompt));
    Keystroke key = editField(fileNameFieldOffset);
    if (key.character != enterCharacter)
        return Stage::cycleRedraw;
    uint16_t name = fieldText(fileNameFieldOffset);
    uint16_t handle = 0;
    if (!createFile(name, handle) && !openFile(name, handle))
        return Stage::cycleRedraw;
    if (documentInChunks())
        writeChunks(handle);
    else
        writeFile(handle, documentStart(), image().documentLength);
    closeFile(handle);
    return Stage::cycleRedraw;
}

}  // namespace lectern
