// The reader's question on the prompt row.

#include "frontend/terminal/reader_question.h"

#include <algorithm>
#include <array>

namespace lectern::terminal {
namespace {

// Paints the question into the bottom row of video memory, waits for one key, and puts the saved
// row back before acting on the answer.
constexpr int promptRow = pc::screenRows - 1;
// A cell is a character byte followed by its attribute byte.
constexpr int rowBytes = pc::screenColumns * 2;
constexpr uint8_t escapeCharacter = 0x1B;

}  // namespace

bool ReaderQuestion::ask(const std::string& question) {
    uint8_t* row = machine_.videoMemory().data() + promptRow * rowBytes;
    std::array<uint8_t, rowBytes> saved{};
    std::copy_n(row, rowBytes, saved.begin());
    for (int column = 0; column < pc::screenColumns; ++column) {
        size_t index = static_cast<size_t>(column);
        // A short question is padded with blanks to cover the old row; a long one is cut at the
        // last column.
        row[column * 2] = index < question.size() ? static_cast<uint8_t>(question[index]) : pc::blankCharacter;
        row[column * 2 + 1] = questionAttribute;
    }
    std::optional<Keystroke> answer = input_.readHostKey(questionReadingTime);
    // Restored ahead of the Esc check, so the row is whole when the run ends.
    std::copy(saved.begin(), saved.end(), row);
    screen_.present(machine_, CursorUse::hidden);
    if (answer && answer->character == escapeCharacter)
        machine_.endByReader("Esc at the host's question");
    return answer && (answer->character == 'y' || answer->character == 'Y');
}

}  // namespace lectern::terminal
