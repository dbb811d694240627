// Host files through POSIX calls. Descriptors are close-on-exec, so a command the document runs
// does not inherit them.

#include "frontend/terminal/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "frontend/terminal/host_printer.h"
#include "platform/pc/trace.h"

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

// A name with a hidden part: one that begins with a dot (".ssh/keys", "docs/.profile"), other than
// "." and "..".
bool hasHiddenPart(const std::string& name) {
    size_t start = 0;
    while (start < name.size()) {
        size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (!part.empty() && part.front() == '.' && part != "." && part != "..")
            return true;
        start = end + 1;
    }
    return false;
}

enum class Existing : uint8_t { none, file, link };

// The name as the question shows it: the bytes as the screen draws them, the middle left out of a
// name too long for the row.
std::string shownName(const std::string& name, size_t longest) {
    if (name.size() <= longest)
        return name;
    return name.substr(0, longest / 2 - 2) + "..." + name.substr(name.size() - (longest / 2 - 1));
}

// What makes a name worth a question, before what is there.
struct Concerns {
    bool outside = false;
    bool throughLink = false;
    bool hidden = false;
};

// writingOver: the program opens the file to write over it rather than creating it anew.
std::string questionAbout(const std::string& name, const Concerns& concerns, Existing existing, bool writingOver,
                          FileAccess access) {
    // Foreign code's questions say that the program asks, and keep to the row with that said.
    const std::string asker = access == FileAccess::confined ? "The program asks: " : "";
    std::string question = asker + shownName(name, access == FileAccess::confined ? 18 : 36);
    std::vector<std::string> reasons;
    if (concerns.outside)
        reasons.push_back("is outside the current directory");
    if (concerns.throughLink)
        reasons.push_back("leads through a link");
    if (concerns.hidden)
        reasons.push_back("is a hidden name");
    if (existing == Existing::link)
        reasons.push_back("is a link");
    else if (existing == Existing::file)
        reasons.push_back("exists");
    for (size_t index = 0; index < reasons.size(); ++index)
        question += (index == 0 ? " " : " and ") + reasons[index];
    if (existing == Existing::link)
        return question + ": replace the link with a new file? (Y/N)";
    if (existing == Existing::file)
        return question + ": " + (writingOver ? "write over it" : "replace it") + "? (Y/N)";
    return question + ": write the file there? (Y/N)";
}

// The name as the reader is told it afterwards: quoted, so that bytes from a program never reach the
// terminal raw.
std::string toldName(const std::string& name) { return pc::quoted(name); }

