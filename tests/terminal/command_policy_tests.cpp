// What the terminal does with a command a document runs, short of running one.

#include <gtest/gtest.h>

#include "frontend/terminal/command_policy.h"

namespace lectern::terminal {
namespace {

pc::ExecRecord execOf(const std::string& tailText) {
    pc::ExecRecord exec;
    exec.programPath = "C:\\COMMAND.COM";
    exec.commandTail.push_back(static_cast<uint8_t>(tailText.size()));
    exec.commandTail.insert(exec.commandTail.end(), tailText.begin(), tailText.end());
    exec.commandTail.push_back('\r');
    return exec;
}

TEST(CommandPolicy, handsTheShellTheTextAfterTheInterpretersSwitch) {
    EXPECT_EQ(commandLineOf(execOf("/C ls -l > out.txt")), "ls -l > out.txt");
    EXPECT_EQ(commandLineOf(execOf("/c date")), "date");
    EXPECT_EQ(commandLineOf(execOf("/C ")), "");
    EXPECT_EQ(commandLineOf(execOf("make all")), "make all") << "a tail without the switch is taken whole";
}

TEST(CommandPolicy, saysOnTheScreenWhichCommandWasNotRun) {
    pc::Machine machine;
    machine.setCursor(0, 0);
    showRefusedCommand(machine, "rm -rf ~");
    EXPECT_EQ(machine.screenRow(0).substr(0, 39), "The document asked to run this command:");
    EXPECT_EQ(machine.screenRow(2).substr(0, 12), "    rm -rf ~");
    EXPECT_NE(machine.screenRow(4).find("It was not run"), std::string::npos);
    EXPECT_NE(machine.screenRow(5).find("--allow-commands"), std::string::npos);
    // The key-wait message follows on the next line, as after a command.
    EXPECT_EQ(machine.cursor().row, 6);
    EXPECT_EQ(machine.cursor().column, 0);
}

}  // namespace
}  // namespace lectern::terminal
