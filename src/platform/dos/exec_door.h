#pragma once
// DOS EXEC through exec_door.S, which keeps SS and SP in the image across the call.

#include <stdint.h>

extern "C" void execDoor(uint16_t pathSegment, uint16_t pathOffset);
