// The cycle check of redirections: a checkpoint moved forward at doubling intervals.

#include "shared/redirections.h"

#include "image/segment.h"

namespace lectern {
namespace {

constexpr uint8_t stoppedChain = 0xFF;  // in checkpointStage: the chain has come back to its checkpoint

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
    if (data.checkpointStage == stoppedChain)
        return false;
    if (data.checkpointView == viewNow() && data.checkpointRequests == requestsNow() &&
        data.checkpointStage == static_cast<uint8_t>(stage)) {
        data.checkpointStage = stoppedChain;
        return false;
    }
    uint16_t count = ++data.redirectionsSinceWait;
    // At a power of two (and at the count's wrap to 0) the checkpoint moves on to this state.
    if ((count & static_cast<uint16_t>(count - 1)) == 0) {
        data.checkpointView = viewNow();
        data.checkpointRequests = requestsNow();
        data.checkpointStage = static_cast<uint8_t>(stage);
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
