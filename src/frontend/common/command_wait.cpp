// The command-key wait.

#include "frontend/common/command_wait.h"

#include "console/screen.h"

namespace lectern::common {

// drawFooter parks the real cursor first; direct output then moves only videoOffset, while BIOS
// output carries the cursor to the footer's last cell.
bool waitsForCommandKey(const pc::Machine& machine) {
    CursorPosition cursor = machine.cursor();
    bool parked = cursor.row == lastWindowRow && cursor.column == 0;
    bool afterTheFooter = cursor.row == footerRow && cursor.column == screenWidth - 1;
    return parked || afterTheFooter;
}

}  // namespace lectern::common
