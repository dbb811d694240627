// The found-text mark.

#include "frontend/common/found_text.h"

#include "image/layout.h"
#include "platform/pc/machine.h"

namespace lectern::common {
namespace {

// Works out whether a search has just ended, whether it found its text and which screen cells show
// that text. SearchWatch remembers the keys taken; commandAwaited weighs them, together with any
// change in the image's search field, and then forgets them. Document lines and screen cells are
// matched through the same case folding, so the text handed to a match must already be folded.
constexpr uint8_t findScanCode = 0x21;       // F
constexpr uint8_t findAgainScanCode = 0x2E;  // C
constexpr uint8_t enterCharacter = 0x0D;
constexpr int firstWindowRowIndex = 1;

// Only ASCII letters fold: 61h becomes 41h, while bytes from 80h up stay as they are.
uint8_t folded(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 0x20) : byte; }

// Low byte first, whatever the host's own byte order: 34h 12h reads as 1234h.
uint16_t wordAt(const uint8_t* segment, uint16_t offset) {
    return static_cast<uint16_t>(segment[offset] | segment[offset + 1] << 8);
}

// A search text as the viewer would hold it in its field: the bytes up to the field's NUL, folded.
std::string foldedField(const uint8_t* text, size_t capacity, size_t length) {
    std::string folding;
    for (size_t index = 0; index < length && index < capacity && text[index] != 0; ++index)
        folding.push_back(static_cast<char>(folded(text[index])));
    return folding;
}

// length and at count characters, not bytes; stride is 2 for video cells, where an attribute
// follows each character, and 1 for plain text.
bool matchesAt(const uint8_t* bytes, size_t length, size_t stride, size_t at, const std::string& foldedText) {
    if (at + foldedText.size() > length)
        return false;
    for (size_t index = 0; index < foldedText.size(); ++index)
        if (folded(bytes[(at + index) * stride]) != static_cast<uint8_t>(foldedText[index]))
            return false;
    return true;
}

}  // namespace

std::string foldedText(const std::string& text) {
    std::string folding;
    for (char character : text)
        folding.push_back(static_cast<char>(folded(static_cast<uint8_t>(character))));
    return folding;
}

std::vector<std::string> documentLines(const ImageFile& image) { return documentLines(image.document()); }

std::vector<std::string> documentLines(const std::vector<uint8_t>& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t index = 0; index + 1 < text.size(); ++index) {
        // A line is stored only when its CR LF is reached, so "AB", CR LF, "C" gives the single
        // line "AB".
        if (text[index] == '\r' && text[index + 1] == '\n') {
            lines.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start),
                               text.begin() + static_cast<std::ptrdiff_t>(index));
            start = index + 2;
        }
    }
    return lines;
}

bool lineHolds(const std::string& line, const std::string& foldedText) {
    if (foldedText.empty())
        return false;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(line.data());
    for (size_t at = 0; at + foldedText.size() <= line.size(); ++at)
        if (matchesAt(data, line.size(), 1, at, foldedText))
            return true;
    return false;
}

SearchState searchStateOf(const uint8_t* segment) {
    SearchState state;
    uint16_t length = wordAt(segment, LECTERN_IMAGE_OFFSET(searchLength));
    // The text begins one byte into the field, hence the + 1.
    state.foldedText = foldedField(segment + LECTERN_IMAGE_OFFSET(searchField) + 1, searchFieldCapacity, length);
    state.topLine = static_cast<int16_t>(wordAt(segment, LECTERN_IMAGE_OFFSET(topLine)));
    return state;
}

