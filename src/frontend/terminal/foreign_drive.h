#pragma once
// The drive that code which is not this lectern's viewer writes into. By default it is held in
// memory for the run (the machine's own virtual file system, with its limits) and nothing of it
// reaches the host: once the run is over the reader is told what the program wrote, and that it was
// not kept. When the reader names a directory for it, the drive is that directory, with the
// confinement of HostFileSystem inside it. Print jobs wait in the drive's spool and reach the
// print command only when the reader allows printing.

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "frontend/terminal/host_files.h"
#include "platform/pc/machine.h"

namespace lectern::terminal {

struct ForeignDriveSettings {
    std::optional<std::string> directory;  // empty: the drive in memory
    bool printing = false;                 // send the program's print jobs to the print command
};

class ForeignDrive {
public:
    // Makes the directory if it is missing; refuses one that is a symbolic link or no directory.
    static Result<std::unique_ptr<ForeignDrive>> open(const ForeignDriveSettings& settings, std::string printCommand);

    // Puts the drive into the machine.
    void attach(pc::Machine& machine);
    // The host directory's files, for the questions they ask; nullptr for the drive in memory.
    HostFileSystem* hostFiles() { return hostFiles_.get(); }
    void setEndingFlag(const volatile std::sig_atomic_t* flag);

    // Once the run is over: prints what the spool holds where printing is allowed, and says what
    // became of the program's files and print jobs, a sentence each.
    std::vector<std::string> finish(pc::Machine& machine);

private:
    ForeignDrive(const ForeignDriveSettings& settings, std::string printCommand)
        : settings_(settings), printCommand_(std::move(printCommand)) {}

    std::vector<std::string> memoryOutcomes(pc::VirtualFileSystem& drive) const;

    ForeignDriveSettings settings_;
    std::string printCommand_;
    std::unique_ptr<HostFileSystem> hostFiles_;
    const volatile std::sig_atomic_t* endingFlag_ = nullptr;
};

}  // namespace lectern::terminal
