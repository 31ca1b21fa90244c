#include "ui/review_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

#include "game/game.h"

namespace lattix {

namespace {

const QStringList kColumns = {"Ply",   "Player", "Move",       "Before",
                              "After", "Loss",   "Best moves", "Found"};
const QColor kErrorBackground(255, 215, 215);

GameRecord recordOf(const Board& board) {
    const std::span<const std::int32_t> history = board.history();
    return {board.size(), {history.begin(), history.end()}};
}

// The engine of the review: as many threads as the game's, a table of its own that takes its
// memory only as the searches touch it.
SearchSettings reviewSettings(const Game& game) {
    SearchSettings settings;
    settings.threads = game.engine().threadCount();
    settings.purpose = MemoryPurpose::Review;
    return settings;
}

QString number(std::int32_t hundredths, const MoveReview& move) {
    return move.known() ? QString::fromStdString(boxesText(hundredths)) : QStringLiteral("?");
}

QStringList cellsOf(const MoveReview& move) {
    QStringList best;
    for (const std::string& text : move.best)
        best << QString::fromStdString(text);
    QString found = QString::fromLatin1(certaintyWord(move.certainty));
    if (move.certainty == Certainty::estimate)
        found += QStringLiteral(", depth %1").arg(move.depth);
    return {QString::number(move.ply),         QString::number(move.player),
            QString::fromStdString(move.move), number(move.before, move),
            number(move.after, move),          number(move.loss(), move),
            best.join(QStringLiteral(" ")),    found};
}

QString summaryText(const std::vector<MoveReview>& moves) {
    QStringList players;
    for (const PlayerSummary& s : summarise(moves)) {
        QString text = QStringLiteral("P%1: %2 moves, %3 errors, %4 boxes given away")
                           .arg(s.player)
                           .arg(s.moves)
                           .arg(s.errors)
                           .arg(QString::fromStdString(boxesText(s.givenAway)));
        if (s.estimated > 0)
            text += QStringLiteral(", %1 estimated").arg(s.estimated);
        if (s.unknown > 0)
            text += QStringLiteral(", %1 unknown").arg(s.unknown);
        players << text;
    }
    return players.join(QStringLiteral("\n"));
}

} // namespace

ReviewDialog::ReviewDialog(QWidget* parent, Game& game, std::int32_t timeMs)
    : QDialog(parent), game_(game), record_(recordOf(game.board())), engine_(reviewSettings(game)) {
    setWindowTitle(QStringLiteral("Review of the game"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("Before: the margin in boxes that the mover could have had; after: the "
                       "margin the move keeps; loss: what it gave away. Exact where the position "
                       "is solved within %1 s, else the estimate of the deepest search. "
                       "Double-click a move to go back to it.")
            .arg(timeMs / 1000.0),
        this);
    about->setWordWrap(true);
    layout->addWidget(about);
    table = new QTableWidget(0, int(kColumns.size()), this);
    table->setHorizontalHeaderLabels(kColumns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    progress = new QLabel(this);
    layout->addWidget(progress);
    summary = new QLabel(this);
    layout->addWidget(summary);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { goTo(row); });
    resize(640, 420);

    progress->setText(QStringLiteral("Reviewing move 1 of %1…").arg(record_.moves.size()));
    thread_ = std::thread([this, timeMs] {
        reviewGame(
            engine_, record_, timeMs,
            [this](const MoveReview& move) {
                QMetaObject::invokeMethod(
                    this, [this, move] { addMove(move); }, Qt::QueuedConnection);
            },
            &stopped_);
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
    });
}

ReviewDialog::~ReviewDialog() {
    stopped_ = true; // before the stop, so that the review sees why its search ended
    engine_.stop();
    thread_.join();
}

void ReviewDialog::addMove(const MoveReview& move) {
    reviews_.push_back(move);
    const int row = table->rowCount();
    table->insertRow(row);
    const QStringList cells = cellsOf(move);
    for (int column = 0; column < int(cells.size()); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (move.error()) {
            item->setBackground(kErrorBackground);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        table->setItem(row, column, item);
    }
    progress->setText(
        QStringLiteral("Reviewing move %1 of %2…").arg(row + 2).arg(record_.moves.size()));
    summary->setText(summaryText(reviews_));
}

void ReviewDialog::finish() {
    finished_ = true;
    progress->setText(QStringLiteral("%1 moves reviewed.").arg(reviews_.size()));
    summary->setText(summaryText(reviews_));
}

void ReviewDialog::goTo(int row) {
    if (game_.thinking() || row < 0 || row >= int(record_.moves.size()))
        return;
    const std::span<const std::int32_t> played = game_.board().history();
    const auto target = std::size_t(row);
    const bool onTheLine =
        game_.board().size() == record_.size && played.size() >= target &&
        std::equal(played.begin(), played.begin() + std::ptrdiff_t(target), record_.moves.begin());
    if (!onTheLine) {
        game_.openGame({record_.size, {record_.moves.begin(), record_.moves.begin() + row}});
        return;
    }
    for (std::size_t k = played.size(); k > target; --k)
        game_.undoMove();
}

} // namespace lattix
