#pragma once
// Between the native core's services and the native runner: the machine the services act on while
// a run is under way, and the signal that unwinds the core when the machine ends the run.

#include "platform/pc/machine.h"

namespace lectern::pc::native {

// Thrown by a service once the machine has ended the run (an exit, a spent key script, a fault), and
// caught only by runNative. The core's own code never throws or catches.
struct RunStopped {};

// The machine of the run under way, or nullptr between runs.
Machine* activeMachine();
void setActiveMachine(Machine* machine);

}  // namespace lectern::pc::native
