#pragma once
// Print jobs on the host: the bytes go to the print command (lp) as its standard input. A job waits
// for the command to take it, but never past a signal that ends the session: the command is then
// stopped and the job given up, so a spooler that hangs cannot keep lectern from ending.

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lectern::terminal {

// What the print command is told about the job: nothing, leaving the type to its guess, or that the
// job is plain text (code that is not this lectern's may send anything a printer might obey).
enum class JobType : uint8_t { unstated, plainText };

// The print command's options for the type.
std::vector<std::string> printOptionsFor(JobType type);

// Prints the job and waits for the command; the command's failure, if it failed. endingFlag, when
// given, is looked at while waiting: once it is set the command is stopped and the job abandoned.
std::optional<std::string> printJob(const std::string& printCommand, const std::vector<uint8_t>& bytes, JobType type,
                                    const volatile std::sig_atomic_t* endingFlag);

}  // namespace lectern::terminal
