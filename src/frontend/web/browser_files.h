#pragma once
// DOS files in a browser, where a page can write no file of its own: a file the program writes is
// offered to the reader as a download when the program closes it, under the name typed (its last
// part: a web page has no directories); the printer devices (LPT1 to LPT3 and PRN, with any
// directory or extension) open the browser's print dialog with what was printed.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/file_system.h"

namespace lectern::web {

class BrowserFiles : public pc::FileSystem {
public:
    pc::DosResult create(const std::string& name) override;
    // The page cannot read the reader's files, so opening one is creating a download as well.
    pc::DosResult open(const std::string& name) override { return create(name); }
    pc::DosResult write(uint16_t handle, const std::vector<uint8_t>& bytes) override;
    pc::DosResult close(uint16_t handle) override;

    // The name a download gets for a DOS name: its last part as typed, or empty when DOS would
    // refuse the name.
    static std::string downloadName(const std::string& dosName);

private:
    struct OpenFile {
        std::string downloadName;  // empty for a printer job
        std::vector<uint8_t> bytes;
    };
    // DOS gives each program 20 handles; 0 to 4 are the standard devices.
    static constexpr uint16_t firstHandle = 5;
    static constexpr uint16_t handleLimit = 20;

    std::map<uint16_t, OpenFile> open_;
};

}  // namespace lectern::web
