// Downward includes and the record are fine.
#include "image/segment.h"
#include "render/renderer.h"
#include "shared/stage.h"