std::string byteCount(uint64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

std::string upperCase(std::string text) {
    for (char& character : text)
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
    return text;
}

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

// Opens the directory `path` names below `from`, one part at a time and following no link. ELOOP
// when a part is a link.
int openBeneath(int from, const std::string& path) {
    int current = ::fcntl(from, F_DUPFD_CLOEXEC, 0);
    size_t start = 0;
    while (current >= 0 && start < path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = errno;
        // With O_DIRECTORY a link is refused as no directory: tell the two apart.
        struct stat status {};
        if (next < 0 && ::fstatat(current, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            error = ELOOP;
        ::close(current);
        errno = error;
        current = next;
    }
    return current;
}

}  // namespace

HostFileSystem::HostFileSystem(std::string printCommand, FileAccess access, const std::string& directory)
    : printCommand_(std::move(printCommand)),
      access_(access),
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

HostFileSystem::Refusal HostFileSystem::declined(const std::string& name) {
    declined_ = name;
    return Refusal{pc::DosError::accessDenied, "you answered no"};
}

std::optional<HostFileSystem::Refusal> HostFileSystem::findPlace(const std::string& name, pc::DosError missing,
                                                                 Place& place) {
    size_t slash = name.rfind('/');
    place.last = slash == std::string::npos ? name : name.substr(slash + 1);
    place.directory = directory_;
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string way = slash == 0 ? std::string("/") : name.substr(0, slash);
    const bool outside = leadsOutside(name);
    int found = outside ? -1 : openBeneath(directory_, way);
    if (found < 0 && !outside && errno != ELOOP)
        return Refusal{dosErrorOf(errno, missing), std::strerror(errno)};
    if (found < 0) {
        // Out of the directory, or through a link on the way: only where the reader says so.
        Concerns concerns;
        concerns.outside = outside;
        concerns.throughLink = !outside;
        concerns.hidden = hasHiddenPart(name);
        if (!ask(questionAbout(name, concerns, Existing::none, false, access_)))
            return declined(name);
        asked_ = true;
        found = ::openat(directory_, way.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (found < 0)
            return Refusal{dosErrorOf(errno, missing), std::strerror(errno)};
    }
    place.directory = found;
    return std::nullopt;
}

std::optional<HostFileSystem::Refusal> HostFileSystem::clearedForWriting(const std::string& name, const Place& place,
                                                                         Purpose purpose, bool& exists) {
    struct stat status {};
    exists = ::fstatat(place.directory, place.last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    bool link = exists && S_ISLNK(status.st_mode);
    if (access_ == FileAccess::confined && link)
        return Refusal{pc::DosError::accessDenied, "it is a link, and code from the program follows none"};
    // A directory, a device or a pipe is no file to write, and is not opened to find that out: a
    // pipe's reader would be woken, a device might act on the open.
    if (exists && !link && !S_ISREG(status.st_mode))
        return Refusal{pc::DosError::accessDenied,
                       S_ISDIR(status.st_mode) ? "it is a directory" : "it is not a plain file"};
    Concerns concerns;
    concerns.hidden = access_ == FileAccess::reader && hasHiddenPart(name);
    concerns.outside = leadsOutside(name);
    // A question already asked on the way covers the name unless something is there.
    if (!exists && (asked_ || (!concerns.outside && !concerns.hidden) || purpose == Purpose::open))
        return std::nullopt;
    if (asked_)
        concerns = Concerns{};
    if (!ask(questionAbout(name, concerns,
                           link     ? Existing::link
                           : exists ? Existing::file
                                    : Existing::none,
                           purpose == Purpose::open, access_)))
        return declined(name);
    if (link) {
        if (::unlinkat(place.directory, place.last.c_str(), 0) != 0)
            return Refusal{dosErrorOf(errno, pc::DosError::accessDenied), std::strerror(errno)};
        exists = false;
    }
    return std::nullopt;
}

pc::DosResult HostFileSystem::openPrinter(const std::string& name, uint16_t handle) {
    if (printCommand_.empty()) {
        noteRefusal(name, "this system has no 'lp' command to print with");
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    OpenFile printer;
    printer.printer = true;
    printer.name = name;
    open_[handle] = std::move(printer);
    return pc::DosResult::success(handle);
}

pc::DosResult HostFileSystem::openName(const std::string& givenName, Purpose purpose) {
    std::optional<std::string> declined = std::move(declined_);
    declined_.reset();
    asked_ = false;
    std::optional<uint16_t> handle = freeHandle();
    if (!handle) {
        noteRefusal(givenName, "the program has too many files open");
        return pc::DosResult::failure(pc::DosError::tooManyOpenFiles);
    }
    if (pc::deviceNamed(givenName))
        return openPrinter(givenName, *handle);
    pc::DosError missing = purpose == Purpose::create ? pc::DosError::pathNotFound : pc::DosError::fileNotFound;
    if (givenName.empty()) {
        noteRefusal(givenName, "no file name was given");
        return pc::DosResult::failure(missing);
    }
    if (access_ == FileAccess::confined && (!pc::isPlainDosName(givenName) || pc::namesDosDevice(givenName))) {
        noteRefusal(givenName, "code from the program may write only plain DOS names in its directory");
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    // DOS keeps names in upper case; so does the directory foreign code writes into.
    const std::string name = access_ == FileAccess::confined ? upperCase(givenName) : givenName;
    if (directory_ < 0) {
        noteRefusal(name, "the directory cannot be opened");
        return pc::DosResult::failure(pc::DosError::pathNotFound);
    }
    if (declined == name)
        return pc::DosResult::failure(pc::DosError::accessDenied);
    Place place;
    std::optional<Refusal> refused = findPlace(name, missing, place);
    bool exists = false;
    if (!refused)
        refused = clearedForWriting(name, place, purpose, exists);
    if (!refused && access_ == FileAccess::confined && !exists && filesMade_ >= limits_.files)
        refused = Refusal{pc::DosError::accessDenied, "the program made as many files as its drive holds"};
    int descriptor = -1;
    int error = 0;
    if (!refused) {
        int flags = purpose == Purpose::open ? O_RDWR : exists ? O_WRONLY | O_TRUNC : O_WRONLY | O_CREAT | O_EXCL;
        // The look above found a regular file or nothing; O_NOFOLLOW refuses a link that appeared
        // since, and O_NONBLOCK keeps a pipe that appeared since from holding the open.
        descriptor =
            ::openat(place.directory, place.last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, newFileMode);
        error = errno;
    }
    if (place.directory != directory_)
        ::close(place.directory);
    if (refused) {
        noteRefusal(name, refused->why);
        return pc::DosResult::failure(refused->error);
    }
    if (descriptor < 0) {
        noteRefusal(name, std::strerror(error));
        return pc::DosResult::failure(dosErrorOf(error, missing));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        noteRefusal(name, "it is not a plain file");
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    if (access_ == FileAccess::confined && !exists)
        ++filesMade_;
    OpenFile file;
    file.descriptor = descriptor;
    file.name = name;
    open_[*handle] = std::move(file);
    return pc::DosResult::success(*handle);
}

size_t HostFileSystem::room(size_t wanted) const {
    if (access_ != FileAccess::confined)
        return wanted;
    return bytesWritten_ >= limits_.bytes ? 0 : std::min(wanted, limits_.bytes - bytesWritten_);
}

void HostFileSystem::noteRefusal(const std::string& name, const std::string& why) {
    std::string outcome =
        (name.empty() ? std::string("nothing was written") : "nothing was written to " + toldName(name)) + ": " + why;
    if (lastRefused_ == name && !outcomes_.empty()) {
        outcomes_.back() = outcome;
    } else if (outcomes_.size() >= outcomesListed) {
        // A program that loops on refused names is told of in one sentence, not a line each.
        ++refusalsUnlisted_;
    } else {
        outcomes_.push_back(outcome);
    }
    lastRefused_ = name;
}

void HostFileSystem::noteClosed(const OpenFile& file, std::optional<std::string> printFailure, bool closed) {
    lastRefused_.reset();
    if (outcomes_.size() >= outcomesListed) {
        ++refusalsUnlisted_;
        return;
    }
    std::string name = toldName(file.name);
    if (file.printer && access_ == FileAccess::confined && !foreignPrinting_) {
        outcomes_.push_back(byteCount(file.printed.size()) + " the program sent to " + name +
                            " were not printed; --allow-printing prints them");
    } else if (file.printer) {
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

std::vector<std::string> HostFileSystem::outcomes() const {
    std::vector<std::string> told = outcomes_;
    if (refusalsUnlisted_ > 0)
        told.push_back("and " + std::to_string(refusalsUnlisted_) + " more file " +
                       (refusalsUnlisted_ == 1 ? "operation" : "operations") + " of the program, not listed");
    return told;
}

pc::DosResult HostFileSystem::create(const std::string& name) { return openName(name, Purpose::create); }

pc::DosResult HostFileSystem::open(const std::string& name) { return openName(name, Purpose::open); }

pc::DosResult HostFileSystem::write(uint16_t handle, const std::vector<uint8_t>& bytes) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return pc::DosResult::failure(pc::DosError::invalidHandle);
    OpenFile& file = found->second;
    // Past the drive's limit a write stores what fits and says so, as DOS does on a full disk.
    size_t count = room(bytes.size());
    if (access_ == FileAccess::confined)
        bytesWritten_ += count;
    if (file.printer) {
        file.printed.insert(file.printed.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
        return pc::DosResult::success(static_cast<uint16_t>(count));
    }
    if (!writeAll(file.descriptor, bytes.data(), count, file.written)) {
        file.writeError = errno;
        return pc::DosResult::failure(pc::DosError::accessDenied);
    }
    return pc::DosResult::success(static_cast<uint16_t>(count));
}

pc::DosResult HostFileSystem::close(uint16_t handle) {
    auto found = open_.find(handle);
    if (found == open_.end())
        return pc::DosResult::failure(pc::DosError::invalidHandle);
    OpenFile file = std::move(found->second);
    open_.erase(found);
    if (file.printer) {
        std::optional<std::string> failure;
        if (access_ == FileAccess::reader)
            failure = printJob(printCommand_, file.printed, JobType::unstated, printWaitEnds_);
        else if (foreignPrinting_)
            failure = printJob(printCommand_, file.printed, JobType::plainText, printWaitEnds_);
        noteClosed(file, failure, true);
        return pc::DosResult::success();
    }
    bool closed = ::close(file.descriptor) == 0;
    if (!closed && !file.writeError)
        file.writeError = errno;
    noteClosed(file, std::nullopt, closed);
    return closed ? pc::DosResult::success() : pc::DosResult::failure(pc::DosError::accessDenied);
}

}  // namespace lectern::terminal
