#pragma once
// A command a document asked to run ("~/X") and a face did not run: what the document gave, and the
// notice that takes the command's place on the screen the program blanked for it. The program's
// key-wait message follows as usual.

#include <string>

#include "platform/pc/machine.h"

namespace lectern::common {

// The command line the document gave: the text DOS would hand the command interpreter after its
// "/C" switch.
std::string commandLineOf(const pc::ExecRecord& exec);

// Writes at the program's cursor, through the machine's teletype, which command the document asked
// for, then why it was not run: lines of text, each ended by CR LF.
void showRefusedCommand(pc::Machine& machine, const std::string& commandLine, const std::string& reason);

}  // namespace lectern::common
