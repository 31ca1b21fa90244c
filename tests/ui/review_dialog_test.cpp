// The review dialog through the real window: the same lines as lattix-analyse --review, the
// errors standing out, a double click going back to a move, and closing it at once.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTableWidget>

#include <gmock/gmock.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analyse/cli.h"
#include "tests/analyse/output_lines.h"
#include "tests/ui/window_fixture.h"
#include "ui/game_menu.h"
#include "ui/review_dialog.h"

namespace lattix::test {
namespace {

// A game of the computer at depth 1 on 3 × 3 dots, which gives boxes away.
const QStringList kGame = {"A1-B1", "A1-A2", "B3-C3", "C2-C3", "A2-A3", "A3-B3",
                           "C1-C2", "B1-C1", "B2-B3", "B2-C2", "B1-B2", "A2-B2"};

class ReviewTest : public WindowTest {
  public:
    void playGame(const char* size, const QStringList& game) {
        window.sizeEdit->setText(size);
        press(window.newGameButton);
        play(game);
    }

    ReviewDialog* openReview() {
        window.menu()->reviewAction->trigger();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<ReviewDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // What lattix-analyse --review prints for the game as it stands.
    std::vector<std::string> toolLines() {
        std::string record = "size ";
        record.append(std::to_string(game->board().size())).append("\n");
        for (const std::int32_t line : game->board().history())
            record.append(game->board().lineToText(line)).append("\n");
        const std::vector<std::string_view> args = {"--review", "--table-mib", "16", "--game", "-"};
        std::istringstream in(record);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(analyse::run(args, in, out, err), 0) << err.str();
        return linesOf(out.str());
    }

    static QString cell(const QTableWidget& table, int row, int column) {
        const QTableWidgetItem* item = table.item(row, column);
        return item != nullptr ? item->text() : QString();
    }
};

TEST_F(ReviewTest, ShowsTheLinesOfTheAnalysisToolAndItsSummary) {
    playGame("3", kGame);
    ReviewDialog* dialog = openReview();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal() || dialog->windowModality() == Qt::WindowModal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->finished(); }, kLongWait));
    QCoreApplication::processEvents();
    const std::vector<std::string> lines = toolLines();
    ASSERT_EQ(lines.size(), std::size_t(kGame.size()) + 2);
    ASSERT_EQ(dialog->table->rowCount(), kGame.size());

    const std::regex move(
        R"(ply=(\d+) player=(\d) move=(\S+) before=(\S+) after=(\S+) loss=(\S+) best=(\S*) (\w+))");
    bool anError = false;
    for (int row = 0; row < kGame.size(); ++row) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[std::size_t(row)], m, move)) << lines[std::size_t(row)];
        QString best = QString::fromStdString(m.str(7));
        best.replace(',', ' ');
        const QStringList expected = {QString::fromStdString(m.str(1)),
                                      QString::fromStdString(m.str(2)),
                                      QString::fromStdString(m.str(3)),
                                      QString::fromStdString(m.str(4)),
                                      QString::fromStdString(m.str(5)),
                                      QString::fromStdString(m.str(6)),
                                      best,
                                      QString::fromStdString(m.str(8))};
        for (int column = 0; column < expected.size(); ++column)
            EXPECT_EQ(cell(*dialog->table, row, column), expected[column])
                << "row " << row << " column " << column;
        // An error stands out: a loss of a box or more.
        const bool error = std::stoi(m.str(6)) >= 1;
        anError = anError || error;
        EXPECT_EQ(dialog->table->item(row, 0)->background() != QBrush(), error) << "row " << row;
        EXPECT_EQ(dialog->table->item(row, 5)->font().bold(), error) << "row " << row;
    }
    EXPECT_TRUE(anError) << "the game is one that gives boxes away";

    const std::regex summary(R"(summary player=(\d) moves=(\d+) errors=(\d+) given=(\S+) .*)");
    QStringList players;
    for (std::size_t k = lines.size() - 2; k < lines.size(); ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[k], m, summary)) << lines[k];
        const auto counted = [](const std::string& count, const char* one, const char* many) {
            return QString::fromStdString(count) + (count == "1" ? one : many);
        };
        players << QStringLiteral("P%1: %2, %3, %4 given away")
                       .arg(QString::fromStdString(m.str(1)), counted(m.str(2), " move", " moves"),
                            counted(m.str(3), " error", " errors"),
                            counted(m.str(4), " box", " boxes"));
    }
    EXPECT_EQ(dialog->summary->text(), players.join('\n'));
    dialog->close();
}

// Back by undo while the game is on the reviewed line past the move; forward by opening the
// record up to it.
TEST_F(ReviewTest, ADoubleClickOnAMoveShowsThePositionItWasPlayedFrom) {
    playGame("3", kGame);
    ReviewDialog* dialog = openReview();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->finished(); }, kLongWait));
    QCoreApplication::processEvents();
    for (const int row : {5, 8, 2, 11, 0}) {
        QTableWidget& table = *dialog->table;
        // Whole in view, so that the click does not scroll it away from the double click; the
        // place taken anew after each, as the rows' heights settle.
        const auto centre = [&] {
            table.scrollToItem(table.item(row, 2), QAbstractItemView::PositionAtCenter);
            QCoreApplication::processEvents();
            return table.visualItemRect(table.item(row, 2)).center();
        };
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre());
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, centre());
        QStringList shown;
        for (int k = row - 1; k >= 0; --k)
            shown << kGame[k];
        EXPECT_EQ(moves(), shown) << "row " << row;
        EXPECT_EQ(game->board().historyCount(), row);
        EXPECT_TRUE(dialog->isVisible());
    }
    dialog->close();
}

