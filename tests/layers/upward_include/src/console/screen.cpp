// A console file that reaches into a platform: the layer check must refuse it.
#include "platform/pc/machine.h"
