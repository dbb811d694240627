// Host files through POSIX calls. Descriptors are close-on-exec, so a command the document runs
// does not inherit them.

#include "frontend/terminal/host_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/pc/trace.h"

extern char** environ;

namespace lectern::terminal {
namespace {

constexpr mode_t newFileMode = 0666;  // as the umask allows

pc::DosError dosErrorOf(int errorNumber, pc::DosError missing) {
    switch (errorNumber) {
    case ENOENT:
        return missing;
    case ENOTDIR:
        return pc::DosError::pathNotFound;
    case EMFILE:
    case ENFILE:
        return pc::DosError::tooManyOpenFiles;
    default:
        return pc::DosError::accessDenied;
    }
}

// A name that leads out of the directory: an absolute path, or one that goes up through "..".
bool leadsOutside(const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

enum class Existing : uint8_t { none, file, link };

// The name as the question shows it: the bytes as the screen draws them, the middle left out of a
// name too long for the row.
std::string shownName(const std::string& name) {
    constexpr size_t longest = 36;
    if (name.size() <= longest)
        return name;
    return name.substr(0, longest / 2 - 2) + "..." + name.substr(name.size() - (longest / 2 - 1));
}

// writingOver: the program opens the file to write over it rather than creating it anew.
std::string questionAbout(const std::string& name, bool outside, Existing existing, bool writingOver) {
    std::string question = shownName(name);
    if (outside)
        question += " is outside the current directory";
    if (existing == Existing::link)
        return question + (outside ? " and" : "") + " is a link: replace the link with a new file? (Y/N)";
    if (existing == Existing::file)
        return question + (outside ? " and" : "") + " exists: " + (writingOver ? "write over it" : "replace it") +
               "? (Y/N)";
    return question + ": write the file there? (Y/N)";
}

// The name as the reader is told it afterwards: quoted, so that bytes from a program never reach the
// terminal raw.
std::string toldName(const std::string& name) { return pc::quoted(name); }

std::string byteCount(uint64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

// Adds what it wrote to `total`; false, with errno set, when not all of it could be written.
bool writeAll(int descriptor, const uint8_t* bytes, size_t count, uint64_t& total) {
    size_t written = 0;
    while (written < count) {
        ssize_t result = ::write(descriptor, bytes + written, count - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result == 0)
            errno = ENOSPC;
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
        total += static_cast<uint64_t>(result);
    }
    return true;
}

}  // namespace

HostFileSystem::HostFileSystem(std::string printCommand, FileAccess access, const std::string& directory)
    : printCommand_(std::move(printCommand)), access_(access),
      directory_(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HostFileSystem::~HostFileSystem() {
    while (!open_.empty())
        (void)close(open_.begin()->first);
    if (directory_ >= 0)
        ::close(directory_);
}

std::string HostFileSystem::findPrintCommand() {
    const char* searchPath = std::getenv("PATH");
    std::string directories = searchPath ? searchPath : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        std::string directory = directories.substr(start, end - start);
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/lp";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

std::optional<uint16_t> HostFileSystem::freeHandle() const {
    for (uint16_t handle = firstHandle; handle < handleLimit; ++handle)
        if (open_.count(handle) == 0)
            return handle;
    return std::nullopt;
}

bool HostFileSystem::ask(const std::string& question) { return confirm_ && confirm_(question); }

std::optional<pc::DosError> HostFileSystem::clearedForWriting(const std::string& name, Purpose purpose, bool& exists) {
    struct stat status {};
    exists = ::fstatat(directory_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    bool link = exists && S_ISLNK(status.st_mode);
    bool outside = leadsOutside(name);
    if (access_ == FileAccess::confined && link)
        return pc::DosError::accessDenied;
    // A directory, a device or a pipe is no file to write; the open after this refuses it.
    if (exists && !link && !S_ISREG(status.st_mode))
        return std::nullopt;
    if (!exists && (!outside || purpose == Purpose::open))
        return std::nullopt;
    if (!ask(questionAbout(name, outside, link ? Existing::link : exists ? Existing::file : Existing::none,
                           purpose == Purpose::open))) {
        declined_ = name;
        return pc::DosError::accessDenied;
    }
    if (link) {
        if (::unlinkat(directory_, name.c_str(), 0) != 0)
            return dosErrorOf(errno, pc::DosError::accessDenied);
        exists = false;
    }
    return std::nullopt;
}

pc::DosResult HostFileSystem::openName(const std::string& name, Purpose purpose) {
    std::optional<std::string> declined = std::move(declined_);
    declined_.reset();
    std::optional<uint16_t> handle = freeHandle();
    if (!handle) {
        noteRefusal(name, "the program has too many files open");
        return pc::DosResult::failure(pc::DosError::tooManyOpenFiles);
    }
    if (pc::deviceNamed(name)) {
        if (printCommand_.empty()) {
            noteRefusal(name, "this system has no 'lp' command to print with");
            return pc::DosResult::failure(pc::DosError::accessDenied);
        }
        OpenFile printer;
        printer.printer = true;
        printer.name = name;
        open_[*handle] = std::move(printer);
        return pc::DosResult::success(*handle);
    }
    pc::DosError missing = purpose == Purpose::create ? pc::DosError::pathNotFound : pc::DosError::fileNotFound;
    if (name.empty()) {
        noteRefusal(name, "no file name was given");
        return pc::DosResult::failure(missing);
    }
    if (access_ == FileAccess::confined && (!pc::isPlainDosName(name) || pc::namesDosDevice(name))) {
        noteRefusal(name, "code from the program may write only plain DOS names in the current directory");
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    if (directory_ < 0) {
        noteRefusal(name, "the current directory cannot be opened");
        return pc::DosResult::failure(pc::DosError::pathNotFound);
    }
    if (declined == name)
        return pc::DosResult::failure(pc::DosError::accessDenied);
    bool exists = false;
    if (std::optional<pc::DosError> refused = clearedForWriting(name, purpose, exists)) {
        noteRefusal(name, declined_ == name                 ? std::string("you answered no")
                          : access_ == FileAccess::confined ? std::string("it is a link, and code from the program follows none")
                                                            : std::string(std::strerror(errno)));
        return pc::DosResult::failure(*refused);
    }
    int flags = purpose == Purpose::open ? O_RDWR : exists ? O_WRONLY | O_TRUNC : O_WRONLY | O_CREAT | O_EXCL;
    // Without O_NONBLOCK, opening a named pipe would wait for a writer. O_NOFOLLOW: a link that
    // appeared since the look above is refused, never followed.
    int descriptor = ::openat(directory_, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, newFileMode);
    if (descriptor < 0) {
        int error = errno;
        noteRefusal(name, std::strerror(error));
        return pc::DosResult::failure(dosErrorOf(error, missing));
    }
    // Only regular files are files here: a terminal, a pipe or a device is refused, as DOS would
    // refuse a name it has no file for. (A directory never opens for writing.)
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        noteRefusal(name, "it is not a plain file");
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    OpenFile file;
    file.descriptor = descriptor;
    file.name = name;
    open_[*handle] = std::move(file);
    return pc::DosResult::success(*handle);
}

void HostFileSystem::noteRefusal(const std::string& name, const std::string& why) {
    std::string outcome = (name.empty() ? std::string("nothing was written") : "nothing was written to " + toldName(name)) +
                          ": " + why;
    if (lastRefused_ == name)
        outcomes_.back() = outcome;
    else
        outcomes_.push_back(outcome);
    lastRefused_ = name;
}

void HostFileSystem::noteClosed(const OpenFile& file, std::optional<std::string> printFailure, bool closed) {
    lastRefused_.reset();
    std::string name = toldName(file.name);
    if (file.printer) {
        outcomes_.push_back(printFailure ? name + " was not printed: " + *printFailure
                                         : "sent " + byteCount(file.printed.size()) + " to " + name + " through " +
                                               printCommand_);
    } else if (file.writeError || !closed) {
        outcomes_.push_back("wrote only " + byteCount(file.written) + " to " + name + ": " +
                            std::strerror(file.writeError.value_or(EIO)));
    } else {
        outcomes_.push_back("wrote " + byteCount(file.written) + " to " + name);
    }
}

pc::DosResult HostFileSystem::create(const std::string& name) { return openName(name, Purpose::create); }

pc::DosResult HostFileSystem::open(const std::string& name) { return openName(name, Purpose::open); }

pc::DosResult HostFileSystem::write(uint16_t handle, const std::vector<uint8_t>& bytes) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return pc::DosResult::failure(pc::DosError::invalidHandle);
    OpenFile& file = found->second;
    if (file.printer) {
        file.printed.insert(file.printed.end(), bytes.begin(), bytes.end());
        return pc::DosResult::success(static_cast<uint16_t>(bytes.size()));
    }
    if (!writeAll(file.descriptor, bytes.data(), bytes.size(), file.written)) {
        file.writeError = errno;
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    return pc::DosResult::success(static_cast<uint16_t>(bytes.size()));
}

pc::DosResult HostFileSystem::close(uint16_t handle) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return pc::DosResult::failure(pc::DosError::invalidHandle);
    OpenFile file = std::move(found->second);
    open_.erase(found);
    if (file.printer) {
        noteClosed(file, print(file.printed), true);
        return pc::DosResult::success();
    }
    bool closed = ::close(file.descriptor) == 0;
    if (!closed && !file.writeError)
        file.writeError = errno;
    noteClosed(file, std::nullopt, closed);
    return closed ? pc::DosResult::success() : pc::DosResult::failure(pc::DosError::accessDenied);
}

// The job goes to the print command through a temporary file as its standard input; what the
// command says goes nowhere, since the viewer owns the screen.
std::optional<std::string> HostFileSystem::print(const std::vector<uint8_t>& bytes) const {
    const char* temporaryDirectory = std::getenv("TMPDIR");
    std::string path = std::string(temporaryDirectory && *temporaryDirectory ? temporaryDirectory : "/tmp") +
                       "/lectern-print-XXXXXX";
    int descriptor = ::mkstemp(path.data());
    if (descriptor < 0)
        return std::string("no temporary file for the job: ") + std::strerror(errno);
    uint64_t writtenBytes = 0;
    bool written = writeAll(descriptor, bytes.data(), bytes.size(), writtenBytes);
    ::close(descriptor);
    std::optional<std::string> failure;
    if (!written)
        failure = std::string("the job's temporary file could not be written: ") + std::strerror(errno);
    if (written) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, path.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        char* arguments[] = {const_cast<char*>(printCommand_.c_str()), nullptr};
        pid_t child = 0;
        int spawned = posix_spawn(&child, printCommand_.c_str(), &actions, nullptr, arguments, environ);
        if (spawned == 0) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failure = printCommand_ + " refused the job (exit status " +
                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
        } else {
            failure = printCommand_ + " cannot be run: " + std::strerror(spawned);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ::unlink(path.c_str());
    return failure;
}

}  // namespace lectern::terminal
