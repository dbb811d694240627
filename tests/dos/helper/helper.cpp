// LTHELPER.COM, the DOS-side helper of the DOSBox tests. It prepares the machine for the program
// under test and records what that program left behind:
//
//   LTHELPER MODE n              set video mode n (hex) with INT 10h 00h
//   LTHELPER KEYS k1 k2 ...      put up to 15 keystrokes (4 hex digits each: scan code, character)
//                                in the BIOS keyboard buffer for the next program to read
//   LTHELPER SAVE FILE           write the text screen, cursor and mode to FILE (screen_file.h)
//   LTHELPER HOOK NAME           stay resident and, whenever a program waits for a key with the
//                                keyboard buffer empty, save the screen to NAME1.BIN, NAME2.BIN ...
//                                and hand the program an Esc (keyboard_hook.h)
//   LTHELPER HOLD p              stay resident holding p (hex) paragraphs, PSP included, so that
//                                the next programs find that much less free memory
//
// Exit codes: 0 done, 1 a bad command line, 2 the machine refused (the mode did not take, no room
// in the keyboard buffer, the file could not be written, no current directory for the hook).

#include <stdint.h>

#include "command_line.h"
#include "dos_calls.h"
#include "keyboard_buffer.h"
#include "keyboard_hook.h"
#include "screen_file.h"

namespace lectern::helper {
namespace {

enum class ExitCode : uint8_t { done = 0, badCommandLine = 1, refused = 2 };

constexpr uint8_t maximumKeyCount = 15;
constexpr uint8_t maximumFileNameLength = 127;
constexpr uint8_t keepScreenBit = 0x80;

constexpr char usage[] =
    "usage: LTHELPER MODE n | KEYS k1 k2 ... (at most 15, 4 hex digits each) | SAVE FILE\r\n"
    "       | HOOK NAME (at most 7 letters, digits, _ or -) | HOLD p (hex paragraphs)\r\n$";

ExitCode setMode(const CommandLine& line) {
    uint16_t mode = 0;
    if (line.wordCount != 2 || !parseHex(line.words[1], 1, 2, mode))
        return ExitCode::badCommandLine;
    setVideoMode(static_cast<uint8_t>(mode));
    // The BIOS leaves the mode as it was when it does not have the one asked for.
    bool taken = (readVideoState().mode & ~keepScreenBit) == (mode & ~keepScreenBit);
    return taken ? ExitCode::done : ExitCode::refused;
}

ExitCode putKeys(const CommandLine& line) {
    uint8_t count = static_cast<uint8_t>(line.wordCount - 1);
    if (count == 0 || count > maximumKeyCount)
        return ExitCode::badCommandLine;
    uint16_t keys[maximumKeyCount] = {};
    for (uint8_t index = 0; index < count; ++index) {
        if (!parseHex(line.words[index + 1], 4, 4, keys[index]))
            return ExitCode::badCommandLine;
    }
    return stuffKeys(keys, count) ? ExitCode::done : ExitCode::refused;
}

ExitCode save(const CommandLine& line) {
    if (line.wordCount != 2 || line.words[1].length > maximumFileNameLength)
        return ExitCode::badCommandLine;
    char fileName[maximumFileNameLength + 1] = {};
    for (uint8_t index = 0; index < line.words[1].length; ++index)
        fileName[index] = line.words[1].text[index];
    return saveScreen(fileName) ? ExitCode::done : ExitCode::refused;
}

// Returns only when the hook cannot be installed; otherwise the program ends resident.
ExitCode hook(const CommandLine& line) {
    if (line.wordCount != 2)
        return ExitCode::badCommandLine;
    HookRefusal refusal = installKeyboardHook(line.words[1]);
    return refusal == HookRefusal::badName ? ExitCode::badCommandLine : ExitCode::refused;
}

// Ends resident; DOS shrinks (or grows) the helper's block to the paragraphs asked for. Nothing of
// the helper runs again, so only its PSP need stay.
ExitCode hold(const CommandLine& line) {
    constexpr uint16_t pspParagraphs = 0x10;
    uint16_t paragraphs = 0;
    if (line.wordCount != 2 || !parseHex(line.words[1], 1, 4, paragraphs) || paragraphs < pspParagraphs)
        return ExitCode::badCommandLine;
    keepResident(paragraphs, 0);
}

ExitCode runCommand(const CommandLine& line) {
    if (line.wordCount == 0 || line.tooManyWords)
        return ExitCode::badCommandLine;
    const Word& command = line.words[0];
    if (isKeyword(command, "MODE"))
        return setMode(line);
    if (isKeyword(command, "KEYS"))
        return putKeys(line);
    if (isKeyword(command, "SAVE"))
        return save(line);
    if (isKeyword(command, "HOOK"))
        return hook(line);
    if (isKeyword(command, "HOLD"))
        return hold(line);
    return ExitCode::badCommandLine;
}

}  // namespace
}  // namespace lectern::helper

extern "C" uint8_t helperMain() {
    using namespace lectern::helper;
    ExitCode code = runCommand(readCommandLine());
    if (code == ExitCode::badCommandLine)
        writeString(usage);
    return static_cast<uint8_t>(code);
}
