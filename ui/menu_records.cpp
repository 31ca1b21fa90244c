// Open record… and Save record as…: the game records of `lattix FILE` and `--record FILE`,
// through file dialogs.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <fcntl.h>

#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"
#include "game/game_record.h"
#include "game/open_without_waiting.h"
#include "ui/game_menu.h"
#include "ui/main_window.h"

namespace lattix {

namespace {

const QString kRecordFilter = QStringLiteral("Game records (*.txt);;All files (*)");

// A record kept in memory, which takes every line.
class RecordText : public RecordSink {
  public:
    Appended append(std::string_view text) override {
        text_ += text;
        return {text.size(), {}, false};
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The record as its text: its size, then its moves in the board's spelling.
std::string recordText(const GameRecord& record) {
    RecordText text;
    RecordWriter writer(text, "the saved record");
    writer.game(record);
    return text.text();
}

// Writes text to path whole or not at all. A file is written beside it first and takes its
// place only once complete, so that a failure leaves what was there; what is no plain file (a
// device, a pipe) is written directly, since a file beside it would replace it, and without
// waiting: a pipe that nothing reads is refused at once. Returns the reason when it fails.
std::optional<QString> writeWhole(const QString& path, const std::string& text) {
    const auto size = qint64(text.size());
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        std::string reason;
        const int fd = openWithoutWaiting(QFile::encodeName(path).toStdString(), O_WRONLY, reason);
        if (fd < 0)
            return QString::fromStdString(reason);
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ||
            file.write(text.data(), size) != size || !file.flush())
            return file.errorString();
        return std::nullopt;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), size) != size || !file.commit())
        return file.errorString();
    return std::nullopt;
}

void warn(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lattix AI"), text,
                                QMessageBox::Close, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace

RecordPaths fileDialogs() {
    return {[](QWidget* parent) {
                return QFileDialog::getOpenFileName(parent, QStringLiteral("Open game record"), {},
                                                    kRecordFilter);
            },
            [](QWidget* parent) {
                return QFileDialog::getSaveFileName(parent, QStringLiteral("Save game record as"),
                                                    {}, kRecordFilter);
            }};
}

// As `lattix FILE` opens a record, except that one that cannot be read leaves the game as it
// is: the same message in the status line, and nothing else changes.
void GameMenu::openRecord() {
    if (game_.thinking())
        return;
    const QString path = paths_.open(&window_);
    if (path.isEmpty() || game_.thinking())
        return;
    std::string error;
    const std::optional<GameRecord> record =
        readRecordFile(QFile::encodeName(path).toStdString(), error);
    if (!record) {
        game_.showStatus(error);
        window_.redraw();
        return;
    }
    game_.openGame(*record);
}

void GameMenu::saveRecord() {
    if (game_.thinking())
        return;
    const QString path = paths_.save(&window_);
    if (path.isEmpty() || game_.thinking())
        return;
    if (const std::optional<QString> failure = writeWhole(path, recordText(game_.record())))
        warn(&window_, QStringLiteral("The game record could not be written to “%1”: %2. The "
                                      "game is as it was, and so is what the file held.")
                           .arg(QDir::toNativeSeparators(path), *failure));
}

} // namespace lattix
