#pragma once
// A question the host asks the reader while the viewer runs, such as whether a file may be replaced:
// drawn over the screen's bottom row, the prompt row, in the colours that row has, answered by one
// key (Y for yes, anything else for no). The row is put back afterwards, so the program finds its
// screen as it left it.

#include <string>

#include "frontend/terminal/terminal_input.h"
#include "frontend/terminal/terminal_screen.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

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
