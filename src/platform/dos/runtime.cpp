// The four routines that g++ may call on its own in freestanding code.

#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    auto* from = static_cast<const uint8_t*>(source);
    while (count--)
        *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    auto* from = static_cast<const uint8_t*>(source);
    // Overlapping ranges need the right direction. Moving 3 bytes from offset 0 to offset 1 goes
    // downwards, writing offsets 3, 2, 1, so each source byte is read before it is overwritten.
    if (to < from) {
        while (count--)
            *to++ = *from++;
    } else {
        // The test lowers count first, so the indexes run from count - 1 to 0.
        while (count--)
            to[count] = from[count];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    while (count--)
        *to++ = static_cast<uint8_t>(value);
    return destination;
}

int memcmp(const void* left, const void* right, size_t count) {
    auto* a = static_cast<const uint8_t*>(left);
    auto* b = static_cast<const uint8_t*>(right);
    for (; count; --count, ++a, ++b) {
        // The bytes are compared unsigned, so 80h ranks above 7Fh.
        if (*a != *b)
            return *a - *b;
    }
    return 0;
}
}
