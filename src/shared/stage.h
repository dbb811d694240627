#pragma once
// Where control goes next. Handlers, the renderer and the embedded commands return a Stage; every
// caller hands anything but goOn straight up, so an abandoned drawing pass leaves nothing behind.

#include <stdint.h>

namespace lectern {

enum class Stage : uint8_t {
    goOn,                // the line, command or step ended normally: carry on where you are
    cycleRestart,        // apply the leading colour, then redraw
    cycleRedraw,         // clear the window, draw the header and the window
    cycleRefresh,        // write Row and Col and draw the footer
    cycleDispatch,       // act on the requests, then read a command key
    lineUpThenRedraw,    // a command moved the view up: scroll one line once the pass has unwound
    lineDownThenRedraw,  // the same, down
    goToTopThenRestart,  // a command returned to the top: make the move once the pass has unwound
    quit,                // end the program through quitViewer
};

}  // namespace lectern
