#pragma once
// The cycle check that keeps commands and requests from redirecting the viewer forever (which
// redirections it watches, and why, is told with the commands in render/commands.cpp).
//
// A chain is the run of redirections made since the viewer last waited for a key or a tick. Each
// one is taken in the state that decides everything after it: the view (topLine, columnOffset),
// the stage the cycle is handed, and the requests still pending (pendingMotion, pendingBookmark;
// quitRequested and textHidden, which lie between them, are compared too: they follow from what
// the chain draws, so a chain that repeats repeats them as well, one round later at the latest).
// A chain that comes back to a state it was in would repeat forever; one that never does ends by
// itself, however long it is. To tell them apart without a table of past states, the state at the
// 1st, 2nd, 4th, 8th, ... redirection becomes the checkpoint, and every redirection is compared
// with it first (Brent's method). A repeat of L redirections after a lead-in of M is found by the
// redirection 2 * max(M, L) + L + 1 at the latest, for every L under 32,768.
//
// From the repeat on, every redirection is refused until the viewer waits again: refusing only the
// one that closed the circle would leave the rest of the circle to run round another way.
//
// A jump request (a bookmark, "~/Z") that the pass which stopped leaves for cycleDispatch was not
// part of what repeated: the chain is taken up again for it, once, with a new check, so that the
// jump is made. Should that second round come back to a state it was in as well, the jump is part
// of the circle, and everything is refused until the wait. Every chain still ends, within two
// rounds of the bound above.

#include <stdint.h>

#include "shared/stage.h"

namespace lectern {

// Whether the redirection to `stage`, from the state the viewer is in now, may be made; it is
// counted when it may. False once the chain has come back to its checkpoint, except that the first
// stop is lifted for cycleDispatch (the jump requests).
bool mayRedirect(Stage stage);

// A new chain begins: the viewer has waited for a key or a tick (or, for the stored search request,
// the chain can never come back to a state from before it).
void beginChain();

// A new chain begins with the redirection to `stage`, which is made: the wait came in the middle of
// the command that makes it (the key read after a DOS command).
void beginChainWith(Stage stage);

}  // namespace lectern
