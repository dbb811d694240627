#pragma once
// Print jobs on the host: the bytes go to the print command (lp) as its standard input. A job waits
// for the command to take it, but only while the session goes on: once a signal or the reader asks
// it to end, the command is stopped and the job given up, so a spooler that hangs cannot keep
// lectern from ending.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lectern::terminal {

// What the print command is told about the job: nothing, leaving the type to its guess, or that the
// job is plain text (code that is not this lectern's may send anything a printer might obey).
enum class JobType : uint8_t { unstated, plainText };

// The print command's options for the type.
std::vector<std::string> printOptionsFor(JobType type);

// Asked while a job waits for the print command: true gives the job up.
using PrintWaitEnd = std::function<bool()>;

// Prints the job and waits for the command; the command's failure, if it failed. Once waitEnds
// (when given) says so, the command is stopped and the job abandoned.
std::optional<std::string> printJob(const std::string& printCommand, const std::vector<uint8_t>& bytes, JobType type,
                                    const PrintWaitEnd& waitEnds);

}  // namespace lectern::terminal
