// The viewer's machine.

#include "frontend/common/viewer_machine.h"

#include <limits>
#include <string>
#include <vector>

namespace lectern::common {
namespace {

// The environment a DOS program finds: the command interpreter the viewer hands commands to.
const std::vector<std::string> dosEnvironment = {pc::defaultInterpreter};

}  // namespace

Result<std::unique_ptr<pc::Machine>> openViewerMachine(Display display, ServiceCalls calls) {
    auto machine = std::make_unique<pc::Machine>();
    machine->setTraceMode(pc::TraceMode::off);
    // A face shows the program and reads no copy of what it printed or ran.
    machine->setRecordsKept(false);
    if (calls == ServiceCalls::unlimited)
        machine->setServiceCallLimit(std::numeric_limits<uint64_t>::max());
    if (display == Display::monochrome)
        machine->setVideoMode(pc::monochromeTextMode);
    TRY(machine->setEnvironment(dosEnvironment));
    return machine;
}

}  // namespace lectern::common
