// Open record… and Save record as…: the game records of `lattix FILE` and `--record FILE`,
// through file dialogs.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>

#include <memory>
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

const QString kRecordsFilter = QStringLiteral("Game records (*.txt)");
const QString kAllFilesFilter = QStringLiteral("All files (*)");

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

std::unique_ptr<QFileDialog> openRecordDialog(QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Open game record"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // A record is known by what it holds, not by its name: every file is listed at first.
    dialog->setNameFilters({kAllFilesFilter, kRecordsFilter});
    dialog->selectNameFilter(kAllFilesFilter);
    return dialog;
}

std::unique_ptr<QFileDialog> saveRecordDialog(QWidget* parent, const QString& proposedName) {
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Save game record as"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({kRecordsFilter, kAllFilesFilter});
    dialog->selectNameFilter(kRecordsFilter);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    dialog->setDirectory(folder);
    dialog->selectFile(proposedName);
    return dialog;
}

QString proposedRecordName(const QDate& date, std::int32_t dots) {
    return QStringLiteral("lattix-%1-%2x%2.txt").arg(date.toString(Qt::ISODate)).arg(dots);
}

RecordPaths fileDialogs() {
    const auto chosen = [](QFileDialog& dialog) {
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    return {[chosen](QWidget* parent) { return chosen(*openRecordDialog(parent)); },
            [chosen](QWidget* parent, const QString& proposedName) {
                return chosen(*saveRecordDialog(parent, proposedName));
            }};
}

// As `lattix FILE` opens a record, except that one that cannot be read leaves the game as it
// is: the same message in the status line, and nothing else changes. The opened game goes on
// with the sides of the last new game chosen in the menu.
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
    window_.sayWhy(game_.letComputerPlay(computerSide(sides_)));
}

void GameMenu::saveRecord() {
    if (game_.thinking())
        return;
    const QString path =
        paths_.save(&window_, proposedRecordName(QDate::currentDate(), game_.board().size()));
    if (path.isEmpty() || game_.thinking())
        return;
    if (const std::optional<QString> failure = writeWhole(path, recordText(game_.record())))
        warn(&window_, QStringLiteral("The game record could not be written to “%1”: %2. The "
                                      "game is as it was, and so is what the file held.")
                           .arg(QDir::toNativeSeparators(path), *failure));
}

} // namespace lattix
