// DOS names, printer devices and the in-memory file system.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "base/table_of.h"
#include "platform/pc/file_system.h"

namespace lectern::pc {
namespace {

constexpr size_t baseNameLength = 8;
constexpr size_t extensionLength = 3;
// The dot stands only between the base and the extension.
constexpr char forbiddenNameCharacters[] = "\"*+,./:;<=>?[\\]|";

// Maps an upper-case name to the device that collects its output, so PRN and LPT1 share one
// stream.
struct DeviceName {
    const char* name;
    const char* device;
};
constexpr auto deviceNames = tableOf<DeviceName>({
    {"LPT1", "LPT1"},
    {"LPT2", "LPT2"},
    {"LPT3", "LPT3"},
    {"PRN", "LPT1"},
});

std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& character : result)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return result;
}

// One part of a path as DOS stores it in a directory: BASE.EXT, each cut to its length.
std::optional<std::string> canonicalPart(std::string_view part) {
    // Splitting at the first dot leaves any second dot in the extension, where it is refused:
    // "A.B.C" fails, while "README." passes and becomes README.
    size_t dot = part.find('.');
    std::string_view base = part.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : part.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string_view::npos)
        return std::nullopt;
    // The whole part is checked before it is cut, so a forbidden character beyond the eighth still
    // refuses the name.
    if (!std::all_of(base.begin(), base.end(), isDosNameCharacter) ||
        !std::all_of(extension.begin(), extension.end(), isDosNameCharacter))
        return std::nullopt;
    // "longfilename.text" becomes LONGFILE.TEX, so different long names can reach the same file.
    std::string result = upperCase(base.substr(0, baseNameLength));
    if (!extension.empty())
        result += "." + upperCase(extension.substr(0, extensionLength));
    return result;
}

// "DOCS\A.TXT" gives DOCS; a name without a separator gives an empty string, which directoryExists
// takes as the root.
std::string parentOf(const std::string& canonicalName) {
    size_t separator = canonicalName.rfind('\\');
    return separator == std::string::npos ? std::string{} : canonicalName.substr(0, separator);
}

}  // namespace

