#include "ui/refusal_words.h"

namespace lattix {

QString refusalWords(Refusal refusal, const QString& input, std::int32_t size) {
    switch (refusal) {
    case Refusal::none:
    case Refusal::thinking:
        return {};
    case Refusal::noLine:
        return QStringLiteral("\u201C%1\u201D names no line of %2 \u00D7 %2 dots: two neighbouring "
                              "dots, such as A1-B1")
            .arg(input.trimmed())
            .arg(size);
    case Refusal::drawnLine:
        return QStringLiteral("%1 is drawn already").arg(input.trimmed());
    case Refusal::badSize:
        return QStringLiteral("A board has 2 to 26 dots a side");
    case Refusal::badDepth:
        return QStringLiteral("The depth is a number from 1: the computer did not move");
    case Refusal::badTime:
        return QStringLiteral("The time is a number of milliseconds from 1: the computer did not "
                              "move");
    }
    return {};
}

} // namespace lattix
