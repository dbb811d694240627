#pragma once
// What a lectern command is: a handler over its arguments, its help texts, and the failure it
// reports. Handlers never print errors themselves; main turns a failure into the message and the
// exit status, in one place.

#include <string>
#include <vector>

#include "base/result.h"

namespace lectern::cli {

enum class ExitStatus : int { success = 0, badInput = 1, wrongUsage = 2 };

struct Failure {
    ExitStatus status = ExitStatus::badInput;
    std::string subject;  // the file the fault is about; empty for a usage error
    std::string fault;
};

inline Failure badInput(std::string subject, std::string fault) {
    return Failure{ExitStatus::badInput, std::move(subject), std::move(fault)};
}
inline Failure wrongUsage(std::string fault) {
    return Failure{ExitStatus::wrongUsage, std::string(), std::move(fault)};
}

// A routine's result with its fault said about a file (or whatever else it is about) as a command
// reports it: `ImageFile image = TRY(asBadInput(path, readImage(bytes)));`.
template <typename Value>
Result<Value, Failure> asBadInput(const std::string& subject, Result<Value> result) {
    if (result.isError())
        return badInput(subject, result.error().fault);
    return result.releaseValue();
}

using CommandResult = Result<Nothing, Failure>;
using CommandHandler = CommandResult (*)(const std::vector<std::string>& arguments);

struct CommandHelp {
    const char* usage;    // the synopsis after "lectern "
    const char* summary;  // one line for the command list
    const char* details;  // options and an example, for `lectern help COMMAND`
};

struct Command {
    const char* name;
    CommandHandler handler;
    const CommandHelp& help;
};

// The commands, each in its own file.
CommandResult runBuildCommand(const std::vector<std::string>& arguments);
CommandResult runInfoCommand(const std::vector<std::string>& arguments);
CommandResult runExtractCommand(const std::vector<std::string>& arguments);
CommandResult runShowCommand(const std::vector<std::string>& arguments);
CommandResult runHtmlCommand(const std::vector<std::string>& arguments);
CommandResult runLintCommand(const std::vector<std::string>& arguments);
CommandResult runSnapshotCommand(const std::vector<std::string>& arguments);
extern const CommandHelp buildCommandHelp;
extern const CommandHelp infoCommandHelp;
extern const CommandHelp extractCommandHelp;
extern const CommandHelp showCommandHelp;
extern const CommandHelp htmlCommandHelp;
extern const CommandHelp lintCommandHelp;
extern const CommandHelp snapshotCommandHelp;

}  // namespace lectern::cli
