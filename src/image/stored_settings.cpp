// Writing the stored settings into the record, each at its item.

#include "image/stored_settings.h"

#include <cstring>

namespace lectern {
namespace {

// A std::string can carry a NUL anywhere in it. In a stored field the text ends at the first NUL,
// so whatever followed it would be lost without a message.
bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// The text goes into the field's positions; the positions after it hold NUL, so the text ends there.
template <uint8_t Capacity>
Result<Nothing> storeFieldText(const std::string& text, const char* what, InputField<Capacity>& field) {
    if (text.empty())
        return Error{std::string(what) + " is empty"};
    if (holdsNul(text))
        return Error{std::string(what) + " holds a NUL byte"};
    if (text.size() > Capacity)
        return Error{std::string(what) + " is " + std::to_string(text.size()) +
                     " characters long; its field holds at most " + std::to_string(Capacity)};
    // Clearing the whole field first keeps the tail of a longer earlier text from showing behind a
    // shorter new one.
    std::memset(field.text, 0, sizeof field.text);
    std::memcpy(field.text, text.data(), text.size());
    // A text of exactly Capacity characters is accepted, so the end mark is set separately and
    // does not rely on the cleared positions.
    field.terminator = 0;
    return Nothing{};
}

// Unlike storeFieldText, this accepts an empty text, which leaves the key list all blanks. Only
// the first footerKeyListWidth bytes of footerText are written; what follows them stays as stored.
Result<Nothing> storeFooterKeyList(const std::string& keyList, ImageData& record) {
    if (holdsNul(keyList))
        return Error{"the footer text holds a NUL byte"};
    if (keyList.size() > footerKeyListWidth)
        return Error{"the footer text is " + std::to_string(keyList.size()) + " characters long; at most " +
                     std::to_string(footerKeyListWidth) + " fit before Row and Col"};
    // Blanks fill the rest of the key list, so no part of the stored one shows through.
    std::memset(record.footerText, ' ', footerKeyListWidth);
    std::memcpy(record.footerText, keyList.data(), keyList.size());
    return Nothing{};
}

}  // namespace

// The settings go straight into the record one after another, and the first bad one ends the work.
// The earlier ones are already written by then, so a record is complete only when the result is a
// success.
Result<Nothing> applyStoredSettings(const StoredSettings& settings, ImageData& record) {
    if (settings.textAttribute)
        record.textAttribute = *settings.textAttribute;
    record.codePage = factsOf(settings.codePage).storedByte;
    // The switches only ever set their item to 1; false leaves the stored value alone.
    if (settings.directVideo)
        record.flags.directVideo = 1;
    if (settings.keysRestricted)
        record.flags.keysRestricted = 1;
    if (settings.autoScroll == AutoScroll::forward)
        record.flags.pendingMotion = motionForward;
    if (settings.autoScroll == AutoScroll::backward)
        record.flags.pendingMotion = motionBackward;
    if (settings.bookmark) {
        char digit = *settings.bookmark;
        if (digit < '0' || digit > '9')
            return Error{"the bookmark must be a digit 0 to 9"};
        // The flag takes the character itself, not its value: '3' is stored as 33h.
        record.flags.pendingBookmark = static_cast<uint8_t>(digit);
    }
    if (settings.searchText) {
        Result<Nothing> stored = storeFieldText(*settings.searchText, "the search text", record.searchField);
        if (!stored)
            return stored;
        // The request is raised only once its text is in the field, so a refused text raises none.
        record.flags.pendingSearch = 1;
    }
    if (settings.columnOffset) {
        int16_t column = *settings.columnOffset;
        if (column < 0 || column > widestColumnOffset)
            return Error{"the column offset must be 0 to " + std::to_string(widestColumnOffset)};
        record.columnOffset = column;
    }
    if (settings.saveAsName) {
        Result<Nothing> stored = storeFieldText(*settings.saveAsName, "the file name to save as", record.fileNameField);
        if (!stored)
            return stored;
    }
    if (settings.footerKeyList) {
        Result<Nothing> stored = storeFooterKeyList(*settings.footerKeyList, record);
        if (!stored)
            return stored;
    }
    if (settings.insertMode)
        record.insertMode = 1;
    return Nothing{};
}

}  // namespace lectern
