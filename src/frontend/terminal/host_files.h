#pragma once
// DOS files on the host: a name the program creates or opens is a host path as the reader typed it,
// relative to the current directory. The printer devices (LPT1, LPT2, LPT3 and PRN, with any
// directory or extension) print through the host's print command when there is one; without one
// they are refused as a file that cannot be opened is.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/file_system.h"

namespace lectern::terminal {

class HostFileSystem : public pc::FileSystem {
public:
    // printCommand: the path of the program that prints what it reads (empty: no printing).
    explicit HostFileSystem(std::string printCommand);
    // Closes what the program left open; a printer job still open is printed.
    ~HostFileSystem() override;
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;

    pc::DosResult create(const std::string& name) override;
    pc::DosResult open(const std::string& name) override;
    pc::DosResult write(uint16_t handle, const std::vector<uint8_t>& bytes) override;
    pc::DosResult close(uint16_t handle) override;

    // The host's print command: "lp" where the search path has it, else empty.
    static std::string findPrintCommand();

private:
    struct OpenFile {
        int descriptor = -1;           // a host file
        bool printer = false;          // or a printer job, printed on close
        std::vector<uint8_t> printed;
    };
    // DOS gives each program 20 handles; 0 to 4 are the standard devices.
    static constexpr uint16_t firstHandle = 5;
    static constexpr uint16_t handleLimit = 20;

    pc::DosResult openName(const std::string& name, int flags);
    pc::DosResult allocate(OpenFile file);
    void print(const std::vector<uint8_t>& bytes) const;

    std::string printCommand_;
    std::map<uint16_t, OpenFile> open_;
};

}  // namespace lectern::terminal