// Looks only at the first window row, where a found line stands as the top line. The results are
// cell indexes counted from the top left of the screen, not byte offsets.
std::vector<int> cellsShowing(const uint8_t* videoCells, const std::string& foldedText) {
    std::vector<int> cells;
    if (foldedText.empty())
        return cells;
    const uint8_t* row = videoCells + firstWindowRowIndex * pc::screenColumns * 2;
    for (size_t column = 0; column + foldedText.size() <= pc::screenColumns; ++column) {
        if (!matchesAt(row, pc::screenColumns, 2, column, foldedText))
            continue;
        for (size_t index = 0; index < foldedText.size(); ++index)
            cells.push_back(firstWindowRowIndex * pc::screenColumns + static_cast<int>(column + index));
        // Resumes after the match, so marks never overlap: with "AA" found at column 0, column
        // becomes 1 here and the loop's step makes it 2.
        column += foldedText.size() - 1;
    }
    return cells;
}

CellStyle markedStyleOf(CellStyle style) {
    style.reverse = !style.reverse;
    return style;
}

void putPromptNotice(uint8_t* screenCells, const std::string& notice) {
    uint8_t* row = screenCells + (pc::screenRows - 1) * pc::screenColumns * 2;
    // Read before the row is overwritten, so the notice keeps the colours of its first cell. A
    // long notice is cut at the row's end and a short one padded with blanks.
    const uint8_t attribute = row[1];
    for (size_t column = 0; column < pc::screenColumns; ++column) {
        row[column * 2] = column < notice.size() ? static_cast<uint8_t>(notice[column]) : ' ';
        row[column * 2 + 1] = attribute;
    }
}

SearchWatch::SearchWatch(const ImageFile& image) : SearchWatch(image.record, image.document()) {}

SearchWatch::SearchWatch(const ImageData& record, const std::vector<uint8_t>& document)
    : lines_(documentLines(document)) {
    // Starting from the stored text keeps a search text already in the image from counting as a
    // new one at the first wait.
    lastText_ = foldedField(record.searchField.text, searchFieldCapacity, record.searchLength);
}

void SearchWatch::commandKeyTaken(Keystroke key) {
    lastCommandScanCode_ = key.scanCode;
    // The command key is also the last key until keyTaken replaces it, so F alone does not look
    // like a finished prompt.
    lastKey_ = key;
}

void SearchWatch::keyTaken(Keystroke key) { lastKey_ = key; }

bool SearchWatch::lineHolds(int line, const std::string& foldedText) const {
    if (line < 0 || static_cast<size_t>(line) >= lines_.size())
        return false;
    // The qualifier is needed because this member hides the free function of the same name.
    return common::lineHolds(lines_[static_cast<size_t>(line)], foldedText);
}

std::optional<SearchOutcome> SearchWatch::commandAwaited(const uint8_t* segment, const uint8_t* videoCells) {
    SearchState state = searchStateOf(segment);
    // A text in faceFound_ takes precedence over the keys and is reported as found without
    // checking the document; the resets make it count once.
    if (faceFound_) {
        SearchOutcome outcome{true, cellsShowing(videoCells, *faceFound_)};
        faceFound_.reset();
        lastCommandScanCode_.reset();
        lastKey_.reset();
        lastText_ = state.foldedText;
        return outcome;
    }
    // A prompt counts only if Enter was the last key taken after F.
    bool prompted = lastCommandScanCode_ == findScanCode && lastKey_ && lastKey_->character == enterCharacter;
    bool repeated = lastCommandScanCode_ == findAgainScanCode;
    bool started = state.foldedText != lastText_;
    // Cleared before the early return below, so the keys of one command cannot count at a later
    // wait.
    lastCommandScanCode_.reset();
    lastKey_.reset();
    lastText_ = state.foldedText;
    if (state.foldedText.empty() || !(prompted || repeated || started))
        return std::nullopt;
    // A search that finds the text makes the line that holds it the top line; one that finds none
    // leaves the view, and then no line holds it, the top line included.
    SearchOutcome outcome;
    outcome.found = lineHolds(state.topLine, state.foldedText);
    if (outcome.found)
        outcome.markedCells = cellsShowing(videoCells, state.foldedText);
    return outcome;
}

}  // namespace lectern::common