// The 5 × 5 positions take the review's whole time each: closing ends it at once.
TEST_F(ReviewTest, ClosingEndsTheReviewAtOnce) {
    playGame("5", {"A1-B1", "B2-C2", "C3-D3", "D4-E4", "A5-B5", "E1-E2"});
    QPointer<ReviewDialog> dialog = openReview();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->finished());
    dialog->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kLongWait))
        << "closed, the dialog is deleted and its thread joined";
    play({"B1-C1"});
    EXPECT_EQ(game->board().historyCount(), 7) << "the window goes on";
}

// A summary of one move and one error says so in the singular; the numbers are whole boxes.
TEST_F(ReviewTest, SaysOneMoveAndOneErrorInTheSingular) {
    playGame("3", {"A1-A2", "A2-B2", "A1-B1"});
    ReviewDialog* dialog = openReview();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->finished(); }, kLongWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->summary->text(), "P1: 2 moves, 1 error, 2 boxes given away\n"
                                       "P2: 1 move, 0 errors, 0 boxes given away");
    EXPECT_EQ(dialog->progress->text(), "3 moves reviewed.");
    dialog->close();
}

// The 6 × 6 opening is not solved in the review's time: its numbers are the search's, rounded
// to whole boxes and marked as an estimate.
TEST_F(ReviewTest, MarksAnEstimateAndShowsItInWholeBoxes) {
    playGame("6", {"B2-C2"});
    auto* dialog = new ReviewDialog(&window, *game, 2000);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->finished(); }, kLongWait));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->table->rowCount(), 1);
    ASSERT_TRUE(cell(*dialog->table, 0, 7).startsWith("estimate, depth "))
        << cell(*dialog->table, 0, 7).toStdString();
    const QRegularExpression estimate(QStringLiteral("^≈-?\\d+$"));
    for (const int column : {3, 4, 5})
        EXPECT_TRUE(estimate.match(cell(*dialog->table, 0, column)).hasMatch())
            << cell(*dialog->table, 0, column).toStdString();
    EXPECT_EQ(cell(*dialog->table, 0, 5).mid(1).toInt(),
              cell(*dialog->table, 0, 3).mid(1).toInt() -
                  cell(*dialog->table, 0, 4).mid(1).toInt());
    EXPECT_THAT(dialog->summary->text().toStdString(),
                testing::MatchesRegex("P1: 1 move, [01] errors?, about [0-9]+ box(es)? given "
                                      "away, 1 estimated\nP2: 0 moves, 0 errors, 0 boxes given "
                                      "away"));
    dialog->close();
}

// At the size it opens with, every header and cell reads whole: no column cuts its text and
// the columns fit side by side; a long list of best moves goes on over lines.
TEST_F(ReviewTest, ItsColumnsReadWholeAtItsFirstSize) {
    playGame("3", kGame);
    ReviewDialog* dialog = openReview();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->finished(); }, kLongWait));
    QCoreApplication::processEvents();
    const QTableWidget& table = *dialog->table;
    const QHeaderView& header = *table.horizontalHeader();
    EXPECT_LE(header.length(), table.viewport()->width()) << "no scrolling sideways";
    for (int column = 0; column < table.columnCount(); ++column) {
        const QString title = table.horizontalHeaderItem(column)->text();
        EXPECT_GE(header.sectionSize(column), header.fontMetrics().horizontalAdvance(title))
            << title.toStdString();
        for (int row = 0; row < table.rowCount(); ++row) {
            const QTableWidgetItem& item = *table.item(row, column);
            const QFontMetrics metrics(item.font());
            const QRect cell = table.visualItemRect(&item);
            const QRect needed = metrics.boundingRect(QRect(0, 0, cell.width() - 4, 10000),
                                                      Qt::TextWordWrap, item.text());
            EXPECT_LE(needed.width(), cell.width()) << title.toStdString() << " row " << row;
            EXPECT_LE(needed.height(), cell.height()) << title.toStdString() << " row " << row;
        }
    }
    dialog->close();
}

TEST_F(ReviewTest, IsNotThereBeforeTheFirstMoveNorWhileTheComputerThinks) {
    QTest::mouseClick(&window, Qt::RightButton, {}, {135, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.menu()->menu().isVisible(); }, kLongWait));
    EXPECT_FALSE(window.menu()->reviewAction->isEnabled());
    QTest::keyClick(&window.menu()->menu(), Qt::Key_Escape);
    EXPECT_EQ(openReview(), nullptr);

    play({"A1-B1"});
    window.sizeEdit->setText("8");
    press(window.newGameButton);
    play({"A1-B1"});
    window.timeEdit->setText("600000");
    press(window.aiMoveButton);
    ASSERT_TRUE(game->thinking());
    EXPECT_EQ(openReview(), nullptr);
    press(window.undoButton); // the computer moves at once
    EXPECT_TRUE(waitUntilIdle());
}

} // namespace
} // namespace lattix::test
