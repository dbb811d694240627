// Write document: T asks for a name and writes the document text, byte for byte, to that file or
// device. A name DOS can neither create nor open just brings the view back.

#include "console/screen.h"
#include "console/services.h"
#include "image/segment.h"
#include "prompt/input_field.h"
#include "shared/key_handlers.h"

namespace lectern {
namespace {

constexpr uint16_t fileNameFieldOffset = LECTERN_IMAGE_OFFSET(fileNameField);
constexpr uint8_t writePromptRow = 2;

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
    writeFile(handle, documentStart(), image().documentLength);
    closeFile(handle);
    return Stage::cycleRedraw;
}

}  // namespace lectern
