#pragma once
// A tmux pane of a given size that runs one shell command, for driving `lectern show` as a reader
// at a terminal would: keys go in with send-keys, the screen comes out with capture-pane. Each pane
// has a tmux server of its own (a socket in /tmp named for the process and the pane), killed and its
// socket removed at the end.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lectern::testing {

// The pane's rows as tmux shows their text, trailing blanks dropped.
using PaneText = std::vector<std::string>;

class TmuxPane {
public:
    TmuxPane(const std::string& shellCommand, int columns, int rows);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool started() const { return started_; }
    // Keys by tmux's names ("PgDn", "C-s", "F1", "Escape").
    void sendKeys(const std::vector<std::string>& keys) const;
    // Text typed as it stands.
    void type(const std::string& text) const;
    void resize(int columns, int rows) const;
    PaneText capture() const;
    // The rows with the escape sequences that give their colours and attributes.
    PaneText captureWithColours() const;
    // The title the program in the pane set, or tmux's default for it.
    std::string title() const;
    // What tmux knows of the pane's state, by its format names ("#{scroll_region_upper}").
    std::string shown(const std::string& format) const;
    // The process the pane runs (its shell), or -1.
    int processId() const;

    // Captures until the pane satisfies the condition or the time is up; the last capture is kept
    // in `last` either way.
    bool waitFor(const std::function<bool(const PaneText&)>& condition, std::chrono::milliseconds timeout,
                 PaneText& last) const;

private:
    std::vector<std::string> tmux(std::vector<std::string> arguments) const;
    std::string socket_;
    bool started_ = false;
};

// Runs a program with its arguments and no shell: its exit status (-1 when it could not run or was
// killed), its output thrown away.
int statusOf(const std::vector<std::string>& arguments);
// The output of a program run so; it must not leave a process behind that keeps its output open.
std::string outputOf(const std::vector<std::string>& arguments, int* exitStatus = nullptr);

// A running child of `parent` with the command name, or -1.
int childNamed(int parent, const std::string& name);

// A pane's text as one string with a line per row, for failure messages.
std::string joined(const PaneText& text);

}  // namespace lectern::testing
