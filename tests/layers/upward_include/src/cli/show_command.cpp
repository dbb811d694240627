// cli may reach the terminal through the show session, and through nothing else of it.
#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/show_session.h"
