/*
 * Picks the first family in a fixed preference list that the font database reports as installed,
 * else keeps the default family, and always sets 9 points.
 */
#include "ui/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace nb::ui {

QFont windowFont()
{
    static const QStringList preferred{QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans TC"),
                                       QStringLiteral("Noto Sans CJK JP"), QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList installed = QFontDatabase::families();
    QFont font;
    for (const QString& family : preferred) {
        if (installed.contains(family)) {
            font.setFamily(family);
            break;
        }
    }
    // Set whether or not a preferred family was found.
    font.setPointSize(9);
    return font;
}

} // namespace nb::ui
