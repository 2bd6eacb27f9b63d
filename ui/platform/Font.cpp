#include "ui/platform/Font.h"

#include <QApplication>

namespace ui::platform {

QFont systemFont(double points, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(qtPointSize(points));
    font.setBold(bold);
    return font;
}

QFont namedFont(const QString& name, double points)
{
    QFont font;
    // fontconfig's metric aliases give Liberation Mono for "Courier New"; the style hint keeps the
    // face monospace where they are missing.
    if (name == QLatin1String("CourierNewPS-BoldMT")) {
        font.setFamily(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setBold(true);
    } else if (name == QLatin1String("CourierNewPSMT")) {
        font.setFamily(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font.setFamily(name);
    }
    font.setPointSizeF(qtPointSize(points));
    return font;
}

double pointsOf(const QFont& font)
{
    if (font.pointSizeF() > 0) {
        return font.pointSizeF() / 0.75;
    }
    return font.pixelSize();
}

}  // namespace ui::platform
