#pragma once
// Files and devices as DOS's handle functions see them. Tests use the in-memory VirtualFileSystem;
// the terminal front end supplies one over the host's files. Handles 0 to 4 are DOS's standard
// devices and are never handed out here.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lectern::pc {

// DOS error codes, as INT 21h returns them in AX with the carry flag set.
enum class DosError : uint16_t {
    none = 0,
    fileNotFound = 2,
    pathNotFound = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidHandle = 6,
    insufficientMemory = 8,
    invalidMemoryBlock = 9,
};

// The outcome of a DOS function: a value (a handle, a byte count) or an error.
struct DosResult {
    DosError error = DosError::none;
    uint16_t value = 0;

    bool ok() const { return error == DosError::none; }
    static DosResult success(uint16_t value = 0) { return DosResult{DosError::none, value}; }
    static DosResult failure(DosError error) { return DosResult{error, 0}; }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // INT 21h 3Ch with attributes 0: creates the file or empties an existing one; a device name opens
    // the device.
    virtual DosResult create(const std::string& name) = 0;
    // INT 21h 3Dh with access mode 02h: opens for reading and writing, positioned at the start.
    virtual DosResult open(const std::string& name) = 0;
    // INT 21h 40h: writes at the handle's position; the value is the number of bytes written.
    virtual DosResult write(uint16_t handle, const std::vector<uint8_t>& bytes) = 0;
    // INT 21h 3Eh.
    virtual DosResult close(uint16_t handle) = 0;
};

// A DOS file name in the one form the virtual file system keys by: drive C: and a leading backslash
// dropped, "/" taken as "\", "." and ".." resolved, each part in upper case and cut to eight plus
// three characters as DOS cuts it. Empty when DOS would refuse the name (empty, another drive,
// characters DOS does not allow in names, two dots in a part, above the root).
std::optional<std::string> canonicalDosName(const std::string& name);

// The printer device a name opens, whatever directory or extension it is given with ("C:\LPT1.TXT"
// too), by the device's own name: "LPT1" to "LPT3"; PRN is another name of LPT1.
std::optional<std::string> deviceNamed(const std::string& name);

// Whether DOS allows the character in the base or the extension of a file name: any byte above the
// blank but DEL and " * + , . / : ; < = > ? [ \ ] |. The one set of rules for DOS names, on the
// emulated PC and in the CLI.
bool isDosNameCharacter(char character);

// Whether a name is a plain DOS file name as it stands: one to eight characters DOS allows in names,
// then optionally a dot and one to three more; no drive, no directory, no "." or "..", nothing cut.
bool isPlainDosName(const std::string& name);

// Whether DOS takes the name for one of its devices (CON, AUX, NUL, PRN, CLOCK$, COM1 to COM4, LPT1
// to LPT3), whatever extension it is given with.
bool namesDosDevice(const std::string& name);

// How much a drive holds: files and bytes in all, what was sent to the printers counted with the
// files' bytes, since both are kept in memory until the run ends.
struct DriveLimits {
    size_t files = 64;
    size_t bytes = 4u << 20;
};

// An in-memory file system with printer devices; what is written stays for the test, or the face,
// to read. It holds no more than its limits: a create past the number of files is refused as DOS
// refuses one in a full directory, and a write past the bytes writes what fits and reports that
// count, as DOS does on a full disk. Every name below is canonical (as canonicalDosName gives it:
// "OUT.TXT", "DOCS\\OUT.TXT").
class VirtualFileSystem : public FileSystem {
public:
    explicit VirtualFileSystem(DriveLimits limits = {}) : limits_(limits) {}

    DosResult create(const std::string& name) override;
    DosResult open(const std::string& name) override;
    DosResult write(uint16_t handle, const std::vector<uint8_t>& bytes) override;
    DosResult close(uint16_t handle) override;

    size_t openHandleCount() const { return open_.size(); }
    // The bytes the files and the printers hold together.
    size_t bytesHeld() const;
    const DriveLimits& limits() const { return limits_; }

    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, std::vector<uint8_t>> devices;  // by device name: what was sent to it
    std::set<std::string> directories;                    // the root is always there
    std::vector<std::string> readOnly;  // names create refuses while open still works: written, never emptied
    std::vector<std::string> refused;   // names create and open both refuse (a locked file)

private:
    struct OpenFile {
        std::string name;  // canonical
        bool device = false;
        size_t position = 0;
    };
    // DOS gives each program 20 handles; 0 to 4 are taken by the standard devices.
    static constexpr uint16_t firstHandle = 5;
    static constexpr uint16_t handleLimit = 20;

    DosResult openHandle(const std::string& name, bool creating);
    DosResult allocate(OpenFile file);
    bool directoryExists(const std::string& canonicalName) const;

    // How many of `wanted` new bytes still fit.
    size_t room(size_t wanted) const;

    DriveLimits limits_;
    std::map<uint16_t, OpenFile> open_;
};

}  // namespace lectern::pc
