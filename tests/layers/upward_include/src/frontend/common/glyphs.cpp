// Shared face code that reaches up into the terminal: the layer check must refuse it.
#include "frontend/terminal/terminal_screen.h"
