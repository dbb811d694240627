#pragma once
// DOS files on the host. What a program may reach depends on whose code it is:
// - the viewer this lectern embeds writes where the reader says (T): a name is a host path relative
//   to the directory, but no symbolic link is followed (one is replaced only after the reader says
//   so), and a file that exists, or a name that leads outside the directory (absolute, or through
//   ".."), is written only after the reader confirms;
// - code from an image (anything the x86 runner runs) is foreign and confined: it reaches only plain
//   DOS names (eight characters, a dot and three) in the directory, opened without following
//   symbolic links, no device but the printers, and it never empties or writes over a file that
//   exists unless the reader confirms.
// The printer devices (LPT1, LPT2, LPT3 and PRN, with any directory or extension) print through the
// host's print command when there is one; without one they are refused as a file that cannot be
// opened is. A handle is taken before anything is created, so a create refused for want of handles
// leaves the directory as it was.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/file_system.h"

namespace lectern::terminal {

enum class FileAccess : uint8_t { reader, confined };

// Asks the reader a question that takes yes or no; true for yes.
using Confirmation = std::function<bool(const std::string& question)>;

class HostFileSystem : public pc::FileSystem {
public:
    // printCommand: the path of the program that prints what it reads (empty: no printing).
    // directory: where relative names lead.
    explicit HostFileSystem(std::string printCommand, FileAccess access = FileAccess::reader,
                            const std::string& directory = ".");
    // Closes what the program left open; a printer job still open is printed.
    ~HostFileSystem() override;
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;

    // Without a confirmation every question is answered no.
    void setConfirmation(Confirmation confirm) { confirm_ = std::move(confirm); }

    pc::DosResult create(const std::string& name) override;
    pc::DosResult open(const std::string& name) override;
    pc::DosResult write(uint16_t handle, const std::vector<uint8_t>& bytes) override;
    pc::DosResult close(uint16_t handle) override;

    // The host's print command: "lp" where the search path has it, else empty.
    static std::string findPrintCommand();

    // What became of each file or print job the program wrote or tried to, one sentence each, for
    // the reader once the viewer has given the terminal back: the viewer itself says nothing.
    const std::vector<std::string>& outcomes() const { return outcomes_; }

private:
    struct OpenFile {
        int descriptor = -1;           // a host file
        bool printer = false;          // or a printer job, printed on close
        std::vector<uint8_t> printed;
        std::string name;              // as the program gave it
        uint64_t written = 0;          // bytes written through the handle
        std::optional<int> writeError; // the errno of a write that failed
    };
    enum class Purpose : uint8_t { create, open };
    // DOS gives each program 20 handles; 0 to 4 are the standard devices.
    static constexpr uint16_t firstHandle = 5;
    static constexpr uint16_t handleLimit = 20;

    pc::DosResult openName(const std::string& name, Purpose purpose);
    // Whether the name may be written as it stands, asking the reader where the rules say so; on
    // yes for a symbolic link the link is gone. Empty: go on; else the refusal.
    std::optional<pc::DosError> clearedForWriting(const std::string& name, Purpose purpose, bool& exists);
    bool ask(const std::string& question);
    std::optional<uint16_t> freeHandle() const;
    // Prints the job; the print command's failure, if it failed.
    std::optional<std::string> print(const std::vector<uint8_t>& bytes) const;
    // A refused create or open. DOS programs try an open after a refused create of the same name,
    // so a failure for the name just refused takes the place of the earlier one.
    void noteRefusal(const std::string& name, const std::string& why);
    void noteClosed(const OpenFile& file, std::optional<std::string> printFailure, bool closed);

    std::string printCommand_;
    FileAccess access_;
    int directory_ = -1;
    Confirmation confirm_;
    // A create the reader declined: the open that DOS programs try next on the same name is refused
    // without asking again.
    std::optional<std::string> declined_;
    std::map<uint16_t, OpenFile> open_;
    std::vector<std::string> outcomes_;
    std::optional<std::string> lastRefused_;  // the name of the last entry in outcomes_, if a refusal
};

// Whether a name is a plain DOS file name: one to eight name characters, then optionally a dot and
// one to three more, with no drive or directory.
bool isPlainDosName(const std::string& name);

}  // namespace lectern::terminal
