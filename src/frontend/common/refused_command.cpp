// The refused command's notice.

#include "frontend/common/refused_command.h"

namespace lectern::common {
namespace {

void teletypeText(pc::Machine& machine, const std::string& text) {
    for (char character : text)
        machine.teletype(static_cast<uint8_t>(character));
}

}  // namespace

// Only one blank goes with the switch: "/C dir" loses three characters and "/Cdir" two, both
// leaving "dir"; "/C" alone leaves an empty text, and a text without the switch stays whole.
std::string commandLineOf(const pc::ExecRecord& exec) {
    std::string text = exec.commandText();
    // The interpreter's "/C" switch and the blank after it.
    if (text.size() >= 2 && text[0] == '/' && (text[1] == 'C' || text[1] == 'c'))
        text.erase(0, text.size() > 2 && text[2] == ' ' ? 3 : 2);
    return text;
}

void showRefusedCommand(pc::Machine& machine, const std::string& commandLine, const std::string& reason) {
    teletypeText(machine, "The document asked to run this command:\r\n\r\n    ");
    teletypeText(machine, commandLine);
    teletypeText(machine, "\r\n\r\n");
    // The reason goes out exactly as given, so the caller supplies its line ends.
    teletypeText(machine, reason);
}

}  // namespace lectern::common