// Works on the text alone and starts every path at the root, with or without a leading separator:
// "c:/docs/../Readme.text" loses its drive, pushes DOCS, drops it again at ".." and ends as
// README.TEX. Whether the directories exist is left to directoryExists.
std::optional<std::string> canonicalDosName(const std::string& name) {
    std::string path = name;
    if (path.size() >= 2 && path[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(path[0])) != 'C')
            return std::nullopt;
        path.erase(0, 2);
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    // A bare drive or a trailing separator names no file. This also makes front() below valid.
    if (path.empty() || path.back() == '\\')
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = path.front() == '\\' ? 1 : 0;
    while (start <= path.size()) {
        // For the last part find gives npos, which min turns into the path's length; start then
        // lands one past it and ends the loop.
        size_t end = std::min(path.find('\\', start), path.size());
        std::string_view part(path.data() + start, end - start);
        // Two separators in a row refuse the path instead of being merged.
        if (part.empty())
            return std::nullopt;
        if (part == "..") {
            // A path may not climb above the root.
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (part != ".") {
            std::optional<std::string> canonical = canonicalPart(part);
            if (!canonical)
                return std::nullopt;
            parts.push_back(*canonical);
        }
        start = end + 1;
    }
    // "DOCS\.." is well formed but leaves only the root, which is no file.
    if (parts.empty())
        return std::nullopt;
    std::string result = parts.front();
    for (size_t index = 1; index < parts.size(); ++index)
        result += "\\" + parts[index];
    return result;
}

bool isDosNameCharacter(char character) {
    auto byte = static_cast<unsigned char>(character);
    // The unsigned byte lets characters from 0x80 up pass. The first test also rules out NUL,
    // which strchr would find as the end of the list.
    return byte > 0x20 && byte != 0x7F && std::strchr(forbiddenNameCharacters, character) == nullptr;
}

// Directory and extension are ignored, so "C:\OUT\prn.txt" gives LPT1 whether or not OUT exists.
std::optional<std::string> deviceNamed(const std::string& name) {
    std::string_view last(name);
    size_t separator = last.find_last_of("\\/:");
    // A colon right at the end belongs to the device name ("LPT1:").
    if (!last.empty() && last.back() == ':') {
        last.remove_suffix(1);
        // The first search found the trailing colon itself, so it is repeated without it.
        separator = last.find_last_of("\\/:");
    }
    if (separator != std::string_view::npos)
        last.remove_prefix(separator + 1);
    std::string base = upperCase(last.substr(0, last.find('.')));
    for (const DeviceName& device : deviceNames) {
        if (base == device.name)
            return device.device;
    }
    return std::nullopt;
}

// Stricter than canonicalDosName: nothing is cut to length, a trailing dot is refused, and paths
// fail because separators and colons are forbidden characters.
bool isPlainDosName(const std::string& name) {
    size_t dot = name.find('.');
    std::string_view base = std::string_view(name).substr(0, dot);
    std::string_view extension = dot == std::string::npos ? std::string_view{} : std::string_view(name).substr(dot + 1);
    if (base.empty() || base.size() > baseNameLength || extension.size() > extensionLength)
        return false;
    if (dot != std::string::npos && extension.empty())
        return false;
    return std::all_of(base.begin(), base.end(), isDosNameCharacter) &&
           std::all_of(extension.begin(), extension.end(), isDosNameCharacter) &&
           extension.find('.') == std::string_view::npos;
}

// Compares the text before the first dot, so "con.txt" counts; unlike deviceNamed it strips no
// path and no trailing colon.
bool namesDosDevice(const std::string& name) {
    static constexpr auto devices = tableOf<const char*>(
        {"CON", "AUX", "NUL", "PRN", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"});
    std::string base = upperCase(std::string_view(name).substr(0, name.find('.')));
    return std::any_of(devices.begin(), devices.end(), [&base](const char* device) { return base == device; });
}

// Tests the directory that would hold the name, not the name itself.
bool VirtualFileSystem::directoryExists(const std::string& canonicalName) const {
    std::string parent = parentOf(canonicalName);
    return parent.empty() || directories.count(parent) != 0;
}

DosResult VirtualFileSystem::allocate(OpenFile file) {
    // The lowest free handle is taken, so a closed one is used again before higher ones.
    for (uint16_t handle = firstHandle; handle < handleLimit; ++handle) {
        if (open_.count(handle) == 0) {
            open_.emplace(handle, std::move(file));
            return DosResult::success(handle);
        }
    }
    return DosResult::failure(DosError::tooManyOpenFiles);
}

DosResult VirtualFileSystem::openHandle(const std::string& name, bool creating) {
    // Devices come before path parsing, since canonicalDosName would refuse the colon in "LPT1:".
    if (std::optional<std::string> device = deviceNamed(name))
        return allocate(OpenFile{*device, true, 0});
    std::optional<std::string> canonical = canonicalDosName(name);
    if (!canonical)
        return DosResult::failure(creating ? DosError::pathNotFound : DosError::fileNotFound);
    if (!directoryExists(*canonical))
        return DosResult::failure(DosError::pathNotFound);
    auto listed = [&canonical](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), *canonical) != names.end();
    };
    // A refused name fails both ways, a read-only one only when creating; neither has to be
    // present in files.
    if (directories.count(*canonical) != 0 || listed(refused) || (creating && listed(readOnly)))
        return DosResult::failure(DosError::accessDenied);
    if (!creating && files.count(*canonical) == 0)
        return DosResult::failure(DosError::fileNotFound);
    // The limit counts new names only, so creating over an existing file still works when the
    // table is full.
    if (creating && files.count(*canonical) == 0 && files.size() >= limits_.files)
        return DosResult::failure(DosError::accessDenied);
    // The handle is taken last, so a refused request uses none up.
    DosResult result = allocate(OpenFile{*canonical, false, 0});
    // Only a create that got its handle empties the file.
    if (result.ok() && creating)
        files[*canonical].clear();
    return result;
}

DosResult VirtualFileSystem::create(const std::string& name) { return openHandle(name, true); }
DosResult VirtualFileSystem::open(const std::string& name) { return openHandle(name, false); }

DosResult VirtualFileSystem::write(uint16_t handle, const std::vector<uint8_t>& bytes) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return DosResult::failure(DosError::invalidHandle);
    OpenFile& openFile = found->second;
    if (openFile.device) {
        std::vector<uint8_t>& output = devices[openFile.name];
        size_t fits = room(bytes.size());
        output.insert(output.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fits));
        // A short count is still a success; the program sees a full disk by comparing it with what
        // it asked for.
        return DosResult::success(static_cast<uint16_t>(fits));
    }
    std::vector<uint8_t>& contents = files[openFile.name];
    // As in DOS, a write of no bytes sets the file's length to the current position.
    if (bytes.empty()) {
        // Cuts off what lies past the position, or pads with zeros if another handle's create has
        // emptied the file meanwhile.
        contents.resize(openFile.position);
        return DosResult::success(0);
    }
    // Bytes written over the file's own count nothing more; only those past its end take room.
    size_t overwritten =
        contents.size() > openFile.position ? std::min(bytes.size(), contents.size() - openFile.position) : 0;
    // With 10 bytes in the file, position 6 and 8 to write, 4 overwrite and 4 need room; if only 3
    // are free, 7 are written and the file grows to 13.
    size_t count = overwritten + room(bytes.size() - overwritten);
    // The file must grow before the copy, which writes only into existing elements.
    if (contents.size() < openFile.position + count)
        contents.resize(openFile.position + count);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count),
              contents.begin() + static_cast<std::ptrdiff_t>(openFile.position));
    openFile.position += count;
    return DosResult::success(static_cast<uint16_t>(count));
}

// Summed afresh on each call, so there is no running total to keep in step; device output counts
// against the same limit as files.
size_t VirtualFileSystem::bytesHeld() const {
    size_t held = 0;
    for (const auto& file : files)
        held += file.second.size();
    for (const auto& device : devices)
        held += device.second.size();
    return held;
}

size_t VirtualFileSystem::room(size_t wanted) const {
    size_t held = bytesHeld();
    // Testing for a reached limit first keeps the unsigned subtraction from wrapping round.
    return held >= limits_.bytes ? 0 : std::min(wanted, limits_.bytes - held);
}

DosResult VirtualFileSystem::close(uint16_t handle) {
    // Only the handle goes; the contents stay in files or devices. Closing the same handle twice
    // fails the second time.
    if (open_.erase(handle) == 0)
        return DosResult::failure(DosError::invalidHandle);
    return DosResult::success();
}

}  // namespace lectern::pc
