#include "ui/platform/Font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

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

namespace {

// A letter of the script a language is written in, for the languages whose script the default
// face lacks.
QString scriptSample(const QString& code)
{
    if (code == QLatin1String("hi")) {
        return QStringLiteral("\u0915");
    }
    if (code == QLatin1String("th")) {
        return QStringLiteral("\u0E01");
    }
    if (code == QLatin1String("ja")) {
        return QStringLiteral("\u3042\u6F22");
    }
    if (code == QLatin1String("ko")) {
        return QStringLiteral("\uAC00");
    }
    if (code == QLatin1String("zh")) {
        return QStringLiteral("\u4E2D");
    }
    return {};
}

// The face Qt draws text in with font.
QString drawingFamily(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

}  // namespace

void useFontOfLanguage(const QString& code)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // The face the application started with, before any language changed it.
    static const QFont original = QApplication::font();
    QFont font = original;
    const QString sample = scriptSample(code);
    if (!sample.isEmpty()) {
        const QString family = drawingFamily(sample, original);
        if (!family.isEmpty() && QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin)) {
            font.setFamilies({family, original.family()});
        }
    }
    if (QApplication::font() != font) {
        QApplication::setFont(font);
    }
}

double pointsOf(const QFont& font)
{
    if (font.pointSizeF() > 0) {
        return font.pointSizeF() / 0.75;
    }
    return font.pixelSize();
}

}  // namespace ui::platform
