// What lectern writes when its output is a terminal: colour in lint's findings unless NO_COLOR
// says otherwise, and extract's UTF-8. lectern runs with stdout and stderr on a pseudo-terminal.

#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

// Runs lectern in `directory` with both output streams on one raw pseudo-terminal, so that the
// bytes come back as written, and the environment given on top of this one's.
std::string runOnATerminal(const std::vector<std::string>& arguments, const std::string& directory,
                           const std::vector<std::string>& environment = {}) {
    int controller = -1;
    int terminal = -1;
    if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return "";
    }
    termios settings{};
    tcgetattr(terminal, &settings);
    cfmakeraw(&settings);
    tcsetattr(terminal, TCSANOW, &settings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, controller);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<std::string> command = lecternCommand(arguments);
    std::vector<char*> argv = spawnVector(command);
    // The first of a name is the one a program finds: those given, then TERM, then the rest of ours.
    std::vector<std::string> variables = environment;
    variables.push_back("TERM=xterm");
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("NO_COLOR=", 0) != 0 && std::string(*variable).rfind("TERM=", 0) != 0)
            variables.push_back(*variable);
    std::vector<char*> envp = spawnVector(variables);
    pid_t child = 0;
    int spawned = posix_spawn(&child, LECTERN_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(terminal);
    std::string written;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t count; (count = read(controller, buffer, sizeof buffer)) > 0;)
            written.append(buffer, static_cast<size_t>(count));
        waitpid(child, nullptr, 0);
    }
    close(controller);
    return written;
}

TEST(TerminalOutput, LintColoursForATerminalUnlessNoColourIsSet) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "a ~/h b\n");
    const std::string warning = "\x1b[1;35mwarning:\x1b[0m";
    EXPECT_NE(runOnATerminal({"lint", "doc.txt"}, scratch.work.string()).find(warning), std::string::npos);
    std::string plain = runOnATerminal({"lint", "doc.txt"}, scratch.work.string(), {"NO_COLOR=1"});
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
    EXPECT_NE(plain.find("doc.txt:1:3: warning: "), std::string::npos) << plain;
    EXPECT_EQ(runOnATerminal({"lint", "doc.txt"}, scratch.work.string(), {"TERM=dumb"}).find('\x1b'),
              std::string::npos);
    EXPECT_NE(
        runOnATerminal({"lint", "doc.txt", "--color=always"}, scratch.work.string(), {"NO_COLOR=1"}).find(warning),
        std::string::npos)
        << "always means always";
}

TEST(TerminalOutput, ExtractWritesUtf8ToATerminal) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "Caf\xC3\xA9 \xE2\x86\x91\nend\n");
    ASSERT_EQ(scratch.lectern({"build", "doc.txt"}).status, 0);
    EXPECT_EQ(runOnATerminal({"extract", "doc.EXE"}, scratch.work.string()), "Caf\xC3\xA9 \xE2\x86\x91\nend\n");
    EXPECT_EQ(scratch.lectern({"extract", "doc.EXE"}).output, "Caf\x82 \x18\r\nend\r\n")
        << "bytes to a file stay exact";
}

}  // namespace
}  // namespace lectern::testing
