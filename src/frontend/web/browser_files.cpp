// The browser's files.

#include "frontend/web/browser_files.h"

#include "frontend/common/glyphs.h"
#include "frontend/web/page_calls.h"

namespace lectern::web {
namespace {

// What was sent to the printer as text for the browser: each byte as its glyph, CR LF as a line end.
std::string printedText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t at = 0; at < bytes.size(); ++at) {
        // Only a CR directly before an LF is dropped: "A\r\nB" gives "A\nB", while a lone CR, or
        // one as the last byte, is drawn as its glyph.
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            continue;
        text += bytes[at] == '\n' ? std::string("\n") : common::utf8Of(common::glyphOf(bytes[at]));
    }
    return text;
}

}  // namespace

std::string BrowserFiles::downloadName(const std::string& dosName) {
    if (!pc::canonicalDosName(dosName))
        return std::string();
    // The colon counts as a separator too, so both "C:\DOCS\A.TXT" and "C:A.TXT" give "A.TXT".
    size_t separator = dosName.find_last_of("\\/:");
    return separator == std::string::npos ? dosName : dosName.substr(separator + 1);
}

pc::DosResult BrowserFiles::create(const std::string& name) {
    OpenFile file;
    // A device name leaves downloadName empty, which is how close tells a printer job from a
    // download; a refused file name must therefore fail here and never be stored.
    if (!pc::deviceNamed(name)) {
        file.downloadName = downloadName(name);
        if (file.downloadName.empty())
            return pc::DosResult::failure(pc::DosError::pathNotFound);
    }
    // The lowest free handle is taken, from 5 to 19, so at most 15 files are open at once.
    for (uint16_t handle = firstHandle; handle < handleLimit; ++handle) {
        if (open_.count(handle) == 0) {
            open_.emplace(handle, std::move(file));
            return pc::DosResult::success(handle);
        }
    }
    return pc::DosResult::failure(pc::DosError::tooManyOpenFiles);
}

pc::DosResult BrowserFiles::write(uint16_t handle, const std::vector<uint8_t>& bytes) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return pc::DosResult::failure(pc::DosError::invalidHandle);
    std::vector<uint8_t>& written = found->second.bytes;
    // Bytes only collect in memory, each write after the last; the page gets nothing until close.
    written.insert(written.end(), bytes.begin(), bytes.end());
    return pc::DosResult::success(static_cast<uint16_t>(bytes.size()));
}

pc::DosResult BrowserFiles::close(uint16_t handle) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return pc::DosResult::failure(pc::DosError::invalidHandle);
    const OpenFile& file = found->second;
    if (file.downloadName.empty())
        printText(printedText(file.bytes));
    else
        offerDownload(file.downloadName.c_str(), file.bytes.data(), file.bytes.size());
    // Erased last, since file refers into this entry; the handle is then free for the next create.
    open_.erase(found);
    return pc::DosResult::success();
}

}  // namespace lectern::web
