#pragma once
// The viewer's settings that an executable stores: the start values of record items that the user
// can choose when building (colour, output mode, key restriction, a request to act on after the
// first drawing, the first texts of the prompts, the footer's key list, the editing mode).

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "image/dos_code_page.h"
#include "image/layout.h"
#include "shared/viewer_facts.h"

namespace lectern {

enum class AutoScroll : uint8_t { off, forward, backward };

// Each item left empty keeps the fixed part's stored value.
struct StoredSettings {
    std::optional<uint8_t> textAttribute;
    bool directVideo = false;
    bool keysRestricted = false;
    AutoScroll autoScroll = AutoScroll::off;
    std::optional<char> bookmark;              // the digit '0' to '9' to jump to
    std::optional<std::string> searchText;     // searched for after the first drawing
    std::optional<int16_t> columnOffset;       // the first screen starts scrolled sideways
    std::optional<std::string> saveAsName;     // the first text of the write prompt's field
    std::optional<std::string> footerKeyList;  // replaces the footer's key list
    bool insertMode = false;
    DosCodePage codePage = DosCodePage::cp437;  // what the document's bytes are, for the faces
};

// Writes the settings into the record, or says which one cannot be stored.
Result<Nothing> applyStoredSettings(const StoredSettings& settings, ImageData& record);

}  // namespace lectern
