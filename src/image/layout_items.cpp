// The record's items in their order, made from image/record_items.h and checked at compile time to
// cover the record without gaps.

#include "image/layout_items.h"

namespace lectern {
namespace {

#define LECTERN_ITEM(member, name, role) \
    LayoutItem{name, LECTERN_IMAGE_OFFSET(member), sizeof(ImageData::member), ItemRole::role},
#define LECTERN_FLAG(member)                                                                                \
    LayoutItem{#member, static_cast<uint16_t>(LECTERN_IMAGE_OFFSET(flags) + offsetof(ViewerFlags, member)), \
               sizeof(ViewerFlags::member), ItemRole::variable},

constexpr std::array<LayoutItem, recordItemCount> recordItemTable = {{LECTERN_RECORD_ITEMS(LECTERN_ITEM)}};
constexpr std::array<LayoutItem, viewerFlagItemCount> viewerFlagItemTable = {{LECTERN_VIEWER_FLAGS(LECTERN_FLAG)}};

#undef LECTERN_ITEM
#undef LECTERN_FLAG

// Each item starts where the one before it ends, from the first offset to the last end.
template <size_t Count>
constexpr bool coversWithoutGaps(const std::array<LayoutItem, Count>& items, uint16_t start, uint16_t end) {
    uint16_t next = start;
    for (const LayoutItem& item : items) {
        if (item.size == 0)
            return false;
        if (item.offset != next)
            return false;
        next = static_cast<uint16_t>(item.offset + item.size);
    }
    return next == end;
}

}  // namespace

static_assert(coversWithoutGaps(recordItemTable, imageDataOffset, imageDataEnd),
              "the record's items must cover it in order");
static_assert(coversWithoutGaps(viewerFlagItemTable, LECTERN_IMAGE_OFFSET(flags),
                                LECTERN_IMAGE_OFFSET(flags) + sizeof(ViewerFlags)),
              "the ViewerFlags items must cover it in order");

const std::array<LayoutItem, recordItemCount> recordItems = recordItemTable;
const std::array<LayoutItem, viewerFlagItemCount> viewerFlagItems = viewerFlagItemTable;

}  // namespace lectern
