#pragma once
// The mark every face draws after a search: the viewer shows nothing of where its search text is,
// and says nothing when it finds none, so the face marks the text's letters in the line the search
// brought to the top of the window, or says "Not found" on the prompt row, until the next key. The
// mark lies over what the viewer drew; video memory is never changed for it.
//
// The face tells the watch which keys the viewer took; the watch reads the viewer's record in the
// program's segment (the search text, the top line) each time the viewer waits for a command key
// again (command_wait.h), and says whether a search ran in between and what it found. A search runs after F and an
// Enter that ends its prompt, after C, and when the document or the image's stored values start one
// ("~/{text}", a stored search), which shows as a new search text in the record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/services.h"
#include "frontend/common/palette.h"
#include "image/reader.h"

namespace lectern::common {

// The text a search looks for, folded as the viewer folds it (a to z in capitals), and the view.
struct SearchState {
    std::string foldedText;
    int topLine = 0;

    bool operator==(const SearchState& other) const {
        return foldedText == other.foldedText && topLine == other.topLine;
    }
};

// The search state the record in a program's segment holds.
SearchState searchStateOf(const uint8_t* segment);

// The text a reader typed, folded as the viewer folds a search text.
std::string foldedText(const std::string& text);

// The document's text lines, without their CR LF.
std::vector<std::string> documentLines(const ImageFile& image);
std::vector<std::string> documentLines(const std::vector<uint8_t>& text);

// Whether a line holds a folded text, compared as the viewer compares.
bool lineHolds(const std::string& line, const std::string& foldedText);

// The cells of the window's first row (as indexes of screen cells) where the text shows, every
// occurrence of it, compared as the viewer compares; none for an empty text.
std::vector<int> cellsShowing(const uint8_t* videoCells, const std::string& foldedText);

struct SearchOutcome {
    bool found = false;
    std::vector<int> markedCells;  // screen cells, row * 80 + column
};

constexpr char notFoundNotice[] = "Not found";

// How a face draws the mark, the same in each: a marked cell in reverse video (its style with
// reverse switched, so that the colours swap), and a notice over the whole prompt row, left-aligned
// in the attribute of the row's first cell. The notice goes into a copy of the screen's cells
// (character and attribute bytes, 80 by 25).
CellStyle markedStyleOf(CellStyle style);
void putPromptNotice(uint8_t* screenCells, const std::string& notice);

class SearchWatch {
public:
    // The image shown: its document's lines, and the search text it starts with.
    explicit SearchWatch(const ImageFile& image);
    // The same from the record as stored and the document's bytes, where no ImageFile is read (the
    // web page's engine, whose image its writer has checked).
    SearchWatch(const ImageData& record, const std::vector<uint8_t>& document);

    // The viewer took a key while it waited for a command, and a key anywhere else.
    void commandKeyTaken(Keystroke key);
    void keyTaken(Keystroke key);

    // The face searched itself and moved the view to a line that holds the text: it is marked at
    // the next wait.
    void faceFound(const std::string& foldedText) { faceFound_ = foldedText; }

    // The viewer waits for a command key: what the search that ran since the last wait found, or
    // none when none ran.
    std::optional<SearchOutcome> commandAwaited(const uint8_t* segment, const uint8_t* videoCells);

private:
    bool lineHolds(int line, const std::string& foldedText) const;
    std::optional<std::string> faceFound_;

    std::vector<std::string> lines_;
    std::string lastText_;
    std::optional<uint8_t> lastCommandScanCode_;
    std::optional<Keystroke> lastKey_;
};

}  // namespace lectern::common
