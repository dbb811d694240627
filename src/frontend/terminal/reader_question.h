#pragma once
// A question the host asks the reader while the viewer runs, such as whether a file may be replaced:
// drawn over the screen's bottom row, the prompt row, in the host's own colours (a program cannot
// make it unreadable by colouring the row), answered by one key (Y for yes, anything else for no)
// typed once the question has been up for a moment: keys typed sooner are dropped, so a reader typing
// on, or a program that paints "press Y" and counts on it, answers nothing. Esc ends the run as well
// as saying no. The row is put back afterwards, so the program finds its screen as it left it.

#include <chrono>
#include <cstdint>
#include <string>

#include "frontend/terminal/terminal_input.h"
#include "frontend/terminal/terminal_screen.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

// White on red: the host's own, whatever the program left on the row.
constexpr uint8_t questionAttribute = 0x4F;
// How long a question is up before a key answers it.
constexpr std::chrono::milliseconds questionReadingTime{400};

class ReaderQuestion {
public:
    ReaderQuestion(pc::Machine& machine, TerminalScreen& screen, TerminalInput& input)
        : machine_(machine), screen_(screen), input_(input) {}

    // True when the reader answers yes; no when the input ends first.
    bool ask(const std::string& question);

private:
    pc::Machine& machine_;
    TerminalScreen& screen_;
    TerminalInput& input_;
};

}  // namespace lectern::terminal
