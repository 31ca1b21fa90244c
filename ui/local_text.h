#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lattix {

// The game's texts are 8-bit in the system's default code page; the controls hold wide text.
inline QString toWideText(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

inline std::string toNarrowText(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

} // namespace lattix
