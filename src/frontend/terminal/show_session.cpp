// The show session.

#include "frontend/terminal/show_session.h"

#include <csignal>
#include <limits>
#include <memory>

#include "frontend/terminal/host_files.h"
#include "frontend/terminal/reader_question.h"
#include "frontend/terminal/signal_watch.h"
#include "frontend/terminal/terminal_input.h"
#include "frontend/terminal/terminal_screen.h"
#include "platform/native/run.h"
#include "platform/x86/runner.h"

namespace lectern::terminal {
namespace {

// The environment a DOS program finds: the command interpreter the viewer hands commands to.
const std::vector<std::string> dosEnvironment = {pc::defaultInterpreter};

struct Ending {
    pc::RunEnd end = pc::RunEnd::running;
    std::string faultReason;
};

Ending run(pc::Machine& machine, const ImageFile& image, Runner runner, TerminalInput& input) {
    if (runner == Runner::native) {
        pc::RunOutcome outcome = pc::runNative(machine, image.fileBytes);
        return Ending{outcome.end, outcome.faultReason};
    }
    x86::RunOptions options;
    // A reader may read for hours.
    options.instructionBudget = std::numeric_limits<uint64_t>::max();
    // Another fixed part may keep its stack elsewhere.
    if (!image.matchesEmbeddedFixedPart)
        options.stackArea.reset();
    // Foreign code may loop without ever asking for a key: the reader can still end it.
    options.readerEndsRun = [&input] { return input.readerEndsRun(); };
    options.endRequestFlag = SignalWatch::endingSignalFlag();
    x86::RunResult result = x86::runExecutable(machine, image.fileBytes, options);
    return Ending{result.end, result.faultReason};
}

}  // namespace

Runner runnerFor(const ImageFile& image, Runner asked) {
    return image.matchesEmbeddedFixedPart ? asked : Runner::emulated;
}

Result<Nothing> showImage(const ImageFile& image, const ShowSettings& settings, const FileOutcomeReport& report) {
    auto machine = std::make_unique<pc::Machine>();
    machine->setTraceMode(pc::TraceMode::off);
    machine->setServiceCallLimit(std::numeric_limits<uint64_t>::max());
    if (settings.monitor == Monitor::monochrome)
        machine->setVideoMode(pc::monochromeTextMode);
    pc::Status environment = machine->setEnvironment(dosEnvironment);
    if (!environment)
        return Error{environment.message()};
    const Runner runner = runnerFor(image, settings.runner);
    HostFileSystem files(HostFileSystem::findPrintCommand(),
                         runner == Runner::native ? FileAccess::reader : FileAccess::confined);
    machine->setFileSystem(&files);

    Ending ending;
    std::optional<int> endingSignal;
    bool terminalClosed = false;
    {
        // The signals are watched before ncurses starts, so that its own handlers for them stay out.
        SignalWatch signals;
        if (!signals.ok())
            return Error{"cannot watch for signals: no pipe can be made"};
        Result<std::unique_ptr<TerminalScreen>> opened =
            TerminalScreen::open(settings.readerKeys.mouseWheel ? MouseReports::on : MouseReports::off);
        if (!opened)
            return opened.error();
        std::unique_ptr<TerminalScreen> screen = std::move(opened.value());
        TerminalInput input(*screen, signals, *machine, settings.readerKeys);
        machine->setInputSource(&input);
        machine->onExec = execHandlerFor(settings.commands, *screen, signals);
        ReaderQuestion question(*machine, *screen, input);
        files.setConfirmation([&question](const std::string& text) { return question.ask(text); });
        ending = run(*machine, image, runner, input);
        files.setConfirmation(nullptr);
        endingSignal = input.endingSignal();
        terminalClosed = input.terminalClosed();
        machine->setInputSource(nullptr);
        machine->onExec = nullptr;
    }
    report(files.outcomes());
    if (endingSignal) {
        std::signal(*endingSignal, SIG_DFL);
        std::raise(*endingSignal);
    }
    if (ending.end == pc::RunEnd::fault)
        return Error{"the viewer stopped: " + ending.faultReason};
    if (terminalClosed)
        return Error{"the terminal closed while the document was shown"};
    return Nothing{};
}

}  // namespace lectern::terminal
