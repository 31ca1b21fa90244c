#include "ui/review_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "game/game.h"

namespace lattix {

namespace {

const QStringList kColumns = {"Ply",   "Player", "Move",       "Before",
                              "After", "Loss",   "Best moves", "Found"};
const QColor kErrorBackground(255, 215, 215);

constexpr int kBestColumn = 6;

// "1 move", "2 moves".
QString counted(std::int64_t count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// Whole boxes; an estimate's marked as one.
QString number(std::int32_t boxes, const MoveReview& move) {
    if (!move.known())
        return QStringLiteral("?");
    const QString text = QString::number(boxes);
    return move.certainty == Certainty::estimate ? QStringLiteral("≈") + text : text;
}

QStringList cellsOf(const MoveReview& move) {
    QStringList best;
    for (const std::string& text : move.best)
        best << QString::fromStdString(text);
    QString found = QString::fromLatin1(certaintyWord(move.certainty));
    if (move.certainty == Certainty::estimate)
        found += QStringLiteral(", depth %1").arg(move.depth);
    return {QString::number(move.ply),         QString::number(move.player),
            QString::fromStdString(move.move), number(move.boxesBefore(), move),
            number(move.boxesAfter(), move),   number(move.boxesLost(), move),
            best.join(QStringLiteral(" ")),    found};
}

QString summaryText(const std::vector<MoveReview>& moves) {
    QStringList players;
    for (const PlayerSummary& s : summarise(moves)) {
        QString text = QStringLiteral("P%1: %2, %3, %4%5 given away")
                           .arg(s.player)
                           .arg(counted(s.moves, "move", "moves"))
                           .arg(counted(s.errors, "error", "errors"))
                           .arg(s.estimated > 0 ? QStringLiteral("about ") : QString())
                           .arg(counted(s.givenAway, "box", "boxes"));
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
    : QDialog(parent), game_(game), record_(game.record()), search_(game.engine().threadCount()) {
    setWindowTitle(QStringLiteral("Review of the game"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("Before: the margin in boxes that the mover could have had; after: the "
                       "margin the move keeps; loss: what it gave away. The positions are solved "
                       "from the game's end back, each within %1 s and what the later ones left; "
                       "a move is exact where its position is solved, else the estimate of the "
                       "deepest search, rounded to whole boxes and marked ≈. "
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
    // Every column as wide as its longest text, the best moves taking what is left, so that
    // each number and word reads whole at the dialog's first size.
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kBestColumn, QHeaderView::Stretch);
    // A long list of best moves goes on over lines of its own.
    table->setWordWrap(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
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

    progress->setText(QStringLiteral("0 of %1 moves reviewed…").arg(record_.moves.size()));
    const bool started = search_.start(record_, timeMs, [this] {
        QMetaObject::invokeMethod(
            this, [this] { showProgress(); }, Qt::QueuedConnection);
    });
    if (!started)
        progress->setText(
            QStringLiteral("The review cannot start: the system gives it no thread."));
}

void ReviewDialog::showProgress() {
    const ReviewProgress given = search_.take();
    for (const MoveReview& move : given.moves)
        addMove(move);
    if (given.finished && !finished_)
        finish();
}

// The review solves from the game's end back: each move goes to its row in the game's order.
void ReviewDialog::addMove(const MoveReview& move) {
    const auto at = std::upper_bound(
        reviews_.begin(), reviews_.end(), move.ply,
        [](std::int32_t ply, const MoveReview& reviewed) { return ply < reviewed.ply; });
    const int row = int(at - reviews_.begin());
    reviews_.insert(at, move);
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
    // At once, for the header sizes its rows only later: a row put in above the others would
    // show at the height of one line until then.
    table->resizeRowToContents(row);
    progress->setText(
        QStringLiteral("%1 of %2 moves reviewed…").arg(reviews_.size()).arg(record_.moves.size()));
    summary->setText(summaryText(reviews_));
}

void ReviewDialog::finish() {
    finished_ = true;
    table->resizeRowsToContents(); // each at its height now that every row is there
    progress->setText(counted(std::int64_t(reviews_.size()), "move", "moves") +
                      QStringLiteral(" reviewed."));
    summary->setText(summaryText(reviews_));
}

void ReviewDialog::goTo(int row) {
    if (row >= 0 && row < int(reviews_.size()))
        game_.goBackTo(record_, reviews_[std::size_t(row)].ply - 1);
}

} // namespace lattix
