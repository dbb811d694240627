#pragma once
// Runs an image's viewer on the emulated PC with a list of keystrokes and keeps the screen it
// leaves once they are spent: the native core for the fixed part this build embeds, the image's
// own x86 code otherwise. Nothing of the host is reached: files the viewer writes stay in the
// emulated PC, and commands in the document are not run.

#include <vector>

#include "console/services.h"
#include "frontend/snapshot/captured_screen.h"
#include "image/reader.h"
#include "base/result.h"

namespace lectern::snapshot {

Result<CapturedScreen> captureScreen(const ImageFile& image, const std::vector<Keystroke>& keys,
                                     common::Display display);

}  // namespace lectern::snapshot
