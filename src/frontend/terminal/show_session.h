#pragma once
// Shows an executable in the terminal: the emulated PC with the terminal's keyboard, clock, files and
// command policy, running the viewer on the native core or, for an image whose fixed part is not the
// one this build embeds (or when asked), the image's own x86 code. The terminal is restored however
// the session ends.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "frontend/common/display.h"
#include "frontend/common/viewer_session.h"
#include "frontend/terminal/command_policy.h"
#include "frontend/terminal/foreign_drive.h"
#include "frontend/terminal/reader_keys.h"
#include "image/reader.h"

namespace lectern::terminal {

struct ShowSettings {
    common::Runner runner = common::Runner::native;
    common::Display display = common::Display::colour;
    CommandPolicy commands = CommandPolicy::refuse;
    ReaderKeySettings readerKeys;
    // Where code that is not this lectern's viewer writes, and whether it may print.
    ForeignDriveSettings foreignDrive;
};

// Runs the image until the program ends. A signal that ends the session is raised again once the
// terminal is restored, so the caller sees the process end as the signal would have ended it.
// fileOutcomes gets what became of each file or print job the program wrote (see HostFileSystem and
// ForeignDrive), however the session ends, and before such a signal is raised: the report handed to
// it is called with them once the terminal is the shell's again.
using FileOutcomeReport = std::function<void(const std::vector<std::string>& fileOutcomes)>;
Result<Nothing> showImage(const ImageFile& image, const ShowSettings& settings, const FileOutcomeReport& report);

}  // namespace lectern::terminal
