// The main cycle and its deferred actions. Every handler and every redirected drawing pass hands
// back the stage to continue at, so nothing that was abandoned is ever resumed.

#include "core/cycle.h"

#include "console/screen.h"
#include "console/services.h"
#include "core/auto_scroll.h"
#include "core/key_map.h"
#include "core/navigation.h"
#include "image/segment.h"
#include "render/renderer.h"
#include "search/text_search.h"
#include "shared/key_handlers.h"
#include "shared/redirections.h"
#include "shared/viewer_facts.h"

namespace lectern {
namespace {

Stage otherwise(Stage stage, Stage next) { return stage == Stage::goOn ? next : stage; }

Stage readAndRunCommandKey() {
    for (;;) {
        CommandKey key = readCommandKey();
        beginChain();
        if (key.slot != upSlot)
            flags().textHidden = 0;
        if (flags().keysRestricted && key.slot != functionKeySlot && key.slot != escapeSlot)
            continue;
        return runKeyHandler(key.slot, key.digit);
    }
}

// The requests that jump: a bookmark, the stored search and the go-to-top of "~/Z".
bool jumpRequested() {
    const ViewerFlags& state = flags();
    return state.pendingBookmark || state.pendingSearch || state.pendingMotion == motionGoToTop;
}

// A jump that would repeat the chain is dropped, as the commands' moves are (render/commands.cpp).
void dropJumpRequests() {
    ViewerFlags& state = flags();
    state.pendingBookmark = 0;
    state.pendingSearch = 0;
    if (state.pendingMotion == motionGoToTop)
        state.pendingMotion = motionNone;
}

// The requests left by embedded commands or stored in the image: quit, bookmark, search, motion.
Stage dispatch() {
    ViewerFlags& state = flags();
    if (state.quitRequested)
        return Stage::quit;
    if (jumpRequested() && !mayRedirect(Stage::cycleDispatch))
        dropJumpRequests();
    if (state.pendingBookmark) {
        uint8_t digit = state.pendingBookmark;
        state.pendingBookmark = 0;
        state.pendingMotion = motionNone;
        return jumpToBookmark(digit);
    }
    if (state.pendingSearch) {
        state.pendingSearch = 0;
        state.pendingMotion = motionNone;
        beginChain();  // only the stored image sets pendingSearch: no state from before comes back
        return searchFrom();
    }
    switch (state.pendingMotion) {
    case motionForward:
        return autoScroll(ScrollDirection::forward);
    case motionBackward:
        return autoScroll(ScrollDirection::backward);
    case motionGoToTop:
        state.pendingMotion = motionNone;
        return goToTop(0);
    default:
        return readAndRunCommandKey();
    }
}

}  // namespace

void runCycle(Stage stage) {
    for (;;) {
        switch (stage) {
        case Stage::cycleRestart:
            applyLeadingColour();
            stage = Stage::cycleRedraw;
            break;
        case Stage::cycleRedraw:
            clearWindow();
            stage = otherwise(drawWindow(), Stage::cycleRefresh);
            break;
        case Stage::cycleRefresh:
            refreshStatus();
            stage = Stage::cycleDispatch;
            break;
        case Stage::lineUpThenRedraw:
            stage = otherwise(lineUp(), Stage::cycleRedraw);
            break;
        case Stage::lineDownThenRedraw:
            stage = otherwise(lineDown(), Stage::cycleRedraw);
            break;
        case Stage::goToTopThenRestart:
            stage = goToTop(0);
            break;
        case Stage::quit:
            quitViewer();
        case Stage::goOn:
        case Stage::cycleDispatch:
            stage = dispatch();
            break;
        }
    }
}

void quitViewer() {
    scrollDown(ScrollRequest{0, quitRowAttribute, footerRow, 0, footerRow, screenWidth - 1});
    setCursor(lastWindowRow, 0);
    exitProgram(0);
}

extern "C" Stage quitViewerKey(uint8_t) { return Stage::quit; }

}  // namespace lectern
