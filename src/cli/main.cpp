// lectern: the command table, help, and the one place where a failure becomes a message and an
// exit status.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/nearest_name.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/shown_text.h"

#ifndef LECTERN_VERSION
#error "the build passes LECTERN_VERSION"
#endif

namespace lectern::cli {
namespace {

// Every command of lectern; later ones are added here and nowhere else.
const Command commands[] = {
    // name, handler, help
    {"build", runBuildCommand, buildCommandHelp}, {"lint", runLintCommand, lintCommandHelp},
    {"info", runInfoCommand, infoCommandHelp},    {"extract", runExtractCommand, extractCommandHelp},
    {"show", runShowCommand, showCommandHelp},    {"snapshot", runSnapshotCommand, snapshotCommandHelp},
    {"html", runHtmlCommand, htmlCommandHelp},
};

// Matches the full name only. "help" is not in the table, so callers that accept it must test for
// it themselves. The pointer is into the static table and stays valid.
const Command* findCommand(const std::string& name) {
    for (const Command& command : commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

const CommandHelp helpCommandHelp = {
    "help [COMMAND]",
    "show the options of a command",
    "Without COMMAND, lists the commands; with one, shows its options and an example,\n"
    "as 'lectern COMMAND --help' does.\n"
    "\n"
    "Example:\n"
    "  lectern help build\n",
};
// It has no handler, so it must never be called through one as the table's commands are: run()
// turns to runHelp() before it looks a name up. Being outside the table, it is also added by hand
// to the overview and to the names that noCommand() suggests.
const Command helpCommand = {"help", nullptr, helpCommandHelp};

// lectern's own options, given in place of a command (-h, --help is every command's as well).
constexpr OptionDefinition versionOption = {OptionName{"version"}, 'V', OptionValue::none};

// The caller picks the stream: standard output when help was asked for, stderr when lectern was
// run with no arguments at all.
void printOverview(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: lectern COMMAND [ARGUMENTS]\n"
                 "\n"
                 "Lectern turns a text document into a DOS executable that shows it full-screen\n"
                 "in 80x25 text mode.\n"
                 "\n"
                 "Commands:\n");
    for (const Command& command : commands)
        std::fprintf(stream, "  %-10s %s\n", command.name, command.help.summary);
    std::fprintf(stream,
                 "  %-10s %s\n"
                 "\n"
                 "Options:\n"
                 "  -h, --help     show this help\n"
                 "  -V, --version  show lectern's version\n"
                 "\n"
                 "Run 'lectern help COMMAND' for the options of a command.\n",
                 helpCommand.name, helpCommand.help.summary);
}

// The summary is written for the command list; as a sentence of its own it starts in upper case.
void printCommandHelp(const Command& command) {
    // The full stop is added by the format below, so a summary must not end with one. The cast to
    // unsigned char is needed because toupper is undefined for negative values other than EOF.
    std::string sentence = command.help.summary;
    if (!sentence.empty())
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    std::printf("usage: lectern %s\n\n%s.\n\n%s", command.help.usage, sentence.c_str(), command.help.details);
}

int exitCode(ExitStatus status) { return static_cast<int>(status); }

// A null command means that the failure belongs to no known command, and the hint then points to
// the general help.
int report(const Failure& failure, const Command* command) {
    // Subjects and faults can carry names from outside: none reaches the terminal raw.
    if (failure.subject.empty())
        std::fprintf(stderr, "lectern: error: %s\n", shownText(failure.fault).c_str());
    else
        std::fprintf(stderr, "lectern: error: %s: %s\n", shownText(failure.subject).c_str(),
                     shownText(failure.fault).c_str());
    // Only a mistake in the arguments is followed by usage lines; for a file that cannot be read,
    // say, they would only bury the message.
    if (failure.status == ExitStatus::wrongUsage) {
        if (command != nullptr)
            std::fprintf(stderr, "usage: lectern %s\nRun 'lectern help %s' for more.\n", command->help.usage,
                         command->name);
        else
            std::fprintf(stderr, "Run 'lectern --help' for the commands.\n");
    }
    return exitCode(failure.status);
}

// "no command 'bild'; did you mean 'build'?"
Failure noCommand(const std::string& name) {
    // Starts with "help" because the table lacks it; otherwise a slip such as "hlep" could not be
    // answered with it.
    std::vector<std::string> names = {"help"};
    for (const Command& command : commands)
        names.push_back(command.name);
    std::string fault = "no command '" + name + "'";
    if (std::optional<std::string> closest = closestName(name, names))
        fault += "; did you mean '" + *closest + "'?";
    return wrongUsage(fault);
}

// Help that was asked for is a success and goes to standard output; a surplus argument or an
// unknown name goes through report().
int runHelp(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        printOverview(stdout);
        return exitCode(ExitStatus::success);
    }
    if (arguments.size() != 1)
        return report(wrongUsage("give one command"), &helpCommand);
    // The test for help's own name makes 'lectern help help' work, as findCommand() would not find
    // it.
    const Command* command = arguments[0] == helpCommand.name ? &helpCommand : findCommand(arguments[0]);
    if (command == nullptr)
        return report(noCommand(arguments[0]), nullptr);
    printCommandHelp(*command);
    return exitCode(ExitStatus::success);
}

// Tries the first argument as lectern's own option or as help before looking for a command, and
// passes the command only what follows its name. Failures come back as values and turn into a
// message and an exit status here.
int run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        printOverview(stderr);
        return exitCode(ExitStatus::wrongUsage);
    }
    const std::string& first = arguments[0];
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (namesOption(first, helpOption))
        return runHelp({});
    if (first == "help")
        return runHelp(rest);
    if (namesOption(first, versionOption)) {
        std::printf("lectern %s\n", LECTERN_VERSION);
        return exitCode(ExitStatus::success);
    }
    // An unknown word that starts with '-' is reported as an option, so nobody is offered a
    // command name for it. An empty first argument is no problem for the test: first[0] is then
    // the terminating NUL, and it is reported as an unknown command.
    const Command* command = findCommand(first);
    if (command == nullptr)
        return report(first[0] == '-' ? wrongUsage("unknown option '" + first + "'") : noCommand(first), nullptr);
    // Looked for before the handler runs, so --help works even beside arguments that the command
    // would refuse.
    if (asksForHelp(rest)) {
        printCommandHelp(*command);
        return exitCode(ExitStatus::success);
    }
    CommandResult result = command->handler(rest);
    if (!result)
        return report(result.error(), command);
    return exitCode(ExitStatus::success);
}

}  // namespace
}  // namespace lectern::cli

int main(int argumentCount, char** argumentValues) {
    std::vector<std::string> arguments(argumentValues + 1, argumentValues + argumentCount);
    int status = lectern::cli::run(arguments);
    // A command that flushed its output itself has left only the error flag to tell of a failed write.
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // A failed write, as on a full disk, must not pass for success. When the command has already
    // failed, its own message and status stand.
    if (!written && status == 0) {
        std::fprintf(stderr, "lectern: error: standard output: cannot write\n");
        return 1;
    }
    return status;
}
