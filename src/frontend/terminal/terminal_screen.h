#pragma once
// The emulated PC's screen on the terminal: the 80x25 cells of video memory, each as its code page
// 437 glyph in the PC colours the terminal can show, placed as the terminal's size allows (centred
// on a larger one; without the header bar, whose title goes to the terminal's title, at 80x24; as a
// window onto the screen that the reader moves, and that follows the cursor where the reader types,
// on a smaller one). ncurses takes the terminal over and gives it back; the painter sends only what
// changed since the last drawing. A terminal too small to show anything shows a notice instead,
// which says that Esc still leaves.
//
// Over what the program drew the host can mark cells (found text) and put a short notice on the
// prompt row ("Not found"); video memory is never changed for them.
//
// The screen can be handed over to a command run from the document and taken back afterwards; in
// between, what the program writes on its screen is echoed as plain lines below the command's output,
// as it would appear on a PC after the command.

#include <termios.h>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"
#include "frontend/common/palette.h"
#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/screen_placement.h"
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

    // The glyphs of the image's code page, which its bytes are drawn as.
    void setGlyphs(const common::GlyphTable& glyphs) { painter_.setGlyphs(glyphs); }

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

    // Found text, drawn in reverse video over the program's cells, and a notice over the prompt
    // row, until cleared.
    void markCells(const MarkedCells& cells) { marked_ = cells; }
    void showPromptNotice(const std::string& text) { promptNotice_ = text; }
    void clearMarks();
    bool holdsMarks() const { return marked_.any() || promptNotice_; }

    // Moves the window onto the screen by steps (rows and columns of -1, 0 or 1); false when the
    // terminal shows the whole screen and there is nothing to move.
    bool moveWindow(int rowStep, int columnStep);

    // The key sequences the terminal's description names, for the decoder.
    void addTerminalKeys(KeyDecoder& decoder) const;
    ColourDepth colourDepth() const { return depth_; }

private:
    TerminalScreen() = default;
    bool start(MouseReports mouse);
    void chooseColours();
    std::optional<ScreenPlacement> placementNow(const pc::Machine& machine, CursorUse cursor,
                                                std::optional<CursorPosition>& shownCursor);
    void showSizeNotice();
    void showTitle(const pc::Machine& machine, const ScreenPlacement& placement);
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
    MarkedCells marked_;
    std::optional<std::string> promptNotice_;
    PanPosition pan_;
    std::string mouseOn_;   // what turns the mouse reports on, when they are asked for
    std::string mouseOff_;  // and off again
};

}  // namespace lectern::terminal
