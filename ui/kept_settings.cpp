#include "ui/kept_settings.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QStandardPaths>

#include <cstdint>
#include <limits>
#include <optional>

#include "game/game.h"
#include "ui/game_menu.h"
#include "ui/main_window.h"

namespace lattix {

namespace {

constexpr const char* kDepthKey = "depth";
constexpr const char* kTimeKey = "time";
constexpr const char* kSizeKey = "size";
constexpr const char* kPerfectEndgameKey = "perfectEndgame";
constexpr const char* kNewGameKey = "newGame";
constexpr const char* kGeometryKey = "windowGeometry";

constexpr int kMostInt = std::numeric_limits<std::int32_t>::max();

// A whole decimal number from low to high, as a field's text or a kept value holds it.
std::optional<int> numberIn(const QString& text, int low, int high) {
    bool read = false;
    const int value = text.trimmed().toInt(&read);
    if (!read || value < low || value > high)
        return std::nullopt;
    return value;
}

struct NumberField {
    const char* key;
    QLineEdit* MainWindow::*field;
    int low;
    int high;
};

// The depth and time are at least 1 (0 gives no search), the size that of a board.
constexpr NumberField kNumberFields[] = {
    {kDepthKey, &MainWindow::depthEdit, 1, kMostInt},
    {kTimeKey, &MainWindow::timeEdit, 1, kMostInt},
    {kSizeKey, &MainWindow::sizeEdit, 2, 26},
};

// The kinds of new game by the texts that their settings key holds.
struct KindOfGame {
    const char* text;
    NewGameSides sides;
};
constexpr KindOfGame kKindsOfGame[] = {
    {KeptSettings::kYouFirst, NewGameSides::youFirst},
    {KeptSettings::kComputerFirst, NewGameSides::computerFirst},
    {KeptSettings::kTwoPlayers, NewGameSides::twoPlayers},
};

NewGameSides sidesOf(const QString& kind) {
    for (const KindOfGame& known : kKindsOfGame)
        if (kind == QLatin1String(known.text))
            return known.sides;
    return NewGameSides::twoPlayers;
}

QString kindOf(NewGameSides sides) {
    for (const KindOfGame& known : kKindsOfGame)
        if (known.sides == sides)
            return QString::fromLatin1(known.text);
    return QString::fromLatin1(KeptSettings::kTwoPlayers);
}

} // namespace

KeptSettings::KeptSettings(MainWindow& window, Game& game, const QString& file,
                           std::function<void(const QString&)> report)
    : window_(window), game_(game), settings_(file, QSettings::IniFormat),
      report_(std::move(report)) {
    load();
    // Kept when the user is done with a field, not at every key: on the way to "12" a field
    // holds "1". A text that does not read leaves the last one that did.
    for (const NumberField& number : kNumberFields) {
        QLineEdit* field = window_.*number.field;
        connect(field, &QLineEdit::editingFinished, this, [this, number, field] {
            if (const std::optional<int> value = numberIn(field->text(), number.low, number.high))
                keep(number.key, *value);
        });
    }
    GameMenu& menu = *window_.menu();
    // After the menu's own handlers, which were connected first.
    connect(menu.perfectEndgameAction, &QAction::triggered, this,
            [this] { keep(kPerfectEndgameKey, game_.exactEndgame()); });
    connect(menu.restoreDefaultsAction, &QAction::triggered, this, [this] { keepAll(); });
    for (QAction* choice : {menu.youFirstAction, menu.computerFirstAction, menu.twoPlayersAction})
        connect(choice, &QAction::triggered, this,
                [this] { keepNewGameKind(kindOf(window_.menu()->newGameSides())); });
    window_.installEventFilter(this);
}

KeptSettings::~KeptSettings() = default;

void KeptSettings::load() {
    for (const NumberField& number : kNumberFields) {
        if (const std::optional<int> value =
                numberIn(settings_.value(number.key).toString(), number.low, number.high))
            (window_.*number.field)->setText(QString::number(*value));
    }
    if (game_.board().historyCount() == 0 &&
        numberIn(window_.sizeEdit->text(), 2, 26) != game_.board().size())
        window_.newGame();
    if (settings_.value(kPerfectEndgameKey).toString() == QLatin1String("true") &&
        !game_.exactEndgame())
        game_.useExactEndgame(true);
    window_.menu()->perfectEndgameAction->setChecked(game_.exactEndgame());
    window_.menu()->setNewGameSides(sidesOf(newGameKind()));
    const QByteArray geometry = settings_.value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty())
        window_.restoreGeometry(geometry); // a geometry that does not read changes nothing
}

QString KeptSettings::newGameKind() const {
    const QString kind = settings_.value(kNewGameKey).toString();
    for (const char* known : {kYouFirst, kComputerFirst, kTwoPlayers})
        if (kind == QLatin1String(known))
            return kind;
    return QString::fromLatin1(kTwoPlayers);
}

// The menu's choice too, so that Ctrl+N repeats it; a kind that is none of the three is two
// players'.
void KeptSettings::keepNewGameKind(const QString& kind) {
    window_.menu()->setNewGameSides(sidesOf(kind));
    keep(kNewGameKey, kindOf(window_.menu()->newGameSides()));
}

void KeptSettings::keepAll() {
    for (const NumberField& number : kNumberFields)
        if (const std::optional<int> value =
                numberIn((window_.*number.field)->text(), number.low, number.high))
            settings_.setValue(number.key, *value);
    settings_.setValue(kPerfectEndgameKey, game_.exactEndgame());
    settings_.setValue(kNewGameKey, kindOf(window_.menu()->newGameSides()));
    keep(kGeometryKey, window_.saveGeometry());
}

void KeptSettings::keep(const char* key, const QVariant& value) {
    settings_.setValue(QString::fromLatin1(key), value);
    settings_.sync();
    if (settings_.status() == QSettings::NoError || reported_)
        return;
    reported_ = true;
    report_(QStringLiteral("lattix: the settings cannot be written to '%1'; they hold for this "
                           "run only")
                .arg(settings_.fileName()));
}

bool KeptSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close)
        keepAll();
    return QObject::eventFilter(watched, event);
}

QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lattix/lattix.conf");
}

} // namespace lattix
