// The pager's keys.

#include "frontend/terminal/pager_keys.h"

#include <algorithm>
#include <array>

#include "frontend/common/found_text.h"

namespace lectern::terminal {
namespace {

// The viewer's keys, as character code and scan code.
constexpr Keystroke escapeKey{0x1B, 0x01};
constexpr Keystroke findKey{'f', 0x21};
constexpr Keystroke findAgainKey{'c', 0x2E};
constexpr Keystroke goToLineKey{'n', 0x31};
constexpr Keystroke homeKey{0x00, 0x47};
constexpr Keystroke endKey{0x00, 0x4F};
constexpr Keystroke downKey{0x00, 0x50};
constexpr Keystroke upKey{0x00, 0x48};
constexpr Keystroke pageDownKey{0x00, 0x51};
constexpr Keystroke pageUpKey{0x00, 0x49};
constexpr Keystroke enterKey{0x0D, 0x1C};
// The digit row's scan codes, 0 to 9.
constexpr std::array<uint8_t, 10> digitScanCodes = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// The window's rows, a page; a half page as a pager counts it.
constexpr int windowRows = 23;
// For 23 rows this gives 12: the half is rounded up.
constexpr int halfPage = (windowRows + 1) / 2;
// The go-to-line field takes four digits.
constexpr int largestTypedLine = 9999;

// Capitals and small letters pass as they are, so m and M can name two separate marks.
bool isMarkLetter(uint8_t character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

// A negative count would turn into a huge size in the cast, so callers pass at least 1.
std::vector<Keystroke> repeated(Keystroke key, int times) {
    return std::vector<Keystroke>(static_cast<size_t>(times), key);
}

}  // namespace

// Built once, on the first call. PagerKeys::take runs the first row whose character matches, so a
// character listed twice would only ever use its earlier row.
const std::vector<PagerKey>& pagerKeyTable() {
    static const std::vector<PagerKey> table = {
        // typed, what it does
        {'q', PagerAction::quit},          {'Q', PagerAction::quit},
        {'/', PagerAction::searchForward}, {'?', PagerAction::searchBackward},
        {'n', PagerAction::repeatSearch},  {'N', PagerAction::repeatSearchReversed},
        {'g', PagerAction::top},           {'<', PagerAction::top},
        {'G', PagerAction::end},           {'>', PagerAction::end},
        {'j', PagerAction::lineDown},      {'e', PagerAction::lineDown},
        {'\r', PagerAction::lineDown},     {'k', PagerAction::lineUp},
        {'y', PagerAction::lineUp},        {'f', PagerAction::pageDown},
        {' ', PagerAction::pageDown},      {'b', PagerAction::pageUp},
        {'d', PagerAction::halfPageDown},  {'u', PagerAction::halfPageUp},
        {'h', PagerAction::help},          {'m', PagerAction::setMark},
        {'\'', PagerAction::goToMark},
    };
    return table;
}

// An empty response means the key was used up here, as a digit is. Only a key outside the table,
// when no mark is awaited, gives none.
std::optional<PagerResponse> PagerKeys::take(Keystroke typed, std::optional<int> topLine,
                                             const std::string& viewerText) {
    // Tested before the digits and the table, because the key after m or ' names a mark even if it
    // is also a command: m then q sets mark q and does not quit.
    if (pending_ != Pending::none)
        return markKey(typed, topLine);
    if (typed.character >= '0' && typed.character <= '9') {
        // Only the last six digits are kept: 1234567 becomes 234567. The largest value before the
        // remainder is 9999999, so the sum cannot overflow however long the reader types.
        count_ = (count_.value_or(0) * 10 + (typed.character - '0')) % 1000000;
        return PagerResponse{};
    }
    // The count is taken away before the lookup, so it serves one key only. Even a key outside the
    // table uses it up.
    std::optional<int> count = count_;
    count_.reset();
    // No count goes on as -1, which act must tell from a typed 0 for top and end.
    for (const PagerKey& entry : pagerKeyTable())
        if (typed.character == static_cast<uint8_t>(entry.typed))
            return act(entry.action, count.value_or(-1), topLine, viewerText);
    return std::nullopt;
}

std::optional<PagerResponse> PagerKeys::act(PagerAction action, int count, std::optional<int> topLine,
                                            const std::string& viewerText) {
    // No count and a typed 0 both move one line.
    const int times = count > 0 ? count : 1;
    PagerResponse response;
    switch (action) {
    case PagerAction::quit:
        response.keys = {escapeKey};
        break;
    case PagerAction::lineDown:
        response.keys = repeated(downKey, times);
        break;
    case PagerAction::lineUp:
        response.keys = repeated(upKey, times);
        break;
    case PagerAction::pageDown:
        response.keys = {pageDownKey};
        break;
    case PagerAction::pageUp:
        response.keys = {pageUpKey};
        break;
    case PagerAction::halfPageDown:
        response.keys = repeated(downKey, halfPage);
        break;
    case PagerAction::halfPageUp:
        response.keys = repeated(upKey, halfPage);
        break;
    case PagerAction::help:
        response.host = PagerResponse::Host::help;
        break;
    case PagerAction::top:
    case PagerAction::end:
        // Typed lines count from 1 and jumpTo's from 0: 12G passes 11, while 0G and 1G both pass
        // 0. A count without a known top line falls through to plain Home or End.
        if (count >= 0 && topLine)
            return jumpTo(count > 0 ? count - 1 : 0, *topLine);
        if (topLine)
            lastJumpFrom_ = *topLine;
        response.keys = {action == PagerAction::top ? homeKey : endKey};
        break;
    case PagerAction::searchForward:
        if (topLine)
            lastJumpFrom_ = *topLine;
        lastWay_ = Way::forward;
        // An empty host text marks the last search as the viewer's own, so a later n is left to
        // the viewer.
        lastHostText_.clear();
        response.keys = {findKey};
        break;
    case PagerAction::searchBackward:
        if (!topLine)
            return PagerResponse{};
        // The last search stays as it was until searchBackward gets a text, so an abandoned prompt
        // changes nothing.
        response.host = PagerResponse::Host::backwardSearchPrompt;
        break;
    case PagerAction::repeatSearch:
    case PagerAction::repeatSearchReversed: {
        bool reversed = action == PagerAction::repeatSearchReversed;
        // The inequality flips the way when reversed: after a backward search, n compares false
        // with false and stays backward, N compares false with true and goes forward.
        Way way = (lastWay_ == Way::forward) != reversed ? Way::forward : Way::backward;
        std::string text = lastHostText_.empty() ? viewerText : lastHostText_;
        // The viewer's own search goes on from its top line as a pager's does.
        if (way == Way::forward && lastHostText_.empty()) {
            if (topLine)
                lastJumpFrom_ = *topLine;
            response.keys = {findAgainKey};
            break;
        }
        if (!topLine)
            return PagerResponse{};
        // Starts one line past the top line, or the match already shown there would be found
        // again: from 40 it begins at 41 or 39.
        return hostSearch(text, way, way == Way::forward ? *topLine + 1 : *topLine - 1, *topLine);
    }
    case PagerAction::setMark:
        pending_ = Pending::markToSet;
        break;
    case PagerAction::goToMark:
        pending_ = Pending::markToGoTo;
        break;
    }
    return response;
}

// Takes the key after m or '. The wait ends before any check, so a key that names no mark is
// dropped and the next one is a command again.
PagerResponse PagerKeys::markKey(Keystroke typed, std::optional<int> topLine) {
    Pending pending = pending_;
    pending_ = Pending::none;
    if (!topLine)
        return PagerResponse{};
    char letter = static_cast<char>(typed.character);
    if (pending == Pending::markToSet) {
        if (isMarkLetter(typed.character))
            marks_[letter] = *topLine;
        return PagerResponse{};
    }
    // jumpTo stores the line it leaves, so '' pressed repeatedly swaps two places: after a jump
    // from 10 to 50 it goes to 10, then back to 50.
    if (letter == '\'') {
        if (!lastJumpFrom_)
            return PagerResponse{};
        return jumpTo(*lastJumpFrom_, *topLine);
    }
    auto mark = marks_.find(letter);
    if (mark == marks_.end())
        return PagerResponse{};
    return jumpTo(mark->second, *topLine);
}

// The stored text is already folded, so only a new one is folded. An empty answer after a search
// by the viewer finds no stored text and does nothing.
PagerResponse PagerKeys::searchBackward(const std::string& text, int topLine) {
    std::string folded = text.empty() ? lastHostText_ : common::foldedText(text);
    if (folded.empty())
        return PagerResponse{};
    lastWay_ = Way::backward;
    lastHostText_ = folded;
    // A new search looks at the lines on the screen too, from its last one up.
    int lastLine = static_cast<int>(lines_.size()) - 1;
    return hostSearch(folded, Way::backward, std::min(topLine + windowRows - 1, lastLine), topLine);
}

// Walks line by line from firstLine to the document's edge, without wrapping round. A hit becomes
// a jump that puts the line at the top; a miss leaves the place of the last jump untouched.
PagerResponse PagerKeys::hostSearch(const std::string& foldedText, Way way, int firstLine, int topLine) {
    int step = way == Way::forward ? 1 : -1;
    for (int line = firstLine; line >= 0 && line < static_cast<int>(lines_.size()); line += step) {
        if (common::lineHolds(lines_[static_cast<size_t>(line)], foldedText)) {
            PagerResponse response = jumpTo(line, topLine);
            response.found = foldedText;
            return response;
        }
    }
    PagerResponse response;
    response.host = PagerResponse::Host::notFound;
    return response;
}

// The viewer's go to line: N, the line's number, Enter. Its field takes four digits: a line further
// down is reached from the last line it can take, a line at a time.
PagerResponse PagerKeys::jumpTo(int line, int fromLine) {
    lastJumpFrom_ = fromLine;
    PagerResponse response;
    int typedLine = std::min(line, largestTypedLine - 1);
    response.keys = {goToLineKey, homeKey};
    for (char digit : std::to_string(typedLine + 1))
        response.keys.push_back(
            Keystroke{static_cast<uint8_t>(digit), digitScanCodes[static_cast<size_t>(digit - '0')]});
    response.keys.push_back(enterKey);
    for (int more = typedLine; more < line; ++more)
        response.keys.push_back(downKey);
    return response;
}

}  // namespace lectern::terminal
