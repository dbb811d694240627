#pragma once
// What becomes of a command a document runs ("~/X"). A document is data someone sent, so by default
// nothing runs: the screen the program blanked for the command says which command the document asked
// for and that it was not run, and the program's key-wait message follows as usual. When the reader
// allows commands, the command runs through /bin/sh -c with the terminal handed over, as DOS hands
// the screen to a command, and its output stays on the terminal until the next key.

#include <functional>
#include <string>

#include "frontend/common/refused_command.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

class SignalWatch;
class TerminalScreen;

enum class CommandPolicy : uint8_t { refuse, run };

using common::commandLineOf;

// Writes the refusal at the program's cursor, through the machine's teletype.
void showRefusedCommand(pc::Machine& machine, const std::string& commandLine);

// The machine's EXEC handler for the policy. The screen and the signals are the session's.
std::function<void(pc::Machine&, const pc::ExecRecord&)> execHandlerFor(CommandPolicy policy, TerminalScreen& screen,
                                                                        SignalWatch& signals);

}  // namespace lectern::terminal
