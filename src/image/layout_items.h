#pragma once
// Every item of the fixed part's data as a table: its name, offset, size and what kind of item it
// is. The reader compares the items that every Lectern image stores alike, and `lectern info
// --layout` lists them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/layout.h"
#include "image/record_items.h"

namespace lectern {

enum class ItemRole : uint8_t {
    text,          // a message or prompt, the same in every Lectern image
    scanCodes,     // the ScanCodeTable, the same in every Lectern image
    handlerTable,  // the KeyHandlerTable: code offsets, the same only for the same viewer code
    variable,      // a variable, buffer or field; its stored value is a start value
    document,      // a word that describes the document part
};

struct LayoutItem {
    const char* name;
    uint16_t offset;
    uint16_t size;
    ItemRole role;
};

#define LECTERN_COUNT_ITEM(...) +1
constexpr size_t recordItemCount = 0 LECTERN_RECORD_ITEMS(LECTERN_COUNT_ITEM);
constexpr size_t viewerFlagItemCount = 0 LECTERN_VIEWER_FLAGS(LECTERN_COUNT_ITEM);
#undef LECTERN_COUNT_ITEM

extern const std::array<LayoutItem, recordItemCount> recordItems;
extern const std::array<LayoutItem, viewerFlagItemCount> viewerFlagItems;

}  // namespace lectern
