#pragma once
// Runs an image's viewer on the emulated PC with a list of keystrokes and keeps the screen it
// leaves once they are spent: the native core for the fixed part this build embeds, the image's
// own x86 code otherwise. Nothing of the host is reached: files the viewer writes stay in the
// emulated PC's drive in memory, and commands in the document are not run. Code that is not this
// lectern's may loop for good: it is stopped after `timeLimit` of running as well as after its
// instruction budget.

#include <chrono>
#include <vector>

#include "base/result.h"
#include "console/services.h"
#include "frontend/snapshot/captured_screen.h"
#include "image/reader.h"

namespace lectern::snapshot {

constexpr std::chrono::seconds defaultTimeLimit{5};

Result<CapturedScreen> captureScreen(const ImageFile& image, const std::vector<Keystroke>& keys,
                                     common::Display display, std::chrono::milliseconds timeLimit = defaultTimeLimit);

}  // namespace lectern::snapshot
