#pragma once

#include <QApplication>

#include <functional>
#include <memory>

namespace lattix {

// The line that the program ends with, status 1, where no display can be opened.
inline constexpr const char* kNoDisplayLine =
    "lattix: no display could be opened; set DISPLAY or WAYLAND_DISPLAY, or run under a "
    "virtual X server (xvfb-run lattix)\n";

// The application object. Where Qt finds no display to open, the program ends here with
// kNoDisplayLine on stderr instead of Qt's abort and its advice to reinstall. Qt's messages of
// the start are held until it is known to have succeeded, then passed on as Qt would print them.
// argc must outlive the application. noDisplay is called before such an end, to undo what the
// program did before it (a record file that it created).
std::unique_ptr<QApplication> openApplication(int& argc, char** argv,
                                              std::function<void()> noDisplay = {});

} // namespace lattix
