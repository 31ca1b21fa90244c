#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <string>

namespace lattix {

// The line that the program ends with, status 1, where no display can be opened. It names the
// command that runs this very program on a virtual X server: the program's absolute path, as
// the folder it was built in or /usr/games may be on no PATH.
std::string noDisplayLine(const std::string& programPath);

// The running program's absolute path (/proc/self/exe); argv0 where the system does not say.
std::string runningProgramPath(const char* argv0);

// The application object. Where Qt finds no display to open, the program ends here with
// noDisplayLine() on stderr instead of Qt's abort and its advice to reinstall. Qt's messages of
// the start are held until it is known to have succeeded, then passed on as Qt would print them.
// argc must outlive the application. noDisplay is called before such an end, to undo what the
// program did before it (a record file that it created).
std::unique_ptr<QApplication> openApplication(int& argc, char** argv,
                                              std::function<void()> noDisplay = {});

} // namespace lattix
