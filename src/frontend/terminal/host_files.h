#pragma once
// DOS files on the host. What a program may reach depends on whose code it is:
// - the viewer this lectern embeds writes where the reader says (T): a name is a host path relative
//   to the directory, walked without following any symbolic link, and a file that exists, a link, a
//   name that leads outside the directory (absolute, or through ".." or a link on the way) or a
//   hidden one (a part that begins with a dot) is written only after the reader confirms;
// - code from an image (anything the x86 runner runs) is foreign and confined to the directory the
//   reader gave it: only plain DOS names, kept in upper case as DOS keeps them, opened without
//   following symbolic links, no device but the printers, never a file that exists emptied or
//   written over unless the reader confirms (the question says that the program asks), and no more
//   than a drive's limits of files made and bytes written.
// Only regular files are files: anything else a name leads to is refused before it is opened.
// The printer devices (LPT1, LPT2, LPT3 and PRN, with any directory or extension) print through the
// host's print command when there is one; without one they are refused as a file that cannot be
// opened is. Foreign code's jobs are held back unless the reader allows printing, and are then sent
// as plain text. A handle is taken before anything is created, so a create refused for want of
// handles leaves the directory as it was.

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/terminal/host_printer.h"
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
    // Lets foreign code's print jobs reach the print command.
    void allowForeignPrinting() { foreignPrinting_ = true; }
    // A flag a signal handler sets when the session is to end: a print job waiting for the print
    // command is then given up, as it is when `waitEnds` (the reader's Esc, say) says so.
    void setEndingFlag(const volatile std::sig_atomic_t* flag) {
        printWaitEnds_ = [flag] { return *flag != 0; };
    }
    void setPrintWaitEnd(PrintWaitEnd waitEnds) { printWaitEnds_ = std::move(waitEnds); }

    pc::DosResult create(const std::string& name) override;
    pc::DosResult open(const std::string& name) override;
    pc::DosResult write(uint16_t handle, const std::vector<uint8_t>& bytes) override;
    pc::DosResult close(uint16_t handle) override;

    // The host's print command: "lp" where the search path has it, else empty.
    static std::string findPrintCommand();

    // What became of each file or print job the program wrote or tried to, one sentence each, for
    // the reader once the viewer has given the terminal back: the viewer itself says nothing.
    // Past the first outcomesListed, refusals are only counted, in a last sentence.
    std::vector<std::string> outcomes() const;
    static constexpr size_t outcomesListed = 32;

private:
    struct OpenFile {
        int descriptor = -1;   // a host file
        bool printer = false;  // or a printer job, printed on close
        std::vector<uint8_t> printed;
        std::string name;               // as the program gave it
        uint64_t written = 0;           // bytes written through the handle
        std::optional<int> writeError;  // the errno of a write that failed
    };
    enum class Purpose : uint8_t { create, open };
    // DOS gives each program 20 handles; 0 to 4 are the standard devices.
    static constexpr uint16_t firstHandle = 5;
    static constexpr uint16_t handleLimit = 20;

    struct Refusal {
        pc::DosError error;
        std::string why;
    };
    // Where a name leads: the directory its last part is in (a descriptor to close unless it is
    // directory_) and that part.
    struct Place {
        int directory = -1;
        std::string last;
    };

    pc::DosResult openName(const std::string& name, Purpose purpose);
    pc::DosResult openPrinter(const std::string& name, uint16_t handle);
    // Finds the directory the name's last part lies in, asking the reader first where the way leaves
    // the directory or goes through a link.
    std::optional<Refusal> findPlace(const std::string& name, pc::DosError missing, Place& place);
    // Whether the name may be written as it stands, asking the reader where the rules say so; on
    // yes for a symbolic link the link is gone. Empty: go on; else the refusal.
    std::optional<Refusal> clearedForWriting(const std::string& name, const Place& place, Purpose purpose,
                                             bool& exists);
    bool ask(const std::string& question);
    // Declines the question's name: the open that DOS programs try next on it is refused unasked.
    Refusal declined(const std::string& name);
    std::optional<uint16_t> freeHandle() const;
    // How many of `wanted` bytes foreign code may still write.
    size_t room(size_t wanted) const;
    // A refused create or open. DOS programs try an open after a refused create of the same name,
    // so a failure for the name just refused takes the place of the earlier one.
    void noteRefusal(const std::string& name, const std::string& why);
    void noteClosed(const OpenFile& file, std::optional<std::string> printFailure, bool closed);

    std::string printCommand_;
    FileAccess access_;
    int directory_ = -1;
    Confirmation confirm_;
    bool foreignPrinting_ = false;
    PrintWaitEnd printWaitEnds_;
    pc::DriveLimits limits_;
    size_t filesMade_ = 0;     // by foreign code
    size_t bytesWritten_ = 0;  // by foreign code, to files and printers
    uint64_t refusalsUnlisted_ = 0;
    // A create the reader declined: the open that DOS programs try next on the same name is refused
    // without asking again.
    std::optional<std::string> declined_;
    bool asked_ = false;  // the name at hand was asked about on its way already
    std::map<uint16_t, OpenFile> open_;
    std::vector<std::string> outcomes_;
    std::optional<std::string> lastRefused_;  // the name of the last entry in outcomes_, if a refusal
};

// Whether a name is a plain DOS file name: one to eight name characters, then optionally a dot and
// one to three more, with no drive or directory.
bool isPlainDosName(const std::string& name);

}  // namespace lectern::terminal
