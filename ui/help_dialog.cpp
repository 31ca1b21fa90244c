#include "ui/help_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lattix {

QString helpText() {
    return QStringLiteral(R"(<h3>How to play</h3>
<p>Two players take turns drawing a line between two neighbouring dots. Whoever draws the
fourth side of a box wins it and moves again. When every line is drawn, the player with more
boxes wins.</p>
<p>Tap (click) near a line and its move text appears in the move field; double-tap
(double-click) to draw that line. You can also type a move text such as A1-B1 into the move
field and press <b>Exec Move</b> or Enter.</p>
<p>Player 1 draws amber lines and wins yellow-gridded boxes, player 2 blue lines and
blue-gridded boxes; the line played last is yellow-green. The menu's first lines say the
score, whose turn it is and which side is yours.</p>
<h3>The controls, top to bottom</h3>
<table cellspacing="4">
<tr><td><b>Move list</b></td><td>the moves played, newest first</td></tr>
<tr><td><b>25</b></td><td>search depth: how many moves ahead the computer looks</td></tr>
<tr><td><b>5000</b></td><td>time per move in milliseconds: how long the computer may think</td></tr>
<tr><td><b>4</b></td><td>board size: dots per side, 2 to 26, for the next new game</td></tr>
<tr><td><b>A1-B1</b></td><td>move: a tap puts a line's text here; Exec Move or Enter plays it</td></tr>
<tr><td><b>New Game</b></td><td>a new game on the board size above</td></tr>
<tr><td><b>Exec Move</b></td><td>plays the move of the move field</td></tr>
<tr><td><b>Ai Do Move</b></td><td>the computer takes the side to move, and answers by itself from
then on, showing "Ai thinking !!!!" while it searches</td></tr>
<tr><td><b>Undo move</b></td><td>takes back one line; while the computer thinks, it makes it
move at once</td></tr>
<tr><td><b>DBG ON</b></td><td>labels every line with its ordering key and shows the search's
full statistics</td></tr>
<tr><td><b>Aistatistics</b></td><td>the time of the computer's last search</td></tr>
</table>
<h3>The menu</h3>
<p>A right click anywhere in the window, the Menu key or Shift+F10 opens it.</p>
<table cellspacing="4">
<tr><td><b>Hint</b></td><td>Ctrl+H</td><td>puts the best move for the side to move into the
move field, as a tap does, found within the time of the time field: exact where the position
can be solved to its end in that time; nothing is played</td></tr>
<tr><td><b>Review game…</b></td><td></td><td>every move of this game: the margin the mover
could have had, the margin the move kept, what it gave away and the best moves, exact where the
position is solved (from the game's end back, 2 s each and what the later ones left), and a
summary per player; double-click a move to go back to it</td></tr>
<tr><td><b>New game</b></td><td>Ctrl+N</td><td>a game of the size field's size, as the button
starts it: <b>You first</b> against the computer, <b>Computer first</b> (it moves at once) or
<b>Two players</b>; Ctrl+N repeats the last choice, and an opened record goes on with those
sides</td></tr>
<tr><td><b>Undo move</b></td><td>Ctrl+Z</td><td>as the button</td></tr>
<tr><td><b>Open record…</b></td><td>Ctrl+O</td><td>opens a game record at its last position,
as <tt>lattix FILE</tt> does, with the sides of the last new game chosen here; one that cannot
be read leaves the game as it is and says why in the status line</td></tr>
<tr><td><b>Save record as…</b></td><td>Ctrl+S</td><td>writes this game as a record</td></tr>
<tr><td><b>Perfect endgame</b></td><td></td><td>the computer runs an exact solver beside its
search, on half its threads, and plays the best move as soon as the solver proves it, on boards
of up to 6 × 6 dots; switched between the computer's moves, as <tt>--exact-endgame</tt> starts
it</td></tr>
<tr><td><b>Restore defaults</b></td><td></td><td>depth 25, time 5000, size 4, Perfect endgame
off and the window at its first place and size; the fields and these are kept from one run to
the next</td></tr>
<tr><td><b>Help</b></td><td>F1</td><td>this text</td></tr>
<tr><td><b>Quit</b></td><td>Ctrl+Q</td><td>closes the window</td></tr>
</table>)");
}

QString aboutText() {
    return QStringLiteral("<h3>Lattix AI " LATTIX_VERSION "</h3>"
                          "<p>Dots and boxes against a computer opponent.</p>"
                          "<p>Copyright 2026 the Lattix AI maintainers. No licence has been "
                          "chosen yet: until one is, all rights are reserved by its "
                          "authors.</p>"
                          "<p>Built with Qt " QT_VERSION_STR ".</p>");
}

QDialog* openHelpDialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Lattix AI help"));
    auto* text = new QTextBrowser(dialog);
    text->setHtml(helpText());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog->resize(460, 520);
    dialog->show();
    return dialog;
}

QDialog* openAboutDialog(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Lattix AI"),
                                aboutText(), QMessageBox::Close, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    box->show();
    return box;
}

} // namespace lattix
