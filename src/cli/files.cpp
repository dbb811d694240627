// File access through POSIX calls, so that every failure can say exactly what went wrong.

#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace lectern::cli {
namespace {

std::string systemFault(const std::string& what, int errorNumber) { return what + ": " + std::strerror(errorNumber); }

// Closes the descriptor when the scope ends, so that early returns cannot leak it.
class Descriptor {
public:
    explicit Descriptor(int descriptorNumber) : number(descriptorNumber) {}
    ~Descriptor() {
        if (number >= 0)
            ::close(number);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return number; }
    int release() {
        int released = number;
        number = -1;
        return released;
    }

private:
    int number = -1;
};

// The name of a temporary file, removed when the scope ends: after a failure that removes the
// partial file, after a rename the name is gone already, and after a hard link it is a spare name.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string temporaryPath) : path(std::move(temporaryPath)) {}
    ~TemporaryFile() { ::unlink(path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return path; }

private:
    std::string path;
};

bool writeAll(int descriptor, const std::vector<uint8_t>& bytes, int& errorNumber) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            errorNumber = errno;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFile(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// New files get the usual permissions, as the user's umask trims them.
mode_t creationMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Moves the finished file into place; without leave to replace, an output that appeared meanwhile
// is kept and the move fails with EEXIST. A file system that cannot rename without replacing gets a
// hard link instead, which fails the same way.
int moveIntoPlace(const std::string& from, const std::string& to, Replace replace) {
    if (replace == Replace::allowed)
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// What an output that exists and is no regular file is, for the message that refuses it.
std::string kindOf(const struct stat& status) {
    if (S_ISFIFO(status.st_mode))
        return "a named pipe";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "a device";
    if (S_ISSOCK(status.st_mode))
        return "a socket";
    return "not a regular file";
}

// The standard stream an output path names (-o /dev/stdout), if it names one: the same file as
// descriptor 1 or 2. Such an output is written into, not replaced.
std::optional<int> standardStreamAt(const struct stat& output) {
    for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status {};
        if (::fstat(stream, &status) == 0 && sameFile(status, output))
            return stream;
    }
    return std::nullopt;
}

Result<Nothing, Failure> refusedOutput(const std::string& path, const struct stat& status) {
    return badInput(path, "is " + kindOf(status) +
                              "; lectern writes only regular files and replaces nothing else, even with --force");
}

}  // namespace

Result<InputFile, Failure> readInputFile(const std::string& path, size_t limit) {
    Descriptor descriptor(path == standardInputPath ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                                    : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.get() < 0)
        return badInput(path, systemFault("cannot open it", errno));
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0)
        return badInput(path, systemFault("cannot read it", errno));
    if (S_ISDIR(status.st_mode))
        return badInput(path, "is a directory, not a file");

    InputFile input;
    input.piped = path == standardInputPath || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
    if (S_ISREG(status.st_mode))
        input.size = static_cast<uint64_t>(status.st_size);
    std::vector<uint8_t> chunk(65536);
    while (input.bytes.size() <= limit) {
        ssize_t count = ::read(descriptor.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return badInput(path, systemFault("cannot read it", errno));
        }
        if (count == 0)
            return input;
        input.bytes.insert(input.bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    input.bytes.resize(limit);
    input.largerThanLimit = true;
    return input;
}

Result<Nothing, Failure> checkOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                                         Replace replace) {
    struct stat output {};
    if (::stat(path.c_str(), &output) != 0)
        return Nothing{};  // nothing there yet: writing will tell whether the place is usable
    if (standardStreamAt(output))
        return Nothing{};
    if (S_ISDIR(output.st_mode))
        return badInput(path, "is a directory; give the output a file name");
    if (!S_ISREG(output.st_mode))
        return refusedOutput(path, output);
    for (const std::string& input : inputs) {
        struct stat inputStatus {};
        if (::stat(input.c_str(), &inputStatus) == 0 && sameFile(output, inputStatus))
            return badInput(path, "would overwrite the input " + input + "; choose another output with -o");
    }
    if (replace == Replace::never)
        return badInput(path, "already exists; add --force to replace it");
    return Nothing{};
}

Result<Nothing, Failure> writeOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, Replace replace) {
    struct stat existing {};
    bool exists = ::stat(path.c_str(), &existing) == 0;
    if (std::optional<int> stream = exists ? standardStreamAt(existing) : std::nullopt) {
        int errorNumber = 0;
        if (!writeAll(*stream, bytes, errorNumber))
            return badInput(path, systemFault("cannot write it", errorNumber));
        return Nothing{};
    }
    if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
        return refusedOutput(path, existing);
    const std::string directory = directoryOf(path);
    std::string pattern = directory + "/." + baseNameOf(path) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Descriptor descriptor(::mkstemp(name.data()));
    if (descriptor.get() < 0)
        return badInput(path, systemFault("cannot create a file in " + directory, errno));
    TemporaryFile temporary(name.data());

    int errorNumber = 0;
    if (!writeAll(descriptor.get(), bytes, errorNumber))
        return badInput(path, systemFault("cannot write it", errorNumber));
    if (::fchmod(descriptor.get(), creationMode()) != 0 || ::fsync(descriptor.get()) != 0)
        return badInput(path, systemFault("cannot write it", errno));
    if (::close(descriptor.release()) != 0)
        return badInput(path, systemFault("cannot write it", errno));

    // Whatever appeared at the path meanwhile is replaced only if it is a regular file.
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return refusedOutput(path, existing);
    errorNumber = moveIntoPlace(temporary.name(), path, replace);
    if (errorNumber == EEXIST)
        return badInput(path, "already exists; add --force to replace it");
    if (errorNumber != 0)
        return badInput(path, systemFault("cannot put it in place", errorNumber));
    return Nothing{};
}

Result<Nothing, Failure> writeStandardOutput(const std::vector<uint8_t>& bytes) {
    int errorNumber = 0;
    if (!writeAll(STDOUT_FILENO, bytes, errorNumber))
        return badInput("standard output", systemFault("cannot write", errorNumber));
    return Nothing{};
}

}  // namespace lectern::cli
