#include "app/open_application.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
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
        std::fputs(kNoDisplayLine, stderr);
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

} // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv,
                                              std::function<void()> noDisplay) {
    beforeNoDisplayExit = std::move(noDisplay);
    passOn = qInstallMessageHandler(holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(passOn);
    beforeNoDisplayExit = nullptr;
    passOnHeld();
    return application;
}

} // namespace lattix
