// The show session.

#include "frontend/terminal/show_session.h"

#include <unistd.h>
#include <csignal>
#include <limits>
#include <memory>
#include <optional>

#include "frontend/common/viewer_machine.h"
#include "frontend/terminal/host_files.h"
#include "frontend/terminal/reader_question.h"
#include "frontend/terminal/signal_watch.h"
#include "frontend/terminal/terminal_input.h"
#include "frontend/terminal/terminal_screen.h"

namespace lectern::terminal {

Result<Nothing> showImage(const ImageFile& image, const ShowSettings& settings, const FileOutcomeReport& report) {
    std::unique_ptr<pc::Machine> machine =
        TRY(common::openViewerMachine(settings.display, common::ServiceCalls::unlimited));
    const common::Runner runner = common::runnerFor(image, settings.runner);
    // This lectern's viewer writes where the reader says; any other code gets a drive of its own.
    HostFileSystem readerFiles(HostFileSystem::findPrintCommand(), FileAccess::reader);
    std::unique_ptr<ForeignDrive> foreignDrive;
    HostFileSystem* files = &readerFiles;
    if (runner == common::Runner::native) {
        machine->setFileSystem(&readerFiles);
    } else {
        foreignDrive = TRY(ForeignDrive::open(settings.foreignDrive, HostFileSystem::findPrintCommand()));
        foreignDrive->attach(*machine);
        files = foreignDrive->hostFiles();
    }

    common::ViewerEnding ending;
    std::optional<int> endingSignal;
    bool terminalClosed = false;
    bool outputAbandoned = false;
    {
        // The signals are watched before ncurses starts, so that its own handlers for them stay out.
        SignalWatch signals;
        if (!signals.ok())
            return Error{"cannot watch for signals: no pipe can be made"};
        std::unique_ptr<TerminalScreen> screen =
            TRY(TerminalScreen::open(settings.readerKeys.mouseWheel ? MouseReports::on : MouseReports::off));
        screen->setGlyphs(common::glyphTableOf(image.codePage()));
        // The record's layout is known only for the fixed part this build embeds: only then is found
        // text marked.
        std::optional<common::SearchWatch> searchWatch;
        if (image.matchesEmbeddedFixedPart)
            searchWatch.emplace(image);
        PagerKeys pagerKeys(common::documentLines(image));
        TerminalInput input(*screen, signals, *machine, settings.readerKeys, searchWatch ? &*searchWatch : nullptr,
                            &pagerKeys);
        machine->setInputSource(&input);
        machine->onExec = execHandlerFor(settings.commands, *screen, signals);
        ReaderQuestion question(*machine, *screen, input);
        if (files) {
            files->setConfirmation([&question](const std::string& text) { return question.ask(text); });
            // A print job waits no longer than the reader: a signal, or Esc that the program has
            // not taken for a second, gives it up.
            files->setPrintWaitEnd([&input] { return input.readerEndsRun(); });
        }
        common::EmulatedRunWatch watch;
        // A reader may read for hours, and foreign code may loop without ever asking for a key:
        // the reader can still end it.
        watch.instructionBudget = std::numeric_limits<uint64_t>::max();
        watch.readerEndsRun = [&input] { return input.readerEndsRun(); };
        watch.endRequestFlag = SignalWatch::endingSignalFlag();
        ending = common::runViewer(*machine, image, runner, watch);
        if (files) {
            files->setConfirmation(nullptr);
            files->setEndingFlag(SignalWatch::endingSignalFlag());
        }
        endingSignal = input.endingSignal();
        terminalClosed = input.terminalClosed();
        outputAbandoned = screen->outputAbandoned();
        machine->setInputSource(nullptr);
        machine->onExec = nullptr;
    }
    if (foreignDrive)
        foreignDrive->setEndingFlag(SignalWatch::endingSignalFlag());
    std::vector<std::string> outcomes = foreignDrive ? foreignDrive->finish(*machine) : readerFiles.outcomes();
    // A terminal that stopped reading would hold the report for good.
    if (!outputAbandoned || !::isatty(STDERR_FILENO))
        report(outcomes);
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
