// The foreign program's drive.

#include "frontend/terminal/foreign_drive.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include "frontend/terminal/host_printer.h"
#include "platform/pc/trace.h"

namespace lectern::terminal {
namespace {

// Gives a foreign program its drive and reports afterwards what became of its output. A call to
// open picks the kind: with a directory it checks or makes it and creates a HostFileSystem,
// otherwise hostFiles_ stays null and the machine's virtual files serve. That pointer then steers
// the later calls: attach before the run, finish after it.
constexpr mode_t newDirectoryMode = 0777;  // as the umask allows

std::string byteCount(uint64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

}  // namespace

Result<std::unique_ptr<ForeignDrive>> ForeignDrive::open(const ForeignDriveSettings& settings,
                                                         std::string printCommand) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<ForeignDrive> drive(new ForeignDrive(settings, std::move(printCommand)));
    if (!settings.directory)
        return drive;
    const std::string& directory = *settings.directory;
    struct stat status {};
    // Only a missing name leads to mkdir, which makes the last part of the path but no parents.
    // The second lstat fills status for the checks below.
    if (::lstat(directory.c_str(), &status) != 0) {
        if (errno != ENOENT || ::mkdir(directory.c_str(), newDirectoryMode) != 0 ||
            ::lstat(directory.c_str(), &status) != 0)
            return Error{"--files " + pc::quoted(directory) + ": cannot make the directory: " + std::strerror(errno)};
    }
    // Tested before the directory check, which a link would fail too, so that it gets its own
    // message.
    if (S_ISLNK(status.st_mode))
        return Error{"--files " + pc::quoted(directory) + " is a symbolic link; name the directory itself"};
    if (!S_ISDIR(status.st_mode))
        return Error{"--files " + pc::quoted(directory) + " is not a directory"};
    drive->hostFiles_ = std::make_unique<HostFileSystem>(drive->printCommand_, FileAccess::confined, directory);
    if (settings.printing)
        drive->hostFiles_->allowForeignPrinting();
    return drive;
}

// The machine gets a plain pointer; ownership stays here.
void ForeignDrive::attach(pc::Machine& machine) { machine.setFileSystem(hostFiles_.get()); }

void ForeignDrive::setEndingFlag(const volatile std::sig_atomic_t* flag) {
    endingFlag_ = flag;
    if (hostFiles_)
        hostFiles_->setEndingFlag(flag);
}

std::vector<std::string> ForeignDrive::finish(pc::Machine& machine) {
    if (hostFiles_) {
        std::vector<std::string> outcomes = hostFiles_->outcomes();
        // The machine must let go of the pointer before reset destroys what it points to.
        machine.setFileSystem(nullptr);
        hostFiles_.reset();  // closes what the program left open, printing any job
        return outcomes;
    }
    return memoryOutcomes(machine.virtualFiles());
}

std::vector<std::string> ForeignDrive::memoryOutcomes(pc::VirtualFileSystem& drive) const {
    std::vector<std::string> outcomes;
    for (const auto& [name, contents] : drive.files)
        outcomes.push_back("the program wrote " + pc::quoted(name) + " (" + byteCount(contents.size()) +
                           "); it was not kept");
    if (drive.files.size() >= drive.limits().files || drive.bytesHeld() >= drive.limits().bytes)
        outcomes.push_back("the program's drive filled up (" + std::to_string(drive.limits().files) + " files, " +
                           byteCount(drive.limits().bytes) + "): what it wrote past that was lost");
    // Said once after the list of files, however many there are.
    if (!drive.files.empty())
        outcomes.push_back("to keep what the program writes, give it a directory: lectern show --files DIR");
    // Reads the flag at each call, so a change during a print job is seen. With no flag set it
    // answers false.
    const PrintWaitEnd waitEnds = [flag = endingFlag_] { return flag && *flag; };
    for (const auto& [device, job] : drive.devices) {
        if (job.empty())
            continue;
        const std::string name = pc::quoted(device);
        // The order matters: the reader's permission comes first, then whether a command exists,
        // and only then does printJob run, inside the condition. It returns a reason on failure
        // and nothing on success, so the last branch means the job was sent.
        if (!settings_.printing) {
            outcomes.push_back(byteCount(job.size()) + " the program sent to " + name +
                               " were not printed; --allow-printing prints them");
        } else if (printCommand_.empty()) {
            outcomes.push_back(name + " was not printed: this system has no 'lp' command to print with");
        } else if (std::optional<std::string> failure = printJob(printCommand_, job, JobType::plainText, waitEnds)) {
            outcomes.push_back(name + " was not printed: " + *failure);
        } else {
            outcomes.push_back("sent " + byteCount(job.size()) + " to " + name + " through " + printCommand_);
        }
    }
    return outcomes;
}

}  // namespace lectern::terminal
