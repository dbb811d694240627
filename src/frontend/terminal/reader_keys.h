#pragma once
// Keys the host adds for readers, beyond the PC's own: the help keys, the keys a pager's users
// reach for (with --less-keys), and the mouse wheel (with --mouse). The DOS viewer drops every one
// of these keys, so giving them a meaning takes none away. They act only while the viewer waits for
// a command key; in a prompt, and anywhere else the viewer reads keys, a key is what it was typed as.

#include <optional>

#include "console/services.h"
#include "frontend/common/command_wait.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

enum class LessKeys : bool { off, on };

struct ReaderKeySettings {
    LessKeys lessKeys = LessKeys::off;
    bool mouseWheel = false;
};

using common::waitsForCommandKey;

// ? and h.
bool isHelpKey(Keystroke keystroke);

// The PC key that a turn of the wheel sends, three times: Up or Down.
constexpr int wheelLines = 3;
Keystroke wheelKeystroke(bool towardsTheEnd);

}  // namespace lectern::terminal
