// The program: one window and the game it serves, for as long as the window is open.
#include <QApplication>

#include <csignal>
#include <iostream>
#include <new>
#include <string>

#include "app/command_line.h"
#include "app/open_application.h"
#include "app/window_destroyed.h"
#include "game/game.h"
#include "game/record_files.h"
#include "ui/kept_settings.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes a write beyond it fail with EFBIG, which the record
    // handles as a full disk, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Read before Qt starts, so that --help, --version and a mistyped option need no display.
    const lattix::CommandLine commandLine = lattix::parseCommandLine(argc, argv);
    if (const auto status = lattix::answerWithoutWindow(commandLine, std::cout, std::cerr))
        return *status;
    const lattix::ProgramOptions& options = commandLine.options;
    const lattix::SearchSettings search = lattix::searchSettings(options);
    // The records are read and opened at once, so that a record that cannot be written, or
    // that would be appended to after a bad line, stops the program before any window opens.
    lattix::RecordFiles records;
    std::string error;
    if (!records.open(options.record, options.game, error)) {
        std::cerr << "lattix: " << error << '\n';
        // A record in use is no fault of the command line.
        return records.recordHeldElsewhere() ? 1 : 2;
    }
    // The status line may show only its start: the whole of it goes here too.
    if (!records.gameError().empty())
        std::cerr << "lattix: " << records.gameError() << '\n';

    // A start that fails from here on removes the record file that open() created, if any.
    const std::unique_ptr<QApplication> application =
        lattix::openApplication(argc, argv, [&records] { records.abandon(); });
    // Becomes the window class where the window system has one (on X11, WM_CLASS), which the
    // desktop entry names as its StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("Lattix_AI"));
    // The desktop entry's name: the window's app id on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral(LATTIX_APP_ID));
    QApplication::setWindowIcon(lattix::programIcon());

    lattix::MainWindow window;
    try {
        // Takes a table of --table-mib M at once; sized by the board, the table is taken when a
        // board first needs it, before a computer move.
        lattix::Game game(window, search);
        // Under a process limit the engine runs on the threads it got, and the game goes on.
        if (const std::int32_t missing = game.engine().threadsNotStarted())
            std::cerr << "lattix: " << game.engine().threadCount() << " of "
                      << game.engine().threadCount() + missing
                      << " search threads could be started\n";
        window.create(game);
        // Before the record starts, so that a first game of the size kept is the record's.
        lattix::KeptSettings kept(window, game, lattix::settingsFile(), [](const QString& problem) {
            std::cerr << problem.toStdString() << '\n';
        });
        records.start(game);
        if (records.failed()) {
            // The record took not even the game as it stands (a full disk, /dev/full).
            window.shutDown();
            std::cerr << "lattix: cannot write the game record '" << records.recordPath()
                      << "': " << records.problem() << '\n';
            records.abandon();
            return 2;
        }
        window.show();
        lattix::WindowDestroyed destroyed(window, [&window] { window.close(); });
        application->installNativeEventFilter(&destroyed);
        QApplication::exec();
        application->removeNativeEventFilter(&destroyed);
        // A computer's turn may still be running: the window lets go of it first, then the
        // game stops the search and joins its threads.
        window.shutDown();
    } catch (const std::bad_alloc&) {
        // The table that --table-mib asks for, before the exact endgame takes its share.
        const lattix::MemoryPlan asked = lattix::memoryPlan(
            search.purpose, search.boardSize, search.threads, search.tableMebibytes, false);
        std::cerr << "lattix: not enough memory for a search table of " << asked.searchMebibytes
                  << " MiB (see --table-mib)\n";
        records.abandon();
        return 1;
    }
    if (!records.finish()) {
        std::cerr << "lattix: the game record '" << records.recordPath()
                  << "' could not be written to the end: " << records.problem() << '\n';
        return 1;
    }
    return 0;
}
