// The cycle check of redirections: a checkpoint moved forward at doubling intervals.

#include "shared/redirections.h"

#include "image/segment.h"

namespace lectern {
namespace {

// checkpointStage holds the checkpoint's stage (goOn before the first checkpoint), with takenUp set
// once a stopped chain has been taken up again; all its other bits are set once the chain has come
// back to its checkpoint. No stage reaches either.
constexpr uint8_t takenUp = 0x80;
constexpr uint8_t stoppedChain = 0x7F;

// The state is compared and copied as two double words and the stage: topLine with columnOffset,
// and pendingMotion to pendingBookmark.
uint32_t recordDword(const void* first) {
    uint32_t value;
    __builtin_memcpy(&value, first, sizeof value);
    return value;
}

uint32_t viewNow() { return recordDword(&image().topLine); }
uint32_t requestsNow() { return recordDword(&flags().pendingMotion); }

}  // namespace

bool mayRedirect(Stage stage) {
    ImageData& data = image();
    uint8_t checkpoint = data.checkpointStage;
    if (checkpoint == stoppedChain && stage == Stage::cycleDispatch) {
        // A jump request that the stopped pass left pending: the chain is taken up with a new check.
        data.redirectionsSinceWait = 0;
        checkpoint = takenUp;
    }
    if ((checkpoint & stoppedChain) == stoppedChain)
        return false;
    uint8_t stageInRound = static_cast<uint8_t>(static_cast<uint8_t>(stage) | (checkpoint & takenUp));
    if (data.checkpointView == viewNow() && data.checkpointRequests == requestsNow() && checkpoint == stageInRound) {
        data.checkpointStage = static_cast<uint8_t>(checkpoint | stoppedChain);
        return false;
    }
    uint16_t count = ++data.redirectionsSinceWait;
    // At a power of two (and at the count's wrap to 0) the checkpoint moves on to this state.
    if ((count & static_cast<uint16_t>(count - 1)) == 0) {
        data.checkpointView = viewNow();
        data.checkpointRequests = requestsNow();
        data.checkpointStage = stageInRound;
    }
    return true;
}

void beginChain() {
    image().redirectionsSinceWait = 0;
    image().checkpointStage = static_cast<uint8_t>(Stage::goOn);  // no redirection is made to goOn
}

void beginChainWith(Stage stage) {
    beginChain();
    mayRedirect(stage);
}

}  // namespace lectern
