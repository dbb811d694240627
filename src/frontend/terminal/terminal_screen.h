#pragma once
// The emulated PC's screen on the terminal: the 80x25 cells of video memory at the terminal's
// top-left, each as its code page 437 glyph in the PC colours the terminal can show. ncurses takes
// the terminal over and gives it back; the painter sends only what changed since the last drawing.
// A terminal smaller than 80x25 shows a one-line notice instead until it is made large enough.
//
// The screen can be handed over to a command run from the document and taken back afterwards; in
// between, what the program writes on its screen is echoed as plain lines below the command's output,
// as it would appear on a PC after the command.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <termios.h>
#include <utility>

#include "frontend/terminal/key_decoder.h"
#include "frontend/common/palette.h"
#include "base/result.h"
#include "frontend/terminal/terminal_painter.h"
#include "platform/pc/machine.h"

struct screen;

namespace lectern::terminal {

using common::ColourDepth;
using common::Display;

// Whether the hardware cursor is worth showing: while the program waits for a key the reader types
// into a prompt, not while it waits for time to pass.
enum class CursorUse : uint8_t { hidden, shownWhenUseful };

// Whether the terminal reports the mouse wheel, which it does only when asked.
enum class MouseReports : bool { off, on };

class TerminalScreen {
public:
    // Takes over the terminal on standard input and output; where one of them is not a terminal (a
    // document piped in, the output sent to a file), the controlling terminal /dev/tty takes its
    // place, as a pager's keys come from it. Fails, with the terminal untouched, when there is no
    // terminal, when its type is unknown or when it cannot place the cursor.
    static Result<std::unique_ptr<TerminalScreen>> open(MouseReports mouse = MouseReports::off);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Brings the terminal up to date with the machine's screen.
    void present(const pc::Machine& machine, CursorUse cursor);
    // After the terminal changed size, or came back from a stop: everything is drawn again.
    void resized();
    void repaint();

    // The terminal goes back to its ordinary mode, cleared, for a command.
    void handOver();
    // The command has ended: keys are read raw again, the command's output stays on the terminal.
    void commandEnded(const pc::Machine& machine);
    // The program takes its full screen back (when it reads the next key).
    void takeBack();
    bool handedOver() const { return handedOver_; }
    // Whether the output was given up for a terminal that stopped reading (see TerminalPainter).
    bool outputAbandoned() const { return painter_.abandoned(); }

    // Cells shown in place of the machine's screen (the help) until taken away; the machine's
    // screen is then drawn again where it differs.
    void showOverlay(const std::array<uint8_t, pc::screenCells * 2>& cells);
    void removeOverlay() { overlay_.reset(); }

    // The key sequences the terminal's description names, for the decoder.
    void addTerminalKeys(KeyDecoder& decoder) const;
    ColourDepth colourDepth() const { return depth_; }

private:
    TerminalScreen() = default;
    bool start(MouseReports mouse);
    void chooseColours();
    bool fitsScreen() const;
    void showSizeNotice();
    void echoPlainText(const pc::Machine& machine);

    ::screen* screen_ = nullptr;
    ColourDepth depth_ = ColourDepth::none;
    bool paletteChanged_ = false;  // the terminal's palette holds the PC colours until the end
    TerminalPainter painter_;
    termios shellModes_{};
    bool noticeShown_ = false;
    bool handedOver_ = false;
    std::array<uint8_t, pc::screenCells * 2> handOverSnapshot_{};
    std::optional<std::array<uint8_t, pc::screenCells * 2>> overlay_;
    std::string mouseOn_;   // what turns the mouse reports on, when they are asked for
    std::string mouseOff_;  // and off again
};

}  // namespace lectern::terminal
