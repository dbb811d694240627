// The web page taking glyphs from the terminal rather than the shared code: refused.
#include "frontend/common/palette.h"
#include "frontend/terminal/glyphs.h"
