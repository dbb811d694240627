#pragma once
// The keys of a pager, for readers who have its keys in their fingers (--less-keys): a table of the
// key typed and what it does, and what a pager keeps from one key to the next (a count typed before
// a command, the letter marks, where the last jump came from, the last search and its way). Most
// keys stand for the viewer's own keys; a backward search and the jumps that need a line number are
// the host's, which finds the line and moves the view as go to line does (N, the number, Enter).
// Keys outside the table stay the viewer's: F, C, T, S and U among them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/services.h"

namespace lectern::terminal {

enum class PagerAction : uint8_t {
    quit,
    searchForward,         // the viewer's find prompt
    searchBackward,        // the host's prompt, then the host's search
    repeatSearch,          // the last search, the same way
    repeatSearchReversed,  // the last search, the other way
    top,                   // with a count: that line
    end,                   // with a count: that line
    lineDown,              // with a count: that many lines
    lineUp,
    pageDown,
    pageUp,
    halfPageDown,
    halfPageUp,
    help,
    setMark,   // the next key names the mark
    goToMark,  // the next key names the mark, or ' for where the last jump came from
};

// A row of the pager's key table, as the help lists it.
struct PagerKey {
    char typed;
    PagerAction action;
};
const std::vector<PagerKey>& pagerKeyTable();

// What the host does for a key.
struct PagerResponse {
    enum class Host : uint8_t { none, help, backwardSearchPrompt, notFound };
    std::vector<Keystroke> keys;  // for the viewer, in this order
    Host host = Host::none;
    std::optional<std::string> found;  // the host's search found this folded text
};

class PagerKeys {
public:
    // The document's lines, for the host's searches.
    explicit PagerKeys(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // A key typed while the viewer waits for a command, with the view's top line when the record
    // can be read, and the viewer's own search text (folded). None: the key is the viewer's.
    std::optional<PagerResponse> take(Keystroke typed, std::optional<int> topLine, const std::string& viewerText);

    // The backward search the reader typed at the host's prompt (empty: the last text again).
    PagerResponse searchBackward(const std::string& text, int topLine);

private:
    enum class Way : uint8_t { forward, backward };
    enum class Pending : uint8_t { none, markToSet, markToGoTo };

    std::optional<PagerResponse> act(PagerAction action, int count, std::optional<int> topLine,
                                     const std::string& viewerText);
    PagerResponse jumpTo(int line, int fromLine);
    PagerResponse hostSearch(const std::string& foldedText, Way way, int firstLine, int topLine);
    PagerResponse markKey(Keystroke typed, std::optional<int> topLine);

    std::vector<std::string> lines_;
    std::optional<int> count_;
    Pending pending_ = Pending::none;
    std::map<char, int> marks_;
    std::optional<int> lastJumpFrom_;
    Way lastWay_ = Way::forward;
    std::string lastHostText_;  // folded; the viewer keeps the text of its own searches
};

}  // namespace lectern::terminal
