#pragma once
// The emulated PC a face runs an image's viewer on, set up as every face needs it: no trace, the
// display's text mode, and the environment that names the command interpreter. The face then gives
// the machine its keyboard, files and command policy. Built for the web page's engine too.

#include <memory>

#include "base/result.h"
#include "frontend/common/display.h"
#include "platform/pc/machine.h"

namespace lectern::common {

// Whether the machine ends a run that makes more service calls than it allows by default: a face
// with a reader at the keyboard lets the viewer run for as long as the reader reads.
enum class ServiceCalls : uint8_t { limited, unlimited };

Result<std::unique_ptr<pc::Machine>> openViewerMachine(Display display, ServiceCalls calls);

}  // namespace lectern::common
