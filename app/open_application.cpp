#include "app/open_application.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace lattix {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// Qt's fatal message when no platform plugin, and so no display, could be opened.
constexpr const char* kNoPlatformText = "no Qt platform plugin could be initialized";

// Made before Qt starts, so that the handler has only to print it.
std::string noDisplayText;

std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler passOn = nullptr;
std::function<void()> beforeNoDisplayExit;

void passOnHeld() {
    const std::lock_guard lock(heldLock);
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        passOn(m.type, context, m.text);
    }
    held.clear();
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && text.contains(QLatin1String(kNoPlatformText))) {
        if (beforeNoDisplayExit)
            beforeNoDisplayExit();
        std::fputs(noDisplayText.c_str(), stderr);
        // Qt is half way through its start: nothing of it is to be destroyed.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        passOnHeld();
        passOn(type, context, text);
        return;
    }
    const std::lock_guard lock(heldLock);
    held.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                    QByteArray(context.category), text});
}

// The path as one word of a shell command.
std::string shellWord(const std::string& path) {
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789/._+-";
    if (!path.empty() && path.find_first_not_of(plain) == std::string::npos)
        return path;
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string noDisplayLine(const std::string& programPath) {
    return "lattix: no display could be opened; set DISPLAY or WAYLAND_DISPLAY, or run under a "
           "virtual X server (xvfb-run -a " +
           shellWord(programPath) + ")\n";
}

std::string runningProgramPath(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.is_absolute())
        return self.string();
    const std::filesystem::path given = std::filesystem::absolute(argv0, error);
    return error ? std::string(argv0) : given.lexically_normal().string();
}

std::unique_ptr<QApplication> openApplication(int& argc, char** argv,
                                              std::function<void()> noDisplay) {
    beforeNoDisplayExit = std::move(noDisplay);
    noDisplayText = noDisplayLine(runningProgramPath(argc > 0 ? argv[0] : "lattix"));
    passOn = qInstallMessageHandler(holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(passOn);
    beforeNoDisplayExit = nullptr;
    passOnHeld();
    return application;
}

} // namespace lattix
