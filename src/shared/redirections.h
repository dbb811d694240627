#pragma once
// The bookkeeping of the two rules that keep commands from redirecting the viewer forever (their
// reasons are with the commands, in render/commands.cpp): every write of redirectionCount and
// topReturnLatch is made here.

#include <stdint.h>

#include "image/segment.h"

namespace lectern {

// How many redirections commands and requests may make before the viewer next waits for a key or a
// tick; beyond it they do nothing, so no document can keep the viewer drawing forever.
constexpr uint8_t redirectionLimit = 64;

inline bool mayRedirect() { return image().redirectionCount < redirectionLimit; }
// Always inlined: a call would cost more bytes than the increment.
[[gnu::always_inline]] inline void countRedirection() { ++image().redirectionCount; }

// The viewer has waited for a key or a tick: no drawing can run away from here.
inline void noteViewerWaited() { image().redirectionCount = 0; }

// A command key was read: a return to the top may be made again, and the count starts afresh.
inline void noteCommandKey() {
    noteViewerWaited();
    image().topReturnLatch = 0;
}

// The view goes to the top because a command (or a request) sent it there.
inline void noteReturnToTop() { image().topReturnLatch = 1; }
// Whether the view is still at the top that a command made.
inline bool viewAtCommandsTop() {
    return image().topReturnLatch && image().topLine == 0 && image().columnOffset == 0;
}

}  // namespace lectern
