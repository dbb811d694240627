// A freestanding header is fine; a library's container is not: the layer check must refuse it.
#include <stdint.h>
#include <vector>
