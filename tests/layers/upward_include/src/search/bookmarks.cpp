// A search file that reaches up into the cycle: the layer check must refuse it.
#include "core/cycle.h"
